// Helpers of the coordinator's callback files: the dictionaries' decimal texts and the post.
// Main thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"

namespace qv_callbacks {

// "%lld" of the value; a flag gives "1" or "0".
inline QString text(int64_t value) { return QVMeetingCenter::stringForLongLong(value); }
inline QString flag(bool on) { return text(on ? 1 : 0); }

// The dictionary as object, no userInfo, not waiting (delivered at once on the main thread).
inline void post(const char* name, const QVariantMap& object) { QVMeetingCenter::post(name, object); }

// A record goes into a dictionary as itself; a missing one leaves its key out.
template <typename Ptr>
void putRecord(QVariantMap& object, const QString& key, const Ptr& record) {
  if (record) object.insert(key, QVariant::fromValue(record));
}
// A missing text leaves its key out.
inline void putText(QVariantMap& object, const QString& key, const QString& value) {
  if (!value.isNull()) object.insert(key, value);
}

// The display commands, always to the state's bridge (while it has none, nothing is sent).
inline void displayVideo(QVMeetingCenter* center, int64_t userID) {
  if (QVMeetingManager* manager = center->broadcastManager()) manager->displayVideo(userID);
}
inline void undisplayVideo(QVMeetingCenter* center, int64_t userID) {
  if (QVMeetingManager* manager = center->broadcastManager()) manager->undisplayVideo(userID);
}

}  // namespace qv_callbacks
