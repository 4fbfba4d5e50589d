#include "tools/gallery/platform_page.h"

#include <QtGui/QFont>

#include "app/platform/appkit/screen.h"
#include "app/platform/appkit/view.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/util/screen_additions.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {
namespace {

using platform::Point;
using platform::Rect;

QFont pageFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  return font;
}

// A view that writes its kind and its Cocoa frame at its own origin corner.
class FrameView : public platform::View {
  Q_OBJECT
 public:
  bool flipped = false;
  QString title;
  bool isFlipped() const override { return flipped; }
  void drawRect(const Rect&) override {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    const Rect b = bounds();
    const QString text = QStringLiteral("%1 %2").arg(title, platform::stringFromRect(frame()));
    // The origin corner: bottom left when unflipped, top left when flipped.
    const Point at{b.origin.x + 4, flipped ? b.origin.y + 3 : b.origin.y + 3};
    context->drawText(text, at, pageFont(), Qt::black);
    // A small mark at the origin shows which corner it is.
    context->fillRect(Rect(b.origin.x, b.origin.y, 6, 6), QColor(200, 30, 30));
  }
};

FrameView* frameView(const Rect& frame, QWidget* parent, bool flipped, const QString& title, const QColor& fill) {
  FrameView* view = platform::make<FrameView>(frame, nullptr);
  view->flipped = flipped;
  view->title = title;
  view->setWantsLayer(true);
  view->layer()->setBackgroundColor(fill);
  view->layer()->setBorderColor(QColor(60, 60, 60));
  view->layer()->setBorderWidth(1);
  if (auto* super = qobject_cast<platform::View*>(parent)) super->addSubview(view);
  return view;
}

// The screens as the utilities answer them, one line each, top down.
class ScreensView : public platform::View {
  Q_OBJECT
 public:
  bool isFlipped() const override { return true; }
  void drawRect(const Rect&) override {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    double y = 4;
    const QList<platform::Screen> screens = platform::Screen::screens();
    context->drawText(QStringLiteral("screens: %1, union %2")
                          .arg(screens.size())
                          .arg(platform::stringFromRect(NSScreenAdditions::unionAllScreensFrame())),
                      Point{6, y}, pageFont(), Qt::black);
    for (const platform::Screen& s : screens) {
      y += 16;
      context->drawText(QStringLiteral("%1: frame %2 visible %3 retina %4 (%5 dpi) menu bar %6 dock %7")
                            .arg(NSScreenAdditions::displayID(s))
                            .arg(platform::stringFromRect(s.frame()), platform::stringFromRect(s.visibleFrame()))
                            .arg(NSScreenAdditions::isRetinaDisplay(s) ? "YES" : "NO")
                            .arg(NSScreenAdditions::deviceResolutionOfScreen(&s).width)
                            .arg(NSScreenAdditions::hasMenuBar(s) ? "YES" : "NO")
                            .arg(NSScreenAdditions::hasDockBar(s) ? "YES" : "NO"),
                        Point{6, y}, pageFont(), Qt::black);
    }
  }
};

}  // namespace

QWidget* makePlatformPage() {
  FrameView* root = platform::make<FrameView>(Rect(0, 0, kPageWidth, kPageHeight));
  root->title = QStringLiteral("page (unflipped)");
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(QColor(250, 250, 250));

  // Nested: unflipped > flipped > unflipped > flipped.
  FrameView* outer = frameView(Rect(20, 250, 440, 290), root, false, QStringLiteral("unflipped"), QColor(220, 235, 250));
  FrameView* flipped = frameView(Rect(20, 30, 400, 230), outer, true, QStringLiteral("flipped"), QColor(250, 235, 210));
  FrameView* inner = frameView(Rect(20, 30, 360, 170), flipped, false, QStringLiteral("unflipped"), QColor(225, 245, 225));
  frameView(Rect(15, 30, 330, 110), inner, true, QStringLiteral("flipped"), QColor(245, 225, 245));

  // A parent made 120 high that grew to 200: its child with mask 0 stays at the bottom, its
  // child with a flexible bottom margin (8) stays at the top, the one with mask 18 fills it.
  FrameView* grown = frameView(Rect(480, 250, 300, 120), root, false, QStringLiteral("grown"), QColor(235, 235, 235));
  FrameView* pinned = frameView(Rect(70, 0, 220, 30), grown, false, QStringLiteral("mask 0"), QColor(255, 250, 200));
  FrameView* top = frameView(Rect(70, 90, 220, 30), grown, false, QStringLiteral("mask 8"), QColor(210, 240, 255));
  top->setAutoresizingMask(platform::kViewMinYMargin);
  (void)pinned;
  grown->setFrame(Rect(480, 250, 300, 200));
  // Half-point origins keep their fractions in the Cocoa frame.
  frameView(Rect(480.5, 470.5, 300, 40), root, false, QStringLiteral("half points"), QColor(240, 220, 220));

  auto* screens = platform::make<ScreensView>(Rect(20, 20, 760, 210), root);
  screens->setWantsLayer(true);
  screens->layer()->setBackgroundColor(QColor(255, 255, 255));
  screens->layer()->setBorderColor(QColor(60, 60, 60));
  screens->layer()->setBorderWidth(1);
  return root;
}

}  // namespace gallery

#include "platform_page.moc"
