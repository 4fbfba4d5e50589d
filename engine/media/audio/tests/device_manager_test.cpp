// The device list over a fake enumerator and a recording sink: filling, refreshing with a
// device added and one removed, hot-plug notices and the active and valid rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/audio/device_manager.h"
#include "tests/support/log_capture.h"

namespace {

// An entry with an empty id still counts as a device, but GetDevice fails for it, which is how a
// test plays a device that is present yet cannot be named.
struct FakeEnum : IAvDeviceEnum {
  std::vector<std::pair<std::string, std::string>> devices;  // name, unique id; empty id: unnamed
  int NumberOfCaptureDevices() override { return static_cast<int>(devices.size()); }
  bool GetDevice(unsigned int index, char* name, char* id) override {
    if (index >= devices.size() || devices[index].second.empty()) return false;
    strcpy(name, devices[index].first.c_str());
    strcpy(id, devices[index].second.c_str());
    return true;
  }
};

// The enumerator made last. The manager's constructor asks for it, so a test fills g_enum->devices
// after constructing the manager and before Init.
FakeEnum* g_enum = nullptr;
// Counts only enumerators handed back through the destroy maker.
int g_deleted = 0;

struct TestDevice : CDevice {
  BYTE Type() override { return 1; }
};

// Writes notices down as text in arrival order, so one comparison checks kind, device, count and
// sequence. It also supplies and frees the manager's device records: made minus freed is the
// number still alive.
struct DeviceSink : CUcDeviceManagerSink {
  void OnDeviceAdd(CDevice* d, int count) override { events.push_back("add " + std::string(d->UniqueName()) + " " + std::to_string(count)); }
  void OnDeviceRemove(CDevice* d, int count) override {
    events.push_back("remove " + std::string(d->UniqueName()) + " " + std::to_string(count));
  }
  CDevice* CreateDevice(unsigned char) override {
    ++made;
    return new TestDevice();
  }
  void DeleteDevice(CDevice* d) override {
    ++freed;
    delete d;
  }
  void OnDeviceCaptureChange(CDevice* d) override { events.push_back("capture " + std::string(d->UniqueName())); }
  std::vector<std::string> events;
  int made = 0;
  int freed = 0;
};

class DeviceManagerTest : public testing::Test {
 protected:
  // The makers must be in place before a test constructs its manager, since construction already
  // asks for the enumerator.
  void SetUp() override {
    IAvDeviceEnum::Makers makers;
    makers.create = [](unsigned char, IDeviceNotify*) -> IAvDeviceEnum* { return g_enum = new FakeEnum(); };
    makers.destroy = [](IAvDeviceEnum* e, unsigned char) {
      ++g_deleted;
      delete e;
    };
    IAvDeviceEnum::SetMakers(makers);
    g_deleted = 0;
  }
  // Runs after the test body's locals are gone, so a manager on the stack can still return its
  // enumerator through the destroy maker.
  void TearDown() override { IAvDeviceEnum::SetMakers(IAvDeviceEnum::Makers()); }
  DeviceSink sink;
};

}  // namespace

TEST_F(DeviceManagerTest, InitListsTheEnumeratedDevicesAndSkipsOnesItCannotName) {
  auto* manager = new CUcDeviceManager(1, &sink);
  g_enum->devices = {{"Mic A", "a"}, {"?", ""}, {"Mic B", "b"}};
  ASSERT_TRUE(manager->Init());
  EXPECT_EQ(2, manager->DeviceCount());
  EXPECT_STREQ("b", manager->Device(1)->UniqueName());
  EXPECT_EQ("Mic A", manager->Device("a")->Name());
  EXPECT_EQ(nullptr, manager->Device("c"));
  EXPECT_EQ(nullptr, manager->Device(2));
  EXPECT_TRUE(sink.events.empty());  // no notices for the first fill
  // A record is created before the name is asked for: three are made, and the one for index 1 is
  // freed when GetDevice fails.
  EXPECT_EQ(1, sink.freed);          // the unnamed index's record
  delete manager;
  EXPECT_EQ(3, sink.freed);
  EXPECT_EQ(1, g_deleted);  // a microphone enumerator goes back to its maker
}

TEST_F(DeviceManagerTest, RefreshReportsTheNewThenTheGoneAndFreesDuplicates) {
  CUcDeviceManager manager(2, &sink);
  g_enum->devices = {{"A", "a"}, {"B", "b"}};
  manager.Init();
  manager.RefreshDevices();  // the same two: no notice, both fresh records back
  EXPECT_TRUE(sink.events.empty());
  EXPECT_EQ(2, sink.freed);
  CDevice* b = manager.Device("b");
  // Against the list a, b this drops a, keeps b and brings c.
  g_enum->devices = {{"B", "b"}, {"C", "c"}};
  manager.RefreshDevices();
  // Both notices carry 2, the size of the finished list, although a, b and c together would be
  // three.
  EXPECT_EQ((std::vector<std::string>{"add c 2", "remove a 2"}), sink.events);
  // The old record of b survives the refresh and the fresh one is freed, so pointers to a device
  // that stays remain valid.
  EXPECT_EQ(b, manager.Device(0));
  EXPECT_STREQ("c", manager.Device(1)->UniqueName());
  EXPECT_EQ(2, manager.DeviceCount());
  EXPECT_EQ(4, sink.freed);  // a, and the duplicate of b
}

