#include "app/meetingwindow/earlier/qv_bottom_bar.h"

#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"

using platform::Rect;

namespace {
// NSWindowStyleMaskTexturedBackground: such windows keep their own border.
constexpr quint64 kTexturedBackgroundMask = 0x100;

QByteArray borderPropertyName(int edge) { return "contentBorderThickness." + QByteArray::number(edge); }
}  // namespace

QVBottomBar* QVBottomBar::initWithFrame(const Rect& frame, double thickness, QWidget* parent) {
  (void)thickness;  // not honoured: a made bar starts without a border
  auto* bar = platform::make<QVBottomBar>(frame, parent);
  bar->setAutoresizesSubviews(true);
  bar->thickness_ = 0;
  platform::performSelectorAfterDelay(bar, "removeOtherBottomBarViews", QVariant(), 0);
  return bar;
}

void QVBottomBar::initWithFrame(const Rect& frame) { QVView::initWithFrame(frame); }

void QVBottomBar::awakeFromNib() { setContentBorderThickness(window(), thickness_, kQVMinYEdge); }

void QVBottomBar::removeOtherBottomBarViews(const QVariant& unused) {
  (void)unused;
  platform::Window* win = window();
  if (win == nullptr || win->contentView() == nullptr) return;
  for (platform::View* view : win->contentView()->subviews()) {
    if (view == this || qobject_cast<QVBottomBar*>(view) == nullptr) continue;
    view->removeFromSuperview();
    view->deleteLater();  // the view tree owned it
  }
}

void QVBottomBar::addBottomBar() {
  platform::Window* win = window();
  if (win == nullptr || (win->styleMask() & kTexturedBackgroundMask) != 0) return;
  setContentBorderThickness(win, thickness_, kQVMinYEdge);
  // The platform's windows have no rounded bottom corners to ask for.
}

void QVBottomBar::drawRect(const Rect& dirty) {
  (void)dirty;
  // A sheet here already stays where its parent puts it: there is no movable flag to clear.
}

double QVBottomBar::contentBorderThicknessForEdge(const platform::Window* window, int edge) {
  if (window == nullptr) return 0;
  return window->property(borderPropertyName(edge).constData()).toDouble();
}

void QVBottomBar::setContentBorderThickness(platform::Window* window, double thickness, int edge) {
  if (window == nullptr) return;
  window->setProperty(borderPropertyName(edge).constData(), thickness);
}
