// corvane: own unit (its file-local names are also those of another unit in its library)
#include "app/viewkit/windows/dismiss_popover_controller.h"

#include <algorithm>
#include <map>

#include "app/platform/appkit/animation_context.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/resources/text_string_drawing.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/flash_light_view.h"

using platform::Color;
using platform::Rect;

namespace {

// The name contains characters outside ASCII, so it has to be decoded with QString::fromUtf8 where
// it is used, and this file must stay saved as UTF-8. The extension is not part of it and is
// handed over separately.
constexpr char kCloseImage[] = "SettingPanel-icon-提示框-叉子-正常2@2x";

// The channels run from 0 to 255 but alpha is already a fraction from 0 to 1, which is why callers
// write 239 / 255.0 for it. Dividing by 255.0 and not 255 keeps the fraction: 121 gives about
// 0.475, where integer division would give 0.
Color rgb255(int r, int g, int b, double alpha) { return Color::colorWithDeviceRed(r / 255.0, g / 255.0, b / 255.0, alpha); }

// The controllers whose popovers are open, under the text of their address; each entry keeps
// its controller alive until the popover has closed.
std::map<QString, std::shared_ptr<QVDismissPopoverController>>& registry() {
  // A local static is built on the first call, so the table is ready however early another static
  // object asks for it.
  static std::map<QString, std::shared_ptr<QVDismissPopoverController>> table;
  return table;
}

// An address identifies a controller only while it lives. That holds here because an entry owns
// its controller: the address cannot be given to a new object until the entry is gone.
QString keyOf(const QVDismissPopoverController* c) { return QString::asprintf("%p", static_cast<const void*>(c)); }

// Drops the holds on the next turn of the main loop, outside any call of the objects held.
void releaseLater(std::shared_ptr<void> hold) {
  if (!hold) return;
  // The lambda holds its own share of the object, so the object outlives this function and the
  // caller's stack. It is mutable because reset() changes the captured pointer.
  platform::RunLoop::main()->perform([hold]() mutable { hold.reset(); }, platform::handOverModes());
}

}  // namespace

// Ignores the rectangle passed in and draws the text over the whole bounds each time. Without
// text, a font or a current graphics context it draws nothing.
void QVDismissTextView::drawRect(const Rect&) {
  if (text_.isEmpty() || !font_) return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  // Saved and restored around the drawing so that the fill colour set here does not carry over to
  // whatever is drawn next in the same context.
  context->saveGraphicsState();
  context->setFillColor(color_.toQColor());
  const Rect b = bounds();
  QVTextStringDrawing::drawInRect(text_, QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height), font_, 0, 0);
  context->restoreGraphicsState();
}

QVDismissPopoverView::~QVDismissPopoverView() {
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
  // Withdraws the delayed fadeOutAway or remove that may still be queued, so that neither is left
  // aimed at a destroyed view.
  platform::cancelPreviousPerformRequests(this);
}

// The same picture goes into the normal, hover, on, pressed and disabled states, so the button
// does not change its look when fadeAndClose disables it. A parent is required in practice, as it
// is also the target of the press.
QVBaseButton* makeMessageCloseButton(platform::View* parent, double side, const QVImageDataRef& image) {
  auto* button = platform::make<QVBaseButton>(Rect(0, 0, side, side), parent);
  button->setImagePosition(1);  // the image only
  button->setImageNormal(image);
  button->setImageEnter(image);
  button->setImageStateOn(image);
  button->setImagePress(image);
  button->setImageDisable(image);
  button->setTarget(parent);
  // The action is found by name on the parent, so the parent needs a callable method called
  // closeButtonDidPress. The compiler does not notice if that method is renamed.
  button->setAction("closeButtonDidPress");
  button->setEnabled(true);
  return button;
}

// The order matters: initVariable sets the text colour that installAllSubviews copies into the
// label, and the view must ask for a layer before layer() is used.
void QVDismissPopoverView::initWithFrame(const Rect& frame) {
  QVBaseView::initWithFrame(frame);  // runs initVariable
  installAllSubviews();
  setWantsLayer(true);
  layer()->setZPosition(999);
}

// The border and fill colours set here are what the popover gets when the caller passes null
// colours; showDismissPopoverView replaces them only with colours that are not null. The view's
// own background is a separate, opaque colour.
void QVDismissPopoverView::initVariable() {
  QVBaseView::initVariable();
  text_color_ = Color::colorWithDeviceRed(1, 1, 1, 1);
  popover_border_color_ = rgb255(121, 147, 231, 239 / 255.0);
  popover_background_color_ = rgb255(121, 147, 231, 239 / 255.0);
  setXRadius(8);
  setYRadius(8);
  setBackgroundColor(rgb255(92, 139, 237, 1));
}

