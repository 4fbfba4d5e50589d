// QVBaseButton: the owner-drawn button. One style per visual state (normal, over, down, check,
// disabled): fill, stroke, stroke width, title, title colour and image; the state is disabled,
// then checked (state 1), then down, then over, else normal, and a nil value falls back to the
// normal one (the disabled colours excepted). It tracks the mouse itself (its own tracking
// area, its press and release handlers and the process-wide mouse-up monitor, never the
// platform button's tracking) and sends its action on press or on release inside. It paints a
// rounded outline with fill, gradient and stroke, then its image and title in regions that the
// label placement computes from its size, title, image and image position.
// Colours are platform::Color (null: nil), images QVImageData (null: nil), titles QString (null:
// nil). Main thread.
#pragma once

#include <memory>

#include "app/platform/drawing/attributed_string.h"
#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/font.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/views/qv_button.h"

namespace platform {
// A forward declaration is enough because this header only holds the area through std::shared_ptr,
// which accepts an incomplete type. Code that creates an area or calls into it needs the full
// definition.
class TrackingArea;
}

// Setters come in two kinds. Those that call setNeedsDisplay(true) ask for a redraw themselves;
// the rest only store, so on a visible button the new value waits for the next redraw, whatever
// causes it. A caller that changes a store-only value and wants it shown must request the redraw.
// Subclasses hook in through the new virtuals: initVariable for defaults, drawRectStyle and
// drawRectInfo for painting, the two getShow...Rectangle methods for sizes, and
// canBecomeFirstResponder for focus.
class QVBaseButton : public QVButton {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  // Virtual and separate from construction, because a virtual call made inside a base constructor
  // would not reach a subclass's override. An override of this method can run with the subclass
  // fully built.
  virtual void initVariable();
  ~QVBaseButton() override;

  // Style flags and geometry.
  bool isDrawRect() const { return is_draw_rect_; }
  // The four flags isDrawRect, isDrawEnter, isDrawDown and isDrawCheck are stored without a
  // redraw, unlike isDrawFill and isDrawStroke further down.
  void setIsDrawRect(bool on) { is_draw_rect_ = on; }
  bool isDrawEnter() const { return is_draw_enter_; }
  void setIsDrawEnter(bool on) { is_draw_enter_ = on; }
  bool isDrawDown() const { return is_draw_down_; }
  void setIsDrawDown(bool on) { is_draw_down_ = on; }
  bool isDrawCheck() const { return is_draw_check_; }
  void setIsDrawCheck(bool on) { is_draw_check_ = on; }
  std::shared_ptr<platform::TrackingArea> trackingArea() const { return tracking_area_; }
  // Swaps the stored pointer only: it neither registers the new area with the view nor removes the
  // old one. A caller that replaces a registered area has to do both itself, and should remove the
  // old one before its pointer is overwritten here.
  void setTrackingArea(const std::shared_ptr<platform::TrackingArea>& area) { tracking_area_ = area; }
  bool isHitMouse() const { return is_hit_mouse_; }
  void setIsHitMouse(bool on) { is_hit_mouse_ = on; }
  double xRadius() const { return x_radius_; }
  // The radius is stored as given, with no clamping to the button's size or to zero, so code that
  // builds the outline has to cope with a value larger than half a side.
  void setXRadius(double r) { x_radius_ = r; setNeedsDisplay(true); }
  double yRadius() const { return y_radius_; }
  void setYRadius(double r) { y_radius_ = r; setNeedsDisplay(true); }
  bool isDrawFill() const { return is_draw_fill_; }
  void setIsDrawFill(bool on) { is_draw_fill_ = on; setNeedsDisplay(true); }
  bool isDrawStroke() const { return is_draw_stroke_; }
  // Turning strokes on or off always requests a redraw. That matters to the normal, over, down and
  // check width setters, which stay quiet while strokes are off: with the flag false,
  // setRectStrokeWidth(3) only stores 3, and a later setIsDrawStroke(true) brings the redraw that
  // can show it.
  void setIsDrawStroke(bool on) { is_draw_stroke_ = on; setNeedsDisplay(true); }

