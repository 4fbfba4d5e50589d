/*
 * Shows a panel's window either in an application-modal loop or as a sheet on a parent window, and
 * reports the end code to a completion handler. The base class joins the view controller's view to
 * the window controller's window once both are known, and keeps the parent, the handler and the
 * running state. A modal show blocks its caller until the run is over, while a sheet show returns
 * at once and reports later. In the modal runner the running state also decides which of several
 * possible endings reports: the first one clears it, and later ones find nothing to do.
 */
#include "app/viewkit/windows/model_window_controller.h"

#include "app/platform/appkit/view.h"
#include "app/platform/foundation/log.h"
#include "app/viewkit/windows/core_controllers.h"

using platform::Application;
using platform::Rect;
using platform::Window;

// A completion handler still held here is released without being called.
QVPanelRunner::~QVPanelRunner() {
  platform::log(QStringLiteral("%1 is dealloc").arg(QString::fromLatin1(metaObject()->className())));
  view_class_.clear();
  window_class_.clear();
  view_controller_ = nullptr;
  window_controller_ = nullptr;
  completion_handler_ = nullptr;
  model_for_window_ = nullptr;
}

// Each setter tries to install; on a fresh runner only the second finds both a view and a window
// and joins them.
void QVPanelRunner::initWithWindowContoller(platform::WindowController* windowController,
                                            QVCoreViewController* viewController) {
  setViewController(viewController);
  setWindowController(windowController);
}

void QVPanelRunner::initWithClass(const QString& windowClass, const QString& viewClass, const Rect& frame) {
  auto view_controller = std::make_unique<QVCoreViewController>();
  view_controller->initWithClass(viewClass, frame);
  auto window_controller = std::make_unique<QVCoreWindowController>();
  window_controller->initWithClass(windowClass, frame);
  setViewController(view_controller.get());
  setWindowController(window_controller.get());
  // Moving the unique_ptr does not move the controller, so the references set above stay valid. On
  // a repeated call the earlier controllers are freed only here, once the new ones are in place.
  owned_view_controller_ = std::move(view_controller);
  owned_window_controller_ = std::move(window_controller);
}

QVCoreViewController* QVPanelRunner::viewController() const { return view_controller_.data(); }

platform::View* QVPanelRunner::view() const { return view_controller_ ? view_controller_->view() : nullptr; }

Window* QVPanelRunner::window() const { return window_controller_ ? window_controller_->window() : nullptr; }

void QVPanelRunner::setViewController(QVCoreViewController* viewController) {
  view_controller_ = viewController;
  view_class_ = viewController != nullptr ? viewController->viewClassName() : QString();
  install();
}

void QVPanelRunner::setWindowController(platform::WindowController* windowController) {
  window_controller_ = windowController;
  window_class_ = window() != nullptr ? window()->className() : QString();
  install();
}

void QVPanelRunner::install() {
  platform::View* v = view();
  Window* w = window();
  if (v == nullptr || w == nullptr) return;
  const Rect content(0, 0, v->frame().size.width, v->frame().size.height);
  // The window takes the view's size plus its own frame: a 400 x 300 view under a 28-point title
  // bar gives 400 x 328. This comes before setContentView, which fits the view to the window and
  // would otherwise resize it to the old content area. The content origin is (0, 0), so an earlier
  // window position is not kept.
  w->setFrame(w->frameRectForContentRect(content), false);
  // A view already in place is left there, so repeated installs only set the frame again.
  if (v->window() != w || w->contentView() != v) {
    v->removeFromSuperview();
    w->setContentView(v);
  }
}

bool QVPanelRunner::modelSheetWindowController(Window* parent, Completion completion) {
  // Without a window nothing is shown and the completion is dropped uncalled.
  if (window() == nullptr) return false;
  return begin(parent, std::move(completion));
}

void QVPanelRunner::closeSheetWindowController(qint64 code) { end(model_for_window_.data(), code); }

void QVPanelRunner::closeButtonDidPressForStop(const QVariant&) { closeSheetWindowController(platform::kModalResponseStop); }
void QVPanelRunner::closeButtonDidPressForAbort(const QVariant&) { closeSheetWindowController(platform::kModalResponseAbort); }
void QVPanelRunner::closeButtonDidPressForContinue(const QVariant&) {
  closeSheetWindowController(platform::kModalResponseContinue);
}

// The modal endings report through here, each after clearing the running state, so the handler
// runs once per run even if it asks for another close.
void QVPanelRunner::sheetWidnowDidEnd(Window*, qint64 returnCode, const QVariant&) {
  if (completion_handler_) completion_handler_(returnCode);
}

void QVPanelRunner::enter(Window* parent, Completion completion) {
  is_model_state_ = true;
  model_for_window_ = parent;
  completion_handler_ = std::move(completion);
}