void QVDismissPopoverView::installAllSubviews() {
  // Makes a second call harmless to the view tree; without this test it would add another label
  // and another button on top of the first pair.
  if (isInit()) return;
  QVBaseView::installAllSubviews();
  setIsInit(true);
  text_label_ = platform::make<QVDismissTextView>(Rect(0, 0, 10, 10), this);
  text_label_->setIsMouseEnabled(false);
  // Hands over values that were stored before the label existed. From here on the setters update
  // both the member and the label.
  text_label_->setText(text_);
  text_label_->setTextColor(text_color_);
  text_label_->setFont(QVBaseFont::boldSystemFontOfSize(13));
  close_button_ = makeMessageCloseButton(
      this, 22, QVImageSource(QString(), QString::fromUtf8(kCloseImage), QStringLiteral("png")).imageDataSource());
  layoutAllSubviews();
}

void QVDismissPopoverView::layoutAllSubviews() {
  const double bw = bounds().size.width;
  const double bh = bounds().size.height;
  // Keeps the button 10 from the right edge and 8 from the far vertical edge. In the smallest
  // message view, 240 by 38, it sits at (208, 8) and the label at (20, 8) with 180 by 22, leaving
  // a gap of 8 between them. The label's size stops at 0 when the view is narrower than 60 or
  // lower than 16.
  if (close_button_ != nullptr) close_button_->setFrame(Rect(bw - 32, bh - 30, 22, 22));
  if (text_label_ != nullptr) text_label_->setFrame(Rect(20, 8, std::max(0.0, bw - 60), std::max(0.0, bh - 16)));
}

// Changes the text but not the size of the view. The frame was measured for the first message, so
// a longer text set later has to fit into the same label.
void QVDismissPopoverView::setText(const QString& text) {
  text_ = text;
  if (text_label_ != nullptr) text_label_->setText(text);
}

void QVDismissPopoverView::setTextColor(const Color& c) {
  text_color_ = c;
  if (text_label_ != nullptr) text_label_->setTextColor(c);
}

void QVDismissPopoverView::setTextFont(const QVBaseFontRef& font) {
  text_font_ = font;
  // A null font is not passed to the label, which then keeps the font it has; with none at all
  // drawRect would draw nothing.
  if (font && text_label_ != nullptr) text_label_->setFont(font);
}

// The timed end of the message, called by name once the duration has run out. It stops at an alpha
// of 0.05, while a press of the close button goes down to 0; the steps after that are the same.
void QVDismissPopoverView::fadeOutAway() { fadeAndClose(0.05, QVariant::fromValue<QObject*>(close_button_)); }

void QVDismissPopoverView::closeButtonDidPress(const QVariant&) {
  // If the timed fade is already queued it is withdrawn, as it would otherwise start a second fade
  // and a second removal on a view that is already leaving.
  platform::cancelPreviousPerformRequests(this, "fadeOutAway");
  fadeAndClose(0.0, QVariant::fromValue<QObject*>(close_button_));
}

void QVDismissPopoverView::fadeAndClose(double alpha, const QVariant& sender) {
  // Disabled first, so that another press during the fade cannot start the sequence again.
  if (close_button_ != nullptr) close_button_->setEnabled(false);
  // The animation blocks run after this call has returned, when the view may be gone. The QPointer
  // is then null and they do nothing.
  QPointer<QVDismissPopoverView> self(this);
  platform::AnimationContext::runAnimationGroup(
      0.3, [self, alpha] { if (self) platform::animator(self).setAlphaValue(alpha); },
      [self] {
        // The wait begins when the fade has ended, so the view goes about 1.8 s after the fade
        // began (0.3 + 1.5).
        if (self) platform::performSelectorAfterDelay(self, "remove", {}, 1.5, platform::handOverModes());
      });
  // The popover closes at once, without waiting for the fade.
  if (std::shared_ptr<QVDismissPopoverController> controller = popover_controller_) {
    // The view lets go before it asks for the close. popoverDidClose takes a view that still has
    // its controller as a sign that the popover closed by itself, and would call
    // closeButtonDidPress again. The local pointer keeps the controller alive during the call.
    popover_controller_.reset();
    controller->closePopover(sender);
  }
}

