// platform::View: NSView over QWidget. The Cocoa frame (in the superview's space) and bounds are
// the truth; Qt's geometry is derived from them in one place (updateQtGeometry). Under an
// unflipped parent qt.y = parent height - y - h; Qt positions are whole pixels (origin rounded
// to the nearest pixel, size following the rounded far edge) while the Cocoa frame keeps its
// fractions. Painting of an unflipped view goes through translate(0, h)·scale(1, -1).
//
// Two-phase creation: views are made by platform::make<T>(frame, parent), which constructs and
// then calls the virtual initWithFrame (a Part's initialiser; it calls its base first), so that
// virtual functions dispatch. The class name is fixed there too.
//
// Frame and bounds setters pass one pre-set hook (installGeometryHooks) before the view's own
// setters add_setFrame / add_setBounds. Main thread only. A view owns its subviews (Qt children).
#pragma once

#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/platform/appkit/event.h"
#include "app/platform/foundation/geometry.h"

class QGraphicsOpacityEffect;

namespace platform {

class GraphicsContext;
class Layer;
class View;
class Window;

// Autoresizing mask bits (0 to 63).
enum AutoresizingMask : unsigned {
  kViewNotSizable = 0,
  kViewMinXMargin = 1,
  kViewWidthSizable = 2,
  kViewMaxXMargin = 4,
  kViewMinYMargin = 8,
  kViewHeightSizable = 16,
  kViewMaxYMargin = 32,
};

// AppKit's autoresizing rule for one view: its new frame after the superview went from
// `old_super` to `new_super`. Each axis spreads the change over its flexible parts (the two
// margins and the size) in proportion to their present lengths, equally when those are all 0.
Rect autoresizedFrame(const Rect& frame, unsigned mask, const Size& old_super, const Size& new_super);

// Tracking-area options.
enum TrackingOption : unsigned {
  kTrackingMouseEnteredAndExited = 0x01,
  kTrackingMouseMoved = 0x02,
  kTrackingCursorUpdate = 0x04,
  kTrackingActiveWhenFirstResponder = 0x10,
  kTrackingActiveInKeyWindow = 0x20,
  kTrackingActiveInActiveApp = 0x40,
  kTrackingActiveAlways = 0x80,
  kTrackingInVisibleRect = 0x200,
};

class TrackingArea {
 public:
  TrackingArea(const Rect& rect, unsigned options, View* owner, QVariant userInfo = {})
      : rect_(rect), options_(options), owner_(owner), user_info_(std::move(userInfo)) {}
  Rect rect() const { return rect_; }
  unsigned options() const { return options_; }
  View* owner() const { return owner_; }
  const QVariant& userInfo() const { return user_info_; }
  bool inside = false;  // the pointer was inside at the last motion

 private:
  Rect rect_;
  unsigned options_;
  View* owner_;
  QVariant user_info_;
};

// The layer stand-in: colours and order of a layer-backed view, drawn by the view.
class Layer {
 public:
  explicit Layer(View* view) : view_(view) {}
  View* view() const { return view_; }
  Rect frame() const { return frame_; }
  Rect bounds() const { return bounds_; }
  void setFrame(const Rect& r);   // through the geometry hook
  void setBounds(const Rect& r);  // through the geometry hook
  void add_setFrame(const Rect& r) { frame_ = r; }
  void add_setBounds(const Rect& r) { bounds_ = r; }
  QColor backgroundColor() const { return background_; }
  void setBackgroundColor(const QColor& c);
  QColor borderColor() const { return border_; }
  void setBorderColor(const QColor& c);
  double borderWidth() const { return border_width_; }
  void setBorderWidth(double w);
  double cornerRadius() const { return corner_radius_; }
  void setCornerRadius(double r);
  double zPosition() const { return z_position_; }
  void setZPosition(double z);  // re-stacks the view among its siblings
  bool masksToBounds() const { return masks_to_bounds_; }  // stored; Qt always clips
  void setMasksToBounds(bool m) { masks_to_bounds_ = m; }
  // A scale-only sublayer transform: the subviews keep their Cocoa frames and are placed and
  // sized by Qt scaled by it (a 640 x 360 subview of a 320 x 180 view at 0.5 fills it).
  double sublayerScaleX() const { return sublayer_scale_x_; }
  double sublayerScaleY() const { return sublayer_scale_y_; }
  void setSublayerTransform(double scale_x, double scale_y);

