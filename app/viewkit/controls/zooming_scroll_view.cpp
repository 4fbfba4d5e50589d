/*
 * Scales a document by resizing the clip view's bounds, and keeps the factor in step with a model
 * and a pop-up. Binding "factor" registers two separate bindings to the same model property, one
 * on the pop-up's selection and one on the view. A chosen item is pushed to the model only, and
 * the view's factor changes when the model's value comes back. Unbinding and destruction must
 * therefore release both.
 */
#include "app/viewkit/controls/zooming_scroll_view.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/menu.h"
#include "app/platform/drawing/font.h"
#include "app/platform/foundation/bindings.h"
#include "app/platform/foundation/localized_strings.h"

namespace {
// Has to equal the name of the Q_PROPERTY, since bind passes the binding name to setProperty.
const QString kFactor = QStringLiteral("factor");
const QString kPopUpSelection = QStringLiteral("QVZoomingScrollView.selectedObject");
}  // namespace

const std::vector<std::pair<QString, double>>& QVZoomingScrollView::zoomSteps() {
  static const std::vector<std::pair<QString, double>> steps = {
      {QStringLiteral("10%"), static_cast<double>(0.1f)},  // the single-precision 0.1, widened
      {QStringLiteral("25%"), 0.25},  {QStringLiteral("50%"), 0.5},  {QStringLiteral("75%"), 0.75},
      {QStringLiteral("100%"), 1.0},  {QStringLiteral("125%"), 1.25}, {QStringLiteral("150%"), 1.5},
      {QStringLiteral("200%"), 2.0},  {QStringLiteral("400%"), 4.0},  {QStringLiteral("800%"), 8.0},
  };
  return steps;
}

// The body runs before the members are destroyed, so the pop-up still exists while its binding is
// removed.
QVZoomingScrollView::~QVZoomingScrollView() {
  platform::Bindings::unbind(this, kFactor);
  if (factor_pop_up_) platform::Bindings::unbind(factor_pop_up_.get(), kPopUpSelection);
}

void QVZoomingScrollView::initWithFrame(const platform::Rect& frame) {
  platform::ScrollView::initWithFrame(frame);
  setHasVerticalScroller(true);
  setHasHorizontalScroller(true);
  // Equals the member's default, so on a new view this emits no factorChanged.
  setFactor(0.5);
}

void QVZoomingScrollView::setFactor(double factor) {
  // Zero, negative and non-finite factors would make no bounds: the previous factor stays.
  if (!std::isfinite(factor) || factor <= 0) return;
  // Compared before factor_ is overwritten. An equal factor still recomputes the bounds below, so
  // setting the current factor again after a resize applies it to the new frame, without a signal.
  const bool changed = factor != factor_;
  factor_ = factor;
  if (documentView() != nullptr) {
    platform::ClipView* clip = contentView();
    const platform::Size f = clip->frame().size;
    // The origin is kept, so the zoom is anchored at the bounds' origin and not at the centre. A
    // 400 by 300 frame at factor 2 gets bounds of 200 by 150.
    clip->setBounds(platform::Rect(clip->bounds().origin, platform::Size{f.width / factor, f.height / factor}));
  }
  // Emitted last, so that slots see the new factor and the new bounds together.
  if (changed) emit factorChanged();
}

// Takes ownership and destroys the pop-up held before. validateFactorPopUpButton leaves a pop-up
// set here as it is; after a null one it builds its own.
void QVZoomingScrollView::setFactorPopUpButton(std::unique_ptr<platform::PopUpButton> pop_up) {
  factor_pop_up_ = std::move(pop_up);
}

void QVZoomingScrollView::validateFactorPopUpButton() {
  if (factor_pop_up_) return;
  std::unique_ptr<platform::PopUpButton> pop_up(platform::make<platform::PopUpButton>(platform::Rect()));
  pop_up->setPullsDown(false);
  pop_up->cell()->setArrowPosition(2);  // at the bottom
  pop_up->cell()->setBezelStyle(6);     // shadowless square
  pop_up->cell()->setFont(platform::Font::systemFontOfSize(platform::Font::smallSystemFontSize()));
  for (const auto& [key, value] : zoomSteps()) {
    pop_up->addItemWithTitle(platform::localizedStringFromTable(key, QStringLiteral("QVZoomingScrollView")));
    // The number travels with the item, so choosing and matching do not depend on the translated
    // title.
    pop_up->lastItem()->setRepresentedObject(value);
  }
  // Sized to fit: the widest title, its margins and the arrow.
  const QFontMetricsF metrics(pop_up->cell()->font().qfont());
  double widest = 0;
  for (const QString& title : pop_up->itemTitles()) widest = std::max(widest, metrics.horizontalAdvance(title));
  pop_up->setFrameSize(platform::Size{std::ceil(widest) + 32, std::ceil(metrics.height()) + 6});
  pop_up->selectItemWithTitle(QStringLiteral("50%"));  // the raw key, as the steps are titled
  pop_up->setTarget(this);
  // The slot is found by this name at run time, so renaming factorItemChosen means changing the
  // string too.
  pop_up->setAction("factorItemChosen");
  factor_pop_up_ = std::move(pop_up);
}

void QVZoomingScrollView::factorItemChosen(const QVariant&) {
  // Nothing is selected when the model holds a value that is not among the steps.
  if (!factor_pop_up_ || factor_pop_up_->selectedItem() == nullptr) return;
  platform::Bindings::pushValue(factor_pop_up_.get(), kPopUpSelection,
                                factor_pop_up_->selectedItem()->representedObject());
}

void QVZoomingScrollView::bind(const QString& binding, QObject* model, const QString& keyPath,
                               const QVariantMap& options) {
  if (binding == kFactor) {
    validateFactorPopUpButton();
    // The handler can outlive the pop-up, for instance after setFactorPopUpButton; the guarded
    // pointer then turns it into a no-op.
    QPointer<platform::PopUpButton> pop_up(factor_pop_up_.get());
    platform::Bindings::bind(
        factor_pop_up_.get(), kPopUpSelection, model, keyPath,
        [pop_up](const QVariant& value) {
          if (!pop_up) return;
          // The item whose number equals the value exactly, else none.
          qint64 found = -1;
          for (qint64 i = 0; i < pop_up->numberOfItems(); ++i) {
            if (pop_up->itemAtIndex(i)->representedObject().toDouble() == value.toDouble()) {
              found = i;
              break;
            }
          }
          // -1 clears the selection, so the pop-up does not show a step the model does not have.
          pop_up->selectItemAtIndex(found);
        },
        options);
  }
  QPointer<QVZoomingScrollView> self(this);
  const QByteArray property = binding.toUtf8();
  platform::Bindings::bind(
      this, binding, model, keyPath,
      [self, property](const QVariant& value) {
        // For "factor" this ends in setFactor with its checks: a model value of 0 leaves the
        // view's factor alone, although the pop-up loses its selection. A name without a declared
        // property becomes a dynamic property.
        if (self) self->setProperty(property.constData(), value);
      },
      options);
}

void QVZoomingScrollView::unbind(const QString& binding) {
  platform::Bindings::unbind(this, binding);
  if (binding == kFactor && factor_pop_up_) platform::Bindings::unbind(factor_pop_up_.get(), kPopUpSelection);
}
