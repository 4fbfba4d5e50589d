// QVMeetingChatView: the chat panel that fills the chat window: title, message list, tool strip
// (target pop-up, the host's two chat switches, the style and emotion buttons) and input. One
// list shows public, private and panelist messages, received and sent, with a time row before a
// message more than 60 s after the one listed before it. The panel builds the chat mark-up of
// what is typed and shows received runs as styled text with emotion pictures.
//
// One class over six files: chat_view_structure.cpp (views and layout), chat_view_markup.cpp
// (builder and styled text), chat_view_list.cpp (lists, rows, cells), chat_view_sending.cpp
// (input, permissions, sending, emotion picker), chat_view_room_events.cpp (notifications and
// the chat target), chat_view_state.cpp (the test state file's "chat" section). Records are kept for the panel's life; message cells are a cache of the 256
// shown last, rebuilt from their records; row heights are cached per record and width; the table
// reloads once per run-loop turn. Main thread only.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <deque>
#include <list>
#include <vector>

#include "app/chat/qv_chat_select_user_view.h"
#include "app/chat/qv_meeting_chat_cell.h"
#include "app/chat/qv_meeting_chat_item.h"
#include "app/bridge/yw_user_info.h"
#include "app/chatmodel/yw_rich_parser_event.h"
#include "app/chatwidgets/qv_chat_pen_select_view.h"
#include "app/chatwidgets/qv_chat_popup_button.h"
#include "app/chatwidgets/qv_chat_text_view.h"
#include "app/platform/appkit/button.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/state_button.h"

class YWCustomPopOver;