void QVDismissPopoverView::remove() {
  // The window is asked for while the view is still in its superview, since a view taken out of
  // the tree no longer leads to it.
  if (platform::Window* w = window()) w->setWindowOpacity(0);
  if (superview() != nullptr) removeFromSuperview();
  removed_ = true;
  // What is held here is the popover, and its window holds this view. Dropping it on the spot
  // could destroy the view in the middle of its own method, so the release waits for the next turn
  // of the loop.
  releaseLater(std::move(keepalive_));
}

// Copes with either order of events. If remove() has already run, nothing would come later to drop
// the hold, so it is passed straight on for release; otherwise it stays until remove(). There is
// one slot, and a second hold replaces the first.
void QVDismissPopoverView::holdUntilRemoved(std::shared_ptr<void> hold) {
  if (removed_) {
    releaseLater(std::move(hold));
  } else {
    keepalive_ = std::move(hold);
  }
}

QVDismissViewController::~QVDismissViewController() = default;

QVDismissPopoverController::QVDismissPopoverController() { is_call_closed_ = false; }

QVDismissPopoverController::~QVDismissPopoverController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(QStringLiteral("QVDismissPopoverController")));
  // Matters when the controller dies without popoverDidClose having run, as that method takes the
  // popover away. The popover would otherwise keep a delegate pointer to a destroyed object.
  if (popover_controller_ && popover_controller_->delegate() == this) popover_controller_->setDelegate(nullptr);
}

int QVDismissPopoverController::registeredCount() { return static_cast<int>(registry().size()); }

MyFlashLightView* QVDismissPopoverController::flashlightView() const { return flashlight_view_.data(); }
void QVDismissPopoverController::setFlashlightView(MyFlashLightView* view) { flashlight_view_ = view; }

// The shorter overloads only fill in defaults: a null font and a null colour, which the full form
// replaces, closing on loss of key status, and staying open when the application becomes inactive.
QVDismissPopoverController* QVDismissPopoverController::showDismissPopoverMessage(
    const QString& message, const Color& backColor, const Color& borderColor, platform::View* positionView,
    quint64 preferredArrowDirection, bool anchorsToPositionView, double duration) {
  return showDismissPopoverMessage(message, nullptr, Color(), backColor, borderColor, positionView,
                                   preferredArrowDirection, anchorsToPositionView, true, false, duration);
}

// The extra bool stands before the duration. Both convert to each other silently, so check the
// argument count when adding or dropping one.
QVDismissPopoverController* QVDismissPopoverController::showDismissPopoverMessage(
    const QString& message, const Color& backColor, const Color& borderColor, platform::View* positionView,
    quint64 preferredArrowDirection, bool anchorsToPositionView, bool closesResignsKey, double duration) {
  return showDismissPopoverMessage(message, nullptr, Color(), backColor, borderColor, positionView,
                                   preferredArrowDirection, anchorsToPositionView, closesResignsKey, false, duration);
}

QVDismissPopoverController* QVDismissPopoverController::showDismissPopoverMessage(
    const QString& message, const QVBaseFontRef& textFont, const Color& textColor, const Color& backColor,
    const Color& borderColor, platform::View* positionView, quint64 preferredArrowDirection, bool anchorsToPositionView,
    double duration) {
  return showDismissPopoverMessage(message, textFont, textColor, backColor, borderColor, positionView,
                                   preferredArrowDirection, anchorsToPositionView, true, false, duration);
}

QVDismissPopoverController* QVDismissPopoverController::showDismissPopoverMessage(
    const QString& message, const QVBaseFontRef& textFont, const Color& textColor, const Color& backColor,
    const Color& borderColor, platform::View* positionView, quint64 preferredArrowDirection, bool anchorsToPositionView,
    bool closesResignsKey, double duration) {
  return showDismissPopoverMessage(message, textFont, textColor, backColor, borderColor, positionView,
                                   preferredArrowDirection, anchorsToPositionView, closesResignsKey, false, duration);
}