  // The per-state styles.
  struct StateStyle {
    // A null colour is a legal value here and means that this state has no fill of its own; the
    // colour getters hand it back as null and do not substitute the normal colour. The resolved
    // value comes from currentFillColor().
    platform::Color fill;
    double alpha = 1.0;
    platform::Color stroke;
    // Each style owns its width and starts at 1.0, so raising the normal width leaves the stored
    // widths of the other states as they were.
    double strokeWidth = 1.0;
  };
  platform::Color rectFill() const { return normal_.fill; }
  void setRectFill(const platform::Color& c) { normal_.fill = c; setNeedsDisplay(true); }
  double rectAlpha() const { return normal_.alpha; }
  // None of the alpha setters redraws, although the colour setters beside them do. When both
  // change, setting the alpha first lets the colour setter's redraw pick up both values.
  void setRectAlpha(double a) { normal_.alpha = a; }
  platform::Color rectStroke() const { return normal_.stroke; }
  void setRectStroke(const platform::Color& c) { normal_.stroke = c; setNeedsDisplay(true); }
  double rectStrokeWidth() const { return normal_.strokeWidth; }
  // The redraw is skipped while strokes are off, since the stored width then has no visible line
  // to change.
  void setRectStrokeWidth(double w) { normal_.strokeWidth = w; if (is_draw_stroke_) setNeedsDisplay(true); }
  platform::Color overFill() const { return over_.fill; }
  void setOverFill(const platform::Color& c) { over_.fill = c; setNeedsDisplay(true); }
  double overAlpha() const { return over_.alpha; }
  void setOverAlpha(double a) { over_.alpha = a; }
  platform::Color overStroke() const { return over_.stroke; }
  void setOverStroke(const platform::Color& c) { over_.stroke = c; setNeedsDisplay(true); }
  double overStrokeWidth() const { return over_.strokeWidth; }
  void setOverStrokeWidth(double w) { over_.strokeWidth = w; if (is_draw_stroke_) setNeedsDisplay(true); }
  platform::Color downFill() const { return down_.fill; }
  void setDownFill(const platform::Color& c) { down_.fill = c; setNeedsDisplay(true); }
  double downAlpha() const { return down_.alpha; }
  void setDownAlpha(double a) { down_.alpha = a; }
  platform::Color downStroke() const { return down_.stroke; }
  void setDownStroke(const platform::Color& c) { down_.stroke = c; setNeedsDisplay(true); }
  double downStrokeWidth() const { return down_.strokeWidth; }
  void setDownStrokeWidth(double w) { down_.strokeWidth = w; if (is_draw_stroke_) setNeedsDisplay(true); }
  // The selection has no field of its own; it is a view on the button state. Just the value 1
  // counts as selected, so a mixed state of -1 reads as false.
  bool selected() const { return state() == 1; }
  // Goes through the virtual setState, so its side effects apply here too. Writing false stores 0
  // even if the state was a mixed -1, which means setSelected(selected()) does not preserve that
  // state.
  void setSelected(bool on) { setState(on ? 1 : 0); }
  platform::Color checkFill() const { return check_.fill; }
  void setCheckFill(const platform::Color& c) { check_.fill = c; setNeedsDisplay(true); }
  double checkAlpha() const { return check_.alpha; }
  void setCheckAlpha(double a) { check_.alpha = a; }
  platform::Color checkStroke() const { return check_.stroke; }
  void setCheckStroke(const platform::Color& c) { check_.stroke = c; setNeedsDisplay(true); }
  double checkStrokeWidth() const { return check_.strokeWidth; }
  void setCheckStrokeWidth(double w) { check_.strokeWidth = w; if (is_draw_stroke_) setNeedsDisplay(true); }
  platform::Color disableFill() const { return disable_.fill; }
  // The whole disabled group stores without a redraw, colours included, so restyling a button that
  // is already disabled needs an explicit setNeedsDisplay(true).
  void setDisableFill(const platform::Color& c) { disable_.fill = c; }
  double disableAlpha() const { return disable_.alpha; }
  void setDisableAlpha(double a) { disable_.alpha = a; }
  platform::Color disableStroke() const { return disable_.stroke; }
  void setDisableStroke(const platform::Color& c) { disable_.stroke = c; }
  double disableStrokeWidth() const { return disable_.strokeWidth; }
  void setDisableStrokeWidth(double w) { disable_.strokeWidth = w; }

  // Titles and their look.
  QString title() const override { return base_title_; }
  void setTitle(const QString& title) override;
  QString baseTitle() const { return base_title_; }
  // Writes the same field that title() returns, so the getter changes at once while the painted
  // text waits for the next redraw. The over, down and check titles behave the same way.
  void setBaseTitle(const QString& t) { base_title_ = t; }
  QString overTitle() const { return over_title_; }
  void setOverTitle(const QString& t) { over_title_ = t; }
  QString downTitle() const { return down_title_; }
  void setDownTitle(const QString& t) { down_title_ = t; }
  QString checkTitle() const { return check_title_; }
  void setCheckTitle(const QString& t) { check_title_ = t; }
  platform::Font textFont() const { return text_font_; }
  void setTextFont(const platform::Font& font);
  // The platform's font setter is routed to setTextFont, so both names end in one place and a
  // change in how fonts are taken over belongs there.
  void setFont(const platform::Font& font) override { setTextFont(font); }
  qint64 fontSize() const { return font_size_; }
  // Updates the size field and leaves text_font_ untouched. The parameter is an integer, so a
  // fractional size is cut on the way in: 12.5 arrives as 12.
  void setFontSize(qint64 size) { font_size_ = size; setNeedsDisplay(true); }
  platform::Color fontColor() const { return font_color_; }
  void setFontColor(const platform::Color& c) { font_color_ = c; setNeedsDisplay(true); }
  platform::Color overColor() const { return over_color_; }
  // The colours for over, down, check and disabled are stored silently; just the normal font
  // colour above triggers a redraw.
  void setOverColor(const platform::Color& c) { over_color_ = c; }
  platform::Color downColor() const { return down_color_; }
  void setDownColor(const platform::Color& c) { down_color_ = c; }
  platform::Color checkColor() const { return check_color_; }
  void setCheckColor(const platform::Color& c) { check_color_ = c; }
  platform::Color disableColor() const { return disable_color_; }
  void setDisableColor(const platform::Color& c) { disable_color_ = c; }

