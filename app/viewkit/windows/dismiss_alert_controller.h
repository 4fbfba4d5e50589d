// Transient messages (banners) over a view. QVDismissAlertView is the one-line message with its
// close button: it fades in (0.3 s), stays for its duration, fades out (1.5 s) and leaves its
// view 1.5 s later; the close button ends it early (0.3 s of fading, then 1.5 s). It is placed
// over its control view at a distance from the top or the bottom edge, or at a fraction of the
// free height, and placed again whenever the control view, and only it, changes its frame.
// QVDismissAlertController (13-point text, top or vertical placement) and
// QVDismissMainController (19-point text, top, bottom or vertical placement) measure the text,
// build the view and start its life; every call makes a new, independent message.
//
// The control view holds the message as a subview; the timed steps run on the main run loop in
// the common, modal-panel and event-tracking modes. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include "app/platform/drawing/color.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/views/base_view.h"

// Declared without their headers because this header only passes them around as pointers. Code
// that calls anything on textLabel() or closeButton() has to include the header of the label or
// button itself.
class QVBaseButton;
class QVBaseLabel;

// The view carries its own placement settings (two mode flags, a distance, a fraction), so it can
// be placed again later without the controller that built it. The inline setters below only store
// their value and move nothing: set them before the view is placed, or call
// layoutMyViewByParentViewDidChangeSize() afterwards.
class QVDismissAlertView : public QVBaseView {
  Q_OBJECT
 public:
  ~QVDismissAlertView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initVariable() override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  // Q_INVOKABLE lets this method and the next two be called by their name as a string, which is
  // how delayed calls and button actions reach a method. A rename therefore has to be carried into
  // those strings too, as the compiler does not check them. The default argument allows a call
  // with no sender.
  Q_INVOKABLE void fadeOutAway(const QVariant& sender = {});
  Q_INVOKABLE void closeButtonDidPress(const QVariant& sender = {});
  Q_INVOKABLE void remove(const QVariant& sender = {});
  // The placement rule over the control view (its bounds); the size stays.
  void layoutMyViewByParentViewDidChangeSize();

  bool isTopMode() const { return is_top_mode_; }
  // This flag and isBottomMode are independent booleans, and setting one does not clear the other.
  // A caller who moves a message from one edge to the other has to set both.
  void setIsTopMode(bool on) { is_top_mode_ = on; }
  bool isBottomMode() const { return is_bottom_mode_; }
  void setIsBottomMode(bool on) { is_bottom_mode_ = on; }
  // Has a getter and no setter, so code outside can ask about the fade but cannot alter the
  // answer.
  bool isCallFadeOut() const { return is_call_fade_out_; }
  double topSpace() const { return top_space_; }
  // One distance serves both edges, since there is no separate bottom value: in bottom mode it is
  // the space below the message, in spite of its name.
  void setTopSpace(double v) { top_space_ = v; }
  double verticalAt() const { return vertical_at_; }
  // A fraction of the height left over beside the message, not of the whole control view. In a
  // control view 400 high, a message 40 high leaves 360 free, and 0.5 puts 180 on either side of
  // it.
  void setVerticalAt(double v) { vertical_at_ = v; }
  // Returns null before a control view is set and again once that view has been destroyed, so test
  // the result on each use.
  platform::View* controlView() const { return control_view_.data(); }
  void setControlView(platform::View* view);
  QString text() const { return text_; }
  void setText(const QString& text);
  QVBaseFontRef textFont() const { return text_font_; }
  void setTextFont(const QVBaseFontRef& font);
  Color textColor() const { return text_color_; }
  void setTextColor(const Color& color);
  // Both accessors hand out the bare member, which starts as null; test it if the subviews may not
  // have been made yet.
  QVBaseLabel* textLabel() const { return text_label_; }
  QVBaseButton* closeButton() const { return close_button_; }

 private:
  void frameDidChange(const platform::Notification& n);
  // Fades to 0 over `fade_s`, then removes the view 1.5 s later.
  void fadeToRemoval(double fade_s);

  // With both flags at their default of false the message is in neither edge mode, and the
  // fraction vertical_at_ applies, whose default of 0.5 centres it.
  bool is_top_mode_ = false;
  bool is_bottom_mode_ = false;
  bool is_call_fade_out_ = false;
  double top_space_ = 0;
  double vertical_at_ = 0.5;
  // A QPointer neither owns the control view nor keeps it alive. It turns null by itself when the
  // view is destroyed, which matters because the timed steps may come long after the call that
  // showed the message.
  QPointer<platform::View> control_view_;
  QString text_;
  QVBaseFontRef text_font_;
  Color text_color_;
  QVBaseLabel* text_label_ = nullptr;
  QVBaseButton* close_button_ = nullptr;
};

// Only static functions and no data, so there is nothing to create or keep. The overloads differ
// in what the caller may leave out (font, fraction, duration) and lead to the two core forms, one
// for a distance from the top and one for a fraction of the height.
class QVDismissAlertController {
 public:
  using Color = platform::Color;

