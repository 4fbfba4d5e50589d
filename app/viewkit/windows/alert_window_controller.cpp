/*
 * Measures, builds and closes an alert window. alertWithMessageText computes a size from the
 * texts, makes the window, fills it with a QVMeetingAlertView and registers the controller. A
 * button or key ends in finish(), which stores the response code, closes the window and then tells
 * the delegate. windowWillClose lets go of the view and leaves the controller's own removal to a
 * later run loop turn. Measuring and layout share the same helpers and constants, so a change to
 * one side must be matched in the other.
 */
#include "app/viewkit/windows/alert_window_controller.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/resources/text_string_drawing.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/my_state_button.h"

using platform::Color;
using platform::Rect;
using platform::Size;
using platform::Window;

namespace {

constexpr double kLogoSide = 120;
constexpr double kMargin = 24;
constexpr double kTextX = kMargin + kLogoSide + 8;  // 152
constexpr double kTextRightRoom = 40;
constexpr double kButtonHeight = 26;
constexpr double kButtonGap = 40;

// The default width of 480 leaves 480 - 152 - 40 = 288 for text. There is no lower limit: a width
// under 192 gives a negative column.
double textColumnWidth(double width) { return width - kTextX - kTextRightRoom; }

// The font must match the one installAllSubviews gives the message label, or the measured height
// no longer fits the text drawn. The same holds for informativeHeight.
double messageHeight(double column, const QString& text) {
  return QVAlertTextHelper::textSizeWithBoundsWidth(column, text, QVBaseFont::boldSystemFontOfSize(16)->NSFont()).height() +
         8;
}

double informativeHeight(double column, const QString& text) {
  return QVAlertTextHelper::textSizeWithBoundsWidth(column, text, QVBaseFont::systemFontOfSize(14)->NSFont()).height() +
         4;
}

// Text 80 wide gives 16 + 80 + 26 = 122. Text 50 wide gives 92 and is raised to 100, as is a null
// title, so a hidden button still takes up 100.
double buttonWidth(const QString& title) {
  const double tw =
      title.isNull() ? 0 : QVAlertTextHelper::textSizeWithAttrFont(QVBaseFont::boldSystemFontOfSize(13)->NSFont(), title).width();
  return std::max(16 + tw + 26, 100.0);
}

// The process-wide registry of open alerts, by the controller's "%p".
QHash<QString, QPointer<QVAlertWindowController>>& registry() {
  // The values are QPointers: an entry does not own its controller, and a controller deleted
  // elsewhere reads as null.
  static QHash<QString, QPointer<QVAlertWindowController>> alerts;
  return alerts;
}

QString registryKey(const void* controller) { return QString::asprintf("%p", controller); }

}  // namespace

QVMeetingAlertView* QVMeetingAlertView::alertView(const Rect& frame, const QString& message, const QString& informative,
                                                  const QString& defaultTitle, const QString& alternateTitle,
                                                  const QString& otherTitle) {
  auto* view = new QVMeetingAlertView();
  view->setClassName(QStringLiteral("QVMeetingAlertView"));
  view->initWithFrame(frame);
  // The texts must be set before installAllSubviews below, which measures and places everything
  // from them and runs only once.
  view->str_other_ = otherTitle;
  view->str_alternate_ = alternateTitle;
  view->str_message_ = message.isNull() ? QStringLiteral("Alert") : message;
  view->str_informative_ = informative.isNull() ? QString(QLatin1String("")) : informative;
  view->str_default_ = defaultTitle.isNull() ? QStringLiteral("OK") : defaultTitle;
  view->installAllSubviews();
  return view;
}

QVMeetingAlertView::~QVMeetingAlertView() { platform::log(QStringLiteral("%1 is dealloc").arg(className())); }

void QVMeetingAlertView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  setWantsLayer(true);
  layer()->setBackgroundColor(Color::colorWithCalibratedWhite(246 / 255.0, 1).toQColor());
  is_action_key_down_event_ = true;
}

