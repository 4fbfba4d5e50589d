// list_audio_devices: the sound backend's devices before the audio engine runs (the first one
// marked), the running engine's own devices afterwards, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/include/corvane.h"
#include "engine/outside/voe/tests/voe_test_support.h"
#include "engine/media/video/multimedia_manager.h"
#include "engine/media/video/tests/video_test_util.h"
#include "tests/support/quiet_audio_engine_sink.h"

namespace {

// Flattens each reported device to "name|id", plus "|current" when it is flagged, so one vector
// comparison checks order, text and mark. The return value goes out through count, because an
// empty vector alone cannot tell a refusal (-1) from an empty list (0).
std::vector<std::string> List(int kind, int* count = nullptr) {
  std::vector<std::string> rows;
  // The lambda captures nothing, which lets it convert to a plain function pointer; rows therefore
  // travels through the context argument.
  const int n = list_audio_devices(
      kind,
      [](void* context, const char* name, const char* id, int current) {
        static_cast<std::vector<std::string>*>(context)->push_back(std::string(name) + "|" + id +
                                                                   (current != 0 ? "|current" : ""));
      },
      &rows);
  if (count != nullptr) *count = n;
  return rows;
}

// A device list with two microphones, the second gone by the time it is read, then a third,
// and no speaker.
struct TwoMicrophones final : IVoiceDeviceMgr {
  int GetNumOfPlayoutDevices() override { return 0; }
  // Claims three microphones although index 1 fails to read, so the expected count of 2 shows that
  // the devices delivered are counted, not the number claimed here.
  int GetNumOfRecordingDevices() override { return 3; }
  int GetRecordingDeviceName(int index, int, char* name, char* id) override {
    static const char* const names[] = {"Desk", nullptr, "Headset"};
    if (index < 0 || index > 2 || names[index] == nullptr) return -1;
    std::strcpy(name, names[index]);
    std::strcpy(id, index == 0 ? "desk-1" : "headset-2");
    return 0;
  }
  int GetPlayoutDeviceName(int, char*, char*) override { return -1; }
};

class AudioDeviceListTest : public video_test::MainThreadTest {
 protected:
  void SetUp() override { saved = voe::GetVoeSettings(); }
  void TearDown() override {
    if (audio != nullptr) DeleteAudioEngine(nullptr);
    // Empty makers take the test's device list out again; otherwise a later test in the same
    // process would still be given TwoMicrophones.
    VOESetFactoryMakers(VoeFactoryMakers{});
    voe::SetVoeSettings(saved);
  }

  voe::VoeSettings saved;
  voe_test::ScratchDir dir;
  corvane_test::QuietAudioEngineSink audioSink;
  CUcAudioEngine* audio = nullptr;
};

TEST_F(AudioDeviceListTest, BeforeTheEngineRunsTheBackendListsAndItsFirstIsMarked) {
  voe_test::UseSteppedBackend("", "");  // null backend: no sound device, so none to list
  int none = -2;
  EXPECT_TRUE(List(1, &none).empty());
  EXPECT_EQ(none, 0);
  EXPECT_TRUE(List(2).empty());

  VoeFactoryMakers makers;
  makers.createMgr = []() -> IVoiceDeviceMgr* { return new TwoMicrophones(); };
  // The manager comes back as void*, so the cast must name the very type createMgr allocated.
  makers.destroyMgr = [](void* mgr) { delete static_cast<TwoMicrophones*>(mgr); };
  VOESetFactoryMakers(makers);
  int count = -2;
  // Index 0 gives Desk and takes the mark, index 1 returns -1 and is skipped, index 2 gives
  // Headset.
  EXPECT_EQ(List(1, &count), (std::vector<std::string>{"Desk|desk-1|current", "Headset|headset-2"}));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(List(2, &count).empty());
  EXPECT_EQ(count, 0);
}

TEST_F(AudioDeviceListTest, ARunningEngineAnswersWithTheDevicesItUses) {
  // 960 interleaved samples on 2 channels are 480 frames, which is 10 ms of silence at 48 kHz.
  voe_test::WriteWav(dir.File("in.wav"), std::vector<int16_t>(960, 0), 48000, 2);
  voe_test::UseSteppedBackend(dir.File("in.wav"), dir.File("out.wav"));
  audio = static_cast<CUcAudioEngine*>(CreateAudioEngine());
  ASSERT_NE(nullptr, audio);
  ASSERT_EQ(0, audio->Init(&audioSink, AUDIO_CODEC_PARAM_SPEEX16));
  // The switch has to come after Init: the engine keeps its file devices, and a list built from
  // the backend would now be empty.
  voe_test::UseSteppedBackend("", "");  // a list made now would be the null backend's
  EXPECT_EQ(List(1), (std::vector<std::string>{"File microphone|file-capture|current"}));
  EXPECT_EQ(List(2), (std::vector<std::string>{"File speaker|file-playout|current"}));
}

TEST_F(AudioDeviceListTest, OtherKindsAndAMissingReceiverAreRefused) {
  voe_test::UseSteppedBackend("", "");
  int count = 0;
  // The values lie on both sides of the valid kinds 1 and 2. A refusal is -1, unlike the 0 of a
  // valid kind without devices.
  for (int kind : {0, 3, -1}) {
    EXPECT_TRUE(List(kind, &count).empty()) << kind;
    EXPECT_EQ(count, -1) << kind;
  }
  EXPECT_EQ(list_audio_devices(1, nullptr, nullptr), -1);
}

}  // namespace
