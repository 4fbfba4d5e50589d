// QVView: the root of the application's own views. Layer-backed from its creation; refuses
// frame, bounds and rotation values holding NaN or an infinity, silently; lays itself out again
// after every frame-size change (also a refused one); and routes every mouse event by three
// switches: isMouseEnabled (off: straight to the next responder), isCallNextResponder with
// callNextResponder (redirection), isTestWindowActive (hover and scroll dropped while the window
// is not active). The three build steps are initVariable, installAllSubviews (once, guarded by
// isInit) and layoutAllSubviews; QVView's own initialiser runs none of them.
//
// Beside it: QVCoreEventView (adds nothing), MyContentView (a plain view with the same guards
// that hands its layout to a size delegate) and QVImageView (an image view whose press moves
// the window). Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/image_view.h"
#include "app/platform/appkit/view.h"

// The guarded geometry setters shared by QVView and MyContentView: each refuses an argument
// holding NaN or an infinity (the float checks) and otherwise calls the platform's setter;
// setFrameSize, and a setFrame that passes, then run layoutAllSubviews.
template <class Base>
class GuardedGeometry : public Base {
 public:
  virtual void layoutAllSubviews() {}
  void setFrame(const platform::Rect& frame) override;
  void setFrameSize(const platform::Size& size);
  void setFrameOrigin(const platform::Point& origin);
  void setBounds(const platform::Rect& bounds) override;
  void setBoundsSize(const platform::Size& size);
  void setBoundsOrigin(const platform::Point& origin);
  void setBoundsRotation(double degrees);
};

class QVView : public GuardedGeometry<platform::View> {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;

  // The build steps.
  virtual void initVariable() {}
  virtual void installAllSubviews();
  void layoutAllSubviews() override {}

  bool isInit() const { return is_init_; }
  void setIsInit(bool on) { is_init_ = on; }
  bool isMouseEnabled() const { return is_mouse_enabled_; }
  // Also switches the layer request with the same value.
  void setIsMouseEnabled(bool on);
  bool isCallNextResponder() const { return is_call_next_responder_; }
  void setIsCallNextResponder(bool on) { is_call_next_responder_ = on; }
  // Not owned; a view or window that goes away reads nullptr, and redirection stops.
  platform::Responder* callNextResponder() const;
  void setCallNextResponder(platform::Responder* responder);
  bool isTestWindowActive() const { return is_test_window_active_; }
  void setIsTestWindowActive(bool on) { is_test_window_active_ = on; }

  // y replaced by bounds height − (y + height), for rectangles given top-down.
  platform::Rect flippedSubviewRectWithFrameRect(const platform::Rect& r) const;
  bool acceptsFirstMouse(const platform::Event* e) const override;
  // The window-activity test of the hover and scroll events.
  bool canActionMouseEvents() const;

  void mouseDown(const platform::Event* e) override;
  void rightMouseDown(const platform::Event* e) override;
  void otherMouseDown(const platform::Event* e) override;
  void mouseUp(const platform::Event* e) override;
  void rightMouseUp(const platform::Event* e) override;
  void otherMouseUp(const platform::Event* e) override;
  void mouseMoved(const platform::Event* e) override;
  void mouseDragged(const platform::Event* e) override;
  void rightMouseDragged(const platform::Event* e) override;
  void otherMouseDragged(const platform::Event* e) override;
  void scrollWheel(const platform::Event* e) override;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;

 protected:
  // One event through the switches: `self` is the platform's own handler (the superclass path),
  // `send` the same message to another responder.
  using Handler = void (platform::Responder::*)(const platform::Event*);
  void route(const platform::Event* e, Handler handler, bool hover);
  // Sends the message to the next responder when the event and the next responder exist.
  void passToNextResponder(const platform::Event* e, Handler handler) const;
  // Sends the message to callNextResponder when redirecting; answers whether it did.
  bool passToCallNextResponder(const platform::Event* e, Handler handler) const;
  bool isRedirecting() const { return is_call_next_responder_ && callNextResponder() != nullptr; }

 private:
  bool is_init_ = false;
  bool is_mouse_enabled_ = false;
  bool is_call_next_responder_ = false;
  bool is_test_window_active_ = false;
  platform::Responder* call_next_ = nullptr;
  QPointer<QObject> call_next_object_;  // the responder as a QObject, when it is one
  bool call_next_is_object_ = false;
};

class QVCoreEventView : public QVView {
  Q_OBJECT
};

class MyContentView;

class MyContentDelegate {
 public:
  virtual ~MyContentDelegate() = default;
  // Optional: answers false when not implemented.
  virtual bool contentViewLayoutAllSubviews(MyContentView* view, const platform::Rect& bounds) {
    (void)view;
    (void)bounds;
    return false;
  }
};

class MyContentView : public GuardedGeometry<platform::View> {
  Q_OBJECT
 public:
  ~MyContentView() override;
  MyContentDelegate* sizeDelegate() const { return size_delegate_; }
  // Not owned: the delegate clears itself (or outlives the view).
  void setSizeDelegate(MyContentDelegate* delegate) { size_delegate_ = delegate; }
  // Tells the size delegate; never places subviews itself.
  void layoutAllSubviews() override;

 private:
  MyContentDelegate* size_delegate_ = nullptr;
};

class QVImageView : public platform::ImageView {
  Q_OBJECT
 public:
  bool mouseDownCanMoveWindow() const override { return true; }
};