  double gradientAngle() const { return gradient_angle_; }
  // Angle, start and stop are three independent stores without a redraw. Set all of them and then
  // request one redraw, so that no frame shows a half-changed gradient.
  void setGradientAngle(double a) { gradient_angle_ = a; }
  platform::Color gradientStartColor() const { return gradient_start_; }
  void setGradientStartColor(const platform::Color& c) { gradient_start_ = c; }
  platform::Color gradientStopColor() const { return gradient_stop_; }
  void setGradientStopColor(const platform::Color& c) { gradient_stop_ = c; }

  // Actions.
  bool isActionCheck() const { return is_action_check_; }
  void setIsActionCheck(bool on) { is_action_check_ = on; }
  qint64 isInvokeUp() const { return is_invoke_up_; }
  // An integer rather than a bool, despite the getter's name: any value is kept as passed, and the
  // field starts at 1.
  void setIsInvokeUp(qint64 v) { is_invoke_up_ = v; }

  // Images and regions.
  double insetImageX() const { return inset_image_x_; }
  void setInsetImageX(double v) { inset_image_x_ = v; }
  double insetImageY() const { return inset_image_y_; }
  void setInsetImageY(double v) { inset_image_y_ = v; }
  bool isImageScale() const { return is_image_scale_; }
  void setIsImageScale(bool on) { is_image_scale_ = on; }
  bool isFixImageScaleMax() const { return is_fix_image_scale_max_; }
  void setIsFixImageScaleMax(bool on) { is_fix_image_scale_max_ = on; }
  QVImageDataRef imageNormal() const { return image_normal_; }
  // Redraws without a condition, because the normal image is also the fallback for states that
  // have no image of their own.
  void setImageNormal(const QVImageDataRef& image) { image_normal_ = image; setNeedsDisplay(true); }
  QVImageDataRef imageEnter() const { return image_enter_; }
  // Redraws only while the pointer is inside, as this image cannot be on screen otherwise. The
  // press, disabled and state-on setters below follow the same pattern, each testing its own
  // state.
  void setImageEnter(const QVImageDataRef& image) { image_enter_ = image; if (isMouseEnter()) setNeedsDisplay(true); }
  QVImageDataRef imagePress() const { return image_press_; }
  void setImagePress(const QVImageDataRef& image) { image_press_ = image; if (isMouseDown()) setNeedsDisplay(true); }
  QVImageDataRef imageDisable() const { return image_disable_; }
  void setImageDisable(const QVImageDataRef& image) { image_disable_ = image; if (!isEnabled()) setNeedsDisplay(true); }
  QVImageDataRef imageStateOn() const { return image_state_on_; }
  void setImageStateOn(const QVImageDataRef& image) { image_state_on_ = image; if (state() == 1) setNeedsDisplay(true); }
  platform::Rect imageRegion() const { return image_region_; }
  // Stores the rectangle only: no redraw, and the automatic-update flag keeps its value. The title
  // region works alike.
  void setImageRegion(const platform::Rect& r) { image_region_ = r; }
  platform::Rect titleRegion() const { return title_region_; }
  void setTitleRegion(const platform::Rect& r) { title_region_ = r; }
  bool isAutoUpdateImageRegion() const { return auto_image_region_; }
  // Switching the flag does not recompute the region at that moment; the stored rectangle stays
  // until something else updates it.
  void setIsAutoUpdateImageRegion(bool on) { auto_image_region_ = on; }
  bool isAutoUpdateTitleRegion() const { return auto_title_region_; }
  void setIsAutoUpdateTitleRegion(bool on) { auto_title_region_ = on; }
  bool isTestWindowActive() const { return is_test_window_active_; }
  void setIsTestWindowActive(bool on) { is_test_window_active_ = on; }

  // Platform button properties with the kit's side effects.
  void setState(qint64 state) override;
  void setImagePosition(int position) override;
  void setBordered(bool bordered) override;
  void setEnableTrackingAreas(bool on) override;

