// YWLodManager: the media manager. It keeps every media item the engine announced (lodmedias),
// the state of the item the engine last reported (current*) and of the item this client commands
// (player*), and sends this client's play, seek, pause and stop commands. The bridge calls its
// handlers before the coordinator posts the matching notification, so observers find it up to
// date. Main thread; the shared instance lives until the process ends.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

#include "app/bridge/meeting_collaborators.h"

class QVMeetingManager;

// The owner's user ID in a media item ID ("kind*owner*name*…"), read as atoll reads it; none
// when the text has no "*" after the kind word.
std::optional<int64_t> lodItemOwnerOfID(const QString& id);

class YWLodManager final : public YWLodManagerBase {
 public:
  static YWLodManager* sharedInstance();
  static YWLodManager* shareLodMediaManager() { return sharedInstance(); }
  // Makes the shared instance the bridge's media manager.
  static void install();
  // Tests: a manager over the given bridge (the shared bridge when null).
  explicit YWLodManager(QVMeetingManager* bridge = nullptr) : bridge_(bridge) {}

  const QHash<QString, YWLiveodItemPtr>& lodmedias() const { return lodmedias_; }
  const QHash<QString, YWLiveodItemPtr>& eventLodmedias() const { return eventLodmedias_; }
  QString currentLodID() const { return currentLodID_; }
  int64_t currentLodState() const { return currentLodState_; }
  QString playerLodID() const { return playerLodID_; }
  int64_t playerLodState() const { return playerLodState_; }
  int64_t playerState() const { return playerState_; }
  bool reconnected() const { return reconnected_; }

  YWLiveodItemPtr getLiveodItem(const QString& id) const;
  // A host may delete any item; anyone else only a listed local file (type 1) of their own.
  bool canDeleteLiveodItemWithLodID(const QString& id) const;
  bool isHasOneLodItemRunning() const { return (currentLodState_ & (2 | 4 | 8)) != 0; }

  bool callLodStart(const YWLiveodItemPtr& item);
  bool callLodSkip(const YWLiveodItemPtr& item);
  bool callLodPause(const YWLiveodItemPtr& item);
  bool callLodStop(const YWLiveodItemPtr& item);

  void OnLodJoinConfirm(bool ok) override;
  void OnLodFailed(const QString& id) override;
  void OnLodStart(const YWLiveodItemPtr& item) override;
  void OnLodSkip(const YWLiveodItemPtr&) override {}
  void OnLodPause(const YWLiveodItemPtr& item) override;
  void OnLodStop(const YWLiveodItemPtr& item) override;
  void OnLodPlaying(const YWLiveodItemPtr& item) override;
  void OnLodResourceAdd(const YWLiveodItemPtr& item) override;
  void OnLodResourceRemove(const QString& id) override;

  // A media file the local user is adding under this title opens once the engine announces it
  // as the local user's: `takeOpenOnAnnouncement` then answers YES once for its ID.
  void openWhenAdded(const QString& title) { openWhenAdded_.append(title); }
  void forgetOpenWhenAdded(const QString& title) { openWhenAdded_.removeOne(title); }
  bool takeOpenOnAnnouncement(const QString& id) { return !id.isEmpty() && announcedToOpen_.removeOne(id); }

 private:
  QVMeetingManager* bridge() const;
  // The event's state change: current state, the record's bits, and the player's when it is ours.
  void apply(const YWLiveodItemPtr& item, int64_t current, int64_t clear, int64_t set, int64_t playerClear,
             int64_t playerSet);
  // The item's length as last reported above 0: a stop at the file's end, and a start of some
  // paths, report 0, and a listed item knows none until it first plays.
  void keepTotalTime(const YWLiveodItemPtr& item);

  QVMeetingManager* bridge_;
  QHash<QString, YWLiveodItemPtr> lodmedias_;
  QHash<QString, YWLiveodItemPtr> eventLodmedias_;
  QHash<QString, uint64_t> totalTimes_;  // milliseconds, by item ID
  QStringList openWhenAdded_;             // titles asked, not yet announced
  QStringList announcedToOpen_;           // their IDs, announced, not yet opened
  QString currentLodID_;
  int64_t currentLodState_ = 0;
  QString playerLodID_;
  int64_t playerLodState_ = 0;
  int64_t playerState_ = 0;
  bool reconnected_ = false;
};
