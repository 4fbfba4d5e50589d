// QVMeetingBaseView: the frame of every panel in a small window of its own: a title strip at the
// top (56 points), a tool strip at the bottom (72 points) with the confirm "确定" and cancel
// "取消" buttons, and a content container between them inset by leftContainer. Escape cancels,
// Return and keypad Enter confirm (while isActionKeyDownEvent is on), sent to the panel itself so
// a subclass's overrides run. returnCode tells whoever ran the panel how it closed: -1000
// confirmed, 0 otherwise; closing the window does not copy it anywhere.
//
// Subclasses: initWithFrame calls the base, then initAllVariable, a layer, installAllSubviews and
// installNotification; installAllSubviews returns when isInit, else calls the base's, sets isInit,
// runs installWorkSubviews and then layoutAllSubviews, which calls the base's first. The base's
// own build ends with a layout, so a subclass's layoutWorkSubviews runs once before its controls
// exist. The panel owns its subviews. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/my_state_button.h"

class QVMeetingBaseView : public QVView {
  Q_OBJECT
 public:
  static constexpr double kTitleHeight = 56;
  static constexpr double kToolsHeight = 72;
  static constexpr qint64 kReturnConfirmed = -1000;

  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  bool acceptsFirstResponder() const override { return true; }

  virtual void initAllVariable();
  virtual QString viewTitleString() const { return QStringLiteral("设置"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  Q_INVOKABLE virtual void enterButtonDidPressed(const QVariant& sender);
  Q_INVOKABLE virtual void cancelButtonDidPressed(const QVariant& sender);
  void keyDown(const platform::Event* e) override;
  // Escape cancels, Return or keypad Enter confirms, while isActionKeyDownEvent is on; answers
  // whether the key was one of them. A field being edited swallows these keys before the panel
  // sees a keyDown, so a panel with a field calls this with the field's key release as well.
  bool performActionKey(const platform::Event* e);

  // Transient messages over the title strip, closing by themselves after 3 s.
  void showDismissNormalMessage(const QString& text);
  void showDismissWarningMessage(const QString& text);

  bool isToolsAlginTop() const { return is_tools_algin_top_; }
  void setIsToolsAlginTop(bool on) { is_tools_algin_top_ = on; }  // moves nothing until the next layout
  qint64 returnCode() const { return return_code_; }
  void setReturnCode(qint64 code) { return_code_ = code; }
  bool isActionKeyDownEvent() const { return is_action_key_down_event_; }
  void setIsActionKeyDownEvent(bool on) { is_action_key_down_event_ = on; }
  double leftContainer() const { return left_container_; }
  void setLeftContainer(double inset) { left_container_ = inset; }
  QVBaseView* titleContainer() const { return title_container_.data(); }
  QVBaseLabel* labelTitle() const { return label_title_.data(); }
  QVBaseView* toolsContainer() const { return tools_container_.data(); }
  MyStateButton* enterButton() const { return enter_button_.data(); }
  MyStateButton* cancelButton() const { return cancel_button_.data(); }
  QVBaseView* containerView() const { return container_view_.data(); }

 protected:
  // The near-white layer background of every panel.
  void setPanelLayerBackground();
  // Closes the panel's window (NSWindow close: no question asked).
  void closePanelWindow();

 private:
  bool is_tools_algin_top_ = false;
  qint64 return_code_ = 0;
  bool is_action_key_down_event_ = true;
  double left_container_ = 30;
  QPointer<QVBaseView> title_container_;
  QPointer<QVBaseLabel> label_title_;
  QPointer<QVBaseView> tools_container_;
  QPointer<MyStateButton> enter_button_;
  QPointer<MyStateButton> cancel_button_;
  QPointer<QVBaseView> container_view_;
};
