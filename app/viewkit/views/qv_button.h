// QVButton: the root of the view kit's buttons. A platform button that can be made deaf to the
// mouse (events go to the next responder), can hand every mouse event to another responder,
// refuses frames holding NaN or infinities (an invalid size still lays out), and carries the
// press and hover flags and the tracking-area switch its owner-drawn subclass drives. Draws
// nothing of its own. Owns nothing but the redirection target's hold. Main thread.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/button.h"

class QVButton : public platform::Button {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;

  bool isMouseDown() const { return is_mouse_down_; }
  void setIsMouseDown(bool on) { is_mouse_down_ = on; }
  bool isMouseEnter() const { return is_mouse_enter_; }
  void setIsMouseEnter(bool on) { is_mouse_enter_ = on; }
  bool isMouseEnabled() const { return is_mouse_enabled_; }
  void setIsMouseEnabled(bool on) { is_mouse_enabled_ = on; }
  bool isCallNextResponder() const { return is_call_next_responder_; }
  void setIsCallNextResponder(bool on) { is_call_next_responder_ = on; }
  // Held strongly in the design; here a responder that is a QObject reads nil once it is gone.
  platform::Responder* callNextResponder() const;
  void setCallNextResponder(platform::Responder* responder);
  bool enableTrackingAreas() const { return enable_tracking_areas_; }
  virtual void setEnableTrackingAreas(bool on) { enable_tracking_areas_ = on; }

  // The guards. setFrame hands a size change to the virtual setFrameSize, as AppKit does.
  void setFrame(const platform::Rect& frame) override;
  void setFrameOrigin(const platform::Point& origin);
  virtual void setFrameSize(const platform::Size& size);
  virtual void layoutAllSubviews() {}

  void viewDidMoveToWindow() override { setNeedsDisplay(true); }
  bool acceptsFirstMouse(const platform::Event* e) const override;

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
  // Redirection applies: isCallNextResponder and a target present.
  bool redirects() const { return is_call_next_responder_ && callNextResponder() != nullptr; }
  // Step 1 of the routing: with the mouse off the event goes to the next responder (when both
  // are present) and true is answered.
  bool passedOnWhileDeaf(void (platform::Responder::*handler)(const platform::Event*), const platform::Event* e);
  // The three-step routing; `own` is the platform button's handler.
  void route(void (platform::Responder::*handler)(const platform::Event*), const platform::Event* e);

 private:
  bool is_mouse_down_ = false;
  bool is_mouse_enter_ = false;
  bool is_mouse_enabled_ = true;
  bool is_call_next_responder_ = false;
  bool enable_tracking_areas_ = true;
  platform::Responder* call_next_responder_ = nullptr;
  QPointer<QObject> call_next_guard_;
  bool guarded_ = false;
};
