/*
 * Pointer events drive everything here: entering a field may underline it and puts it in a
 * process-wide slot, and leaving or hiding it clears both. The tracking area made in
 * updateTrackingAreas delivers these events, and drawRect paints the line from the underlined_
 * flag. Whether the user may be picked is asked again at the click, since that user may have left
 * after the pointer came in.
 */
#include "app/chatwidgets/qv_chat_text_field.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>

#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/selector.h"

namespace {

// A QPointer turns null when its field is destroyed, so a deleted field leaves no dangling entry.
QPointer<QVChatTextField>& hovered() {
  static QPointer<QVChatTextField> field;  // main thread only
  return field;
}

}  // namespace

QVChatTextField::~QVChatTextField() {
  if (tracking_) removeTrackingArea(tracking_);
}

void QVChatTextField::initWithFrame(const platform::Rect& frame) {
  platform::TextField::initWithFrame(frame);
  setLineBreakMode(4);  // truncate at the tail
  updateTrackingAreas();
}

QVChatTextField* QVChatTextField::hoveredUserNameField() { return hovered().data(); }

// A new name drops the underline even under the pointer; it can return at the next mouseEntered.
void QVChatTextField::setStringValue(const QString& s) {
  platform::TextField::setStringValue(s.isNull() ? QStringLiteral(" ") : s);
  showUnderline(false);
}

void QVChatTextField::showUnderline(bool on) {
  underlined_ = on;
  update();
}

void QVChatTextField::drawRect(const platform::Rect& dirty) {
  platform::TextField::drawRect(dirty);
  if (!underlined_) return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  // A single line under the name, in its colour, as wide as the name as drawn.
  const platform::Font shown = font().isNull() ? platform::Font::systemFontOfSize(13) : font();
  const QFontMetricsF metrics(shown.qfont());
  // A name 140 wide in a field 100 wide gets a line of 98, from x 2 to the right edge.
  const double width = std::min(metrics.horizontalAdvance(stringValue()), frame().size.width - 2);
  const double y = std::min(frame().size.height - 1.0, 1.0 + metrics.ascent() + 1.5);
  context->fillRect(platform::Rect(2, y, width, 1), textColor().toQColor());
}

bool QVChatTextField::canShowUnderlineStyle() const {
  if (user_id_ == 0) return true;
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (user_id_ == center->myUserID()) return false;
  const QVUserSessionPtr session = center->getUserSessionByID(user_id_);
  return session != nullptr && session->userInfo() != nullptr;
}

void QVChatTextField::updateTrackingAreas() {
  // Without the removal the old area would stay registered beside the new one.
  if (tracking_) removeTrackingArea(tracking_);
  tracking_ = std::make_shared<platform::TrackingArea>(
      bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, this);
  addTrackingArea(tracking_);
}

void QVChatTextField::mouseEntered(const platform::Event* e) {
  if (has_enter_underline_ && canShowUnderlineStyle()) showUnderline(true);
  QVChatTextField* previous = hovered().data();
  if (previous != this) {
    // The slot must still name the previous field here: its mouseExited empties the slot only
    // then, and the next line fills it with this one.
    if (previous != nullptr) previous->mouseExited(e);
    hovered() = this;
  }
}

void QVChatTextField::mouseExited(const platform::Event*) {
  showUnderline(false);
  if (hovered().data() == this) hovered() = nullptr;
}

void QVChatTextField::mouseDown(const platform::Event* e) {
  platform::TextField::mouseDown(e);
  if (!has_enter_underline_ || !canShowUnderlineStyle()) return;
  platform::Window* w = window();
  // The tracking area is active in background windows too, so the key window is checked here.
  if (w == nullptr || !w->isKeyWindow() || target_.isNull() || action_.isEmpty()) return;
  if (!platform::respondsToSelector(target_.data(), action_.constData())) return;
  platform::performSelector(target_.data(), action_.constData(), QVariant::fromValue<QObject*>(this));
}

// mouseExited ignores its event, so null will do.
void QVChatTextField::viewDidHide() { mouseExited(nullptr); }
