// The camera device manager with its two image devices: where they sit among the cameras, the
// "##IMAGE : " lookup, choosing, committing and activating an image, and clearing it again.
#include "engine/media/video/video_device.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/media/video/multimedia_manager.h"
#include "engine/media/video/tests/video_test_util.h"
#include "engine/media/video/uc_video_engine.h"

namespace {

using namespace video_test;

// The manager's sink: makes the camera records and records what it is told.
class RecordingSink final : public CUcDeviceManagerSink {
 public:
  // The device manager gets its camera records from CreateDevice and gives them back through
  // DeleteDevice, so this sink must outlive the manager.
  explicit RecordingSink(CUcVideoEngine* engine) : m_pEngine(engine) {}
  void OnDeviceAdd(CDevice* device, int count) override { added.push_back({device, count}); }
  void OnDeviceRemove(CDevice*, int) override {}
  CDevice* CreateDevice(unsigned char) override { return new CVideoDevice(m_pEngine); }
  void DeleteDevice(CDevice* device) override { delete device; }

  std::vector<std::pair<CDevice*, int>> added;

 private:
  CUcVideoEngine* m_pEngine;
};

// While alive, this thread's file accesses are checked as an ordinary user's, so that a file's
// permissions hold even for a test run as root.
class AsOrdinaryUser {
 public:
  // setfsuid changes the identity used for file checks and leaves the effective user id alone, so
  // the destructor may still switch back to 0. When the tests do not run as root, nothing is
  // switched.
  AsOrdinaryUser() : m_bSwitched(geteuid() == 0) {
    if (m_bSwitched) setfsuid(65534);
  }
  ~AsOrdinaryUser() {
    if (m_bSwitched) setfsuid(0);
  }

 private:
  bool m_bSwitched;
};

class ImageDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { CThreadManager::Instance(); }
  void TearDown() override { Stop(); }
  // Takes things down in reverse order of use: the manager before the sink it reports to, both
  // before the engine, and the engine before its own sink and the rig behind that. Calling it
  // again, or before any Start, does nothing, which the test that starts twice relies on.
  void Stop() {
    if (mgr) mgr->DestoryIEum();
    mgr.reset();
    recording.reset();
    if (engine) DeleteVideoEngine(nullptr);
    engine = nullptr;
    sink.reset();
    rig.reset();
  }
  void Start(int cameras) {
    rig = std::make_unique<corvane_test::SyntheticCameraRig>();
    sink = std::make_unique<corvane_test::TestVideoEngineSink>(rig.get());
    for (int i = 0; i < cameras; ++i) {
      corvane_test::CameraSpec spec;
      spec.name = "Camera " + std::to_string(i);
      spec.uniqueId = "cam" + std::to_string(i);
      rig->AddCamera(spec);
    }
    engine = static_cast<CUcVideoEngine*>(CreateVideoEngine());
    ASSERT_EQ(0, engine->Init(sink.get(), 1));
    recording = std::make_unique<RecordingSink>(engine);
    mgr = std::make_unique<CUcVideoDeviceManager>(engine, 0, recording.get());
    ASSERT_TRUE(mgr->Init());
  }
  // An image file that everyone may read and no one may write.
  std::string ReadOnlyImage() {
    // Opening the file as another user also needs search permission on its directory, not just
    // read permission on the file.
    chmod(dir.Path().c_str(), 0755);
    const std::string path = dir.File("picture.jpg");
    WriteFile(path, Bytes(64, 0xFF));
    chmod(path.c_str(), 0444);
    return path;
  }

  std::unique_ptr<corvane_test::SyntheticCameraRig> rig;
  std::unique_ptr<corvane_test::TestVideoEngineSink> sink;
  CUcVideoEngine* engine = nullptr;
  std::unique_ptr<RecordingSink> recording;
  std::unique_ptr<CUcVideoDeviceManager> mgr;
  media_interop::TempDir dir;
};

