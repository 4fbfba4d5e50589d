// QVMeetingChatCell: one message row of the chat list: a header (sender, "对", receiver, "说："),
// and one text view below it with the whole styled message. The local user's own messages stand
// against the right margin, others against the left; a header wider than the row shrinks the
// longer name first, never below 20 points. A click on a name posts
// "QVMeetingChatCell_cellClickUserName:" (queued), which the panel answers by choosing that user.
// QVMeetingChatPreview is the same row for the new-message popover, with drawn, unclickable
// names. Both flipped. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <functional>

#include "app/chatwidgets/qv_chat_text_field.h"
#include "app/platform/appkit/text_view.h"
#include "app/records/yw_chat_message_info.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/qv_table_cell_view.h"

class QVMeetingChatCell : public QVTableCellView {
  Q_OBJECT
 public:
  static double lineSpace() { return 4.0; }
  static double titleHeight() { return 22.0; }
  static double leftSpace() { return 20.0; }
  static double bottomSpace() { return 6.0; }
  static double maxRadioWidth() { return 0.8; }
  static platform::Font labelFont();

  ~QVMeetingChatCell() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override { setIsInitFlag(); }
  void layoutAllSubviews() override;
  bool isFlipped() const override { return true; }

  void resetMessageInfo(const YWChatMessageInfoPtr& info);
  void setMessageContent(platform::TextView* view);
  void removeAllTextViews();
  void removeAllCellLabels();

  bool isOnlyPreview() const { return only_preview_; }
  void setIsOnlyPreview(bool on) { only_preview_ = on; }
  bool isSenderFromMe() const { return from_me_; }
  const YWChatMessageInfoPtr& messageInfo() const { return info_; }
  platform::TextView* messageContent() const { return content_.data(); }
  platform::View* senderLabel() const { return sender_.data(); }
  platform::View* receiveLabel() const { return receiver_.data(); }
  platform::View* strToLabel() const { return to_.data(); }
  platform::View* strSayLabel() const { return say_.data(); }
  // The header texts as shown.
  static QString senderText(const YWChatMessageInfo& info);
  static QString receiverText(const YWChatMessageInfo& info);

  Q_INVOKABLE void cellClickUserName(const QVariant& sender);
  void mouseDown(const platform::Event* e) override;
  // Called once, when the row is first painted (the test state's time of a received message).
  void setFirstPaintHandler(std::function<void()> handler) { first_paint_ = std::move(handler); }
  void drawRect(const platform::Rect& dirty) override;

 protected:
  virtual platform::View* nameView(const QString& text, qint64 tag, qint64 userID, const platform::Color& color);
  platform::View* textLabel(const QString& text);
  static bool renameInPlace(platform::View* view, const QString& text, qint64 userID);
  // A name field's frame for its shown text.
  static platform::Size nameSizeOf(const QString& shown);
  void setIsInitFlag() {}

 private:
  bool only_preview_ = false;
  bool from_me_ = false;
  YWChatMessageInfoPtr info_;
  QPointer<platform::View> to_;
  QPointer<platform::View> say_;
  QPointer<platform::View> sender_;
  QPointer<platform::View> receiver_;
  QPointer<platform::TextView> content_;
  std::function<void()> first_paint_;
};

class QVMeetingChatPreview : public QVMeetingChatCell {
  Q_OBJECT
 public:
  void mouseDown(const platform::Event* e) override;

 protected:
  platform::View* nameView(const QString& text, qint64 tag, qint64 userID, const platform::Color& color) override;
};
