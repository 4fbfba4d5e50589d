// platform::ScrollView and ClipView: NSScrollView and NSClipView. The scroll view holds a clip
// view (and, for a table with a header, the header above it) and up to two scrollers (Qt scroll
// bars, hidden while autohiding and not needed). The clip view's bounds are kept apart from its
// frame: their origin is the scrolled position in the document's space, and a bounds size other
// than the frame size scales the document, which is then drawn through a transform (its live
// widgets stay unscaled and hidden while scaled). Scrolling by wheel or scroller posts
// "NSScrollViewDidLiveScrollNotification" with the scroll view as object. Main thread only;
// the scroll view owns its clip view, which owns the document view.
#pragma once

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/color.h"

class QScrollBar;

namespace platform {

class ScrollView;

inline constexpr char kScrollViewDidLiveScrollNotification[] = "NSScrollViewDidLiveScrollNotification";
inline constexpr char kViewBoundsDidChangeNotification[] = "NSViewBoundsDidChangeNotification";

enum BorderType : quint64 { kNoBorder = 0, kLineBorder = 1, kBezelBorder = 2, kGrooveBorder = 3 };

class ClipView : public View {
  Q_OBJECT
 public:
  bool isFlipped() const override;
  View* documentView() const { return document_; }
  void setDocumentView(View* view);  // takes ownership; the old one is deleted
  // The shown part of the document, in the document's space.
  Rect documentVisibleRect() const;
  // Moves the bounds origin, kept within the document.
  void scrollToPoint(const Point& p);
  Point constrainScrollPoint(const Point& p) const;
  bool drawsBackground() const { return draws_background_; }
  void setDrawsBackground(bool on) { draws_background_ = on; update(); }
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(const Color& c) { background_ = c; update(); }
  // True while the bounds size differs from the frame size (a scaled document).
  bool isScaled() const;

  void setBounds(const Rect& bounds) override;
  void setFrame(const Rect& frame) override;
  void drawRect(const Rect& dirty) override;
  void resizeSubviewsWithOldSize(const Size& old_size) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void boundsChanged();
  View* document_ = nullptr;
  bool own_bounds_size_ = false;
  bool draws_background_ = true;
  Color background_ = Color::whiteColor();
};

class ScrollView : public View {
  Q_OBJECT
 public:
  ScrollView();
  void initWithFrame(const Rect& frame) override;

  // The scroll view a view lies in (through its clip view), or nullptr.
  static ScrollView* enclosingScrollView(const View* view);

  ClipView* contentView() const { return clip_; }
  View* documentView() const { return clip_->documentView(); }
  void setDocumentView(View* view);
  Rect documentVisibleRect() const { return clip_->documentVisibleRect(); }

  bool hasVerticalScroller() const { return has_vertical_; }
  void setHasVerticalScroller(bool on);
  bool hasHorizontalScroller() const { return has_horizontal_; }
  void setHasHorizontalScroller(bool on);
  bool autohidesScrollers() const { return autohides_; }
  void setAutohidesScrollers(bool on);
  QScrollBar* verticalScroller() const { return vertical_; }
  QScrollBar* horizontalScroller() const { return horizontal_; }
  quint64 borderType() const { return border_type_; }
  void setBorderType(quint64 type);
  bool drawsBackground() const { return clip_->drawsBackground(); }
  void setDrawsBackground(bool on) { clip_->setDrawsBackground(on); }
  Color backgroundColor() const { return clip_->backgroundColor(); }
  void setBackgroundColor(const Color& c) { clip_->setBackgroundColor(c); }
  double lineScroll() const { return line_scroll_; }
  void setLineScroll(double points) { line_scroll_ = points; }

  // Lays out the header, clip view and scrollers.
  virtual void tile();
  // Called by the clip view after its bounds changed: moves the scrollers.
  void reflectScrolledClipView(ClipView* clip);
  // A scroll made by the user: moves the clip view and posts the live-scroll notification.
  void liveScrollToPoint(const Point& p);

  void scrollWheel(const Event* e) override;
  void drawRect(const Rect& dirty) override;
  void resizeSubviewsWithOldSize(const Size& old_size) override;

 private:
  void scrollerMoved();
  double borderWidth() const;
  ClipView* clip_ = nullptr;
  QScrollBar* vertical_ = nullptr;
  QScrollBar* horizontal_ = nullptr;
  bool has_vertical_ = false;
  bool has_horizontal_ = false;
  bool autohides_ = true;
  quint64 border_type_ = kNoBorder;
  double line_scroll_ = 10;
  bool reflecting_ = false;
};

}  // namespace platform