class QVMeetingChatView : public QVView,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate,
                          public QVTextViewDelegate,
                          public QVTextViewWorkDelegate {
  Q_OBJECT
 public:
  static constexpr int kMaxInputLength = 512;
  static constexpr int kCachedCells = 256;
  static constexpr double kTimeRowGapSeconds = 60.0;

  ~QVMeetingChatView() override;
  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  bool acceptsFirstResponder() const override { return true; }

  // ---- Structure and layout (chat_view_structure.cpp) ----
  void initVariable() override;
  QString viewTitleString() const { return QStringLiteral("聊天"); }
  void installAllSubviews() override;
  void installChatToolsContainerView();
  void installChatTableViewAndTextView();
  QVChatPopupButton* popupButtonWithRect(const platform::Rect& rect);
  void testPopupButtonSelector();
  void layoutAllSubviews() override;
  void layoutChatToolsContainerView();
  void setFrame(const platform::Rect& frame) override;

  QVBaseView* titleContainer() const { return title_container_.data(); }
  QVBaseLabel* labelTitle() const { return label_title_.data(); }
  QVBaseView* chatContainer() const { return chat_container_.data(); }
  platform::ScrollView* chatScrollView() const { return chat_scroll_.data(); }
  QVTableView* chatTableView() const { return chat_table_.data(); }
  QVBaseView* toolsContainer() const { return tools_container_.data(); }
  QVBaseLabel* labelSenderTo() const { return label_sender_to_.data(); }
  QVChatPopupButton* chatTargetSelector() const { return target_selector_.data(); }
  platform::Button* checkPublic() const { return check_public_.data(); }
  QVBaseLabel* labelPublic() const { return label_public_.data(); }
  platform::Button* checkPrivate() const { return check_private_.data(); }
  QVBaseLabel* labelPrivate() const { return label_private_.data(); }
  QVStateButton* chatEmojiSelectButton() const { return emoji_button_.data(); }
  QVStateButton* chatStyleButton() const { return style_button_.data(); }
  // The style bar while its popover is open.
  QVChatPenSelectView* chatSetWordView() const { return style_view_.data(); }
  QVBaseView* textContainer() const { return text_container_.data(); }
  QVChatTextView* textInputView() const { return input_.data(); }
  QVChatSelectUserView* selectUserView() const { return select_user_view_.data(); }

  // ---- Lists ----
  const std::vector<YWChatMessageInfoPtr>& chatAllList() const { return all_list_; }
  const std::vector<QVMeetingChatItemPtr>& chatShowList() const { return show_list_; }
  const std::vector<YWChatMessageInfoPtr>& publicChatList() const { return public_list_; }
  const std::vector<YWChatMessageInfoPtr>& privateChatList() const { return private_list_; }
  QVariantMap& chatStyleDictionary() { return style_; }
  qint64 sendTargetID() const { return send_target_id_; }
  int messageCellCount() const { return int(cells_.size()); }

  // ---- Mark-up (chat_view_markup.cpp) ----
  YWChatMessagePtr getCurrentChatMessage();
  QString getSendImageXml(const QString& emotion) const;
  static platform::Color getHexStringColor(const QString& hex);
  platform::AttributedString getChatAttributeString(const QVariantList& runs, const QVariantList* styles) const {
    return styledTextOfRuns(runs, styles);
  }
  // The same without a panel (a missing style list gives the display defaults).
  static platform::AttributedString styledTextOfRuns(const QVariantList& runs, const QVariantList* styles);
  static platform::AttributedString getStyleContentString(const QString& text, const QVariantList& styles);
  static platform::AttributedString getImageAttributeString(const QString& file);
  platform::Size textViewHeightForMessageInfo(const YWChatMessageInfoPtr& info, const platform::Rect& parent);
  static double textHeightOf(const platform::AttributedString& text, double width, double* used_width);

  // ---- List (chat_view_list.cpp) ----
  void didReceivePublicMessage(const platform::Notification& n);
  void didReceivePrivateMessage(const platform::Notification& n);
  void didReceivePanelistMessage(const platform::Notification& n);
  void insertMessageToShowList(const YWChatMessageInfoPtr& info, bool isPublic);
  void updateMeetingViewToolChatState(const YWChatMessageInfoPtr& info, bool isPublic);
  void reloadData();
  qint64 numberOfRowsInTableView(platform::TableView* table) override;
  std::optional<double> tableViewHeightOfRow(platform::TableView* table, qint64 row) override;
  platform::View* tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                              qint64 row) override;
  std::optional<bool> tableViewShouldSelectRow(platform::TableView*, qint64) override { return false; }

  // ---- Input, permissions, sending (chat_view_sending.cpp) ----
  Q_INVOKABLE void updateChatMessageCheckButtonState();
  Q_INVOKABLE void updateChatMessageTextInputViewState();
  Q_INVOKABLE void checkMessageButtonClicked(const QVariant& sender);
  Q_INVOKABLE void textInputViewChatSendButtonDidPress(const QVariant& sender = {});
  Q_INVOKABLE void chatEmojiSelectButtonDidPress(const QVariant& sender = {});
  Q_INVOKABLE void didSelectEmojiFace(const QVariant& sender);
  Q_INVOKABLE void chatStyleButtonDidPress(const QVariant& sender = {});
  std::optional<bool> textViewShouldKeyDown(platform::TextView* view, const platform::Event& e) override;
  std::optional<bool> textViewBecomeFirstResponder(platform::TextView* view) override;
  void textDidChange();
  void keyDown(const platform::Event* e) override;
  YWChatMessageInfoPtr callRealSendMessage();
  // The red message at the target selector when the engine refuses a message, naming a missing
  // chat session; a refusal with the session there is logged every time.
  void showSendFailure(bool everybody);
  YWChatMessageInfoPtr senderChatMessage(const YWChatMessagePtr& message, const YWUserInfoPtr& from,
                                         const YWUserInfoPtr& to, int64_t type);
  void showDismissNormalMessage(const QString& text);
  void showDismissWarningMessage(const QString& text);
  // The emotion picker while it is open.
  YWCustomPopOver* emojiPopover() const { return emoji_popover_.data(); }
  // The insertion point's emotion, as the picker inserts it.
  void insertEmotion(int index);

  // ---- Room events and targets (chat_view_room_events.cpp) ----
  void installNotification();
  void uninstallNotification();
  void chatSelectUserWithTextLinkOrMenuCellWithUserID(qint64 userID, const QString& title);
  platform::Size menuSizeFor(qint64 rowCount) const;  // the list's size in the target menu
  void showTargetDismissPopoverMessage(const QString& text, const YWChatMessageInfoPtr& info);

  // ---- Test state (chat_view_state.cpp) ----
  // The "chat" section of the test state file, the list as shown now.
  QJsonObject stateSection() const;

 private:
  // structure
  QVBaseLabel* makeLabel(const QString& text, const platform::Font& font);
  // list
  void scheduleReload();
  QVMeetingChatCell* cellFor(const YWChatMessageInfoPtr& info, const platform::Rect& row, const platform::Rect& content);
  QVMeetingChatCell* newCellFor(const YWChatMessageInfoPtr& info, const platform::Rect& row, const platform::Rect& content);
  QVMeetingChatCell* spareCellFor(const YWChatMessageInfoPtr& info, const platform::Rect& row, const platform::Rect& content);
  void receive(const platform::Notification& n, bool isPublic, std::vector<YWChatMessageInfoPtr>* list);
  // room events
  void popUpButtonWillPopUp(const platform::Notification& n);
  void rebuildUsers();
  void clearUsers();
  void chatCellClickTextFieldUserName(const platform::Notification& n);
  void roomDidLoseOtherUser(const platform::Notification& n);
  void roomRoleOrganizerChanged(const platform::Notification& n);
  void roomDidReceiveBroadcastInfoKey(const platform::Notification& n);
  void chatSelectUserMenuCellDicPress(const platform::Notification& n);
  bool windowVisible() const;
  // sending
  void cutInputTail();
  // test state: nothing of it runs unless the test state file is installed
  void noteSendKey(const YWChatMessageInfoPtr& info, qint64 pressedNs);
  void watchFirstPaint(QVMeetingChatCell* cell, const QString& strID);
  void scheduleStateWrite();

  QPointer<QVBaseView> title_container_;
  QPointer<QVBaseLabel> label_title_;
  QPointer<QVBaseView> chat_container_;
  QPointer<platform::ScrollView> chat_scroll_;
  QPointer<QVTableView> chat_table_;
  QPointer<QVBaseView> tools_container_;
  QPointer<QVBaseLabel> label_sender_to_;
  QPointer<QVChatPopupButton> target_selector_;
  QPointer<platform::Button> check_public_;
  QPointer<QVBaseLabel> label_public_;
  QPointer<platform::Button> check_private_;
  QPointer<QVBaseLabel> label_private_;
  QPointer<QVStateButton> emoji_button_;
  QPointer<QVStateButton> style_button_;
  QPointer<QVChatPenSelectView> style_view_;
  QPointer<YWCustomPopOver> style_popover_;
  QPointer<QVBaseView> text_container_;
  QPointer<QVChatTextView> input_;
  QPointer<QVChatSelectUserView> select_user_view_;
  QPointer<YWCustomPopOver> emoji_popover_;

  std::vector<YWChatMessageInfoPtr> all_list_;
  std::vector<QVMeetingChatItemPtr> show_list_;
  std::vector<YWChatMessageInfoPtr> public_list_;
  std::vector<YWChatMessageInfoPtr> private_list_;
  QVariantMap style_;
  qint64 send_target_id_ = 0;
  // The cell cache: strID -> cell, and the order they were last shown in (front: oldest).
  QHash<QString, QPointer<QVMeetingChatCell>> cells_;
  std::list<QString> cell_order_;
  QHash<QString, std::list<QString>::iterator> cell_place_;
  // Cells dropped from the cache while resting in the table's pool, hidden there, for the next
  // message that needs a cell.
  static constexpr size_t kSpareCells = 8;
  std::vector<QPointer<QVMeetingChatCell>> spare_cells_;
  // Measured text sizes per record, for the width they were measured at.
  struct Measured {
    double width = -1;
    platform::Size size;
  };
  QHash<QString, Measured> heights_;
  bool reload_queued_ = false;
  // Test state: strID -> the steady time of its send key or first paint.
  QHash<QString, qint64> shown_at_;
  bool state_queued_ = false;
};
