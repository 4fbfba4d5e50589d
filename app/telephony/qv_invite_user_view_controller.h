// QVInviteUserViewController: the invite panel's view controller. Each opening refreshes the
// information column from the meeting state (name, attendee password, short address or else the
// full one), settling the short address first: a non-empty "shortUrl" of the login information
// is adopted, otherwise one is requested. It does not follow joins or leaves. Main thread only.
#pragma once

#include "app/panels/windows/qv_panel_window_controller.h"

class QVMeetingInviteUserView;

class QVInviteUserViewController : public QVPanelViewController {
  Q_OBJECT
 public:
  ~QVInviteUserViewController() override;
  void resetMeetingInviteInfoViewStrings();
  void resetMeetingInviteInfoViewShortUrl();
  QVMeetingInviteUserView* inviteView() const;
};
