// The camera's saved settings: launch defaults, the zero-size repair, the camera choice and the
// clamping to the meeting's limits.
#include <gtest/gtest.h>

#include "app/platform/foundation/user_defaults.h"
#include "app/meeting/state/tests/meeting_fixture.h"

namespace meeting_test {
namespace {

// The settings keys these tests work with, cleared before each test. A key that is added to the
// tests but not here would carry its value over into the next one.
const QStringList kKeys = {"save.video.fps",     "save.video.width",        "save.video.height",
                           "max.video.width",    "max.video.height",        "ExtraInitParam.videoMaxWidth",
                           "ExtraInitParam.videoMaxHeight", "old.nozero.video.width", "old.nozero.video.height",
                           "save.video.uniqueName"};

// Works on the process-wide user defaults, with short helpers that read and write the settings as
// text, the form in which the store saves them.
class VideoDefaults : public MeetingTest {
 protected:
  // The keys are removed after the base set-up, so anything it saved under them is gone as well
  // and each test begins as a first launch.
  void SetUp() override {
    MeetingTest::SetUp();
    for (const QString& key : kKeys) defaults().removeObjectForKey(key);
  }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  static QString value(const char* key) { return defaults().stringForKey(QString::fromLatin1(key)); }
  // Takes the key first, while setObject takes the value first, hence the swapped arguments.
  static void set(const char* key, const char* text) {
    defaults().setObject(QString::fromLatin1(text), QString::fromLatin1(key));
  }
  // The prefix must end with its dot: "save.video." reads save.video.width and save.video.height
  // and gives a text such as "640x480".
  static QString size(const char* prefix) {
    return value((std::string(prefix) + "width").c_str()) + "x" + value((std::string(prefix) + "height").c_str());
  }
  static QVariantMap camera(const QString& unique) {
    return {{QStringLiteral("uniqueName"), unique}, {QStringLiteral("localizedName"), unique}};
  }
};

TEST_F(VideoDefaults, FirstLaunchWritesTheDefaultsAndChoosesTheFirstCamera) {
  services.cameras = {camera(QStringLiteral("FaceTime HD")), camera(QStringLiteral("USB"))};
  center()->checkDefaultsVideoAttributesSetting();
  EXPECT_EQ(value("save.video.fps"), QStringLiteral("15"));
  EXPECT_EQ(size("save.video."), QStringLiteral("640x480"));
  EXPECT_EQ(size("max.video."), QStringLiteral("1280x720"));
  EXPECT_EQ(value("ExtraInitParam.videoMaxWidth"), QStringLiteral("1280"));
  EXPECT_EQ(value("ExtraInitParam.videoMaxHeight"), QStringLiteral("720"));
  EXPECT_EQ(value("save.video.uniqueName"), QStringLiteral("FaceTime HD"));
}

// One zero side is enough to replace both: 640x0 with an old size of 320x240 becomes 320x240, not
// 640x240. Without a usable old size the result is 640x480, and 800x600 stays because neither side
// is zero.
TEST_F(VideoDefaults, AZeroSizeIsRepairedAtLaunch) {
  struct Case {
    // A null old size means that the keys are absent, which is a different case from a saved "0".
    const char *width, *height, *oldWidth, *oldHeight;
    const char* result;
  };
  const Case cases[] = {
      {"0", "0", "1280", "720", "1280x720"},
      {"0", "0", nullptr, nullptr, "640x480"},
      {"640", "0", "320", "240", "320x240"},
      {"800", "600", "0", "0", "800x600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    set("save.video.width", c.width);
    set("save.video.height", c.height);
    if (c.oldWidth) {
      set("old.nozero.video.width", c.oldWidth);
      set("old.nozero.video.height", c.oldHeight);
    } else {
      // The row before has written these keys, so they must be removed for the absent case to be
      // real.
      defaults().removeObjectForKey(QStringLiteral("old.nozero.video.width"));
      defaults().removeObjectForKey(QStringLiteral("old.nozero.video.height"));
    }
    center()->checkDefaultsVideoAttributesSetting();
    EXPECT_EQ(size("save.video."), QString::fromLatin1(c.result));
  }
}

// The saved name wins over the list order while its camera is listed. Once it is unplugged the
// first camera listed replaces it.
TEST_F(VideoDefaults, TheSavedCameraStaysWhileConnected) {
  set("save.video.uniqueName", "USB");
  services.cameras = {camera(QStringLiteral("FaceTime HD")), camera(QStringLiteral("USB"))};
  center()->checkDefaultsVideoCurrentCameraSetting();
  EXPECT_EQ(value("save.video.uniqueName"), QStringLiteral("USB"));
  services.cameras = {camera(QStringLiteral("FaceTime HD"))};  // unplugged
  center()->checkDefaultsVideoCurrentCameraSetting();
  EXPECT_EQ(value("save.video.uniqueName"), QStringLiteral("FaceTime HD"));
  // With no camera at all the saved name is kept, so the choice is still there when the camera
  // comes back.
  services.cameras = {};
  center()->checkDefaultsVideoCurrentCameraSetting();
  EXPECT_EQ(value("save.video.uniqueName"), QStringLiteral("FaceTime HD"));
}

// The size is replaced only if a side is above the maximum: 1280x720 under an equal maximum stays,
// and 640x480 under 320x720 drops to 320x240 because 640 > 320. A size of 0x0 under a maximum of
// 0x0 stays too, since 0 is not above 0.
TEST_F(VideoDefaults, TheSavedSizeIsClampedToTheMeetingAtJoin) {
  struct Case {
    const char *maxWidth, *maxHeight, *width, *height;
    const char* result;
  };
  const Case cases[] = {
      {"640", "360", "1280", "720", "640x480"},
      {"1920", "1080", "2560", "1440", "640x480"},
      {"320", "720", "640", "480", "320x240"},
      {"0", "0", "640", "480", "320x240"},
      {"0", "0", "0", "0", "0x0"},
      {"1280", "720", "1280", "720", "1280x720"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxWidth << "x" << c.maxHeight << " " << c.width << "x" << c.height);
    set("ExtraInitParam.videoMaxWidth", c.maxWidth);
    set("ExtraInitParam.videoMaxHeight", c.maxHeight);
    set("save.video.width", c.width);
    set("save.video.height", c.height);
    set("old.nozero.video.width", c.width);
    set("old.nozero.video.height", c.height);
    // Joining is what applies the limits, so the keys have to be written before it in each row.
    joinAs(5);
    // The maximum is copied as it stands, zeros included, and is not rounded to a standard size.
    EXPECT_EQ(size("max.video."), QString::fromLatin1(c.maxWidth) + "x" + c.maxHeight);
    EXPECT_EQ(size("save.video."), QString::fromLatin1(c.result));
    EXPECT_EQ(size("old.nozero.video."), QString::fromLatin1(c.result));
  }
}

// checkDefaults writes only where nothing is saved, whereas resetDefaults overwrites. An invalid
// value is ignored, so it cannot erase a setting, and an empty key reads as invalid.
TEST_F(VideoDefaults, TheFourOperations) {
  center()->checkDefaults(QStringLiteral("k"), QStringLiteral("0"));
  center()->checkDefaults(QStringLiteral("k"), QStringLiteral("1"));  // holds a value, even "0"
  EXPECT_EQ(center()->userDefaults(QStringLiteral("k")).toString(), QStringLiteral("0"));
  center()->resetDefaults(QStringLiteral("k"), QStringLiteral("2"));
  center()->resetDefaults(QStringLiteral("k"), QVariant());
  EXPECT_EQ(center()->userDefaults(QStringLiteral("k")).toString(), QStringLiteral("2"));
  // The key "k" is not in kKeys, so this removal is also what leaves the defaults without it.
  center()->removeDefaults(QStringLiteral("k"));
  EXPECT_FALSE(center()->userDefaults(QStringLiteral("k")).isValid());
  EXPECT_FALSE(center()->userDefaults(QString()).isValid());
}

}  // namespace
}  // namespace meeting_test
