// QVChatTextField: a sender's or receiver's name in a chat row. While the pointer is over it the
// name is underlined, when the field wants that (hasEnterUnderlineStyle) and may react: user ID 0,
// or another user who is still in the meeting. A click then sends the action to the target with
// the field. One field of the process is underlined at a time (the hovered field, a QPointer).
// Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/platform/appkit/text_field.h"

class QVChatTextField : public platform::TextField {
  Q_OBJECT
 public:
  ~QVChatTextField() override;
  void initWithFrame(const platform::Rect& frame) override;

  bool hasEnterUnderlineStyle() const { return has_enter_underline_; }
  void setHasEnterUnderlineStyle(bool on) { has_enter_underline_ = on; }
  qint64 tag() const { return tag_; }
  void setTag(qint64 tag) { tag_ = tag; }
  qint64 userID() const { return user_id_; }
  void setUserID(qint64 id) { user_id_ = id; }
  QObject* target() const { return target_.data(); }
  void setTarget(QObject* target) { target_ = target; }
  void setAction(const QByteArray& action) { action_ = action; }

  // The name without underline (a null name shows as one space).
  void setStringValue(const QString& s);
  bool canShowUnderlineStyle() const;
  bool isUnderlined() const { return underlined_; }
  static QVChatTextField* hoveredUserNameField();

  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void mouseDown(const platform::Event* e) override;
  void viewDidHide() override;
  void drawRect(const platform::Rect& dirty) override;

 private:
  void showUnderline(bool on);
  bool has_enter_underline_ = false;
  bool underlined_ = false;
  qint64 user_id_ = 0;
  qint64 tag_ = 0;
  QPointer<QObject> target_;
  QByteArray action_;
  std::shared_ptr<platform::TrackingArea> tracking_;
};