void QVMeetingAlertView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  // The view is not flipped, so y grows upwards and the layout works down from h by subtraction:
  // message, informative text, then the button row.
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  const double column = textColumnWidth(w);

  icon_logo_view_ = platform::make<QVBaseView>(Rect(kMargin, h - kLogoSide, kLogoSide, kLogoSide));
  icon_logo_view_->setIsImageScale(true);
  icon_logo_view_->setImageNormal(MyCommonView::imageWithName(QStringLiteral("LeftToolBar-icon-Logo@2x"),
                                                              QStringLiteral("png")));

  const double hm = messageHeight(column, str_message_);
  const double message_y = h - kMargin - hm;
  message_view_ = platform::make<QVBaseLabel>(Rect(kTextX, message_y, column, hm));
  message_view_->setNumberOfLines(0);
  message_view_->setFont(QVBaseFont::boldSystemFontOfSize(16));
  message_view_->setText(str_message_);
  message_view_->setTextColor(Color::colorWithDeviceRed(3 / 255.0, 100 / 255.0, 189 / 255.0, 1));
  message_view_->setTextAlignment(0);

  const double hi = informativeHeight(column, str_informative_);
  const double informative_y = message_y - 10 - hi;
  informative_view_ = platform::make<QVBaseLabel>(Rect(kTextX, informative_y, column, hi));
  informative_view_->setNumberOfLines(0);
  informative_view_->setFont(QVBaseFont::systemFontOfSize(14));
  informative_view_->setText(str_informative_);
  informative_view_->setTextColor(Color::colorWithDeviceWhite(102 / 255.0, 1));
  informative_view_->setTextAlignment(0);

  const double button_y = informative_y - kMargin - kButtonHeight;
  const double default_w = buttonWidth(str_default_);
  // The buttons are placed from right to left. With w 480 and three buttons of 100, default starts
  // at 480 - 40 - 100 = 340, alternate at 200 and other at 60.
  const double default_x = w - kButtonGap - default_w;
  default_button_ = MyCommonView::defualtButtonWithRect(Rect(default_x, button_y, default_w, kButtonHeight), str_default_);
  const double alternate_w = buttonWidth(str_alternate_);
  const double alternate_x = default_x - kButtonGap - alternate_w;
  alternate_button_ = MyCommonView::normalButtonWithRect(Rect(alternate_x, button_y, alternate_w, kButtonHeight),
                                                         str_alternate_.isNull() ? QString(QLatin1String("")) : str_alternate_);
  // isEmpty() covers both a null and an empty title, so either one hides the button. It is still
  // created, and alternateButton() stays non-null.
  alternate_button_->setHidden(str_alternate_.isEmpty());
  // The other button keeps its slot also beside a hidden alternate one.
  const double other_w = buttonWidth(str_other_);
  const double other_x = alternate_x - kButtonGap - other_w;
  other_button_ = MyCommonView::normalButtonWithRect(Rect(other_x, button_y, other_w, kButtonHeight),
                                                     str_other_.isNull() ? QString(QLatin1String("")) : str_other_);
  other_button_->setHidden(str_other_.isEmpty());

  for (platform::View* v : {static_cast<platform::View*>(icon_logo_view_), static_cast<platform::View*>(message_view_),
                            static_cast<platform::View*>(informative_view_), static_cast<platform::View*>(default_button_),
                            static_cast<platform::View*>(alternate_button_), static_cast<platform::View*>(other_button_)}) {
    addSubview(v);
  }
  // The strings must match the names of the Q_INVOKABLE methods in the header. The compiler does
  // not check them, so a rename has to be made in both places.
  const std::pair<MyStateButton*, const char*> actions[] = {{default_button_, "defaultButtonDidPressed"},
                                                            {alternate_button_, "alternateButtonDidPressed"},
                                                            {other_button_, "otherButtonDidPressed"}};
  for (const auto& [button, action] : actions) {
    button->setTarget(this);
    button->setAction(action);
  }
}

// Counts all three buttons, also those that will be hidden, because the layout keeps their slots.
// Three short titles need 40 + 3 * 140 = 460, so a 480 frame wins; if one title is 200 wide, its
// button is 242 and the sum is 602.
double QVMeetingAlertView::alertWidthWith(const Rect& frame, const QString& defaultTitle, const QString& alternateTitle,
                                          const QString& otherTitle) {
  double sum = kButtonGap;
  for (const QString* title : {&defaultTitle, &alternateTitle, &otherTitle}) sum += buttonWidth(*title) + kButtonGap;
  // std::max returns its first argument when that is NaN, so without this check a failed text
  // measurement would become the window's width.
  if (std::isnan(sum)) return frame.size.width;
  return std::max(sum, frame.size.width);
}