// Measures the text and builds a view to match. Returns null for an empty message or a missing
// position view, tested before anything is created, so callers have to check the result.
QVDismissPopoverController* QVDismissPopoverController::showDismissPopoverMessage(
    const QString& message, const QVBaseFontRef& textFont, const Color& textColor, const Color& backColor,
    const Color& borderColor, platform::View* positionView, quint64 preferredArrowDirection, bool anchorsToPositionView,
    bool closesResignsKey, bool closesBecomesInactive, double duration) {
  if (positionView == nullptr || message.isEmpty()) return nullptr;
  const Color color = textColor.isNull() ? Color::colorWithDeviceRed(237 / 255.0, 237 / 255.0, 237 / 255.0, 239 / 255.0)
                                         : textColor;
  const QVBaseFontRef font = textFont ? textFont : QVBaseFont::boldSystemFontOfSize(13);
  // Measured with the same font that the label gets below; a different one would make the text
  // wrap differently from the size computed here.
  const QSizeF measured = QVAlertTextHelper::textSizeWithBoundsWidth(180, message, font->NSFont());
  const double w = std::max(measured.width(), 180.0);
  const double h = std::max(measured.height(), 22.0);

  // The extra 60 and 16 are what layoutAllSubviews takes off again, so the label ends up exactly w
  // by h. A short text of 60 by 17 is raised to 180 by 22 and gives a view of 240 by 38; three
  // lines of 176 by 51 give 240 by 67.
  auto* view = platform::make<QVDismissPopoverView>(Rect(0, 0, w + 60, h + 16));
  view->setText(message);
  view->setTextColor(color);
  view->setTextFont(font);
  return showDismissPopoverView(view, backColor, borderColor, positionView, preferredArrowDirection,
                                anchorsToPositionView, closesResignsKey, closesBecomesInactive, duration);
}

QVDismissPopoverController* QVDismissPopoverController::showDismissPopoverView(
    QVDismissPopoverView* view, const Color& backColor, const Color& borderColor, platform::View* positionView,
    quint64 preferredArrowDirection, bool anchorsToPositionView, bool closesResignsKey, bool closesBecomesInactive,
    double duration) {
  if (positionView == nullptr || view == nullptr) return nullptr;
  auto controller = std::make_shared<QVDismissPopoverController>();
  // This closes a ring: the view owns the controller, the controller owns the popover, and the
  // popover has the view as its content. fadeAndClose breaks it by resetting the view's pointer,
  // so a new way of closing has to pass through there or through popoverDidClose.
  view->setPopoverController(controller);
  if (!borderColor.isNull()) view->setPopoverBorderColor(borderColor);
  if (!backColor.isNull()) view->setPopoverBackgroundColor(backColor);
  controller->dismiss_view_ = view;

  auto view_controller = std::make_unique<QVDismissViewController>();
  view_controller->initWithView(view);
  auto popover = std::make_unique<platform::PopoverController>();
  popover->setContentViewController(std::move(view_controller));
  popover->setBorderWidth(0);
  // Read back from the view, not from the arguments, so the defaults of initVariable apply where
  // the caller gave a null colour. This has to come after the two setters above.
  popover->setBorderColor(view->popoverBorderColor());
  popover->setFillColor(view->popoverBackgroundColor());
  popover->setAnimates(true);
  popover->setClosesWhenEscapePressed(true);
  popover->setClosesWhenPopoverResignsKey(closesResignsKey);
  popover->setClosesWhenApplicationBecomesInactive(closesBecomesInactive);
  popover->setArrowSize(platform::Size{15, 12});
  controller->popover_controller_ = std::move(popover);

  view->setAlphaValue(0.05);
  QPointer<QVDismissPopoverView> weak_view(view);
  platform::AnimationContext::runAnimationGroup(
      0.1, [weak_view] { if (weak_view) platform::animator(weak_view).setAlphaValue(1.0); },
      [weak_view, duration] {
        // The duration starts to count when the fade-in has ended. With a duration of 3.0 the
        // popover closes about 3.1 s after it was shown, and the view removes itself near 4.9 s
        // (0.1 + 3.0 + 0.3 + 1.5).
        if (weak_view) {
          platform::performSelectorAfterDelay(weak_view, "fadeOutAway", {}, duration, platform::handOverModes());
        }
      });
  controller->presentPopoverFromRect(positionView->bounds(), positionView, preferredArrowDirection,
                                     anchorsToPositionView);
  // The caller gets a bare pointer that owns nothing. It stays valid until the popover has closed
  // and the holds have been dropped, so keep it in a QPointer, as showHostMessage does.
  registry()[keyOf(controller.get())] = controller;
  return controller.get();
}

