/*
 * Draws one tool bar item: a main button, an optional triangle button beside it and a busy wheel
 * that takes the main button's place. The tag picks a record in the shared QVLeftToolBarInfo
 * table, the state picks its plain or checked pictures, and decoded pictures are cached back into
 * that record. Setters and hover events lead to a resource update, while presses leave as
 * notifications posted on the main thread. One process-wide weak pointer remembers the item last
 * entered, so that entering another can clear its hover. The update methods return early until
 * initWithFrame has built the subviews.
 */
#include "app/toolbar/qv_left_tool_bar_item_view.h"

#include <QtCore/QEvent>

#include "app/platform/appkit/progress_indicator.h"
#include "app/toolbar/qv_left_tool_bar_info.h"
#include "app/toolbar/toolbar_notifications.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/resources/meeting_window_notifications.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

using platform::Color;
using platform::Rect;

namespace {

// The clip is as wide as both buttons side by side at scale 1: 84 + 28 = 112.
constexpr double kClipWidth = 112;
constexpr double kClipHeight = 84;
constexpr double kMainSide = 84;
constexpr double kTriangleWidth = 28;
constexpr double kWheelSide = 48;

// Shared by all items in the process. Being weak, it turns null when the item is destroyed, so
// closeOldEnteredView never meets a dead item.
QPointer<QVLeftToolBarItemView>& lastEntered() {
  static QPointer<QVLeftToolBarItemView> item;
  return item;
}

QString png() { return QStringLiteral("png"); }

// An item's button: a press on it while greyed, and its tip at a hover, go to the item, so a
// greyed button can say why. No Q_OBJECT: its class stays QVBaseButton.
class ItemButton : public QVBaseButton {
 public:
  std::function<void()> greyed_press;
  std::function<void()> before_tool_tip;
  void mouseDown(const platform::Event* e) override {
    // Takes over a press when the button is greyed yet visible and still open to the mouse. The
    // base class does not see such a press; any other goes to it as usual.
    if (!isEnabled() && isMouseEnabled() && !isHidden() && greyed_press) {
      greyed_press();
      return;
    }
    QVBaseButton::mouseDown(e);
  }

 protected:
  bool event(QEvent* e) override {
    // Runs before the base class, which shows the tip, so the text shown is the one just
    // refreshed.
    if (e->type() == QEvent::ToolTip && before_tool_tip) before_tool_tip();
    return QVBaseButton::event(e);
  }
};

// A record without the key, such as the triangle's own, counts as having no triangle, just like
// "0".
bool hasTriangle(const QVLeftToolBarItemInfo* info) {
  return info->hasKey(QStringLiteral("hasTriangle")) && QVIntegerValue(info->text(QStringLiteral("hasTriangle"))) != 0;
}

}  // namespace

// State 1 counts as on and any other value as off. An unknown tag gives a null string, which
// leaves the button without a tip.
QString QVLeftToolBarItemView::toolTipForItem(int64_t tag, int64_t state) {
  const bool on = state == 1;
  switch (tag) {
    case QVLeftToolBarItemTagAudio:
    case QVLeftToolBarItemTagPhone:
      return on ? QStringLiteral("静音") : QStringLiteral("取消静音");
    case QVLeftToolBarItemTagVideo:
      return on ? QStringLiteral("停止视频") : QStringLiteral("打开视频");
    case QVLeftToolBarItemTagShare:
      return QStringLiteral("共享");
    case QVLeftToolBarItemTagChat:
      return on ? QStringLiteral("聊天（有新消息）") : QStringLiteral("聊天");
    case QVLeftToolBarItemTagHandUp:
      return on ? QStringLiteral("取消举手") : QStringLiteral("举手");
    case QVLeftToolBarItemTagMore:
      return QStringLiteral("更多");
    case QVLeftToolBarItemTagNetState:
      return QStringLiteral("网络状态");
    default:
      return QString();
  }
}

QVLeftToolBarItemView* QVLeftToolBarItemView::lastEnteredItemView() { return lastEntered().data(); }

QVLeftToolBarItemView::~QVLeftToolBarItemView() { uninstallNotification(); }

