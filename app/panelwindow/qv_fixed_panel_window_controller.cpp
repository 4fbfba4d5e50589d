/*
 * Builds a window around one panel and takes both apart again when the window closes. Set-up runs
 * window, delegate, panel, then windowDidLoad and centring; a failed window build stops it before
 * anything is stored. Closing drops the view controller and content view at once, but leaves the
 * registry entry to a later main-loop turn, because removing it can destroy this object.
 */
#include "app/panelwindow/qv_fixed_panel_window_controller.h"

#include <QtCore/QPointer>

#include "app/panelwindow/panel_window_steps.h"
#include "app/windowbase/qv_meeting_window.h"

using platform::Rect;

QVFixedPanelWindowController::~QVFixedPanelWindowController() {
  // The window got this object as its delegate in initWithWindowClass, so the link is cut before
  // the object goes.
  if (window() != nullptr) window()->setDelegate(nullptr);
  setViewController(nullptr);
  setContentView(nullptr);
}

quint64 QVFixedPanelWindowController::windowStyle() const { return panel_windows::kPanelWindowStyle; }

bool QVFixedPanelWindowController::initWithWindowClass(const QString& windowClassName, const Rect& frame) {
  registerMeetingWindowClass();
  platform::Window* w = panel_windows::makeWindow(windowClassName, frame, defaultRect(), windowStyle());
  if (w == nullptr) return false;
  w->setLevel(windowLevel());
  panel_windows::setPanelBackground(w, platform::Color::whiteColor());
  initWithWindow(w);
  w->setDelegate(this);
  awakeFromNib(w);
  panel_windows::finishSetUp(this);
  return true;
}

void QVFixedPanelWindowController::awakeFromNib(platform::Window* w) {
  const platform::Size size = w->contentRect().size;
  // The panel starts at the content area's own origin: content of 460 by 215 at (100, 100) gives
  // the panel (0, 0, 460, 215).
  const Panel panel = makePanel(Rect(0, 0, size.width, size.height));
  w->setContentView(panel.view);
  panel.view->setAutoresizesSubviews(true);
  panel.view->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  panel.controller->setView(panel.view);
  setContentView(panel.view);
  panel_windows::setPanelBackground(w, panel.colour);
  setViewController(panel.controller);
  if (panelTakesKeys()) w->makeFirstResponder(panel.view);
}

void QVFixedPanelWindowController::windowDidLoad() {
  MyMeetingWindowController::windowDidLoad();
  if (window() == nullptr) return;
  buttons_ = platform::TitleBarButtons::of(window());
  adjustTitleBarButtons();
}

std::optional<bool> QVFixedPanelWindowController::windowShouldClose(platform::Window*) { return true; }

void QVFixedPanelWindowController::windowWillClose(const platform::Notification& n) {
  // Both panelWillClose and the inherited handler may end this controller's life, so this local
  // pointer is tested after each before a member is touched.
  QPointer<QVFixedPanelWindowController> self(this);
  panelWillClose();
  if (self.isNull()) return;
  callSuperWillClose(n);
  if (self.isNull()) return;
  setViewController(nullptr);
  setContentView(nullptr);
  buttons_ = {};
  panel_windows::removeFromRegistryLater(this, registryKey());
}

std::optional<platform::Size> QVFixedPanelWindowController::windowWillResize(platform::Window* w,
                                                                              const platform::Size&) {
  return w->frameRectForContentRect(defaultRect()).size;
}