void QVDismissPopoverController::presentPopoverFromRect(const Rect& rect, platform::View* view,
                                                        quint64 preferredArrowDirection, bool anchorsToPositionView) {
  if (!popover_controller_) return;
  // Without the delegate popoverDidClose would not be called, and the registry entry would keep
  // this controller alive for good.
  popover_controller_->setDelegate(this);
  popover_controller_->presentPopoverFromRect(rect, view, preferredArrowDirection, anchorsToPositionView);
}

void QVDismissPopoverController::closePopover(const QVariant& sender) {
  // Also ends the call that comes back from popoverDidClose through fadeAndClose: by then the
  // popover has been moved out of the member, so nothing is closed twice.
  if (!popover_controller_ || !popover_controller_->isPopoverVisible()) return;
  popover_controller_->setDelegate(this);
  popover_controller_->closePopover(sender);
}

void QVDismissPopoverController::popoverDidClose(platform::PopoverController*) {
  // Keep this controller, and the popover whose call this is, alive to the end of the clean-up.
  std::shared_ptr<QVDismissPopoverController> self;
  if (auto it = registry().find(keyOf(this)); it != registry().end()) self = it->second;
  // Moving the popover out empties the member before the view is told to fade, which is what makes
  // the nested closePopover return at once. The change to a shared pointer lets the view hold the
  // popover later.
  std::shared_ptr<platform::PopoverController> popover(std::move(popover_controller_));
  if (popover) popover->setDelegate(nullptr);
  // Closed early (Escape, key loss, deactivation, closePopover): the view still fades away.
  if (QVDismissPopoverView* view = dismiss_view_.data(); view != nullptr && view->popoverController() != nullptr) {
    view->closeButtonDidPress({});
    view->setPopoverController(nullptr);
  }
  if (MyFlashLightView* flash = flashlight_view_.data()) flash->stopAnimation();
  // The popover's window holds the content view: it lives until the view has removed itself.
  if (QVDismissPopoverView* view = dismiss_view_.data()) {
    // The view drops the popover in remove(), or on the next turn if it has already been removed.
    // With no view left there is nothing to wait for.
    view->holdUntilRemoved(popover);
  } else {
    releaseLater(popover);
  }
  dismiss_view_ = nullptr;
  view_controller_ = nullptr;
  flashlight_view_ = nullptr;
  // The entry may have been the last long-term owner, but self still holds the controller here.
  // Its final release is put off because the popover is still in the middle of calling this
  // method.
  registry().erase(keyOf(this));
  releaseLater(self);
}

// The host must not be null. The frame is the host's bounds at this moment, and nothing here makes
// it follow a later change of size.
MyFlashLightView* QVDismissPopoverController::makeHostFlashlight(platform::View* host) {
  auto* flash = platform::make<MyFlashLightView>(host->bounds(), host);
  flash->setXInsetValue(1.5);
  flash->setYInsetValue(1.5);
  flash->setStrokeLightWidth(1.5);
  flash->setLightMaxCount(9);
  flash->setWantsLayer(true);
  flash->layer()->setZPosition(10);  // above the host's other subviews
  return flash;
}

// Shows one message per host and replaces the one before it; current is the caller's record of
// which is open. An empty text or a null host shows nothing new, but the old popover is still
// closed and current ends up null.
void QVDismissPopoverController::showHostMessage(platform::View* host, MyFlashLightView* flash,
                                                 QPointer<QVDismissPopoverController>& current, const QString& text,
                                                 quint64 arrowDirection, const Color& color) {
  QVDismissPopoverController* shown =
      showDismissPopoverMessage(text, nullptr, Color(), color, color, host, arrowDirection, true, true, true, 3.0);
  if (QVDismissPopoverController* old = current.data()) {
    // Closing the old one must not stop the frame that is about to blink again.
    if (old->flashlightView() == flash) old->setFlashlightView(nullptr);
    old->closePopover();
  }
  current = nullptr;
  if (flash != nullptr) {
    flash->setStrokeLight(color);
    flash->startAnimation();
  }
  // From here the new popover is in charge of the blinking: popoverDidClose stops the frame,
  // however the popover comes to close.
  if (shown != nullptr) shown->setFlashlightView(flash);
  current = shown;
}

// Only the size of the frame is used; its origin has no effect. The popover takes over the
// controller, so the caller's pointer is empty afterwards.
YWCustomPopOver::YWCustomPopOver(const Rect& frame, std::unique_ptr<platform::ViewController> controller) {
  setContentSize(frame.size);
  setBehavior(kTransient);
  setContentViewController(std::move(controller));
}
