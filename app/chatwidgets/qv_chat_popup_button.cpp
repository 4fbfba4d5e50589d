/*
 * Draws the chat's blue pull-down button and shows short coloured messages in a popover attached
 * to it. The cell's constructor fixes the look, while the button adds a flashing frame on top and
 * a hidden first item that carries the visible title. Messages of three kinds differ only in
 * colour and share one path to the popover controller. The popover is closed when the button's own
 * chat window moves, resizes or changes mode, and when the button is destroyed.
 */
#include "app/chatwidgets/qv_chat_popup_button.h"

#include "app/platform/appkit/window.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/triangle_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

using platform::Color;
using platform::Rect;

namespace {

const Color& chatBlue() {
  static const Color blue = Color::colorWithDeviceRed(74 / 255.0, 144 / 255.0, 226 / 255.0, 1.0);
  return blue;
}

// The chat window's notifications that close a shown popover.
constexpr const char* kClosingNames[] = {
    "chatingWindow_windowWillMove:",       "chatingWindow_windowWillResize:",
    "chatingWindow_windowWillUseStandardFrame:", "chatingWindow_windowWillEnterFullScreen:",
    "chatingWindow_windowWillExitFullScreen:",
};

}  // namespace

// Fill, stroke and background share one blue, so the cell reads as a single rounded block. The
// side views set the spacing: an empty view 13 wide on the left and a holder 15 wide on the right
// for the arrow.
QVChatPopupButtonCell::QVChatPopupButtonCell() {
  setXRadius(2);
  setYRadius(2);
  setTopSpace(1);
  setBottomSpace(1);
  setIsDrawFill(true);
  setIsDrawStroke(true);
  setTextColor(Color::whiteColor());
  setRectFill(chatBlue());
  setRectStroke(chatBlue());
  setParentEnabled(true);
  setDrawsBackground(true);
  setDrawFocusRingMask(true);
  setNumberOfLines(1);
  setTextAlignment(0);
  setLineBreakMode(4);
  setBaseFont(QVBaseFont::systemFontOfSize(12.5));
  setBackgroundColor(chatBlue());
  setShadowOffset(platform::Size(0, -1));
  setBaselineAdjustment(0);
  setLeftViewMode(3);
  setRightViewMode(3);
  setLeftView(platform::make<platform::View>(Rect(0, 0, 13, 8)));
  auto* right = platform::make<QVBaseView>(Rect(0, 0, 15, 8));
  right->setIsMouseEnabled(false);
  // The offset centres the arrow in the 8-high holder: (8 - 6.6) * 0.5 = 0.7 above and below. At
  // 9.9 wide it leaves 5.1 of the holder free to its right.
  auto* triangle = platform::make<QVTriangleView>(Rect(0, (8 - 6.6) * 0.5, 9.9, 6.6));
  triangle->setIsDrawFill(true);
  triangle->setRectFill(Color::colorWithDeviceRed(237 / 255.0, 237 / 255.0, 237 / 255.0, 1.0));
  triangle->setArrowDirection(4);
  triangle->setIsMouseEnabled(false);
  right->addSubview(triangle);
  setRightView(right);
}

Color QVChatPopupButton::normalColor() { return Color::colorWithDeviceBytes(121, 147, 231, 239); }
Color QVChatPopupButton::errorsColor() { return Color::colorWithDeviceBytes(236, 43, 61, 239); }
Color QVChatPopupButton::forciblyColor() { return Color::colorWithDeviceBytes(0, 0, 0, 166); }

// Stops listening first, so no window notification can arrive while the rest is taken down. The
// flash view may already be gone, hence the null test.
QVChatPopupButton::~QVChatPopupButton() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  closePopoverIfNeeded();
  if (!flash_.isNull()) flash_->stopAnimation();
}

std::unique_ptr<platform::PopUpButtonCell> QVChatPopupButton::makeCell() const {
  return std::make_unique<QVChatPopupButtonCell>();
}

void QVChatPopupButton::initWithFrame(const Rect& frame) {
  QVPopUpButton::initWithFrame(frame);
  installAllSubviews();
}

