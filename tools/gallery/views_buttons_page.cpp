#include "tools/gallery/views_buttons_page.h"

#include <QtGui/QPainter>

#include "app/platform/appkit/view.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/qv_segmented_control.h"
#include "app/viewkit/views/qv_split_view.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/views/triangle_view.h"
#include "tools/gallery/gallery_canvas.h"

namespace gallery {
namespace {

using platform::Color;
using platform::Rect;

QVImageDataRef icon(QColor colour) {
  QImage pixels(14, 14, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  QPainter painter(&pixels);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(1, 1, 12, 12));
  painter.end();
  return QVImageData::imageDataWithImage(platform::Image::imageWithCGImage(pixels, QSizeF(14, 14)));
}

const char* const kStates[] = {"normal", "over", "down", "checked", "disabled"};

void styleButton(QVBaseButton* b) {
  b->setIsDrawFill(true);
  b->setIsDrawStroke(true);
  b->setXRadius(6);
  b->setYRadius(6);
  b->setRectFill(Color::colorWithDeviceBytes(238, 243, 255));
  b->setOverFill(Color::colorWithDeviceBytes(205, 224, 255));
  b->setDownFill(Color::colorWithDeviceBytes(153, 184, 242));
  b->setCheckFill(Color::colorWithDeviceBytes(90, 140, 230));
  b->setRectStroke(Color::colorWithDeviceBytes(77, 102, 153));
  b->setCheckColor(Color::whiteColor());
  b->setImageNormal(icon(QColor(40, 140, 60)));
  b->setImageStateOn(icon(Qt::white));
  b->setImageDisable(icon(QColor(190, 190, 190)));
}

void putInState(int state, auto* v) {
  if (state == 1) v->setIsMouseEnter(true);
  if (state == 2) {
    v->setIsMouseEnter(true);
    v->setIsMouseDown(true);
  }
  if (state == 3) v->setState(1);
  if (state == 4) v->setEnabled(false);
}

}  // namespace

QWidget* makeViewsButtonsPage() {
  auto* page = new QWidget();
  page->resize(800, 560);
  Canvas* canvas = platform::make<Canvas>(Rect(0, 0, 800, 560), page);

  // State-drawn views.
  canvas->caption(10, 8, QStringLiteral("QVBaseView: normal, over, down, checked, disabled image"));
  for (int s = 0; s < 5; ++s) {
    QVBaseView* v = platform::make<QVBaseView>(Rect(10 + s * 90, 24, 80, 36), canvas);
    v->setIsDrawFill(true);
    v->setIsDrawStroke(true);
    v->setXRadius(8);
    v->setYRadius(8);
    v->setRectFill(Color::colorWithDeviceBytes(245, 240, 230));
    v->setOverFill(Color::colorWithDeviceBytes(250, 225, 190));
    v->setDownFill(Color::colorWithDeviceBytes(240, 190, 130));
    v->setCheckFill(Color::colorWithDeviceBytes(220, 150, 70));
    v->setRectStroke(Color::colorWithDeviceBytes(150, 110, 60));
    v->setImageNormal(icon(QColor(150, 80, 20)));
    putInState(s, v);
    v->setNeedsDisplay(true);
  }

  // Owner-drawn buttons in every state.
  canvas->caption(10, 70, QStringLiteral("QVBaseButton, image left: normal, over, down, checked, disabled"));
  for (int s = 0; s < 5; ++s) {
    QVBaseButton* b = platform::make<QVBaseButton>(Rect(10 + s * 90, 86, 80, 32), canvas);
    styleButton(b);
    b->setTitle(QString::fromLatin1(kStates[s]));
    b->setImagePosition(platform::kImageLeft);
    putInState(s, b);
  }

  // Each image position.
  canvas->caption(10, 128, QStringLiteral("Image positions 0 to 6"));
  for (int p = 0; p <= 6; ++p) {
    QVBaseButton* b = platform::make<QVBaseButton>(Rect(10 + p * 78, 144, 70, 48), canvas);
    styleButton(b);
    b->setTitle(QStringLiteral("Pos %1").arg(p));
    b->setImagePosition(p);
  }

  // Step-space and progress buttons.
  canvas->caption(10, 202, QStringLiteral("MyStateButton (step space), QVStateButton with its spinner"));
  for (int s = 0; s < 3; ++s) {
    MyStateButton* b = platform::make<MyStateButton>(Rect(10 + s * 110, 218, 100, 30), canvas);
    b->setIsDrawFill(true);
    b->setIsDrawStroke(true);
    b->setRectFill(Color::colorWithDeviceBytes(60, 150, 250));
    b->setOverFill(Color::colorWithDeviceBytes(90, 170, 255));
    b->setRectStroke(Color::colorWithDeviceBytes(30, 100, 200));
    b->setFontColor(Color::whiteColor());
    b->setImagePosition(platform::kNoImage);
    b->setTitle(s == 2 ? QStringLiteral("Plain") : QStringLiteral("Join"));
    if (s == 1) b->setIsMouseEnter(true);
    if (s == 2) b->setIsDrawStepSpace(false);
  }
  QVStateButton* progress = platform::make<QVStateButton>(Rect(350, 218, 100, 30), canvas);
  styleButton(progress);
  progress->setImagePosition(platform::kNoImage);
  progress->setProgressDisplayedWhenStopped(true);
  progress->progressIndicator()->setHidden(false);
  progress->layoutAllSubviews();

  // Triangles and highlight frames.
  canvas->caption(10, 258, QStringLiteral("Triangles down, left, right, up; highlight frame lit and unlit"));
  for (int d = 0; d < 4; ++d) {
    QVTriangleView* t = platform::make<QVTriangleView>(Rect(10 + d * 40, 276, 30, 20), canvas);
    t->setIsDrawFill(true);
    t->setRectFill(Color::colorWithDeviceBytes(70, 90, 120));
    t->setArrowDirection(quint64(d));
    t->setNeedsDisplay(true);
  }
  for (int lit = 0; lit < 2; ++lit) {
    QVBaseView* owner = platform::make<QVBaseView>(Rect(190 + lit * 110, 270, 100, 32), canvas);
    owner->setIsDrawFill(true);
    owner->setRectFill(Color::colorWithDeviceBytes(245, 245, 245));
    MyFlashLightView* frame = platform::make<MyFlashLightView>(owner->bounds(), owner);
    frame->setIsDrawStroke(true);
    frame->setXInsetValue(1);
    frame->setYInsetValue(1);
    frame->setStrokeLight(Color::colorWithDeviceBytes(255, 150, 0));
    frame->setStrokeLightWidth(2);
    frame->setXRadius(6);
    frame->setYRadius(6);
    frame->setIsFadeOutMode(false);  // lit and unlit by the light state alone
    frame->setIsLightState(lit == 0);
    frame->setAlphaValue(1.0);
    frame->setHidden(false);  // shown as a run shows it, frozen
    frame->setNeedsDisplay(true);
  }

  // A segmented control.
  canvas->caption(10, 316, QStringLiteral("QVSegmentedControl, the second segment selected, the third disabled"));
  QVSegmentedControl* segments = platform::make<QVSegmentedControl>(Rect(10, 334, 151, 28), canvas);
  segments->setSegmentCount(3);
  const QColor colours[] = {QColor(200, 60, 60), QColor(60, 160, 60), QColor(60, 90, 200)};
  for (int i = 0; i < 3; ++i) segments->setImage(icon(colours[i])->imageData, i);
  segments->setSelectedSegment(1);
  segments->setEnabled(false, 2);

  // A split view whose last subview is collapsed.
  canvas->caption(10, 374, QStringLiteral("QVSplitView: three panes, the last one collapsed"));
  QVSplitView* split = platform::make<QVSplitView>(Rect(10, 392, 400, 120), canvas);
  split->setVertical(true);
  split->setDividerStyle(platform::kSplitViewDividerStyleThick);
  const Color panes[] = {Color::colorWithDeviceBytes(230, 240, 250), Color::colorWithDeviceBytes(250, 240, 230), Color::colorWithDeviceBytes(235, 250, 235)};
  for (int i = 0; i < 3; ++i) {
    QVBaseView* pane = platform::make<QVBaseView>(Rect(i * 130, 0, 120, 120), split);
    pane->setIsDrawFill(true);
    pane->setRectFill(panes[i]);
    pane->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  }
  split->setCollapsiblePopupSelection(1);
  split->resizeAndAdjustSubviews();
  split->splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(split, split->collapsibleSubview(), 1);
  split->subviews().back()->setHidden(true);
  return page;
}

}  // namespace gallery
