/*
 * Moves one live view out of its layout into a borderless window covering a screen, and puts it
 * back afterwards. enter builds the window and hands the view to take, which records superview,
 * neighbour and frame around the move; giveBack uses those records to undo it, and exit then
 * disposes of the window. replaceRegion gives back before it takes, because there is a single set
 * of records. window_ doubles as the on/off state of the mode.
 */
#include "app/meetingwindow/qv_meeting_full_screen_host.h"

#include <algorithm>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/event.h"
#include "app/platform/foundation/notification_center.h"

namespace {

using platform::Rect;

// The host window's content: whatever region it holds fills it and follows its size.
class FullScreenContentView : public platform::View {
 public:
  std::function<void()> didResize;
  // The frames are set after the base call so that they win over its own resizing, and the handler
  // runs last so that it finds the region at its new size.
  void resizeSubviewsWithOldSize(const platform::Size& old_size) override {
    platform::View::resizeSubviewsWithOldSize(old_size);
    const Rect whole(0, 0, bounds().size.width, bounds().size.height);
    for (platform::View* child : subviews()) child->setFrame(whole);
    if (didResize) didResize();
  }
};

// Escape that no view of the region took leaves the mode, as the regions' own Escape does.
class FullScreenWindow : public platform::Window {
 public:
  void keyDown(const platform::Event* e) override {
    if (e != nullptr && e->keyCode == platform::kVK_Escape) {
      platform::NotificationCenter::defaultCenter().postNotificationName(
          QString::fromLatin1(QVMeetingFullScreenHost::kExitNotification), QVariant());
      return;
    }
    platform::Window::keyDown(e);
  }
};

}  // namespace

QVMeetingFullScreenHost::~QVMeetingFullScreenHost() { exit(); }

Rect QVMeetingFullScreenHost::regionFrame() const {
  if (window_.isNull() || window_->contentView() == nullptr) return Rect();
  const platform::Rect b = window_->contentView()->bounds();
  return Rect(0, 0, b.size.width, b.size.height);
}

bool QVMeetingFullScreenHost::enter(platform::View* region, const platform::Screen& screen,
                                    const platform::Color& background) {
  if (isActive() || region == nullptr || region->superview() == nullptr) return false;
  const Rect frame = screen.frame();
  if (frame.size.width <= 0 || frame.size.height <= 0) return false;

  auto* window = new FullScreenWindow();
  window->setClassName(QStringLiteral("QVMeetingFullScreenWindow"));
  window->initWithContentRect(frame, platform::kWindowStyleMaskBorderless);
  auto* content = platform::make<FullScreenContentView>(Rect(0, 0, frame.size.width, frame.size.height));
  content->setWantsLayer(true);
  content->layer()->setBackgroundColor(background.toQColor());
  content->didResize = [this] {
    if (did_resize_) did_resize_();
  };
  window->setContentView(content);
  window->setBackgroundColor(background);
  // take finds the content view through window_, so it is assigned first and cleared again if take
  // fails.
  window_ = window;
  if (!take(region)) {
    window_ = nullptr;
    delete window;
    return false;
  }
  // Read before the new window becomes key; afterwards the earlier key window could no longer be
  // found for exit to reactivate.
  key_before_ = platform::Application::shared()->keyWindow();
  window->makeKeyAndOrderFront();
  window->toggleFullScreen(nullptr);
  return true;
}

bool QVMeetingFullScreenHost::replaceRegion(platform::View* region) {
  if (!isActive() || region == nullptr || region->superview() == nullptr) return false;
  if (region == region_) return true;
  // A view inside the shown region is refused before giveBack runs, so the old region stays on
  // screen.
  if (region_ != nullptr && region->isDescendantOf(region_)) return false;
  giveBack();
  return take(region);
}

bool QVMeetingFullScreenHost::take(platform::View* region) {
  platform::View* home = region->superview();
  platform::View* content = window_ != nullptr ? window_->contentView() : nullptr;
  if (home == nullptr || content == nullptr) return false;
  const std::vector<platform::View*> siblings = home->subviews();
  const auto at = std::find(siblings.begin(), siblings.end(), region);
  // Siblings run from back to front: with [A, region, C] this stores C, and for the last sibling
  // it stores null, meaning topmost.
  next_above_ = at != siblings.end() && at + 1 != siblings.end() ? *(at + 1) : nullptr;
  home_ = home;
  home_frame_ = region->frame();
  region_ = region;
  content->addSubview(region);
  region->setFrame(regionFrame());
  return true;
}

void QVMeetingFullScreenHost::giveBack() {
  QPointer<platform::View> region = region_;
  region_ = nullptr;
  if (region.isNull()) return;
  if (home_.isNull()) {
    // Its place is gone with the layout: the region goes with it rather than with the window.
    region->removeFromSuperview();
    region->deleteLater();
    return;
  }
  home_->addSubview(region);
  // addSubview puts the region on top; it moves below the remembered neighbour only if that view
  // still exists under the same superview.
  if (next_above_ != nullptr && next_above_->superview() == home_) region->stackUnder(next_above_);
  region->setFrame(home_frame_);
  next_above_ = nullptr;
}

void QVMeetingFullScreenHost::exit() {
  if (window_.isNull()) return;
  giveBack();
  QPointer<platform::Window> window = window_;
  // Cleared before the window is ordered out, so isActive is already false and a nested exit
  // returns at once.
  window_ = nullptr;
  window->orderOut();
  // Escape in the window itself may have brought us here: it goes once its event is done.
  window->deleteLater();
  if (key_before_ != nullptr && key_before_->isVisible()) key_before_->makeKeyAndOrderFront();
  key_before_ = nullptr;
}
