// QVMeetingWhiteboardView, "白板名称": the dialog in which the user names a new whiteboard. Its
// field opens holding "白板". Enter checks the network, that a name was typed (blanks count as
// one) and that the local user has an ID, each failure warning over the title and keeping the
// dialog open; then it sets the return code to continue (-1002) and closes the window. Cancel
// and Escape only close. The dialog creates no whiteboard, and nothing in the program opens it
// (the share chooser's tile makes "白板" directly). Main thread only; owns its subviews.
#pragma once

#include <QtCore/QPointer>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/viewkit/controls/base_text_field.h"

class QVMeetingWhiteboardView : public QVMeetingBaseView {
  Q_OBJECT
 public:
  static constexpr qint64 kReturnContinue = -1002;

  void initWithFrame(const platform::Rect& frame) override;
  QString viewTitleString() const override { return QStringLiteral("白板名称"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();

  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender) override;
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender) override;

  QVBaseTextField* textName() const { return text_name_.data(); }

 private:
  QPointer<QVBaseTextField> text_name_;
};
