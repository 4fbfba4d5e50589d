// QVShareAppButton: the thumbnail of one window in the application-window chooser: the picture
// above the title, blue when hovered or chosen. The title takes whichever of the button's dark
// and light title colours reads better on the fill of its present look. At most one button is
// selected, and one shows the hover state, among all choosers (class-wide weak references).
// Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/state_button.h"

class QVShareAppButton : public QVStateButton {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  void installAllWorksSubviews();
  void layoutAllWorksSubviews();
  void setFrame(const platform::Rect& frame) override;
  Q_INVOKABLE void sharedApplicationItemSelected(const QVariant& sender);
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void mouseDown(const platform::Event* e) override;
  void mouseUp(const platform::Event* e) override;
  void setState(qint64 state) override;
  // The contrast ratio of text on a fill laid over the chooser's white (1 to 21).
  static double contrastOn(const platform::Color& text, const platform::Color& fill);

  static void cleanLastSelectShareAppButton();
  static QVShareAppButton* getSelectShareAppButtonItem();

  long windowNumber = 0;
  long windowOwnerPid = 0;
  QVBaseView* imageView() const { return imageView_; }
  QVBaseLabel* imageLabel() const { return imageLabel_; }

 private:
  void followLook();

  QPointer<QVBaseView> imageView_;
  QPointer<QVBaseLabel> imageLabel_;
};
