// QVMeetingContactView2: the attendee panel of the meeting window's right-hand column: a title
// strip ("参会人", the count, "邀请" and the search field), the attendee table, and for the host
// a tools strip with mute-all ("全体静音", "取消静音" while the room is all-muted) and all-hands-
// down ("取消举手", enabled while a hand is up). It follows the meeting through notifications
// and lowers the local user's own raised hand when the local user becomes presenter or host.
//
// Not flipped: frames grow upwards from the lower-left corner. Owns its subviews. Main thread only.
#pragma once

#include <QtGui/QColor>

#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/views/qv_view.h"

class MyStateButton;
class QVBaseLabel;
class QVBasePopoverView;
class QVBaseView;
class QVContactView;
class QVSearchField;

namespace platform {
struct Notification;
}

class QVMeetingContactView2 : public QVView, public QVTextFieldDelegate {
  Q_OBJECT
 public:
  static constexpr int kSearchLimit = 30;  // UTF-16 units
  static constexpr qint64 kAllMuteTag = 21;
  static constexpr qint64 kAllHandDownTag = 22;
  static constexpr char kInviteUnavailable[] = "邀请功能暂不可用：没有邀请窗口";
  // The panel's plain colour, which shows behind its list.
  static constexpr QRgb kBackgroundColor = 0xfffefefe;

  ~QVMeetingContactView2() override;
  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  QString viewTitleString() const { return QStringLiteral("参会人"); }
  void installAllSubviews() override;
  void installWorkSubviews();
  void layoutAllSubviews() override;
  void layoutWorkSubviews();

  bool textFieldDidChange(QVBaseTextField* field) override;
  Q_INVOKABLE void inviteUserButtonDidPressed(const QVariant& sender);
  Q_INVOKABLE void allMuteButtonDidPressed(const QVariant& sender);
  Q_INVOKABLE void allHandDownButtonDidPressed(const QVariant& sender);
  bool checkIsInternetConnectionReachability();
  void buttonDidTouchUpInside(qint64 tag);
  void updateAllUserHandUpStatus();
  void closeMyHandupStateIfMyRoleChange();
  void testHideVideoContainerView();

  double leftContainer() const { return left_container_; }
  QVBaseView* titleContainer() const { return title_container_; }
  QVBaseLabel* contactLabel() const { return contact_label_; }
  QVBaseLabel* contactCountLabel() const { return contact_count_label_; }
  MyStateButton* buttonInvite() const { return button_invite_; }
  QVSearchField* searchField() const { return search_field_; }
  QVBaseView* contactContainer() const { return contact_container_; }
  QVContactView* contactView() const { return contact_view_; }
  QVBasePopoverView* toolsContainer() const { return tools_container_; }
  MyStateButton* buttonAllMute() const { return button_all_mute_; }
  MyStateButton* buttonAllHandDown() const { return button_all_hand_down_; }

 private:
  void installNotification();
  void uninstallNotification();
  void didReceiveBroadcastInfoKeyValue(const platform::Notification& n);
  void roomDidChangeLecturer(const platform::Notification& n);
  void roomDidChangeOrganizer(const platform::Notification& n);

  double left_container_ = 0;
  QVBaseView* title_container_ = nullptr;
  QVBaseLabel* contact_label_ = nullptr;
  QVBaseLabel* contact_count_label_ = nullptr;
  MyStateButton* button_invite_ = nullptr;
  QVSearchField* search_field_ = nullptr;
  QVBaseView* contact_container_ = nullptr;
  QVContactView* contact_view_ = nullptr;
  QVBasePopoverView* tools_container_ = nullptr;
  MyStateButton* button_all_mute_ = nullptr;
  MyStateButton* button_all_hand_down_ = nullptr;
};