 private:
  View* view_;
  Rect frame_;
  Rect bounds_;
  QColor background_;
  QColor border_;
  double border_width_ = 0;
  double corner_radius_ = 0;
  double z_position_ = 0;
  bool masks_to_bounds_ = false;
  double sublayer_scale_x_ = 1;
  double sublayer_scale_y_ = 1;
};

// The pre-set hook of frame and bounds for views and layers (installed once at start-up, before
// any view exists). Each decides whether to call the object's own add_setFrame / add_setBounds.
struct GeometryHooks {
  std::function<void(View&, const Rect&)> viewSetFrame;
  std::function<void(View&, const Rect&)> viewSetBounds;
  std::function<void(Layer&, const Rect&)> layerSetFrame;
  std::function<void(Layer&, const Rect&)> layerSetBounds;
};
void installGeometryHooks(GeometryHooks hooks);

inline constexpr char kViewFrameDidChangeNotification[] = "NSViewFrameDidChangeNotification";

class View : public QWidget, public Responder {
  Q_OBJECT
 public:
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  // The initialiser; the base sets the frame. Overrides call it first.
  virtual void initWithFrame(const Rect& frame);
  QString className() const { return class_name_; }
  void setClassName(const QString& name) { class_name_ = name; }

  Rect frame() const { return frame_; }
  Rect bounds() const { return bounds_; }
  virtual void setFrame(const Rect& frame);  // through the hook
  void setFrameOrigin(const Point& origin) { setFrame(Rect(origin, frame_.size)); }
  void setFrameSize(const Size& size) { setFrame(Rect(frame_.origin, size)); }
  virtual void setBounds(const Rect& bounds);  // through the hook
  void setBoundsOrigin(const Point& origin) { setBounds(Rect(origin, bounds_.size)); }
  // NSView's bounds rotation in degrees: the view draws its bounds space turned by the angle
  // about that space's origin (counter-clockwise on screen in an unflipped view). Hit testing
  // and the conversions do not follow it.
  void setBoundsRotation(double degrees);
  double boundsRotation() const { return bounds_rotation_; }
  // The platform's own setters, behind the hook.
  void add_setFrame(const Rect& frame);
  void add_setBounds(const Rect& bounds);
  virtual bool isFlipped() const { return false; }
  // NSView's isOpaque: drawRect covers the whole bounds with opaque pixels, so the layer's
  // background beneath it is not filled first.
  virtual bool isOpaque() const { return false; }
  // Whether drawRect puts down any pixel now. A view answering false, whose layer fills and
  // strokes nothing either, takes no painter: its subviews are painted all the same.
  virtual bool drawsContent() const { return true; }
  // Drawn in its superview's own paint, with the superview's painter, after the superview's
  // drawing and in the subviews' order (a bar and its labels redrawn over every video frame take
  // one painter, not one each). The pixels are those of its own paint; its own paint draws
  // nothing then. Not while its opacity is below 1 (that paint goes through the effect).
  void setDrawnBySuperview(bool drawn);
  bool drawnBySuperview() const { return drawn_by_superview_; }

  View* superview() const;
  std::vector<View*> subviews() const;
  void addSubview(View* view);
  void removeFromSuperview();
  Window* window() const;
  bool isDescendantOf(const View* view) const;

  unsigned autoresizingMask() const { return autoresizing_mask_; }
  void setAutoresizingMask(unsigned mask) { autoresizing_mask_ = mask & 63u; }
  bool autoresizesSubviews() const { return autoresizes_subviews_; }
  void setAutoresizesSubviews(bool on) { autoresizes_subviews_ = on; }
  virtual void resizeSubviewsWithOldSize(const Size& old_size);
  virtual void resizeWithOldSuperviewSize(const Size& old_size);

  // Conversions between views; a null view means the window (its content's space).
  Point convertPointFromView(const Point& p, const View* from) const;
  Point convertPointToView(const Point& p, const View* to) const;
  Rect convertRectFromView(const Rect& r, const View* from) const;
  Rect convertRectToView(const Rect& r, const View* to) const;
  Point convertPointToScreen(const Point& p) const;  // through the window
  Rect visibleRect() const;  // the part not clipped by the superviews, in bounds space
  // The deepest subview (or this view) under a point of the superview's space; nullptr outside.
  View* hitTest(const Point& p);

  // The view's own flag (a view never shown as a top-level widget is not hidden by it); the
  // setter calls viewDidHide / viewDidUnhide.
  void setHidden(bool hidden);
  bool isHidden() const { return hidden_; }
  void setNeedsDisplay(bool needed) { if (needed) update(); }
  void setNeedsDisplayInRect(const Rect& r);
  bool postsFrameChangedNotifications() const { return posts_frame_changes_; }
  void setPostsFrameChangedNotifications(bool on) { posts_frame_changes_ = on; }
  QString identifier() const { return identifier_; }
  void setIdentifier(const QString& identifier) { identifier_ = identifier; }

  // Hooks.
  virtual void viewDidHide() {}
  virtual void viewDidUnhide() {}
  virtual void viewWillMoveToWindow(Window*) {}
  virtual void viewDidMoveToWindow() {}
  virtual void viewWillMoveToSuperview(View*) {}
  virtual void viewDidMoveToSuperview() {}
  virtual void didAddSubview(View*) {}
  virtual void willRemoveSubview(View*) {}
  virtual void drawRect(const Rect& dirty) { (void)dirty; }

