// QVMultiTitleViewManage: the multimedia area's title manager. So far only its show mode, a bit
// set the views read (the bridge sets and clears bit 8, a remote desktop share on show). Main
// thread.
#pragma once

#include "app/bridge/meeting_collaborators.h"

class QVMultiTitleViewManage final : public QVMultiTitleViewManageBase {
 public:
  static QVMultiTitleViewManage* sharedInstance();
  // Makes the shared instance the bridge's title manager.
  static void install();

  int64_t viewShowMode() override { return viewShowMode_; }
  void setViewShowMode(int64_t mode) override { viewShowMode_ = mode; }

 private:
  int64_t viewShowMode_ = 0;
};
