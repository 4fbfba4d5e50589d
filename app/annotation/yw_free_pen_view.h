// YWFreePenView: the pen tip (or highlighter tip) that follows the last received point of a
// stroke another attendee is still drawing. One image view child always fills it; the tip lies
// 4/32 of the side in from the lower-left corner. The layer sizes, moves and removes it and gives
// it the stroke's annotation key as identifier. Main thread.
#pragma once

#include "app/platform/appkit/image_view.h"
#include "app/platform/appkit/view.h"

class YWFreePenView final : public platform::View {
  Q_OBJECT
 public:
  static constexpr char kPenImage[] = "anno_pen_solid";
  static constexpr char kHighlightImage[] = "lightCurSor";

  void initWithFrame(const platform::Rect& frame) override;
  void setFrame(const platform::Rect& frame) override;
  // Loads the highlighter (true) or pen (false) tip when the flag changes.
  void setAnnoIsHighlight(bool highlight);
  // Moves the view (keeping its size) so that its tip lies on the point.
  void endPoint(const platform::Point& p);

  bool isHighlight() const { return is_highlight_; }
  void setIsHighlight(bool on) { is_highlight_ = on; }
  platform::ImageView* imageView() const { return image_view_; }

 private:
  bool is_highlight_ = false;
  platform::ImageView* image_view_ = nullptr;
};
