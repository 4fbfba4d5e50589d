// QVMeetingWindow: the panel windows' class (made by the name "QVMeetingWindow"), a QVEventWindow
// with a drawn header strip, QVMeetingHeaderView. Here the window manager draws the title bar, so
// the strip lies at the top of the content area as the bottom-most child of the window, behind
// the content view: it shows where the content leaves the window's top uncovered. Its height is
// the title bar's (frame height less content height) when the manager reports one, else
// kDefaultHeaderHeight; it keeps to the top edge and follows the width. Title changes redisplay
// it, background-colour changes recolour it. The window owns the strip. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/color.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/windows/event_window.h"

class QVMeetingHeaderView : public platform::View {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  ~QVMeetingHeaderView() override;

  bool drawTitle() const { return draw_title_; }
  void setDrawTitle(bool on) { draw_title_ = on; }
  // nil (an invalid colour) draws white. Setting it redisplays.
  platform::Color backgroundColor() const { return background_color_; }
  void setBackgroundColor(const platform::Color& color);
  QVImageDataRef backgroundData() const { return background_data_; }
  void setBackgroundData(const QVImageDataRef& data) { background_data_ = data; setNeedsDisplay(true); }
  platform::View* leftView() const { return left_view_.data(); }
  void setLeftView(platform::View* v) { left_view_ = v; }
  platform::View* rightView() const { return right_view_.data(); }
  void setRightView(platform::View* v) { right_view_ = v; }

  // The image at the top, full width, scaled height; or the fill with rounded top corners.
  void drawRect(const platform::Rect& dirty) override;
  // The window title centred in `rect` (nothing calls it in the strip's own drawing).
  void drawShowTitleInRectangle(const platform::Rect& rect);
  // Where the image lands for the present bounds, when there is one to draw.
  std::optional<platform::Rect> imageRect() const;

 private:
  bool draw_title_ = true;
  platform::Color background_color_;
  QVImageDataRef background_data_;
  QPointer<platform::View> left_view_;
  QPointer<platform::View> right_view_;
};

class QVMeetingWindow : public QVEventWindow {
  Q_OBJECT
 public:
  static constexpr double kDefaultHeaderHeight = 22;

  void initWithContentRect(const platform::Rect& content, quint64 style_mask) override;
  ~QVMeetingWindow() override;

  // Installs the strip once.
  void installAllSubviews();
  QVMeetingHeaderView* headerView() const { return header_view_.data(); }
  bool isInit() const { return is_init_; }
  void setIsInit(bool on) { is_init_ = on; }

  void setTitle(const QString& title);
  void setBackgroundColor(const platform::Color& color);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void placeHeader();
  QPointer<QVMeetingHeaderView> header_view_;
  bool is_init_ = false;
};

// Makes sure the class name "QVMeetingWindow" is registered (a static library drops an unused
// registration); answers true.
bool registerMeetingWindowClass();
