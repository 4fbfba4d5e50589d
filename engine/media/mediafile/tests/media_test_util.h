// Shared by the media-file tests: a scripted media-file library, a stepped encode thread, and the
// engine main thread on the fake clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/relative_time_stamp.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/media/mediafile/local_file_player.h"
#include "engine/media/mediafile/player_encode_task.h"
#include "tests/support/fake_clock.h"
#include "tests/support/video/stepped_workers.h"

namespace mediafile_test {

using Bytes = std::vector<unsigned char>;

// The library object a player gets while a ScriptedLibrary is alive: it opens what the script
// says, records every call, and sends nothing by itself (the test plays the library's thread).
struct ScriptedFile {
  bool opens = true;
  bool plays = true;
  _UcMultiMediafileInfo info;
  std::vector<std::string> calls;
  std::vector<long long> seeks;
  int32_t output[8] = {};
  UcFilePlayerSink* sink = nullptr;
};

class ScriptedPlayer : public IFilePlayer {
 public:
  ScriptedPlayer(ScriptedFile* script, UcFilePlayerSink* sink) : m_script(script) { script->sink = sink; }
  bool Open(const std::string& path) override {
    m_script->calls.push_back("Open " + path);
    return m_script->opens;
  }
  bool IsPlaying() override { return m_script->plays; }
  int Seek(long long position) override {
    m_script->calls.push_back("Seek");
    m_script->seeks.push_back(position);
    return 0;
  }
  int Pause(bool pause) override {
    m_script->calls.push_back(pause ? "Pause true" : "Pause false");
    return 0;
  }
  int Stop() override {
    m_script->calls.push_back("Stop");
    return 0;
  }
  int Start(int mode, void* output) override {
    m_script->calls.push_back("Start " + std::to_string(mode));
    std::memcpy(m_script->output, output, sizeof(m_script->output));
    return 0;
  }
  int GetInfo(int, _UcMultiMediafileInfo* info) override {
    *info = m_script->info;
    return 0;
  }

 private:
  ScriptedFile* m_script;
};

class ScriptedLibrary {
 public:
  ScriptedLibrary() {
    s_script = &script;
    CUcLocalFilePlayer::LibraryFactory factory;
    factory.create = [](UcFilePlayerSink* sink) -> IFilePlayer* { return new ScriptedPlayer(s_script, sink); };
    factory.destroy = [](IFilePlayer* p) {
      s_script->calls.push_back("Destroy");
      delete p;
    };
    CUcLocalFilePlayer::InstallLibrary(&factory);
  }
  ~ScriptedLibrary() {
    CUcLocalFilePlayer::InstallLibrary(nullptr);
    s_script = nullptr;
  }
  ScriptedFile script;
  static inline ScriptedFile* s_script = nullptr;
};

// Encode threads without a system thread: each pass runs when the test steps it.
using SteppedTasks = corvane_test::SteppedWorkersOf<CUCLnxThreadTaskImplOsx>;

// A BGRA picture that moves with n.
inline Bytes Picture(int w, int h, int n) {
  Bytes b(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &b[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<unsigned char>((x + 2 * n) & 0xFF);
      p[1] = static_cast<unsigned char>((y + n) & 0xFF);
      p[2] = static_cast<unsigned char>(((x ^ y) + n) & 0xFF);
      p[3] = 255;
    }
  return b;
}

struct Unit {
  unsigned short type = 0;
  unsigned int stamp = 0;
  Bytes bytes;
  unsigned int sentAt = 0;  // the player's clock when the unit reached the sink
};

// Records the player's units; refuses while refuse is set. Units may come from two threads.
class UnitSink : public UcLocalFilePlayerSink {
 public:
  int OnFilePlayPostion(long long position, unsigned char atEnd, const std::string&) override {
    std::lock_guard<std::mutex> lock(mutex);
    positions.push_back(position);
    if (atEnd) ++ends;
    return 0;
  }
  int OnDataIndation(CDataPackage& packet, const unsigned short& type, unsigned int stamp) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (refuse) {
      ++refused;
      return 1;
    }
    std::string flat = packet.FlattenPackage();
    units.push_back({type, stamp, Bytes(flat.begin(), flat.end()), CRelativeTimeStamp::Instance()->GetRelativeTimeStamp()});
    return 0;
  }
  std::vector<Unit> Of(std::initializer_list<unsigned short> types) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Unit> out;
    for (const Unit& u : units)
      if (std::find(types.begin(), types.end(), u.type) != types.end()) out.push_back(u);
    return out;
  }
  std::mutex mutex;
  std::vector<Unit> units;
  std::vector<long long> positions;
  int ends = 0;
  bool refuse = false;
  int refused = 0;
};

// The test's thread is the engine main thread; time moves only when the test moves it.
class MainThreadTest : public ::testing::Test {
 protected:
  MainThreadTest() { CThreadManager::Instance(); }
  void Step(int ms = 5) {
    clock.AdvanceMs(ms);
    tasks.StepAll();
    HeartBeat();
  }
  corvane_test::FakeClock clock;
  SteppedTasks tasks;
};

}  // namespace mediafile_test
