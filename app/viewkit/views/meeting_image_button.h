// QVMeetingImageButton: the wide image button of the earlier meeting window, 178 × 40: a
// background button showing cells of a grid picture, with a one-line white label over its right
// part (from x 70). The mini form, 36 × 40, shows the picture only: the label is hidden and the
// button's own size follows the form. The container is centred in the bounds when the tree is
// built and when the form changes, not on later size changes. A press of the background goes to
// the delegate, which reads tagValue. Owns its container, background and label (subviews); the
// delegate is not owned. Main thread.
#pragma once

#include <QtCore/QString>

#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/qv_view.h"

class QVBaseLabel;
class QVMeetingImageButton;

class QVMeetingImageButtonDelegate {
 public:
  virtual ~QVMeetingImageButtonDelegate() = default;
  // Optional: answers false when not implemented (the button then does nothing more).
  virtual bool imageButton(QVMeetingImageButton* button, QVBaseButton* pressed) {
    (void)button;
    (void)pressed;
    return false;
  }
};

class QVMeetingImageButton : public QVView {
  Q_OBJECT
 public:
  static constexpr double kWidth = 178;
  static constexpr double kMiniWidth = 36;
  static constexpr double kHeight = 40;

  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  // Centres the container (178 or 36 wide) in the bounds and fits the background to it; the size
  // is not read.
  using QVView::layoutAllSubviews;
  void layoutAllSubviews(const platform::Size& size);

  qint64 tagValue() const { return tag_value_; }
  void setTagValue(qint64 tag) { tag_value_ = tag; }
  // The background's enabled state.
  bool isEnabled() const;
  void setEnabled(bool enabled);

  QString imageName() const { return image_name_; }
  void setImageName(const QString& name);
  QString imageMiniName() const { return image_mini_name_; }
  void setImageMiniName(const QString& name);
  bool isMiniState() const { return is_mini_state_; }
  void setIsMiniState(bool mini);
  // Loads the cells of the current form's picture into the background (none without a name);
  // the flag is not read.
  void resetBackgroundImage(bool flag);

  platform::View* baseContainer() const { return base_container_; }
  QVBaseLabel* textButton() const { return text_button_; }
  QVBaseButton* textBackground() const { return text_background_; }

  QVMeetingImageButtonDelegate* delegate() const { return delegate_; }
  // Not owned: the delegate clears itself (or outlives the button).
  void setDelegate(QVMeetingImageButtonDelegate* delegate) { delegate_ = delegate; }

  // The background's action.
  Q_INVOKABLE void stateButtonDidPress(QObject* sender);

 private:
  platform::Size containerSize() const;

  qint64 tag_value_ = 0;
  QString image_name_;
  QString image_mini_name_;
  bool is_mini_state_ = false;
  platform::View* base_container_ = nullptr;
  QVBaseLabel* text_button_ = nullptr;
  QVBaseButton* text_background_ = nullptr;
  QVMeetingImageButtonDelegate* delegate_ = nullptr;
};
