// QVTabView: the earlier layout's tab view, with optional one-point grey lines along its four
// edges; QVTabItemView: the content view of each of its items, a soft white gradient while the
// window is active and the window background otherwise. Main thread only.
#pragma once

#include "app/meetingwindow/earlier/tab_view.h"
#include "app/viewkit/views/qv_view.h"

class QVTabView : public earlier::TabView {
  Q_OBJECT
 public:
  // The plain initialiser (no frame): left, right and bottom lines on. A tab view made with a
  // frame (platform::make) starts with every line off. The parent, if any, owns the result.
  static QVTabView* init(QWidget* parent = nullptr);

  // The key window; or a panel while the application is active.
  bool isWindowActive() const;
  void drawRect(const platform::Rect& dirty) override;
  // The enabled edge lines along the bounds; the rectangle is not read.
  void drawRectLine(const platform::Rect& dirty);

  bool isDrawLineTop() const { return is_draw_line_top_; }
  void setIsDrawLineTop(bool on) { is_draw_line_top_ = on; }
  bool isDrawLineLeft() const { return is_draw_line_left_; }
  void setIsDrawLineLeft(bool on) { is_draw_line_left_ = on; }
  bool isDrawLineRight() const { return is_draw_line_right_; }
  void setIsDrawLineRight(bool on) { is_draw_line_right_ = on; }
  bool isDrawLineBottom() const { return is_draw_line_bottom_; }
  void setIsDrawLineBottom(bool on) { is_draw_line_bottom_ = on; }

 private:
  bool is_draw_line_top_ = false;
  bool is_draw_line_left_ = false;
  bool is_draw_line_right_ = false;
  bool is_draw_line_bottom_ = false;
};

class QVTabItemView : public QVView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  bool isWindowActive() const;
  void drawRect(const platform::Rect& dirty) override;
};