// The tag starts at 0, which has no record, so the buttons get no pictures until setItemTag is
// called. The corner radii are set after installAllSubviews because the buttons do not exist
// before it.
void QVLeftToolBarItemView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  item_tag_ = 0;
  item_state_ = 0;
  setFixSizeScale(1.0);
  initAllVariable();
  setWantsLayer(true);
  installAllSubviews();
  left_base_button_->setXRadius(4.0);
  left_base_button_->setYRadius(4.0);
  right_base_button_->setXRadius(4.0);
  right_base_button_->setYRadius(4.0);
  installNotification();
}

void QVLeftToolBarItemView::initAllVariable() {
  QVView::initVariable();
  is_button_scale_ = true;
}

// Setting the same tag again still refreshes the pictures and the tips; there is no check for an
// equal value.
void QVLeftToolBarItemView::setItemTag(int64_t tag) {
  item_tag_ = tag;
  updateToolBarItemResourceByTagOrStateChange();
}

// For a state other than 0 or 1 the main button keeps its previous pictures, but its tip is
// refreshed as for the off state.
void QVLeftToolBarItemView::setItemState(int64_t state) {
  item_state_ = state;
  updateToolBarItemResourceByTagOrStateChange();
}

void QVLeftToolBarItemView::setFixSizeScale(double scale) {
  if (scale == fix_size_scale_) return;
  fix_size_scale_ = scale;
  // On the first call from initWithFrame there are no buttons yet, so this just computes the
  // target frames and returns early.
  layoutAllSubviews();
  updateToolBarItemResourceByTagOrStateChange();
}

// The result must stay an ItemButton, because installAllSubviews casts it back to attach the
// greyed-press and tip callbacks.
QVBaseButton* QVLeftToolBarItemView::baseButtonByViewRect(const Rect& frame) {
  auto* button = platform::make<ItemButton>(frame);
  button->setIsImageScale(true);
  button->setIsFixImageScaleMax(true);
  button->setImagePosition(1);
  button->setIsCallNextResponder(true);
  button->setCallNextResponder(this);
  button->setXRadius(4.0);
  button->setYRadius(4.0);
  button->setTarget(this);
  return button;
}

platform::ProgressIndicator* QVLeftToolBarItemView::spinningIndicatorView(const Rect& frame) {
  auto* indicator = platform::make<platform::ProgressIndicator>(frame);
  indicator->setStyle(platform::kProgressIndicatorSpinningStyle);
  indicator->setDrawsBackground(false);
  indicator->setBackgroundColor(Color::controlColor());
  // Lets the wheel disappear as soon as it stops, so stopAnimation need not hide it.
  indicator->setDisplayedWhenStopped(false);
  indicator->setUsesThreadedAnimation(false);
  indicator->setColor(Color::colorWithDeviceRed(121 / 255.0, 147 / 255.0, 231 / 255.0, 239 / 255.0));
  return indicator;
}

// The triangle starts where the main button ends. At scale 0.5 the main frame is 42 by 42, and the
// triangle is 14 wide at x = 42. The hover frames equal the small ones, so hovering changes
// pictures but not sizes.
void QVLeftToolBarItemView::updateTargetRectFrame() {
  const double s = fix_size_scale_;
  left_small_frame_ = Rect(0, 0, kMainSide * s, kMainSide * s);
  left_hover_frame_ = left_small_frame_;
  right_small_frame_ = Rect(kMainSide * s, 0, kTriangleWidth * s, kMainSide * s);
  right_hover_frame_ = right_small_frame_;
}