  // State queries.
  platform::Color currentFillColor() const;
  platform::Color currentStrokeColor() const;
  platform::Color currentTitleColor() const;
  double currentStrokeWidth() const;
  QString currentShowTitle() const;
  QVImageDataRef currentDrawImage() const;

  // Responder and pointer.
  bool isFirstResponder() const;
  // A hidden or disabled button refuses focus. Because acceptsFirstResponder() forwards here, a
  // subclass needs to override just this method to change both answers.
  virtual bool canBecomeFirstResponder() const { return !isHidden() && isEnabled(); }
  bool acceptsFirstResponder() const override { return canBecomeFirstResponder(); }
  bool becomeFirstResponder() override;
  // The qualified call is bound at compile time and starts at platform::Button, so it bypasses any
  // version that QVButton may define itself.
  bool resignFirstResponder() override { return platform::Button::resignFirstResponder(); }
  void resetCursorRects() override;
  bool hitTestMousePosition(const platform::Point& p) const;
  bool hitMouseInView() const;
  bool canActionMouseEvents() const;

  // Mouse handling.
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void mouseDown(const platform::Event* e) override;
  void mouseUp(const platform::Event* e) override;
  void rightMouseDown(const platform::Event* e) override;
  void rightMouseUp(const platform::Event* e) override;
  void callInvokeAction(const platform::Event* e);
  void viewDidHide() override;
  void viewDidUnhide() override;
  void viewDidMoveToWindow() override;

  // Painting and placement.
  void drawRect(const platform::Rect& dirty) override;
  virtual void drawRectStyle(const platform::Rect& dirty);
  virtual void drawRectInfo(const platform::Rect& dirty);
  void drawShowImageInRectangle(const platform::Rect& region);
  void drawShowTitleInRectangle(const platform::Rect& region);
  virtual platform::Rect getShowImageRectangle() const;
  virtual platform::Rect getShowTitleRectangle() const;
  platform::TextAttributes attributeStringInfo() const;
  // The outline of drawRectStyle, as it would be built now.
  platform::BezierPath outlinePath() const;
  // The argument is optional, so the method can be called plainly or by a caller that insists on
  // handing over an object.
  void updateDrawRegionWhenSetImagePosition(QObject* ignored = nullptr);
  // The placement methods are not virtual. A subclass that declares one of these names merely
  // hides it, and calls made through QVBaseButton still run the version declared here.
  void resizeLabelPlacementOnly();
  void resizeLabelPlacementNone();
  void resizeLabelPlacementOverlaps();
  void resizeLabelPlacementTop();
  void resizeLabelPlacementBottom();
  void resizeLabelPlacementLeft();
  void resizeLabelPlacementRight();
  void updateImageRegionByEvent(const platform::Rect& r);
  void updateTitleRegionByEvent(const platform::Rect& r);
  void setFrameSize(const platform::Size& size) override;

 private:
  // Ordered from the highest priority to the lowest. For example, a disabled button in state 1
  // that is also pressed resolves to kDisabled; once enabled it is kChecked, and the press can
  // show only when the state is not 1.
  enum class Visual { kDisabled, kChecked, kDown, kOver, kNormal };
  Visual visual() const;

  bool is_draw_rect_ = true;
  bool is_draw_enter_ = true;
  bool is_draw_down_ = true;
  bool is_draw_check_ = true;
  std::shared_ptr<platform::TrackingArea> tracking_area_;
  bool is_hit_mouse_ = true;
  double x_radius_ = 4.0;
  double y_radius_ = 4.0;
  bool is_draw_fill_ = false;
  bool is_draw_stroke_ = false;
  // One StateStyle per visual state, so a field added to the struct exists for all five at once,
  // but still needs its own accessors above.
  StateStyle normal_, over_, down_, check_, disable_;
  QString base_title_, over_title_, down_title_, check_title_;
  platform::Font text_font_;
  // Kept apart from text_font_: changing one through its inline setter does not update the other.
  qint64 font_size_ = 12;
  platform::Color font_color_, over_color_, down_color_, check_color_, disable_color_;
  double gradient_angle_ = 0;
  platform::Color gradient_start_, gradient_stop_;
  bool is_action_check_ = false;
  qint64 is_invoke_up_ = 1;
  double inset_image_x_ = 0;
  double inset_image_y_ = 0;
  bool is_image_scale_ = false;
  bool is_fix_image_scale_max_ = false;
  QVImageDataRef image_normal_, image_enter_, image_press_, image_disable_, image_state_on_;
  platform::Rect image_region_;
  platform::Rect title_region_;
  // Both automatic-update flags start off.
  bool auto_image_region_ = false;
  bool auto_title_region_ = false;
  bool is_test_window_active_ = true;
};