// Both images share the single place after the cameras: with two cameras the count is 3, index 2
// yields the preview, and the committed image also reports index 2.
TEST_F(ImageDeviceTest, TheImagesFollowTheCamerasInCountIndexAndLookup) {
  Start(2);
  EXPECT_EQ(3, mgr->DeviceCount());
  EXPECT_EQ(std::string("cam0"), mgr->Device(0)->UniqueName());
  EXPECT_EQ(std::string("cam1"), mgr->Device(1)->UniqueName());
  EXPECT_EQ(&mgr->PreviewImage(), mgr->Device(2));
  EXPECT_EQ(2, mgr->DeviceIndex(&mgr->CommittedImage()));
  EXPECT_EQ(1, mgr->DeviceIndex(mgr->Device(1)));
  EXPECT_EQ(3, mgr->PreviewImage().Type());
  EXPECT_EQ(0, mgr->Device(0)->Type());
  // The prefix alone decides, including its final space: whatever path follows, even none, leads
  // to the committed image.
  struct Lookup {
    const char* name;
    CDevice* expected;
  } lookups[] = {
      {"##IMAGE : /some/where.png", &mgr->CommittedImage()},
      {"##IMAGE : ", &mgr->CommittedImage()},
      {"##IMAGE :", nullptr},
      {"cam1", mgr->Device(1)},
      {"nothing", nullptr},
  };
  for (const Lookup& l : lookups) EXPECT_EQ(l.expected, mgr->Device(l.name)) << l.name;

  EXPECT_EQ(2, mgr->CamDeviceCount());
  const std::string path = ReadOnlyImage();
  // Setting a path on the committed image shows up in the preview's name and id. It also raises
  // the camera count from 2 to 3, as an image with a path counts as a camera there.
  EXPECT_EQ(1, mgr->CommittedImage().SetImagePath(path));
  EXPECT_EQ(3, mgr->CamDeviceCount());
  EXPECT_EQ(path, mgr->PreviewImage().Name());
  EXPECT_EQ("##IMAGE : " + path, mgr->PreviewImage().UniqueName());

  // A path whose unique id would not fit is refused and changes nothing but the flag.
  EXPECT_EQ(0, mgr->CommittedImage().SetImagePath(std::string(290, 'p')));
  EXPECT_EQ("##IMAGE : " + path, mgr->PreviewImage().UniqueName());
  EXPECT_EQ(2, mgr->CamDeviceCount());
  EXPECT_EQ(1, mgr->CommittedImage().SetImagePath(std::string(289, 'p')));

  // The image is the single device reported since Init; neither camera appears in the recorded
  // calls.
  mgr->RefreshDevices();
  ASSERT_EQ(1u, recording->added.size());
  EXPECT_EQ(&mgr->PreviewImage(), recording->added[0].first);
  EXPECT_EQ(3, recording->added[0].second);
}

TEST_F(ImageDeviceTest, ACommittedReadOnlyImageBecomesTheActiveDevice) {
  Start(2);
  ASSERT_EQ(1, mgr->Device(0)->SetActive());
  EXPECT_EQ(mgr->Device(0), mgr->ActiveDevice());
  EXPECT_EQ(0, mgr->PreviewImage().SetActive()) << "nothing committed yet";

  const std::string path = ReadOnlyImage();
  ASSERT_EQ(1, mgr->PreviewImage().SetImagePath(path));
  EXPECT_EQ(std::string(""), mgr->CommittedImage().UniqueName()) << "the preview alone changes";
  ASSERT_EQ(1, mgr->PreviewImage().SaveImage());
  EXPECT_EQ("##IMAGE : " + path, mgr->CommittedImage().UniqueName());
  // Drops earlier reports, so that the single 0 expected below stems from activating the image.
  sink->ClearStatuses();
  {
    AsOrdinaryUser user;
    EXPECT_EQ(1, mgr->CommittedImage().SetActive()) << "a file that is only readable serves";
  }
  EXPECT_EQ(&mgr->CommittedImage(), mgr->ActiveDevice());
  EXPECT_EQ(0, mgr->Device(0)->IsActived());
  EXPECT_EQ(std::vector<unsigned short>{0}, sink->Statuses());

  // A file that is gone leaves the active device as it is.
  ASSERT_EQ(1, mgr->PreviewImage().SetImagePath(dir.File("gone.jpg")));
  ASSERT_EQ(1, mgr->PreviewImage().SaveImage());
  EXPECT_EQ(0, mgr->CommittedImage().SetActive());
  EXPECT_EQ(&mgr->CommittedImage(), mgr->ActiveDevice());

  // A camera made active takes over from the image.
  ASSERT_EQ(1, mgr->Device(1)->SetActive());
  EXPECT_EQ(mgr->Device(1), mgr->ActiveDevice());
  EXPECT_EQ(0, mgr->PreviewImage().IsActived());
}

TEST_F(ImageDeviceTest, ClearingAnActiveImageReportsNoCameraWhenAtMostOneRemains) {
  for (int cameras : {1, 2}) {
    SCOPED_TRACE(cameras);
    // Each round needs a rig with its own number of cameras; on the first round there is nothing
    // to stop yet.
    Stop();
    Start(cameras);
    ASSERT_EQ(1, mgr->PreviewImage().SetImagePath(ReadOnlyImage()));
    ASSERT_EQ(1, mgr->PreviewImage().SaveImage());
    ASSERT_EQ(1, mgr->CommittedImage().SetActive());
    sink->ClearStatuses();
    mgr->ClearActiveDevice();
    // With one camera a status of 1 is reported, with two nothing is.
    EXPECT_EQ(cameras == 1 ? std::vector<unsigned short>{1} : std::vector<unsigned short>{}, sink->Statuses());
    EXPECT_EQ(nullptr, mgr->ActiveDevice());
    // No device is active any more, so the second call adds no report: the totals stay at 1 and 0.
    mgr->ClearActiveDevice();
    EXPECT_EQ(cameras == 1 ? 1u : 0u, sink->Statuses().size()) << "only an active image is reported";
  }
}

TEST(ImageDevice, WithoutAManagerPathAndCommitAreRefusedAndActivatingSucceeds) {
  CImageDevice image(nullptr, nullptr);
  EXPECT_EQ(0, image.SetImagePath("/a.png"));
  // The flag is set although the call was refused, so it does not show that the path was taken
  // over.
  EXPECT_EQ(1, image.ImagePathSet());
  EXPECT_EQ(0, image.SaveImage());
  EXPECT_EQ(1, image.SetActive());
  EXPECT_EQ(3, image.Type());
}

}  // namespace