void QVLeftToolBarItemView::installAllSubviews() {
  // A second call does nothing, so the subviews are built once.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  // Must come before the buttons, which are created from these frames.
  updateTargetRectFrame();

  background_view_ = platform::make<QVBaseView>(bounds());
  background_view_->setIsMouseEnabled(false);
  addSubview(background_view_);

  clip_item_view_ = platform::make<QVBaseView>(Rect(0, 0, kClipWidth, kClipHeight));
  clip_item_view_->setIsMouseEnabled(false);
  addSubview(clip_item_view_);

  left_base_button_ = baseButtonByViewRect(left_small_frame_);
  // The action names its method as text, so a rename of leftButtonDidPressed has to be repeated
  // here. The same holds for the triangle's action.
  left_base_button_->setAction("leftButtonDidPressed");
  clip_item_view_->addSubview(left_base_button_);

  flashlight_view_ = platform::make<MyFlashLightView>(left_base_button_->bounds());
  flashlight_view_->setLightMaxCount(9);
  // The blinking frame is a child of the main button, so it moves with it and is hidden with it
  // while the wheel turns.
  left_base_button_->addSubview(flashlight_view_);

  right_base_button_ = baseButtonByViewRect(right_small_frame_);
  right_base_button_->setAction("rightButtonDidPressed");
  clip_item_view_->addSubview(right_base_button_);

  progress_indicator2_ = spinningIndicatorView(Rect(0, 0, kWheelSide, kWheelSide));
  // The wheel sits in the background view rather than in the main button, so startAnimation can
  // hide that button and leave the wheel visible.
  background_view_->addSubview(progress_indicator2_);

  // The callbacks belong to the buttons and hold the item weakly, so one that runs after the item
  // has gone does nothing.
  QPointer<QVLeftToolBarItemView> self(this);
  for (const bool triangle : {false, true}) {
    auto* button = static_cast<ItemButton*>(triangle ? right_base_button_ : left_base_button_);
    button->greyed_press = [self, triangle] {
      if (self) self->greyedButtonPressed(triangle);
    };
    button->before_tool_tip = [self] {
      if (self) self->refreshToolTips();
    };
  }

  // Repeats the layout now that the subviews exist; earlier calls stopped at the null check.
  layoutAllSubviews();
}

bool QVLeftToolBarItemView::mainEntered() const {
  return left_base_button_ != nullptr && left_base_button_->isMouseEnter();
}

bool QVLeftToolBarItemView::triangleEntered() const {
  return right_base_button_ != nullptr && right_base_button_->isMouseEnter();
}

// Safe to repeat: it derives the frames from the current scale, bounds and hover flags alone,
// which is why the mouse handlers can call it more than once.
void QVLeftToolBarItemView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  updateTargetRectFrame();
  if (left_base_button_ == nullptr) return;  // before the build
  const Rect b = bounds();
  background_view_->setFrame(Rect(0, 0, b.size.width, b.size.height));
  clip_item_view_->setFrame(Rect(0, 0, kClipWidth, kClipHeight));
  const double s = fix_size_scale_;
  // Centres the wheel on the middle of the main button, whose half side is 42 at scale 1: 42 - 24
  // = 18, so the wheel has 18 on each side within the 84. Its own side stays 48 at any scale.
  progress_indicator2_->setFrame(Rect(42 * s - kWheelSide / 2, 42 * s - kWheelSide / 2, kWheelSide, kWheelSide));
  left_base_button_->setFrame(mainEntered() && is_button_scale_ ? left_hover_frame_ : left_small_frame_);
  right_base_button_->setFrame(triangleEntered() && is_button_scale_ ? right_hover_frame_ : right_small_frame_);
  flashlight_view_->setFrame(left_base_button_->bounds());
}

// Loads a picture by name alone; the type and size arguments are unused. A name containing "@2x"
// is loaded as a retina picture. Null stands for a null name, a missing source or a picture
// without data.
QVImageDataRef QVLeftToolBarItemView::sourceWithName(const QString& name, const QString&, const platform::Size&) {
  if (name.isNull()) return nullptr;
  const bool retina = name.contains(QLatin1String("@2x"));
  QVImageSourceRef source = QVImageSource::sourceWithPathType(QString(), name, png(), 0.0, retina);
  if (!source) return nullptr;
  QVImageDataRef cell = source->imageDataWithIndex(0);
  // An empty cell is a picture that did not load.
  if (!cell || !cell->imageData) return nullptr;
  return cell;
}

QString QVLeftToolBarItemView::imageNameSourceKey(const QString& name) {
  return QVLeftToolBarInfo::imageNameSourceKey(name);
}

// Looks in the record first and loads on a miss. The cache key comes from the picture's name, so
// record keys that share a name share one decoded picture, as "imageCut" and "imageSmall" do. With
// a null record the picture is loaded each time.
QVImageDataRef QVLeftToolBarItemView::cachedWithName(const QString& name, const QString& type,
                                                     const platform::Size& cut, QVLeftToolBarItemInfo* info) {
  if (name.isNull()) return nullptr;
  const QString key = imageNameSourceKey(name);
  if (info != nullptr) {
    if (QVImageDataRef cached = info->image(key)) return cached;
  }
  QVImageDataRef loaded = sourceWithName(name, type, cut);
  // A failed load is not stored, so the next refresh tries again.
  if (loaded && info != nullptr) info->setImage(key, loaded);
  return loaded;
}