  // The layer stand-in.
  bool wantsLayer() const { return layer_ != nullptr; }
  void setWantsLayer(bool wants);
  Layer* layer() const { return layer_.get(); }
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha);  // an opacity effect only while below 1
  // What is drawn while an animator moves the view (animation_context.h): the getters keep
  // answering the model values; nullopt draws the model again.
  void setPresentationAlpha(std::optional<double> alpha);
  std::optional<double> presentationAlpha() const { return presentation_alpha_; }
  void setPresentationFrame(std::optional<Rect> frame);
  std::optional<Rect> presentationFrame() const { return presentation_frame_; }

  // Cursor rectangles (cursor_rects.cpp), in bounds space: rebuilt through resetCursorRects when
  // the pointer next moves over the view after they were invalidated (a geometry change, or
  // invalidateCursorRects); the pointer over one of them shows its cursor (setCursor), elsewhere
  // the view's own.
  virtual void resetCursorRects() {}
  void addCursorRect(const Rect& rect, const QCursor& cursor);
  void removeCursorRect(const Rect& rect, const QCursor& cursor);
  void discardCursorRects();
  void invalidateCursorRects() { cursor_rects_valid_ = false; }
  const std::vector<std::pair<Rect, QCursor>>& cursorRects() const { return cursor_rects_; }
  // Rebuilds the rectangles when needed and sets the cursor for a point in bounds space.
  void updateCursorForPoint(const Point& p);

  // Tracking areas, in this view's bounds space.
  void addTrackingArea(const std::shared_ptr<TrackingArea>& area);
  void removeTrackingArea(const std::shared_ptr<TrackingArea>& area);
  const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return tracking_areas_; }
  virtual void updateTrackingAreas() {}

  Responder* nextResponder() const override;
  virtual bool acceptsFirstMouse(const Event*) const { return false; }

  // Derives Qt's geometry from the Cocoa frame (the one place).
  void updateQtGeometry();
  // Event location of a Qt position in this widget, in Cocoa window space (outside any window,
  // as in a menu's custom view, the space toWindow gives: the root view's frame space).
  Point windowLocation(const QPointF& local) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;
  // What paintEvent draws in `dirty` (this widget's pixels), with `painter` on them: its own
  // drawing (with `own`), then the subviews it draws for which `part` holds (every one without
  // `part`). The painter's state is as before afterwards.
  void paintDrawing(QPainter& painter, const QRect& dirty, bool own = true,
                    const std::function<bool(const View*)>& part = {});
  // Whether this view's paint draws `sub` now.
  bool drawsSubviewNow(const View* sub) const;

 private:
  // The view's own drawing (layer, drawRect) of paintEvent with `painter` on this widget's pixels
  // (`dirty` in them); the painter's state is as before afterwards.
  void paintWith(QPainter& painter, const QRect& dirty);
  void paintSubview(QPainter& painter, View* sub, const QRect& dirty);
  bool drawnNow() const { return drawn_by_superview_ && opacity_ == nullptr && superview() != nullptr; }
  Point toSuperview(const Point& p) const;
  Point fromSuperview(const Point& p) const;
  Point toWindow(const Point& p) const;
  Point fromWindow(const Point& p) const;
  void notifyWindowChange(Window* old_window);

  Rect frame_;
  Rect bounds_;
  QString class_name_ = QStringLiteral("View");
  QString identifier_;
  unsigned autoresizing_mask_ = 0;
  bool autoresizes_subviews_ = true;
  bool posts_frame_changes_ = false;
  void applyOpacity();
  double alpha_ = 1;
  std::optional<double> presentation_alpha_;
  std::optional<Rect> presentation_frame_;
  std::vector<std::pair<Rect, QCursor>> cursor_rects_;
  bool cursor_rects_valid_ = false;
  bool cursor_from_rect_ = false;
  bool hidden_ = false;
  QGraphicsOpacityEffect* opacity_ = nullptr;
  std::unique_ptr<Layer> layer_;
  std::vector<std::shared_ptr<TrackingArea>> tracking_areas_;
  Window* last_window_ = nullptr;
  double bounds_rotation_ = 0;
  bool drawn_by_superview_ = false;
  bool draws_subviews_ = false;  // a subview was drawn by it once: its paint looks for them
};

// Constructs T, fixes its class name, runs initWithFrame, then adds it to `parent` (a view, or a
// plain widget). The parent owns the result; without one the caller does.
template <class T>
T* make(const Rect& frame, QWidget* parent = nullptr) {
  T* view = new T();
  view->setClassName(QString::fromLatin1(view->metaObject()->className()).section(QStringLiteral("::"), -1));
  view->initWithFrame(frame);
  if constexpr (std::is_base_of_v<View, T>) {
    if (auto* super = qobject_cast<View*>(parent)) {
      super->addSubview(view);
    } else if (parent != nullptr) {
      view->setParent(parent);
      view->updateQtGeometry();
      view->show();
    }
  }
  return view;
}

}  // namespace platform