QVModelWindowController::~QVModelWindowController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QVModelWindowController::setWindowController(platform::WindowController* windowController) {
  if (Window* w = windowController != nullptr ? windowController->window() : nullptr) {
    // Nothing enables them again when the run ends.
    for (int type : {platform::kWindowZoomButton, platform::kWindowCloseButton, platform::kWindowToolbarButton,
                     platform::kWindowFullScreenButton, platform::kWindowMiniaturizeButton}) {
      if (platform::WindowButton* b = w->standardWindowButton(type)) b->setEnabled(false);
    }
  }
  // The base class has to store the controller first, because watchClose reads the window through
  // it.
  QVPanelRunner::setWindowController(windowController);
  watchClose();
}

void QVModelWindowController::watchClose() {
  Window* w = window();
  // The same window again keeps its one registration. For another window the old observer goes
  // first, so a close of the former window cannot end this run.
  if (w == watched_.data()) return;
  platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
  centre.removeObserver(this);
  watched_ = w;
  if (w == nullptr) return;
  // Posted after the window's delegate has heard it: the panel base ends the run first.
  centre.addObserver(this, QString::fromLatin1(platform::kWindowWillCloseNotification),
                     QVariant::fromValue<QObject*>(w), [this](const platform::Notification& n) { windowWillClose(n); });
}

bool QVModelWindowController::beginModalForWindow(Window* parent, Completion completion) {
  Window* w = window();
  if (w == nullptr || parent == nullptr) return false;
  // A second show during a run reports success but starts nothing; its completion is dropped and
  // the first one stays.
  if (isModelState()) return true;
  enter(parent, std::move(completion));
  // The run may end with the last outside reference to this runner gone.
  const std::shared_ptr<QVPanelRunner> keep = weak_from_this().lock();
  // Blocks in a nested event loop. A close or the window's closing is handled inside it, so the
  // handler has normally run before this call returns.
  Application::shared()->runModalForWindow(w);
  // A run that ended without our stop (its window destroyed, the application quitting).
  if (isModelState()) abortRun();
  return true;
}

// The loop is already over, so there is no modal session to stop; only the window and the handler
// remain to be dealt with.
void QVModelWindowController::abortRun() {
  setIsModelState(false);
  if (Window* w = window()) w->orderOut();
  sheetWidnowDidEnd(window(), platform::kModalResponseAbort, {});
}

void QVModelWindowController::closeSheetWindow(Window*, qint64 code) {
  // stopModalWithCode acts on the application's current modal loop, not on a given window, so a
  // late or repeated close must not get that far.
  if (!isModelState()) return;
  setIsModelState(false);
  Application::shared()->stopModalWithCode(code);
  if (Window* w = window()) w->orderOut();
  sheetWidnowDidEnd(window(), code, {});
}

void QVModelWindowController::windowWillClose(const platform::Notification&) {
  // When the panel base has already ended the run, its code was reported and this does nothing.
  // Otherwise the handler gets the abort code; the window is closing by itself and needs no
  // orderOut.
  if (!isModelState()) return;
  setIsModelState(false);
  Application::shared()->stopModalWithCode(platform::kModalResponseAbort);
  sheetWidnowDidEnd(window(), platform::kModalResponseAbort, {});
}

bool QVSheetWindowController::beginSheetForWindow(Window* parent, Completion completion) {
  Window* w = window();
  if (w == nullptr || parent == nullptr) return false;
  if (isModelState()) return true;
  enter(parent, std::move(completion));
  // Every window here takes a sheet with a completion; the block holds the runner.
  std::shared_ptr<QVPanelRunner> self = weak_from_this().lock();
  QPointer<QVPanelRunner> weak(this);
  // The handler is looked up when the sheet ends, not copied now. The weak pointer covers a runner
  // that no shared_ptr owns, where self is empty and keeps nothing alive.
  const bool begun = parent->beginSheet(w, [self, weak](qint64 code) {
    if (weak && weak->completionHandler()) weak->completionHandler()(code);
  });
  if (!begun) setIsModelState(false);  // the parent has a sheet up already: nothing is shown
  return begun;
}

// The handler is not called here: endSheet delivers the code to the block given to beginSheet, and
// a direct call would report twice.
void QVSheetWindowController::closeSheetWindow(Window* parent, qint64 code) {
  setIsModelState(false);
  Window* w = window();
  // The parent is null when it was destroyed during the sheet or when no show took place; the
  // application then ends the sheet.
  if (parent != nullptr) {
    parent->endSheet(w, code);
  } else {
    Application::shared()->endSheet(w, code);
  }
  if (w != nullptr) w->orderOut();
}
