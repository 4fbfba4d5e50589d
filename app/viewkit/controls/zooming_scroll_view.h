// QVZoomingScrollView: a scroll view that shows its document scaled by a zoom factor, applied
// by setting the clip view's bounds size to its frame size divided by the factor (the document
// keeps its size; the bounds are not recomputed on later resizes). A factor of 0 or less, or not
// finite, is ignored. The factor pop-up of ten fixed steps is built on the first binding of
// "factor" (or validateFactorPopUpButton) and kept, not shown: whoever shows it takes it. Binding
// "factor" ties the view's factor and the pop-up's selected object to one model property: the
// model's value selects the item with exactly that number (0.1 selects none, the "10%" item
// carrying the single-precision value) and sets the factor; choosing an item writes its number
// to the model. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/platform/appkit/pop_up_button.h"
#include "app/platform/appkit/scroll_view.h"

class QVZoomingScrollView : public platform::ScrollView {
  Q_OBJECT
  Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY factorChanged)
 public:
  ~QVZoomingScrollView() override;
  void initWithFrame(const platform::Rect& frame) override;

  double factor() const { return factor_; }
  void setFactor(double factor);
  platform::PopUpButton* factorPopUpButton() const { return factor_pop_up_.get(); }
  void setFactorPopUpButton(std::unique_ptr<platform::PopUpButton> pop_up);
  void validateFactorPopUpButton();

  void bind(const QString& binding, QObject* model, const QString& keyPath, const QVariantMap& options = {});
  void unbind(const QString& binding);

  // The zoom steps: title key and factor.
  static const std::vector<std::pair<QString, double>>& zoomSteps();

 signals:
  void factorChanged();

 private slots:
  void factorItemChosen(const QVariant& sender);

 private:
  double factor_ = 0.5;
  std::unique_ptr<platform::PopUpButton> factor_pop_up_;
};
