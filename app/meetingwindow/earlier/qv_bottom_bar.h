// QVBottomBar: the earlier layout's strip along the window's bottom. It draws nothing. A bar
// made in code removes, on a later pass of the run loop, every other bottom bar directly inside
// its window's content view. addBottomBar gives the window a bottom content border of
// `thickness` points; the platform's windows draw no such border, so the value is kept on the
// window (contentBorderThicknessForEdge) for whoever draws one. Main thread only.
#pragma once

#include "app/viewkit/views/qv_view.h"

namespace platform {
class Window;
}

// NSRectEdge of the window's bottom edge.
inline constexpr int kQVMinYEdge = 1;

class QVBottomBar : public QVView {
  Q_OBJECT
 public:
  // Makes the bar with thickness 0 whatever is asked (the earlier layout asks 28 and expects
  // no border), and schedules the removal of the other bars.
  static QVBottomBar* initWithFrame(const platform::Rect& frame, double thickness, QWidget* parent = nullptr);
  void initWithFrame(const platform::Rect& frame) override;
  // The step of a bar loaded from an interface file: the window's bottom border to `thickness`.
  void awakeFromNib();

  Q_INVOKABLE void removeOtherBottomBarViews(const QVariant& unused = {});
  void addBottomBar();
  void drawRect(const platform::Rect& dirty) override;

  double thickness() const { return thickness_; }
  void setThickness(double thickness) { thickness_ = thickness; }

  // The window's content border thickness on an edge (0 when never set).
  static double contentBorderThicknessForEdge(const platform::Window* window, int edge);
  static void setContentBorderThickness(platform::Window* window, double thickness, int edge);

 private:
  double thickness_ = 0;
};