TEST_F(DeviceManagerTest, HotPlugNoticesAddAndRemoveOnce) {
  CUcDeviceManager manager(1, &sink);
  g_enum->devices = {{"A", "a"}};
  manager.Init();
  // The third argument tells the direction: 0 for a device that came, 1 for one that went. A
  // notice that would change nothing is swallowed.
  manager.OnDeviceChanged("A", "a", 0, 1);  // listed already
  manager.OnDeviceChanged("X", "x", 1, 1);  // not listed
  EXPECT_TRUE(sink.events.empty());
  // The fake enumerator knows no such device, so the new record is built from the notice's own
  // name and id. Here the count is the size after the change: 2 with n added, then 1 with a
  // removed.
  manager.OnDeviceChanged("N", "n", 0, 2);
  EXPECT_EQ("N", manager.Device("n")->Name());
  manager.OnDeviceChanged("A", "a", 1, 1);
  EXPECT_EQ((std::vector<std::string>{"add n 2", "remove a 1"}), sink.events);
  EXPECT_EQ(nullptr, manager.Device("a"));
  EXPECT_EQ(1, manager.DeviceCount());
}

TEST_F(DeviceManagerTest, ActiveValidAndCaptureRules) {
  CUcDeviceManager manager(0, &sink);
  // Init keeps both entries with id a, so the list has four records; only lookup by id settles on
  // the first.
  g_enum->devices = {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"A again", "a"}};
  manager.Init();
  EXPECT_EQ(manager.Device(0), manager.Device("a"));  // the first of two with one id
  EXPECT_EQ(nullptr, manager.ActiveDevice());
  manager.Device(1)->SetActive();
  EXPECT_EQ(manager.Device(1), manager.ActiveDevice());
  // Activating one device deactivates the one before it, so at most one is active.
  manager.Device(2)->SetActive();
  EXPECT_EQ(manager.Device(2), manager.ActiveDevice());
  EXPECT_FALSE(manager.Device(1)->IsActived());
  manager.ClearActiveDevice();
  EXPECT_EQ(nullptr, manager.ActiveDevice());
  // Null starts the search at the front; otherwise it begins after the given device, skips records
  // marked invalid and ends at the last one without wrapping round. With index 2 invalid, the
  // search from index 1 gives index 3.
  EXPECT_EQ(manager.Device(0), manager.NextValidDevice(nullptr));
  EXPECT_EQ(manager.Device(2), manager.NextValidDevice(manager.Device(1)));
  static_cast<CDevice*>(manager.Device(2))->SetValid(0);
  EXPECT_EQ(manager.Device(3), manager.NextValidDevice(manager.Device(1)));
  EXPECT_EQ(nullptr, manager.NextValidDevice(manager.Device(3)));
  TestDevice stranger;
  EXPECT_EQ(nullptr, manager.NextValidDevice(&stranger));
  EXPECT_EQ(-1, manager.DeviceIndex(nullptr));
  EXPECT_EQ(-1, manager.DeviceIndex(&stranger));
  EXPECT_EQ(2, manager.DeviceIndex(manager.Device(2)));

  CDevice* a = manager.Device(0);
  VideoCaptureParam p;
  p.Width = 640;
  p.Height = 480;
  p.Fps = 15;
  a->SetCaptureParam(p);
  EXPECT_TRUE(a->CaptureParamChanged());
  EXPECT_TRUE(sink.events.empty());  // not active: no notice
  // The changed flag describes the latest call only: setting equal values again clears it.
  a->SetCaptureParam(p);
  EXPECT_FALSE(a->CaptureParamChanged());
  a->SetActive();
  p.Fps = 30;
  a->SetCaptureParam(p);
  EXPECT_TRUE(a->CaptureParamChanged());
  EXPECT_EQ((std::vector<std::string>{"capture a"}), sink.events);
  // Starts with two entries to show that GetOutputList empties the caller's list.
  std::list<VideoCaptureParam> formats(2);
  a->GetOutputList(formats);
  EXPECT_TRUE(formats.empty());
  EXPECT_TRUE(manager.RemoveDevice("b"));
  // Removing an unknown id also returns true, so the result does not tell whether anything was
  // removed; the count does, going from 4 to 3.
  EXPECT_TRUE(manager.RemoveDevice("none"));
  EXPECT_EQ(3, manager.DeviceCount());
  // A camera enumerator is freed by its engine, earlier.
  manager.DestoryIEum();
  // Kind 0 does not go through the destroy maker, unlike kind 1 in the first test.
  EXPECT_EQ(0, g_deleted);
}

// Uses no fixture, so no create maker is installed. Init still succeeds, and a refresh asks the
// sink for no records.
TEST(DeviceManager, WithoutAnEnumeratorTheListStaysEmpty) {
  DeviceSink sink;
  CUcDeviceManager manager(3, &sink);
  EXPECT_TRUE(manager.Init());
  EXPECT_EQ(0, manager.DeviceCount());
  manager.RefreshDevices();
  EXPECT_EQ(0, sink.made);
}