// Expects a record that is not null and a state of 0 or 1, both checked by the caller. The normal
// picture depends on whether the pointer is over the button; the others depend on the state alone.
void QVLeftToolBarItemView::setMainImagesForState(QVLeftToolBarItemInfo* info) {
  const bool check = item_state_ == 1;
  auto picture = [info](const char* key) {
    return cachedWithName(info->text(QString::fromLatin1(key)), png(), {}, info);
  };
  const bool entered = mainEntered();
  QVBaseButton* button = left_base_button_;
  if (check) {
    button->setImageNormal(picture(entered ? "imageCheckSmall" : "imageCheckNormal"));
    button->setImageEnter(picture("imageCheckHover"));
    button->setImagePress(picture("imageCheckSelect"));
    button->setImageStateOn(picture("imageCheckSelect"));
    // Records such as the chat item's have no such key. Their button keeps whatever disabled
    // picture it had.
    if (info->hasKey(QStringLiteral("imageCheckDisable"))) button->setImageDisable(picture("imageCheckDisable"));
  } else {
    button->setImageNormal(picture(entered ? "imageSmall" : "imageNormal"));
    button->setImageEnter(picture("imageHover"));
    button->setImagePress(picture("imageSelect"));
    button->setImageStateOn(picture("imageSelect"));
    if (info->hasKey(QStringLiteral("imageDisable"))) button->setImageDisable(picture("imageDisable"));
  }
}

void QVLeftToolBarItemView::setTriangleNormalImage(QVLeftToolBarItemInfo* triangle) {
  if (triangle == nullptr) return;
  const QString key = QString::fromLatin1(triangleEntered() ? "imageSmall" : "imageNormal");
  right_base_button_->setImageNormal(cachedWithName(triangle->text(key), png(), {}, triangle));
}

// Replaces both handlers together and refreshes the tips at once, because a button that is already
// greyed may now have a reason to show.
void QVLeftToolBarItemView::setGreyedHandlers(GreyedReason reason, GreyedPress press) {
  greyed_reason_ = std::move(reason);
  greyed_press_ = std::move(press);
  refreshToolTips();
}

void QVLeftToolBarItemView::refreshToolTips() {
  if (left_base_button_ == nullptr) return;
  const auto tip = [this](QVBaseButton* button, bool triangle, const QString& usual) {
    // The reason is asked for only while the button is disabled. If there is none, or it is empty,
    // the usual tip is used.
    const QString why = !button->isEnabled() && greyed_reason_ ? greyed_reason_(this, triangle) : QString();
    button->setToolTip(why.isEmpty() ? usual : why);
  };
  // The tip says what a press does now; the triangle's what it opens.
  tip(left_base_button_, false, toolTipForItem(item_tag_, item_state_));
  tip(right_base_button_, true, QStringLiteral("选项"));
}

// A press handler takes over completely, and the reason is then not asked for. Without one, a
// reason that is not empty appears as an error message at the item.
void QVLeftToolBarItemView::greyedButtonPressed(bool triangle) {
  if (greyed_press_) return greyed_press_(this, triangle);
  const QString why = greyed_reason_ ? greyed_reason_(this, triangle) : QString();
  if (!why.isEmpty()) showDismissPopoverErrorsMessage(why, 1);
}

void QVLeftToolBarItemView::updateToolBarItemResourceByTagOrStateChange() {
  if (left_base_button_ == nullptr) return;
  QVLeftToolBarInfo* table = QVLeftToolBarInfo::sharedInstance();
  QVLeftToolBarItemInfo* info = table->itemInfoByTag(item_tag_);
  // An unknown tag ends the refresh here, so pictures, tips and the triangle's visibility stay as
  // they were.
  if (info == nullptr) return;
  if (item_state_ == 0 || item_state_ == 1) setMainImagesForState(info);
  refreshToolTips();
  if (hasTriangle(info)) {
    // The triangle pictures come from one record shared by all items, so a picture decoded for the
    // audio item serves the video item too.
    QVLeftToolBarItemInfo* triangle = table->itemInfoByTag(QVLeftToolBarItemTagTriangle);
    right_base_button_->setHidden(false);
    if (triangle != nullptr) {
      setTriangleNormalImage(triangle);
      auto picture = [triangle](const char* key) {
        return cachedWithName(triangle->text(QString::fromLatin1(key)), png(), {}, triangle);
      };
      right_base_button_->setImageEnter(picture("imageHover"));
      right_base_button_->setImagePress(picture("imageSelect"));
      right_base_button_->setImageStateOn(picture("imageSelect"));
      // A greyed triangle looks greyed: one drawn as usual reads as a drop-down that opens.
      right_base_button_->setImageDisable(picture("imageDisable"));
    }
  } else {
    right_base_button_->setHidden(true);
  }
}

