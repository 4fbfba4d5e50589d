// YWLodManager: the media manager, told of every media-on-demand event before anyone else
// (YWLodManagerBase). Its media list and player state come with the multimedia subsystem;
// until then it keeps nothing. Main thread.
#pragma once

#include "app/bridge/meeting_collaborators.h"

class YWLodManager final : public YWLodManagerBase {
 public:
  static YWLodManager* sharedInstance();
  static YWLodManager* shareLodMediaManager() { return sharedInstance(); }
  // Makes the shared instance the bridge's media manager.
  static void install();

  void OnLodJoinConfirm(bool) override {}
  void OnLodFailed(const QString&) override {}
  void OnLodStart(const YWLiveodItemPtr&) override {}
  void OnLodSkip(const YWLiveodItemPtr&) override {}
  void OnLodPause(const YWLiveodItemPtr&) override {}
  void OnLodStop(const YWLiveodItemPtr&) override {}
  void OnLodPlaying(const YWLiveodItemPtr&) override {}
  void OnLodResourceAdd(const YWLiveodItemPtr&) override {}
  void OnLodResourceRemove(const QString&) override {}
};
