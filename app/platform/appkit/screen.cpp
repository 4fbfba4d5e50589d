#include "app/platform/appkit/screen.h"

#include <QtCore/QSizeF>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace platform {
namespace {
const ScreenSource* g_source = nullptr;

double primaryHeight() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary != nullptr ? primary->geometry().height() : 0;
}
}  // namespace

void Screen::setSource(const ScreenSource* source) { g_source = source; }

Rect Screen::fromQtGlobal(double x, double y, double w, double h) { return Rect(x, primaryHeight() - y - h, w, h); }

void Screen::toQtGlobal(const Rect& r, double* x, double* y) {
  *x = r.origin.x;
  *y = primaryHeight() - r.origin.y - r.size.height;
}

QList<Screen> Screen::screens() {
  QList<Screen> list;
  if (g_source != nullptr) {
    const QList<ScreenInfo> infos = g_source->screens();
    for (int i = 0; i < infos.size(); ++i) list.append(Screen(i, infos[i]));
    return list;
  }
  QList<QScreen*> qt = QGuiApplication::screens();
  // The primary screen first, as the Cocoa list has the menu-bar screen first.
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    qt.removeAll(primary);
    qt.prepend(primary);
  }
  for (int i = 0; i < qt.size(); ++i) {
    const QRect g = qt[i]->geometry();
    const QRect a = qt[i]->availableGeometry();
    ScreenInfo info;
    info.frame = fromQtGlobal(g.x(), g.y(), g.width(), g.height());
    info.visibleFrame = fromQtGlobal(a.x(), a.y(), a.width(), a.height());
    info.devicePixelRatio = qt[i]->devicePixelRatio();
    list.append(Screen(i, info));
  }
  return list;
}

std::optional<Screen> Screen::mainScreen() {
  const QList<Screen> all = screens();
  if (all.isEmpty()) return std::nullopt;
  return all.first();
}

QVariantMap Screen::deviceDescription() const {
  QVariantMap d;
  d.insert(QString::fromLatin1(kScreenNumberKey), static_cast<quint32>(index_ + 1));
  d.insert(QString::fromLatin1(kDeviceSizeKey), QSizeF(info_.frame.size.width, info_.frame.size.height));
  const double dpi = 72.0 * info_.devicePixelRatio;
  d.insert(QString::fromLatin1(kDeviceResolutionKey), QSizeF(dpi, dpi));
  for (auto it = info_.extra.begin(); it != info_.extra.end(); ++it) d.insert(it.key(), it.value());
  return d;
}

}  // namespace platform