  // The message ends by its own timers and not by the caller, so a caller who wants to keep the
  // returned pointer beyond the call should hold it in a QPointer.
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const Color& textColor,
                                                     const Color& backColor, platform::View* controlView);
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const QVBaseFontRef& textFont,
                                                     const Color& textColor, const Color& backColor,
                                                     platform::View* controlView);
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const Color& textColor,
                                                     const Color& backColor, platform::View* controlView,
                                                     float verticalAt);
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const QVBaseFontRef& textFont,
                                                     const Color& textColor, const Color& backColor,
                                                     platform::View* controlView, float verticalAt);
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const Color& textColor,
                                                     const Color& backColor, platform::View* controlView,
                                                     float verticalAt, double duration);
  // This has a name of its own because its parameter list would otherwise nearly match the
  // overload that ends in verticalAt. Passing 3.0 as the last argument of showDismissAlertMessage
  // asks for a fraction of 3, while here it asks for three seconds.
  static QVDismissAlertView* showDismissAlertMessageWithDuration(const QString& message, const Color& textColor,
                                                                 const Color& backColor, platform::View* controlView,
                                                                 double duration);
  // The different name separates points from a fraction. With the arguments 20 and 3 at the end,
  // this form means 20 points from the top for three seconds; showDismissAlertMessage accepts the
  // same numbers without complaint and takes 20 as the fraction.
  static QVDismissAlertView* showDismissAlertMessageTopSpace(const QString& message, const Color& textColor,
                                                             const Color& backColor, platform::View* controlView,
                                                             double topSpace, double duration);
  // The two core methods.
  static QVDismissAlertView* showDismissAlertMessageTopSpace(const QString& message, const QVBaseFontRef& textFont,
                                                             const Color& textColor, const Color& backColor,
                                                             platform::View* controlView, double topSpace,
                                                             double duration);
  // The fraction arrives as a float while the view stores a double, so 0.3 becomes about
  // 0.30000001. Do not compare verticalAt() for equality with the literal that was passed in.
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const QVBaseFontRef& textFont,
                                                     const Color& textColor, const Color& backColor,
                                                     platform::View* controlView, float verticalAt, double duration);

  // Takes a distance and no fraction, so a frame from here cannot express vertical placement; that
  // is left to the view, whose placement rule moves it and keeps the size.
  static platform::Rect alertFrameRectWithMessage(const QString& message, const QVBaseFontRef& textFont,
                                                  platform::View* controlView, double topSpace);
  // Takes a view that has already been built, so text, colours, font and placement settings belong
  // on the view before this call.
  static QVDismissAlertView* showDismissAlertWithView(QVDismissAlertView* view, platform::View* controlView,
                                                      double duration);
  static Color alertTextColor();
  static Color alertBackgroundColor();
};

// Offers the same call shapes as QVDismissAlertController but shares no base class with it. A
// change to one does not reach the other, and picking the wrong class compiles and merely gives a
// different text size.
class QVDismissMainController {
 public:
  using Color = platform::Color;

  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const Color& textColor,
                                                     const Color& backColor, platform::View* controlView);
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const QVBaseFontRef& textFont,
                                                     const Color& textColor, const Color& backColor,
                                                     platform::View* controlView);
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const Color& textColor,
                                                     const Color& backColor, platform::View* controlView,
                                                     float verticalAt);
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const QVBaseFontRef& textFont,
                                                     const Color& textColor, const Color& backColor,
                                                     platform::View* controlView, float verticalAt);
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const Color& textColor,
                                                     const Color& backColor, platform::View* controlView,
                                                     float verticalAt, double duration);
  static QVDismissAlertView* showDismissAlertMessageWithDuration(const QString& message, const Color& textColor,
                                                                 const Color& backColor, platform::View* controlView,
                                                                 double duration);
  static QVDismissAlertView* showDismissAlertMessageTopSpace(const QString& message, const Color& textColor,
                                                             const Color& backColor, platform::View* controlView,
                                                             double topSpace, double duration);
  // Differs from the core form below by one bool between the distance and the duration, so the
  // number of arguments decides which is called. Mind the order there, because bool and double
  // convert silently: ending a call with 20, 3.0, true gives bottom mode (3.0 becomes true) and a
  // duration of one second.
  static QVDismissAlertView* showDismissAlertMessageTopSpace(const QString& message, const QVBaseFontRef& textFont,
                                                             const Color& textColor, const Color& backColor,
                                                             platform::View* controlView, double topSpace,
                                                             double duration);
  // The two core methods.
  static QVDismissAlertView* showDismissAlertMessageTopSpace(const QString& message, const QVBaseFontRef& textFont,
                                                             const Color& textColor, const Color& backColor,
                                                             platform::View* controlView, double topSpace,
                                                             bool isBottomMode, double duration);
  static QVDismissAlertView* showDismissAlertMessage(const QString& message, const QVBaseFontRef& textFont,
                                                     const Color& textColor, const Color& backColor,
                                                     platform::View* controlView, float verticalAt, double duration);

  // With isBottomMode set, topSpace counts from the bottom edge. The flag given here has to agree
  // with the view's own flag, or the message would jump to the other edge when it is placed again.
  static platform::Rect alertFrameRectWithMessage(const QString& message, const QVBaseFontRef& textFont,
                                                  platform::View* controlView, double topSpace, bool isBottomMode);
  // The short form means the top edge: a topSpace of 20 is passed on with false for isBottomMode.
  static platform::Rect alertFrameRectWithMessage(const QString& message, const QVBaseFontRef& textFont,
                                                  platform::View* controlView, double topSpace) {
    return alertFrameRectWithMessage(message, textFont, controlView, topSpace, false);
  }
  static QVDismissAlertView* showDismissAlertWithView(QVDismissAlertView* view, platform::View* controlView,
                                                      double duration);
  static Color alertTextColor();
  static Color alertBackgroundColor();
};
