/*
 * Turns an image kind or a participant's audio level into a resource name, and a resource name
 * into a loaded picture. For a level, the user's session (or that of its linked line) gives the
 * wave value, which is cut down to an index from 0 to 9 and looked up in a ten-entry list for the
 * row's resolution. A missing session ends in the level-0 name, so the select methods return a
 * usable name even for a user who has left. Loading is a separate step: the caller hands the name
 * to the cache, which asks the loader on a miss and counts that request.
 */
#include "app/attendees/rows/qv_contact_view_cell_images.h"

#include <QtCore/QHash>

#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/resources/my_common_view.h"

namespace {

// One image's two names, stored as UTF-8. Where no standard form is listed, both fields hold the
// same "@2x" name.
struct FixedNames {
  const char* high;
  const char* standard;
};

// In the order of QVContactViewCellImages::Fixed.
constexpr FixedNames kFixed[] = {
    {"Participants-icon@2x", "Participants-icon@2x"},
    {"Participants-type-Pc-ex@2x", "Participants-type-Pc-ex"},
    {"Participants-type-mac-ex@2x", "Participants-type-mac-ex"},
    {"Participants-type-ipad-ex@2x", "Participants-type-ipad-ex"},
    {"Participants-type-iphone-ex@2x", "Participants-type-iphone-ex"},
    {"Participants-type-android-ex@2x", "Participants-type-android-ex"},
    {"Participants-type-phone-ex@2x", "Participants-type-phone-ex"},
    {"Participants-icon@2x", "Participants-icon@2x"},
    {"Participants-icon-主持人标示@2x", "Participants-icon-主持人标示@2x"},
    {"Participants-icon-handup-ex@2x", "Participants-icon-handup-ex"},
    {"Participants-icon-handup-ex@2x", "Participants-icon-handup-ex"},
    {"Participants-icon-video-closed-ex@2x", "Participants-icon-video-closed-ex"},
    {"Participants-icon-video-open-ex@2x", "Participants-icon-video-open-ex"},
    {"Participants-icon-mic-closed-ex@2x", "Participants-icon-mic-closed-ex"},
    {"Participants-icon-phone-closed-ex@2x", "Participants-icon-phone-closed-ex"},
};

// Joins stem, level and suffix for the ten levels: the stem "Participants-icon-mic-open-ex-",
// level 3 and "@2x" give "Participants-icon-mic-open-ex-3@2x". The array reference in the
// signature makes a list of another length fail to compile.
QStringList levelNames(const char* stem, const char* suffix, const int (&levels)[10]) {
  QStringList names;
  for (const int level : levels)
    names << QStringLiteral("%1%2%3").arg(QString::fromUtf8(stem)).arg(level).arg(QString::fromLatin1(suffix));
  return names;
}

// Position and level are the same here, so each index has its own picture.
constexpr int kEveryLevel[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// The double-resolution microphone set draws no own picture for 2, 4 and 6: the next one up.
constexpr int kMicphone2XLevels[10] = {0, 1, 3, 3, 5, 5, 7, 7, 8, 9};

// The index lies between 0 and 9 and the lists hold ten names, so the fallback matters only if a
// list is made shorter. A level of 45 gives index 4, which is "...-4" in the standard microphone
// list but "...-5@2x" in the double-resolution one.
QString levelName(const QStringList& list, int64_t level, const QString& fallback) {
  const int64_t index = QVContactViewCellImages::imageIndexByWaveValue(level);
  return index < list.size() ? list.at(static_cast<qsizetype>(index)) : fallback;
}

// Counts requests to the loader, failed ones included; cache hits leave it alone.
int g_loads = 0;

}  // namespace

// The enumerator is the array index and is not range checked, so a new Fixed value needs its row
// in kFixed at the same position. TypeNormalPC is 1 and picks the second row. Decoding as UTF-8
// matters because one name holds Chinese characters.
QString QVContactViewCellImages::fixedName(Fixed image, bool highResolution) {
  const FixedNames& names = kFixed[static_cast<int>(image)];
  return QString::fromUtf8(highResolution ? names.high : names.standard);
}

// Steps of ten, held at both ends: 9 and negative values give 0, 10 gives 1, 89 gives 8, and 90 or
// more gives 9. The result can therefore index a ten-entry list directly.
int64_t QVContactViewCellImages::imageIndexByWaveValue(int64_t value) {
  if (value >= 90) return 9;
  if (value < 10) return 0;
  return value / 10;
}

const QStringList& QVContactViewCellImages::micphoneWaveValuesTitles() {
  static const QStringList list = levelNames("Participants-icon-mic-open-ex-", "", kEveryLevel);
  return list;
}

// Positions 2 and 3 both name picture 3, so the list keeps ten entries and an index means the same
// level range in both resolutions.
const QStringList& QVContactViewCellImages::micphoneWaveValuesTitles2X() {
  static const QStringList list = levelNames("Participants-icon-mic-open-ex-", "@2x", kMicphone2XLevels);
  return list;
}

const QStringList& QVContactViewCellImages::telphoneWaveValuesTitles() {
  static const QStringList list = levelNames("Participants-icon-phone-open-ex-", "", kEveryLevel);
  return list;
}

const QStringList& QVContactViewCellImages::telphoneWaveValuesTitles2X() {
  static const QStringList list = levelNames("Participants-icon-phone-open-ex-", "@2x", kEveryLevel);
  return list;
}

QString QVContactViewCellImages::selectMicphoneName(int64_t userID, bool highResolution) {
  const QString fallback = highResolution ? QStringLiteral("Participants-icon-mic-open-ex-0@2x")
                                          : QStringLiteral("Participants-icon-mic-open-ex-0");
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(userID);
  if (!session) return fallback;
  return levelName(highResolution ? micphoneWaveValuesTitles2X() : micphoneWaveValuesTitles(),
                   session->speakerWaveValue(), fallback);
}

// Takes two lookups: the user's session gives the id of the linked line, and the line's session
// gives the level. An id of 0 means no line, and a line whose session is gone is treated the same
// way.
QString QVContactViewCellImages::selectTelphoneName(int64_t userID, bool highResolution) {
  const QString fallback = highResolution ? QStringLiteral("Participants-icon-phone-open-ex-0@2x")
                                          : QStringLiteral("Participants-icon-phone-open-ex-0");
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(userID);
  if (!session || session->userPhoneID() == 0) return fallback;
  const QVUserSessionPtr line = center->getUserSessionByID(session->userPhoneID());
  if (!line) return fallback;
  return levelName(highResolution ? telphoneWaveValuesTitles2X() : telphoneWaveValuesTitles(),
                   line->speakerWaveValue(), fallback);
}

QString QVContactViewCellImages::cachedName(const QString& name, const QString& type) {
  return QStringLiteral("%1.%2").arg(name, type);
}

QVImageDataRef QVContactViewCellImages::cachedImageData(const QString& name, const QString& type) {
  if (name.isEmpty()) return nullptr;
  // The default type is filled in before the key is built, so an empty type and "png" share one
  // cache entry.
  const QString fileType = type.isEmpty() ? QStringLiteral("png") : type;
  static QHash<QString, QVImageDataRef> cache;
  const QString key = cachedName(name, fileType);
  if (const auto found = cache.constFind(key); found != cache.constEnd()) return found.value();
  // Counted before the result is known: a missing picture asked for twice raises the count by two,
  // a good one asked for twice by one.
  ++g_loads;
  QVImageDataRef image = MyCommonView::imageWithName(name, fileType);
  // The loader answers an empty picture for a missing resource: that is no image.
  if (!image || image->width <= 0 || image->height <= 0) return nullptr;
  cache.insert(key, image);
  return image;
}

int QVContactViewCellImages::loadCount() { return g_loads; }
