// The camera's saved settings: launch defaults, the repair of a zero size, the choice of a
// connected camera, and the clamping of the saved size to the meeting's limits.
#include "app/platform/foundation/user_defaults.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/value_conversions.h"

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Sizes are saved as decimal text, the same form as the launch defaults below.
QString sizeText(int32_t value) { return QString::asprintf("%d", value); }

}  // namespace

// An absent key gives an invalid QVariant, which is how the methods below tell "not saved" from a
// saved "0".
QVariant QVMeetingCenter::userDefaults(const QString& key) const {
  if (key.isEmpty()) return QVariant();
  return defaults().objectForKey(key);
}

void QVMeetingCenter::removeDefaults(const QString& key) {
  if (key.isEmpty() || !defaults().objectForKey(key).isValid()) return;
  defaults().removeObjectForKey(key);
  defaults().synchronize();
}

// The first value saved stays: a key that holds anything, even "0", is left alone, so this can run
// at each launch without undoing the user's choice.
void QVMeetingCenter::checkDefaults(const QString& key, const QVariant& value) {
  if (key.isEmpty() || !value.isValid() || defaults().objectForKey(key).isValid()) return;
  defaults().setObject(value, key);
  defaults().synchronize();
}

// Overwrites whatever is saved. An invalid value is ignored and does not clear the key;
// removeDefaults is there for that.
void QVMeetingCenter::resetDefaults(const QString& key, const QVariant& value) {
  if (key.isEmpty() || !value.isValid()) return;
  defaults().setObject(value, key);
  defaults().synchronize();
}

// The order counts: the defaults fill absent keys first, so the size repair then has to deal only
// with a zero that was really saved, which checkDefaults does not replace.
void QVMeetingCenter::checkDefaultsVideoAttributesSetting() {
  checkDefaults(QStringLiteral("save.video.fps"), QStringLiteral("15"));
  checkDefaults(QStringLiteral("save.video.width"), QStringLiteral("640"));
  checkDefaults(QStringLiteral("save.video.height"), QStringLiteral("480"));
  checkDefaults(QStringLiteral("max.video.width"), QStringLiteral("1280"));
  checkDefaults(QStringLiteral("max.video.height"), QStringLiteral("720"));
  checkDefaults(QStringLiteral("ExtraInitParam.videoMaxWidth"), QStringLiteral("1280"));
  checkDefaults(QStringLiteral("ExtraInitParam.videoMaxHeight"), QStringLiteral("720"));
  fixVideoPixelSizeEnableMode();
  checkDefaultsVideoCurrentCameraSetting();
}

// Repairs the size if either side is zero, taking the old nonzero size if both of its sides are
// usable and 640x480 otherwise.
void QVMeetingCenter::fixVideoPixelSizeEnableMode() {
  const int32_t width = QVIntValue(userDefaults(QStringLiteral("save.video.width")));
  const int32_t height = QVIntValue(userDefaults(QStringLiteral("save.video.height")));
  if (width != 0 && height != 0) return;
  const int32_t oldWidth = QVIntValue(userDefaults(QStringLiteral("old.nozero.video.width")));
  const int32_t oldHeight = QVIntValue(userDefaults(QStringLiteral("old.nozero.video.height")));
  const bool restore = oldWidth != 0 && oldHeight != 0;
  // Both sides come from the same source, so a saved 640x0 with an old 320x240 becomes 320x240 and
  // the two sizes are not mixed.
  resetDefaults(QStringLiteral("save.video.width"), sizeText(restore ? oldWidth : 640));
  resetDefaults(QStringLiteral("save.video.height"), sizeText(restore ? oldHeight : 480));
}

