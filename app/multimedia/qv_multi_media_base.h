// QVMultiMediaBase: the base of the multimedia area's pages (document, received share, media). It
// keeps a grey (220, 220, 220) background view under everything a page adds, so a page without
// content shows an even grey surface. A subclass runs this install step first and adds its own
// content afterwards, in front of the background. Main thread only.
#pragma once

#include "app/viewkit/views/base_view.h"

class QVMultiMediaBase : public QVView {
  Q_OBJECT
 public:
  // Installs the subviews (the subclass's override runs).
  void initWithFrame(const platform::Rect& frame) override;
  // Once (isInit): the background view over the bounds of the moment.
  void installAllSubviews() override;
  // The background follows the bounds; empty bounds leave it where it was.
  void layoutAllSubviews() override;

  QVBaseView* backgroundView() const { return background_view_; }
  void setBackgroundView(QVBaseView* view) { background_view_ = view; }  // a subview, owned by this page

  static platform::Color backgroundFill() { return platform::Color::colorWithDeviceBytes(220, 220, 220); }

 private:
  QVBaseView* background_view_ = nullptr;
};