void QVChatPopupButton::installAllSubviews() {
  // A second pass would stack another flash view and add another title item.
  if (is_init_) return;
  is_init_ = true;
  auto* flash = platform::make<MyFlashLightView>(bounds());
  flash->setXInsetValue(1.5);
  flash->setYInsetValue(1.5);
  flash->setStrokeLightWidth(1.5);
  flash->setLightMaxCount(9);
  addSubview(flash);
  flash->raise();  // the frame draws above the cell
  flash_ = flash;
  // The display item: a pull-down shows its first item's title and never lists it.
  addItemWithTitle(QStringLiteral("所有人"));
  itemAtIndex(0)->setHidden(true);
  // The observers are registered by name alone, so the same news about other chat windows arrives
  // here as well; chatWindowChanged sorts it out.
  for (const char* name : kClosingNames) {
    platform::NotificationCenter::defaultCenter().addObserver(this, &QVChatPopupButton::chatWindowChanged,
                                                              QString::fromLatin1(name));
  }
}

void QVChatPopupButton::setFrame(const Rect& frame) {
  // The base class goes first because bounds() has to give the new size to the flash view. That
  // view does not exist until installAllSubviews has run.
  QVPopUpButton::setFrame(frame);
  if (!flash_.isNull()) flash_->setFrame(bounds());
}

void QVChatPopupButton::setXRadius(double r) {
  x_radius_ = r;
  // The cell's outline and the flash frame need equal radii, or the light would leave the button's
  // edge at the corners. setYRadius does the same for the other axis.
  popUpCell()->setXRadius(r);
  if (!flash_.isNull()) flash_->setXRadius(r);
  update();
}

void QVChatPopupButton::setYRadius(double r) {
  y_radius_ = r;
  popUpCell()->setYRadius(r);
  if (!flash_.isNull()) flash_->setYRadius(r);
  update();
}

// Changes the hidden item at index 0, whose title is the button's face. Entries added after it
// start at index 1, so code that goes through the choices must skip the first.
void QVChatPopupButton::setMenuItemTitle(const QString& title) {
  if (numberOfItems() == 0) return;
  itemAtIndex(0)->setTitle(title);
  update();
}

QString QVChatPopupButton::displayTitle() const { return numberOfItems() > 0 ? itemAtIndex(0)->title() : QString(); }

void QVChatPopupButton::showDismissPopoverNormalMessage(const QString& text, quint64 arrowDirection) {
  showMessage(text, arrowDirection, normalColor());
}
void QVChatPopupButton::showDismissPopoverErrorsMessage(const QString& text, quint64 arrowDirection) {
  showMessage(text, arrowDirection, errorsColor());
}
void QVChatPopupButton::showDismissPopoverForciblyMessage(const QString& text, quint64 arrowDirection) {
  showMessage(text, arrowDirection, forciblyColor());
}

void QVChatPopupButton::showMessage(const QString& text, quint64 arrowDirection, const Color& color) {
  platform::Window* w = window();
  // An empty text, or a button whose window is absent or not visible, shows nothing; a popover
  // already on display is left alone.
  if (text.isEmpty() || w == nullptr || !w->isVisible()) return;
  QVDismissPopoverController::showHostMessage(this, flash_.data(), popover_, text, arrowDirection, color);
}

// Clearing the pointer makes a repeated call do nothing, so the destructor and the window
// notifications can both use it.
void QVChatPopupButton::closePopoverIfNeeded() {
  if (QVDismissPopoverController* shown = popover_.data()) shown->closePopover();
  popover_ = nullptr;
}

void QVChatPopupButton::chatWindowChanged(const platform::Notification& n) {
  // The notification's object is read as a map holding the sending view under "meetingView". If
  // the key is missing or holds something else, the cast gives null and the notification is
  // ignored.
  auto* view = qobject_cast<platform::View*>(n.object.toMap().value(QStringLiteral("meetingView")).value<QObject*>());
  // The test of window() matters when neither view is in a window: two null pointers would
  // otherwise compare equal and close the popover.
  if (window() != nullptr && view != nullptr && view->window() == window()) closePopoverIfNeeded();
}
