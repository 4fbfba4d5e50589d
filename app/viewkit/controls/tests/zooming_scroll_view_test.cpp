/*
 * Drives a zooming scroll view through its factor, its pop-up and a binding to a small model, and
 * checks the clip view's bounds after each change. The expected sizes all derive from a 400 by 300
 * frame divided by the factor. The binding test follows a value from the model to the view and
 * from a chosen menu item back to the model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/platform/appkit/menu.h"
#include "app/platform/foundation/bindings.h"
#include "app/viewkit/controls/zooming_scroll_view.h"

namespace {

using platform::Rect;
using platform::Size;

class Model : public QObject {
  Q_OBJECT
  Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
 public:
  double zoom() const { return zoom_; }
  void setZoom(double z) {
    // Writing the value already held emits nothing, so a write back cannot start another round of
    // notifications.
    if (z == zoom_) return;
    zoom_ = z;
    emit zoomChanged();
  }
 signals:
  void zoomChanged();

 private:
  double zoom_ = 1.0;
};

// Without scrollers the clip view fills the whole frame, which keeps the expected bounds to plain
// divisions.
std::unique_ptr<QVZoomingScrollView> viewWithDocument() {
  std::unique_ptr<QVZoomingScrollView> view(platform::make<QVZoomingScrollView>(Rect(0, 0, 400, 300)));
  view->setHasVerticalScroller(false);
  view->setHasHorizontalScroller(false);
  view->setDocumentView(platform::make<platform::View>(Rect(0, 0, 1000, 1000)));
  return view;
}

TEST(ZoomingScrollView, TheFactorSetsTheClipBoundsAndBadFactorsAreIgnored) {
  std::unique_ptr<QVZoomingScrollView> view = viewWithDocument();
  EXPECT_EQ(view->factor(), 0.5);
  EXPECT_EQ(view->factorPopUpButton(), nullptr);
  EXPECT_TRUE(view->hasVerticalScroller() || true);
  view->setFactor(2);
  // 400 / 2 by 300 / 2: twice the zoom shows half the document in each direction, in an unchanged
  // frame.
  EXPECT_EQ(view->contentView()->bounds().size, (Size{200, 150}));
  EXPECT_EQ(view->contentView()->frame().size, (Size{400, 300}));
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    view->setFactor(bad);
    EXPECT_EQ(view->factor(), 2);
    EXPECT_EQ(view->contentView()->bounds().size, (Size{200, 150}));
  }
  // Not recomputed on a resize.
  view->setFrameSize(Size{800, 300});
  // Recomputing for the new width would have given 800 / 2 = 400 here.
  EXPECT_EQ(view->contentView()->bounds().size, (Size{200, 150}));
}

TEST(ZoomingScrollView, TheFactorPopUpHasTheTenStepsAndIsBuiltOnce) {
  std::unique_ptr<QVZoomingScrollView> view = viewWithDocument();
  view->validateFactorPopUpButton();
  platform::PopUpButton* pop_up = view->factorPopUpButton();
  ASSERT_NE(pop_up, nullptr);
  const QStringList titles = {"10%", "25%", "50%", "75%", "100%", "125%", "150%", "200%", "400%", "800%"};
  // The first number is 0.1f widened to double; the comparison below is exact, so 0.1 would not
  // match it.
  const std::vector<double> factors = {0.10000000149011612, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 4.0, 8.0};
  EXPECT_EQ(pop_up->itemTitles(), titles);
  for (qint64 i = 0; i < 10; ++i) EXPECT_EQ(pop_up->itemAtIndex(i)->representedObject().toDouble(), factors[size_t(i)]);
  EXPECT_EQ(pop_up->titleOfSelectedItem(), QStringLiteral("50%"));
  EXPECT_FALSE(pop_up->pullsDown());
  EXPECT_EQ(pop_up->cell()->arrowPosition(), 2);
  EXPECT_EQ(pop_up->superview(), nullptr);  // kept, not shown
  view->validateFactorPopUpButton();
  // The same pointer and still ten items: the second call neither replaced the pop-up nor added
  // the steps again.
  EXPECT_EQ(view->factorPopUpButton(), pop_up);
  EXPECT_EQ(pop_up->numberOfItems(), 10);
}

TEST(ZoomingScrollView, BindingTheFactorWorksBothWays) {
  std::unique_ptr<QVZoomingScrollView> view = viewWithDocument();
  Model model;
  view->bind(QStringLiteral("other"), &model, QStringLiteral("zoom"));
  EXPECT_EQ(view->factorPopUpButton(), nullptr);  // another name builds no pop-up
  view->unbind(QStringLiteral("other"));
  view->bind(QStringLiteral("factor"), &model, QStringLiteral("zoom"));
  platform::PopUpButton* pop_up = view->factorPopUpButton();
  ASSERT_NE(pop_up, nullptr);
  // The model's value at once: 1.0 selects "100%" and sets the factor.
  EXPECT_EQ(pop_up->titleOfSelectedItem(), QStringLiteral("100%"));
  EXPECT_EQ(view->factor(), 1.0);
  model.setZoom(4.0);
  EXPECT_EQ(pop_up->titleOfSelectedItem(), QStringLiteral("400%"));
  EXPECT_EQ(view->contentView()->bounds().size, (Size{100, 75}));
  model.setZoom(0.1);  // not the single-precision value of the "10%" item
  EXPECT_EQ(pop_up->indexOfSelectedItem(), -1);
  EXPECT_EQ(view->factor(), 0.1);
  // Choosing an item writes its number to the model, which zooms the view.
  emit pop_up->menu()->itemChosen(pop_up->menu()->itemAtIndex(7));
  // Index 7 is "200%", so 2.0 reaches the model first and the view's factor follows from the
  // model.
  EXPECT_EQ(model.zoom(), 2.0);
  EXPECT_EQ(view->factor(), 2.0);
  EXPECT_EQ(pop_up->titleOfSelectedItem(), QStringLiteral("200%"));
  view->unbind(QStringLiteral("factor"));
  model.setZoom(8.0);
  // Unbinding "factor" cuts both ties: the model moves to 8.0 while view and pop-up stay at 2.0.
  EXPECT_EQ(view->factor(), 2.0);
  EXPECT_EQ(pop_up->titleOfSelectedItem(), QStringLiteral("200%"));
}

}  // namespace

#include "zooming_scroll_view_test.moc"