// Keeps the saved camera if it is listed, takes the first one if none was saved or the saved one
// is missing, and changes nothing when the list is empty.
void QVMeetingCenter::checkDefaultsVideoCurrentCameraSetting() {
  const QString saved = userDefaults(QStringLiteral("save.video.uniqueName")).toString();
  const QVariantList cameras = QVMeetingServices::cameraEngine().getCurrentCameraInfos();
  bool chosen = false;
  for (const QVariant& entry : cameras) {
    if (entry.typeId() != QMetaType::QVariantMap) continue;
    const QString uniqueName = entry.toMap().value(QStringLiteral("uniqueName")).toString();
    if (saved.isEmpty()) {
      // With nothing saved, the first map entry decides alone. If it has no name the search ends,
      // and the fallback after the loop has the last word.
      if (uniqueName.isEmpty()) break;
      resetDefaults(QStringLiteral("save.video.uniqueName"), uniqueName);
      chosen = true;
      break;
    }
    if (saved == uniqueName) {
      chosen = true;
      break;
    }
  }
  // An empty list says nothing about which camera is wanted, so the saved name is kept for when
  // one is connected again.
  if (chosen || cameras.isEmpty()) return;
  // The saved camera is not connected: the first one listed takes its place.
  const QString first = cameras.first().toMap().value(QStringLiteral("uniqueName")).toString();
  // An entry that is not a map gives an empty name here, and the saved one then stays.
  if (!first.isEmpty()) resetDefaults(QStringLiteral("save.video.uniqueName"), first);
}

// Applies the meeting's maximum, which must already be saved under the ExtraInitParam keys. It is
// copied to the max.video keys, then the current and the old size are each compared with it on
// their own, so one can be replaced while the other stays.
void QVMeetingCenter::checkExtraInitVideoAttributesSetting() {
  const int32_t maxWidth = QVIntValue(userDefaults(QStringLiteral("ExtraInitParam.videoMaxWidth")));
  const int32_t maxHeight = QVIntValue(userDefaults(QStringLiteral("ExtraInitParam.videoMaxHeight")));
  resetDefaults(QStringLiteral("max.video.width"), sizeText(maxWidth));
  resetDefaults(QStringLiteral("max.video.height"), sizeText(maxHeight));
  // One side above the maximum is enough, and an equal side passes: 1280x720 under 1280x720 is
  // kept, while 640x480 under 320x720 is replaced because of its width.
  if (QVIntValue(userDefaults(QStringLiteral("save.video.width"))) > maxWidth ||
      QVIntValue(userDefaults(QStringLiteral("save.video.height"))) > maxHeight)
    fixExtraInitVideoAttributesSetting();
  if (QVIntValue(userDefaults(QStringLiteral("old.nozero.video.width"))) > maxWidth ||
      QVIntValue(userDefaults(QStringLiteral("old.nozero.video.height"))) > maxHeight)
    fixExtraInitVideoAttributesSettingNoZero();
}

namespace {

// The largest standard size within the meeting's maximum, 640 x 480 above 1280 x 720.
void tierSize(int32_t maxWidth, int32_t maxHeight, int32_t* width, int32_t* height) {
  // The tests run from small to large and either side can decide. A maximum of 320x720 ends in
  // this first branch because of its width, and 1280x720 passes the first two and gets 1280x720.
  if (maxWidth <= 320 || maxHeight <= 240) {
    *width = 320;
    *height = 240;
  } else if (maxWidth <= 640 || maxHeight <= 480) {
    *width = 640;
    *height = 480;
  } else if (maxWidth <= 1280 || maxHeight <= 720) {
    *width = 1280;
    *height = 720;
  } else {
    *width = 640;
    *height = 480;
  }
}

// The tier of the meeting's maximum, written to the width and height keys given.
void writeTierSize(QVMeetingCenter& center, const QString& widthKey, const QString& heightKey) {
  int32_t width = 0;
  int32_t height = 0;
  // The new size follows from the maximum alone and not from the size being replaced: a saved
  // 1920x1080 under 1280x720 becomes 1280x720. Both keys are written even if only one side was too
  // large.
  tierSize(QVIntValue(center.userDefaults(QStringLiteral("ExtraInitParam.videoMaxWidth"))),
           QVIntValue(center.userDefaults(QStringLiteral("ExtraInitParam.videoMaxHeight"))), &width, &height);
  center.resetDefaults(widthKey, sizeText(width));
  center.resetDefaults(heightKey, sizeText(height));
}

}  // namespace

void QVMeetingCenter::fixExtraInitVideoAttributesSetting() {
  writeTierSize(*this, QStringLiteral("save.video.width"), QStringLiteral("save.video.height"));
}

// fixVideoPixelSizeEnableMode restores from this pair, so it is limited too; otherwise a later
// repair could bring back the size that was just replaced.
void QVMeetingCenter::fixExtraInitVideoAttributesSettingNoZero() {
  writeTierSize(*this, QStringLiteral("old.nozero.video.width"), QStringLiteral("old.nozero.video.height"));
}