// A lighter refresh for hover changes: it replaces just the normal pictures, the ones that depend
// on the pointer, and leaves the tips and the other pictures alone.
void QVLeftToolBarItemView::updateToolBarItemResourceByMouseState() {
  if (left_base_button_ == nullptr) return;
  QVLeftToolBarInfo* table = QVLeftToolBarInfo::sharedInstance();
  QVLeftToolBarItemInfo* info = table->itemInfoByTag(item_tag_);
  if (info == nullptr) return;
  const bool entered = mainEntered();
  if (item_state_ == 0 || item_state_ == 1) {
    const char* key = item_state_ == 1 ? (entered ? "imageCheckSmall" : "imageCheckNormal")
                                       : (entered ? "imageSmall" : "imageNormal");
    // Uses the same choice as setMainImagesForState; the two must agree, or the picture would
    // differ between a hover and a state change.
    left_base_button_->setImageNormal(cachedWithName(info->text(QString::fromLatin1(key)), png(), {}, info));
  }
  if (hasTriangle(info)) {
    setTriangleNormalImage(table->itemInfoByTag(QVLeftToolBarItemTagTriangle));
    right_base_button_->setHidden(false);
  }
}

void QVLeftToolBarItemView::startAnimation(QObject*) {
  // The flag keeps a repeated call from starting the wheel again, while the button is hidden in
  // either case.
  if (!is_progress_animation_) {
    is_progress_animation_ = true;
    progress_indicator2_->startAnimation();
  }
  left_base_button_->setHidden(true);
}

void QVLeftToolBarItemView::stopAnimation(QObject*) {
  // Also asks the wheel itself, so one that turns without the flag being set is stopped as well.
  if (is_progress_animation_ || progress_indicator2_->isAnimating()) {
    is_progress_animation_ = false;
    progress_indicator2_->stopAnimation();
  }
  left_base_button_->setHidden(false);
}

void QVLeftToolBarItemView::postItemNotification(const char* name, QObject* sender) {
  // The values are read when the block runs, so a tag changed in between is the one posted.
  QPointer<QVLeftToolBarItemView> self(this);
  QPointer<QObject> button(sender);
  const QString notification = QString::fromLatin1(name);
  QVDispatchThreadHelp::callInMainThread([self, button, notification] {
    // If the item is gone by now, nothing is posted. If only the sender is gone, "itemSender"
    // carries a null pointer.
    if (!self) return;
    QVariantMap object;
    object.insert(QStringLiteral("itemView"), QVariant::fromValue<QObject*>(self.data()));
    object.insert(QStringLiteral("itemSender"), QVariant::fromValue<QObject*>(button.data()));
    object.insert(QStringLiteral("itemTag"), QVStringFromLongLong(self->itemTag()));
    object.insert(QStringLiteral("itemState"), QVStringFromLongLong(self->itemState()));
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(notification, object, {}, false);
  });
}

void QVLeftToolBarItemView::leftButtonDidPressed(const QVariant&) {
  postItemNotification(QVToolBarNotif::leftToolBarItem_leftButtonDidPressed_, left_base_button_);
}

void QVLeftToolBarItemView::rightButtonDidPressed(const QVariant&) {
  postItemNotification(QVToolBarNotif::leftToolBarItem_rightButtonDidPressed_, right_base_button_);
}

void QVLeftToolBarItemView::leftBaseButtonForNetStateIsMouseEntered(QObject*) {
  postItemNotification(QVToolBarNotif::leftToolBarItem_netStateIsMouseEntered_, left_base_button_);
}

void QVLeftToolBarItemView::leftBaseButtonForNetStateIsMouseExited(QObject*) {
  postItemNotification(QVToolBarNotif::leftToolBarItem_netStateIsMouseExited_, left_base_button_);
}