double QVMeetingAlertView::alertHeightWith(const Rect& frame, const QString& message, const QString& informative) {
  const double column = textColumnWidth(frame.size.width);
  // 108 is the fixed part of the layout: 24 above the message, 10 between the texts, 24 above the
  // buttons, 26 for the buttons and 24 below. With texts of 28 and 21 the sum is 157, and the
  // buttons then sit at y 24.
  const double sum = messageHeight(column, message) + informativeHeight(column, informative) + 108;
  return std::max(sum, frame.size.height);
}

Size QVMeetingAlertView::alertSizeWithFrame(const Rect& frame, const QString& message, const QString& informative,
                                            const QString& defaultTitle, const QString& alternateTitle,
                                            const QString& otherTitle) {
  const double width = alertWidthWith(frame, defaultTitle, alternateTitle, otherTitle);
  // The height needs the final width, not the frame's: at 602 the text column is 410 instead of
  // 288, so the text may wrap into fewer lines.
  const double height = alertHeightWith(Rect(frame.origin, Size{width, frame.size.height}), message, informative);
  return Size{width, height};
}

// The superclass sees the key first, whatever the flag says. Turning is_action_key_down_event_ off
// only stops the keys from closing the alert.
void QVMeetingAlertView::keyDown(const platform::Event* e) {
  QVView::keyDown(e);
  if (e == nullptr || !is_action_key_down_event_) return;
  if (e->keyCode == platform::kVK_Escape) {
    cancelButtonDidPressed();
  } else if (e->keyCode == platform::kVK_Return || e->keyCode == platform::kVK_ANSI_KeypadEnter ||
             e->keyCode == platform::kVK_Space) {
    // Space presses the default button too: the alert's buttons take no focus of their own.
    defaultButtonDidPressed();
  }
}

void QVMeetingAlertView::finish(qint64 code, bool cancel) {
  // Stored before the close, because the close ends the modal run and its caller may read the code
  // straight away.
  respones_code_ = code;
  QPointer<QVMeetingAlertView> self(this);
  // The close ends the modal run or the sheet at once (the controller's close handling).
  if (Window* w = window()) w->closeWindow();
  // Closing makes the controller let go of this view, which may destroy it. No member may be
  // touched before this check, and the delegate is told only if the view survived.
  if (self.isNull()) return;
  if (QVAlertViewDelegate* d = my_delegate_.get()) cancel ? d->alertViewCancel(this) : d->alertViewSelect(this, code);
}

void QVMeetingAlertView::defaultButtonDidPressed(const QVariant&) { finish(platform::kModalResponseStop, false); }
void QVMeetingAlertView::alternateButtonDidPressed(const QVariant&) { finish(platform::kModalResponseAbort, false); }
void QVMeetingAlertView::otherButtonDidPressed(const QVariant&) { finish(platform::kModalResponseContinue, false); }
// 0 is also the initial code, so responesCode() alone does not tell a cancel from an alert not yet
// answered; the delegate can, through alertViewCancel.
void QVMeetingAlertView::cancelButtonDidPressed(const QVariant&) { finish(0, true); }

QVAlertViewController::~QVAlertViewController() = default;

QVAlertWindowController* QVAlertWindowController::alertWithMessageText(const QString& message,
                                                                      const QString& informative,
                                                                      const QString& defaultTitle,
                                                                      const QString& alternateTitle,
                                                                      const QString& otherTitle) {
  Rect rect = defualtRect();
  // Measured as passed: a null title is not the "OK" it shows as.
  rect.size = QVMeetingAlertView::alertSizeWithFrame(rect, message, informative, defaultTitle, alternateTitle, otherTitle);
  auto* controller = new QVAlertWindowController();
  controller->initWithWindowClass(QStringLiteral("QVEventWindow"), rect);
  controller->awakeWithMessageText(message, informative, defaultTitle, alternateTitle, otherTitle);
  // This is reached even when no window could be made: awakeWithMessageText then returns early,
  // and the registered controller has no alert view.
  registry().insert(registryKey(controller), controller);
  return controller;
}

int QVAlertWindowController::registeredCount() {
  int count = 0;
  for (const auto& c : registry()) count += c.isNull() ? 0 : 1;
  return count;
}

QVAlertWindowController::~QVAlertWindowController() {
  // Also covers a controller deleted without a close. After a normal close the key is already gone
  // and the removal does nothing.
  registry().remove(registryKey(this));
  setViewController(nullptr);
  setContentView(nullptr);
}

