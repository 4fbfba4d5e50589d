// QVMeetingWindowView: the earlier, tabbed content view of the meeting window, which the
// program never makes (the meeting window uses the live layout). A left column with a tab
// strip over the start page (meeting information and three large buttons) and the document
// area; a right column 384 points wide with the attendee tab (the chat tab is never shown, the
// right tab view having no strip); four tool buttons over the right column, which only log;
// a logo at the top left; a 28-point bottom bar with the network button and the send and
// receive rates. Flipped; the containers inside are not. Built once, laid out on every size
// change. Main thread only.
//
// The attendee panel and the multimedia area belong to the folders above this one: they are made
// by the process-wide QVEarlierLayoutViews, which makes plain empty views unless makers are
// installed (the gallery and the tests here install none).
#pragma once

#include <QtCore/QPointer>

#include <functional>

#include "app/meetingwindow/earlier/qv_bottom_bar.h"
#include "app/meetingwindow/earlier/qv_meeting_info_view.h"
#include "app/meetingwindow/earlier/qv_tab_view.h"
#include "app/meetingwindow/earlier/tab_bar_control.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/meeting_mutable_button.h"
#include "app/viewkit/views/qv_view.h"

struct QVEarlierLayoutViews {
  // Each makes its view with the frame, not yet added anywhere.
  std::function<platform::View*(const platform::Rect&)> makeContactView;
  std::function<platform::View*(const platform::Rect&)> makeMultiMediaView;

  // A missing maker uses the default's (a plain empty view).
  static const QVEarlierLayoutViews& installed();
  static void install(const QVEarlierLayoutViews& views);
};

class QVMeetingWindowView : public QVView, public earlier::TabBarControlDelegate {
  Q_OBJECT
 public:
  static constexpr double kRightWidth = 384;
  static constexpr double kBottomHeight = 28;
  static constexpr double kToolsHeight = 64;

  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return true; }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void layoutAllSubviews(const platform::Size& size);

  // Adds an item with the identifier and label to the tab view and selects it.
  earlier::TabViewItem* addNewTabItem(const QString& identifier, const QString& label, earlier::TabView* tabView);
  earlier::TabViewItem* addNewTabItem(const QString& identifier, const QString& label);
  // The tool buttons' action: one log line with the button's title.
  Q_INVOKABLE void rightToolsItemButtonPress(const QVariant& sender);

  void tabViewTabViewItemMouseEvent(earlier::TabView* tabView, earlier::TabViewItem* item,
                                    const platform::Event& event) override;
  platform::Menu* tabViewMenuForTabViewItem(earlier::TabView* tabView, earlier::TabViewItem* item) override;
  void tabViewUpdateTabItemViewState(earlier::TabView* tabView, earlier::TabViewItem* item);

  QVBaseView* logoBar() const { return logo_bar_; }
  QVBottomBar* bottomBar() const { return bottom_bar_; }
  platform::View* leftContainer() const { return left_container_; }
  QVTabView* leftTabView() const { return left_tab_view_; }
  earlier::TabBarControl* leftTabBar() const { return left_tab_bar_; }
  QVTabItemView* tabStartView() const { return tab_start_view_; }
  QVTabItemView* tabDocumentView() const { return tab_document_view_; }
  platform::View* rightContainer() const { return right_container_; }
  QVTabView* rightTabView() const { return right_tab_view_; }
  QVTabItemView* tabChatView() const { return tab_chat_view_; }
  QVTabItemView* tabContactView() const { return tab_contact_view_; }
  platform::View* rightToolsBar() const { return right_tools_bar_; }
  QVBaseButton* moreButton() const { return more_button_; }
  QVBaseButton* recordButton() const { return record_button_; }
  QVBaseButton* chatButton() const { return chat_button_; }
  QVBaseButton* contactButton() const { return contact_button_; }
  QVBaseLabel* bytesSendLabel() const { return bytes_send_label_; }
  QVBaseButton* bytesSendState() const { return bytes_send_state_; }
  QVBaseLabel* bytesRecvLabel() const { return bytes_recv_label_; }
  QVBaseButton* bytesRecvState() const { return bytes_recv_state_; }
  QVBaseButton* selectNetButton() const { return select_net_button_; }
  // Declared for the video tile region; nothing sets it.
  platform::View* videoView() const { return video_view_; }
  platform::View* contactView() const { return contact_view_; }
  platform::View* leftTabStartView() const { return left_tab_start_view_; }
  QVMeetingInfoView* meetingInfoView() const { return meeting_info_view_; }
  QVMeetingMutableButton* selectAudio() const { return select_audio_; }
  QVMeetingMutableButton* selectASStream() const { return select_as_stream_; }
  QVMeetingMutableButton* selectInvite() const { return select_invite_; }
  platform::View* leftTabDocumentView() const { return left_tab_document_view_; }
  platform::View* multiMediaView() const { return multi_media_view_; }

 private:
  void installLeftLogoAllSubviews();
  void installRightBottomAllSubviews();
  void installRightToolsAllSubviews();
  void installLeftTabViewAllSubviews();
  void installRightTabViewAllSubviews();
  void installLeftTabStartAllSubviews();
  void installLeftTabDocumentAllSubviews();
  void layoutRightToolsAllSubviews(const platform::Rect& strip);
  void layoutRightBottomAllSubviews(const platform::Rect& bar);
  void layoutLeftTabStartAllSubviews(const platform::Size& size);
  void layoutLeftTabDocumentAllSubviews(const platform::Size& size);
  // The frames of the columns, the strips and the two tab views for the present bounds.
  struct Frames {
    platform::Rect logo, bottom, left, right, leftTab, leftBar, rightTab, tools;
  };
  Frames regionFrames() const;

  QPointer<QVBaseView> logo_bar_;
  QPointer<QVBottomBar> bottom_bar_;
  QPointer<platform::View> left_container_;
  QPointer<QVTabView> left_tab_view_;
  QPointer<earlier::TabBarControl> left_tab_bar_;
  QPointer<QVTabItemView> tab_start_view_;
  QPointer<QVTabItemView> tab_document_view_;
  QPointer<platform::View> right_container_;
  QPointer<QVTabView> right_tab_view_;
  QPointer<QVTabItemView> tab_chat_view_;
  QPointer<QVTabItemView> tab_contact_view_;
  QPointer<platform::View> right_tools_bar_;
  QPointer<QVBaseButton> more_button_;
  QPointer<QVBaseButton> record_button_;
  QPointer<QVBaseButton> chat_button_;
  QPointer<QVBaseButton> contact_button_;
  QPointer<QVBaseLabel> bytes_send_label_;
  QPointer<QVBaseButton> bytes_send_state_;
  QPointer<QVBaseLabel> bytes_recv_label_;
  QPointer<QVBaseButton> bytes_recv_state_;
  QPointer<QVBaseButton> select_net_button_;
  QPointer<platform::View> video_view_;
  QPointer<platform::View> contact_view_;
  QPointer<platform::View> left_tab_start_view_;
  QPointer<QVMeetingInfoView> meeting_info_view_;
  QPointer<QVMeetingMutableButton> select_audio_;
  QPointer<QVMeetingMutableButton> select_as_stream_;
  QPointer<QVMeetingMutableButton> select_invite_;
  QPointer<platform::View> left_tab_document_view_;
  QPointer<platform::View> multi_media_view_;
};