void QVLeftToolBarItemView::mouseEntered(const platform::Event* e) {
  is_mouse_enter_ = true;
  // Must run before lastEntered is overwritten below, since that pointer is the way to find the
  // item whose hover has to be cleared.
  closeOldEnteredView(e);
  if (mainEntered()) {
    mouse_enter_view_ = left_base_button_;
    layoutAllSubviews();
    // The network-state item reports hovering in addition to its presses; other items post nothing
    // on entry.
    if (item_tag_ == QVLeftToolBarItemTagNetState) leftBaseButtonForNetStateIsMouseEntered(left_base_button_);
  }
  if (triangleEntered()) {
    mouse_enter_view_ = right_base_button_;
    layoutAllSubviews();
  }
  lastEntered() = this;
  // Chosen after the hover flags and the last entered item are settled, so the picture matches the
  // final state.
  updateToolBarItemResourceByMouseState();
  layoutAllSubviews();
}

void QVLeftToolBarItemView::mouseExited(const platform::Event*) {
  // Stays true while either button is still entered, as when the pointer moves from the main
  // button to the triangle.
  is_mouse_enter_ = mainEntered() || triangleEntered();
  // mouse_enter_view_ is cleared in the first step, so a further exit event does not post the
  // network-state exit again.
  if (!mainEntered() && mouse_enter_view_ == left_base_button_) {
    mouse_enter_view_ = nullptr;
    layoutAllSubviews();
    if (item_tag_ == QVLeftToolBarItemTagNetState) leftBaseButtonForNetStateIsMouseExited(left_base_button_);
  }
  if (!triangleEntered() && mouse_enter_view_ == right_base_button_) {
    mouse_enter_view_ = nullptr;
    layoutAllSubviews();
  }
  updateToolBarItemResourceByMouseState();
  layoutAllSubviews();
}

// Clears the hover left on the previously entered item, for instance when its own exit event never
// arrived. Entering the same item again changes nothing.
void QVLeftToolBarItemView::closeOldEnteredView(const platform::Event*) {
  QVLeftToolBarItemView* old = lastEntered().data();
  if (old == nullptr || old == this) return;
  // Checked before the flags are cleared below, because mainEntered reads one of them. This way a
  // listener still gets the exit that belongs to the earlier entry.
  if (old->mainEntered() && old->itemTag() == QVLeftToolBarItemTagNetState)
    old->leftBaseButtonForNetStateIsMouseExited(old->leftBaseButton());
  old->is_mouse_enter_ = false;
  for (QVBaseButton* button : {old->left_base_button_, old->right_base_button_}) {
    button->setIsMouseEnter(false);
    button->setNeedsDisplay(true);
  }
  // Comes after the flags are cleared, so the old item goes back to its normal pictures instead of
  // the small ones.
  old->updateToolBarItemResourceByMouseState();
}

void QVLeftToolBarItemView::installNotification() {
  platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
  centre.addObserver(this, &QVLeftToolBarItemView::leftToolBarResetNetStateImage,
                     QString::fromLatin1(QVToolBarNotif::leftToolBarItem_resetNetStateImage_));
  using namespace QVMeetingWindowNotif;
  // These nine window events all lead to the same handler, which closes the item's message when
  // its window is about to move, resize, miniaturize or change full-screen state, or has come back
  // from the Dock.
  for (const char* name : {meetingWindow_windowWillMove_, meetingWindow_windowWillResize_,
                           meetingWindow_windowWillUseStandardFrame_, meetingWindow_windowWillMiniaturize_,
                           meetingWindow_windowDidDeminiaturize_, meetingWindow_viewWillEnterFullScreen_,
                           meetingWindow_viewWillExitFullScreen_, meetingWindow_windowWillEnterFullScreen_,
                           meetingWindow_windowWillExitFullScreen_})
    centre.addObserver(this, &QVLeftToolBarItemView::meetingWindowEventDidHappen, QString::fromLatin1(name));
}

// Called from the destructor, so the notification centre keeps no observer entry for a destroyed
// item.
void QVLeftToolBarItemView::uninstallNotification() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QVLeftToolBarItemView::leftToolBarResetNetStateImage(const platform::Notification& n) {
  const QVariantMap object = n.object.toMap();
  // Each item receives this notification, and the tag singles out the one concerned. The record
  // already holds the new name and its old cached pictures are gone, so the refresh picks up the
  // new picture.
  if (QVLongLongValue(object.value(QStringLiteral("itemTag"))) == item_tag_)
    updateToolBarItemResourceByTagOrStateChange();
}