void QVAlertWindowController::initWithWindowClass(const QString& windowClass, const Rect& frame) {
  const Rect rect = platform::isEmptyRect(frame) ? defualtRect() : frame;
  // Kept as the content size without the title bar; windowWillResize holds the window to it.
  content_size_ = rect.size;
  Window* window = platform::ClassRegistry::makeWindow(
      windowClass, rect, platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable,
      platform::kBackingStoreBuffered, true);
  if (window != nullptr) {
    window->setOpaque(false);
    window->setAlphaValue(1.0);
    window->setLevel(1);
    window->setBackgroundColor(Color::whiteColor());
    window->keepInsideScreen();
  }
  // Must come before windowDidLoad, which looks up the title-bar buttons through window().
  initWithWindow(window);
  if (window == nullptr) return;
  window->setDelegate(this);
  platform::RunLoop::main()->performOnThread([this] { windowDidLoad(); }, platform::handOverModes(), true);
  window->center();
}

void QVAlertWindowController::awakeWithMessageText(const QString& message, const QString& informative,
                                                  const QString& defaultTitle, const QString& alternateTitle,
                                                  const QString& otherTitle) {
  Window* w = window();
  if (w == nullptr) return;
  // The frame includes the title bar, so the view is sized from the content rectangle, and it
  // starts at 0,0 because it fills that area.
  const Rect content = w->contentRectForFrameRect(w->frame());
  QVMeetingAlertView* view = QVMeetingAlertView::alertView(Rect(0, 0, content.size.width, content.size.height), message,
                                                           informative, defaultTitle, alternateTitle, otherTitle);
  w->setContentView(view);
  view->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  auto* controller = new QVAlertViewController();
  controller->setView(view);
  setContentView(view);
  w->setBackgroundColor(Color::colorWithDeviceRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1));
  // The view is set on the controller before this, since alertView() finds it through
  // viewController()->view().
  setViewController(controller);
}

void QVAlertWindowController::windowDidLoad() {
  MyMeetingWindowController::windowDidLoad();
  buttons_ = platform::TitleBarButtons::of(window());
}

// Null when there is no view controller, as after windowWillClose, or when its view is of another
// class; callers must check.
QVMeetingAlertView* QVAlertWindowController::alertView() const {
  return qobject_cast<QVMeetingAlertView*>(viewController() != nullptr ? viewController()->view() : nullptr);
}

std::optional<bool> QVAlertWindowController::windowShouldClose(Window*) { return true; }

void QVAlertWindowController::windowWillClose(const platform::Notification& n) {
  QPointer<QVAlertWindowController> self(this);
  callSuperWillClose(n);
  // The superclass's close handling may delete this controller, so members are used only after
  // this check.
  if (self.isNull()) return;
  setViewController(nullptr);
  setContentView(nullptr);
  // On a later turn, once the close is over: the registry held the last reference. In the
  // default mode, so that the caller of a modal show still reads the view when the show returns.
  platform::RunLoop::main()->perform(
      [self] {
        if (self.isNull()) return;
        // The delegate is cleared only if it is still this controller, so one set in the meantime
        // stays in place.
        if (Window* w = self->window(); w != nullptr && w->delegate() == self.data()) w->setDelegate(nullptr);
        registry().remove(registryKey(self.data()));
        // Deletion waits for the event loop, so the controller is not destroyed while this
        // callback is still using it.
        self->deleteLater();
      },
      {QString::fromLatin1(platform::kDefaultRunLoopMode)});
}

// The proposed size is ignored. The stored content size is converted because the answer is a frame
// size, title bar included; setContentSize changes what later resizes return. The sender must not
// be null.
std::optional<Size> QVAlertWindowController::windowWillResize(Window* sender, const Size&) {
  // The window keeps its size.
  return sender->frameRectForContentRect(Rect(0, 0, content_size_.width, content_size_.height)).size;
}

void QVAlertWindowController::windowDidBecomeKey(const platform::Notification&) {
  Window* w = window();
  QVMeetingAlertView* view = alertView();
  // Takes the focus only while the window itself holds it, so a view that already has it keeps it
  // when the window becomes key again.
  if (w != nullptr && view != nullptr && w->firstResponder() == w) w->makeFirstResponder(view);
}
