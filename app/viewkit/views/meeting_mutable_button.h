// QVMeetingMutableButton: the two-part home button of the earlier meeting window, 180 × 213: a
// large top part (180 × 180) over a narrow bottom strip (180 × 33). Each part is a QVBaseButton
// lying on a QVBaseButton background, which receives the same mouse events as the button on it.
// The parts sit in a fixed container centred in the bounds at the first layout only (a later
// size change does not move it). A press of either inner button goes to the delegate with the
// pressed button, whose tag tells the halves apart. Owns its container and the four buttons
// (subviews); the delegate is not owned. Main thread.
#pragma once

#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/qv_view.h"

class QVMeetingMutableButton;

class QVMeetingMutableButtonDelegate {
 public:
  virtual ~QVMeetingMutableButtonDelegate() = default;
  // Optional: answers false when not implemented (the button then does nothing more).
  virtual bool homeMutableButton(QVMeetingMutableButton* button, QVBaseButton* pressed) {
    (void)button;
    (void)pressed;
    return false;
  }
};

class QVMeetingMutableButton : public QVView {
  Q_OBJECT
 public:
  static constexpr double kWidth = 180;
  static constexpr double kHeight = 213;
  static constexpr double kBottomHeight = 33;

  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  // Centres the container in the bounds; the size is not read.
  using QVView::layoutAllSubviews;
  void layoutAllSubviews(const platform::Size& size);

  qint64 tagValue() const { return tag_value_; }
  void setTagValue(qint64 tag) { tag_value_ = tag; }
  // Enabled while the top or the bottom inner button is; setting it sets all four buttons.
  bool isEnabled() const;
  void setEnabled(bool enabled);

  platform::View* baseContainer() const { return base_container_; }
  QVBaseButton* topButton() const { return top_button_; }
  QVBaseButton* topBackground() const { return top_background_; }
  QVBaseButton* bottomButton() const { return bottom_button_; }
  QVBaseButton* bottomBackground() const { return bottom_background_; }

  QVMeetingMutableButtonDelegate* delegate() const { return delegate_; }
  // Not owned: the delegate clears itself (or outlives the button).
  void setDelegate(QVMeetingMutableButtonDelegate* delegate) { delegate_ = delegate; }

  // The inner buttons' action.
  Q_INVOKABLE void stateButtonDidPress(QObject* sender);

 private:
  qint64 tag_value_ = 0;
  platform::View* base_container_ = nullptr;
  QVBaseButton* top_button_ = nullptr;
  QVBaseButton* top_background_ = nullptr;
  QVBaseButton* bottom_button_ = nullptr;
  QVBaseButton* bottom_background_ = nullptr;
  QVMeetingMutableButtonDelegate* delegate_ = nullptr;
};
