// QVLeftToolBarItemView: one item of the meeting window's left tool bar. A square main button
// shows the item's picture for its tag and state, an optional narrow triangle button beside it
// opens the item's drop-down, a busy wheel takes the main button's place while a request waits,
// and a blinking frame over the main button goes with each message shown at the item. All
// pictures come from the QVLeftToolBarInfo record of the item's tag, which also caches them.
//
// Presses and the network-state item's hovering become notifications (object: a dictionary with
// "itemView", "itemSender", "itemTag", "itemState"), posted on a later pass of the main run loop.
// The item holds no meeting logic. Unflipped. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <functional>

#include "app/platform/foundation/notification_center.h"
#include "app/platform/drawing/color.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/views/qv_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

class MyFlashLightView;
class QVBaseButton;
class QVBaseView;
class QVLeftToolBarItemInfo;

namespace platform {
class ProgressIndicator;
}

class QVLeftToolBarItemView : public QVView {
  Q_OBJECT
 public:
  ~QVLeftToolBarItemView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initAllVariable();
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  bool isFlipped() const override { return false; }

  int64_t itemTag() const { return item_tag_; }
  void setItemTag(int64_t tag);
  int64_t itemState() const { return item_state_; }
  void setItemState(int64_t state);
  double fixSizeScale() const { return fix_size_scale_; }
  void setFixSizeScale(double scale);
  bool isButtonScale() const { return is_button_scale_; }
  void setIsButtonScale(bool on) { is_button_scale_ = on; }
  bool isMouseEnter() const { return is_mouse_enter_; }

  QVBaseView* backgroundView() const { return background_view_; }
  QVBaseView* clipItemView() const { return clip_item_view_; }
  QVBaseButton* leftBaseButton() const { return left_base_button_; }
  QVBaseButton* rightBaseButton() const { return right_base_button_; }
  MyFlashLightView* flashlightView() const { return flashlight_view_; }
  platform::ProgressIndicator* progressIndicator2() const { return progress_indicator2_; }
  bool isProgressAnimation() const { return is_progress_animation_; }
  platform::View* mouseEnterView() const { return mouse_enter_view_.data(); }
  QVDismissPopoverController* popoverController() const { return popover_controller_.data(); }
  void setPopoverController(QVDismissPopoverController* controller) { popover_controller_ = controller; }
  platform::Rect leftSmallFrame() const { return left_small_frame_; }
  platform::Rect leftHoverFrame() const { return left_hover_frame_; }
  platform::Rect rightSmallFrame() const { return right_small_frame_; }
  platform::Rect rightHoverFrame() const { return right_hover_frame_; }
  // The item that last received an entry, shared by all items; nil once that item is gone.
  static QVLeftToolBarItemView* lastEnteredItemView();

  // Building blocks.
  QVBaseButton* baseButtonByViewRect(const platform::Rect& frame);
  platform::ProgressIndicator* spinningIndicatorView(const platform::Rect& frame);
  void updateTargetRectFrame();

  // Pictures.
  static QVImageDataRef sourceWithName(const QString& name, const QString& type, const platform::Size& cut);
  static QVImageDataRef cachedWithName(const QString& name, const QString& type, const platform::Size& cut,
                                       QVLeftToolBarItemInfo* info);
  static QString imageNameSourceKey(const QString& name);
  // The main button's tool tip for a tag and state: what a press does (empty for a tag without
  // an item).
  static QString toolTipForItem(int64_t tag, int64_t state);
  void updateToolBarItemResourceByTagOrStateChange();

  // A greyed (disabled) button says why it cannot act now: `reason` is asked afresh at each hover
  // and press (empty: no reason, the ordinary tip); a press on a greyed button goes to `press`,
  // or without one shows the reason at the item as an error message.
  using GreyedReason = std::function<QString(QVLeftToolBarItemView* item, bool triangle)>;
  using GreyedPress = std::function<void(QVLeftToolBarItemView* item, bool triangle)>;
  void setGreyedHandlers(GreyedReason reason, GreyedPress press);
  // Each button's tip for now: the reason while it is greyed, else what a press does or opens.
  void refreshToolTips();
  void greyedButtonPressed(bool triangle);
  void updateToolBarItemResourceByMouseState();

  // The busy wheel; the sender is not read.
  void startAnimation(QObject* sender = nullptr);
  void stopAnimation(QObject* sender = nullptr);

  // Button actions and the network-state hover announcements.
  Q_INVOKABLE void leftButtonDidPressed(const QVariant& sender);
  Q_INVOKABLE void rightButtonDidPressed(const QVariant& sender);
  void leftBaseButtonForNetStateIsMouseEntered(QObject* sender);
  void leftBaseButtonForNetStateIsMouseExited(QObject* sender);

  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void closeOldEnteredView(const platform::Event* e);

  void installNotification();
  void uninstallNotification();
  void leftToolBarResetNetStateImage(const platform::Notification& n);

  // Messages at the item (at most one at a time, 3.0 s, the frame blinking in the border
  // colour): notices blue, errors red, warnings translucent black. An empty text, an item not in
  // a visible window or hidden, or the video area shown full screen shows nothing and leaves the
  // current message.
  void showDismissPopoverNormalMessage(const QString& text, quint64 arrowDirection);
  void showDismissPopoverErrorsMessage(const QString& text, quint64 arrowDirection);
  void showDismissPopoverForciblyMessage(const QString& text, quint64 arrowDirection);
  // Replaces the current message with `shown`, handing it the blinking frame in `border`.
  void adoptPopoverController(QVDismissPopoverController* shown, const platform::Color& border);
  void closePopoverIfNeeded(const QVariant& unused = {});
  // One of the meeting window's nine window events: closes the message when its "meetingView"
  // lies in the item's window.
  void meetingWindowEventDidHappen(const platform::Notification& n);

  // The meeting view's full-screen area as the messages need it: 0 none, 1 the document area,
  // 2 the video area. The meeting window installs the reader; without one nothing is full screen.
  using FullScreenReader = std::function<int64_t()>;
  static void setFullScreenStateReader(FullScreenReader reader);
  static int64_t fullScreenState();

 private:
  void showMessage(const QString& text, quint64 arrowDirection, const platform::Color& back,
                   const platform::Color& border);
  void postItemNotification(const char* name, QObject* sender);
  void setMainImagesForState(QVLeftToolBarItemInfo* info);
  void setTriangleNormalImage(QVLeftToolBarItemInfo* triangle);
  bool mainEntered() const;
  bool triangleEntered() const;

  int64_t item_tag_ = 0;
  int64_t item_state_ = 0;
  double fix_size_scale_ = 1.0;
  bool is_button_scale_ = true;
  bool is_mouse_enter_ = false;
  QVBaseView* background_view_ = nullptr;
  QVBaseView* clip_item_view_ = nullptr;
  QVBaseButton* left_base_button_ = nullptr;
  QVBaseButton* right_base_button_ = nullptr;
  MyFlashLightView* flashlight_view_ = nullptr;
  platform::ProgressIndicator* progress_indicator2_ = nullptr;
  bool is_progress_animation_ = false;
  QPointer<platform::View> mouse_enter_view_;
  QPointer<QVDismissPopoverController> popover_controller_;
  platform::Rect left_small_frame_, left_hover_frame_, right_small_frame_, right_hover_frame_;
  GreyedReason greyed_reason_;
  GreyedPress greyed_press_;
};
