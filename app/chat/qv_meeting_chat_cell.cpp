/*
 * Lays out one chat message as a line of four parts, sender, linking word, receiver and closing
 * word, with the message text below. Filling a cell stores the message, works out which side it
 * belongs on, renames or rebuilds the parts and lays them out again. The text view comes from
 * outside through setMessageContent, and the cell positions it and disposes of it. A click on a
 * name is posted as a notification with the user's id, except in a preview. The views are held by
 * guarded pointers, so one deleted elsewhere reads as null.
 */
#include "app/chat/qv_meeting_chat_cell.h"

#include <algorithm>

#include "app/meeting/state/qv_meeting_center.h"
#include "app/shell/qv_application_config.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/contorl_utility.h"

using platform::Color;
using platform::Rect;
using platform::Size;

namespace {

const Color kGrey = Color::colorWithDeviceBytes(0x66, 0x66, 0x66);
const Color kBlue = Color::colorWithDeviceBytes(0x4A, 0x90, 0xE2);
// A name shortened to fit the line is not made narrower than this.
constexpr double kLeastName = 20;

// The current name in the session wins over the one stored with the message, so a renamed user
// appears under the new name. The stored name serves once the session is gone, for the local user
// too.
QString shownName(int64_t userID, const QString& stored) {
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(userID);
  if (session != nullptr && session->userInfo() != nullptr && !session->userInfo()->userName.isNull()) {
    return userID == center->myUserID() ? QStringLiteral("我") : session->userInfo()->userName;
  }
  return stored;
}

// Replaces only a null string; an empty string that is not null passes through unchanged.
QString orSpace(const QString& text) { return text.isNull() ? QStringLiteral(" ") : text; }

Size frameSizeOf(const platform::View* v) { return v != nullptr ? v->frame().size : Size(0, 0); }

}  // namespace

platform::Font QVMeetingChatCell::labelFont() {
  const QFont font = QVApplicationConfig::sharedInstance()->chatInputFontOfSize(13);
  const platform::Font named = platform::Font::fontWithName(font.family(), 13);
  // The configured family may not be available under that name, and the system font of the same
  // size then takes its place.
  return named.isNull() ? platform::Font::systemFontOfSize(13) : named;
}

QVMeetingChatCell::~QVMeetingChatCell() {
  // A text view of this cell dies with it, as Qt deletes children: taking it out first would
  // walk the window's whole focus chain for every dropped cell while the list scrolls.
  if (!content_.isNull() && isAncestorOf(content_.data())) return;
  removeAllTextViews();
}

void QVMeetingChatCell::initWithFrame(const Rect& frame) {
  QVTableCellView::initWithFrame(frame);
  // No highlight frame: the base's installation does not run.
}

QString QVMeetingChatCell::senderText(const YWChatMessageInfo& info) {
  return shownName(info.senderUserID, info.senderUserName);
}

QString QVMeetingChatCell::receiverText(const YWChatMessageInfo& info) {
  // Receiver id 0 means the message went to everyone, so no session is looked up.
  if (info.receiveUserID == 0) return QStringLiteral("所有人");
  return shownName(info.receiveUserID, info.receiveUserName);
}

void QVMeetingChatCell::resetMessageInfo(const YWChatMessageInfoPtr& info) {
  if (!info) return;
  info_ = info;
  const int64_t me = QVMeetingCenter::sharedInstance()->myUserID();
  // Both conditions must hold for the message to be set on the right: the type says it is the
  // local user's, and the sender id agrees.
  from_me_ = info->messageType == YWChatMessageInfo::kMine && info->senderUserID == me;
  // Reuse needs all four parts. If the sender is renamed but the receiver cannot be, the code
  // falls through and replaces both, so no half-updated line remains.
  if (!to_.isNull() && !say_.isNull() && renameInPlace(sender_.data(), senderText(*info), info->senderUserID) &&
      renameInPlace(receiver_.data(), receiverText(*info), info->receiveUserID)) {
    // Needed even when just the names changed: new widths move the parts after them, and the
    // message may now belong on the other side.
    layoutAllSubviews();
    return;
  }
  removeAllCellLabels();
  to_ = textLabel(QStringLiteral("对"));
  say_ = textLabel(QStringLiteral("说："));
  // The tags 1 and 2 tell cellClickUserName which of the two names was pressed.
  sender_ = nameView(senderText(*info), 1, info->senderUserID, kGrey);
  receiver_ = nameView(receiverText(*info), 2, info->receiveUserID, kBlue);
  for (platform::View* v : {to_.data(), say_.data(), sender_.data(), receiver_.data()}) addSubview(v);
  layoutAllSubviews();
}

// A cell filled again (the list gives a spare cell to another message) keeps its name fields
// and only renames them: taking a view out of the window walks the window's whole focus chain.
bool QVMeetingChatCell::renameInPlace(platform::View* view, const QString& text, qint64 userID) {
  auto* field = qobject_cast<QVChatTextField*>(view);
  // False when there is no view yet or it is not a QVChatTextField, which makes the caller build
  // new parts.
  if (field == nullptr) return false;
  const QString shown = orSpace(text);
  field->setFrameSize(nameSizeOf(shown));
  field->setStringValue(shown);
  field->setUserID(userID);
  return true;
}

// Shared by nameView and renameInPlace so that a renamed field gets the same size as a new one:
// text of 50 by 16 gives 54 by 18.
Size QVMeetingChatCell::nameSizeOf(const QString& shown) {
  const QSizeF size = NSContorlUtility::sizeForText(shown, labelFont());
  return Size(size.width() + 4, size.height() + 2);
}

platform::View* QVMeetingChatCell::textLabel(const QString& text) {
  const QString shown = orSpace(text);
  // Fixed words add the same 4 to the width as names do, but take the full title height.
  const QSizeF size = NSContorlUtility::sizeForText(shown, labelFont());
  auto* label = platform::make<QVBaseTextField>(Rect(0, 0, size.width() + 4, titleHeight()));
  label->setBordered(false);
  label->setBezeled(false);
  label->setEditable(false);
  label->setSelectable(false);
  label->setDrawsBackground(false);
  label->setFont(QVBaseFont::fontWithNSFont(labelFont()));
  label->setTextColor(kGrey);
  label->setLineBreakMode(4);
  label->setStringValue(shown);
  return label;
}

platform::View* QVMeetingChatCell::nameView(const QString& text, qint64 tag, qint64 userID, const Color& color) {
  const QString shown = orSpace(text);
  const Size size = nameSizeOf(shown);
  auto* field = platform::make<QVChatTextField>(Rect(0, 0, size.width, size.height));
  field->setBordered(false);
  field->setBezeled(false);
  field->setEditable(false);
  field->setSelectable(false);
  field->setDrawsBackground(false);
  field->setFont(labelFont());
  field->setTextColor(color);
  field->setStringValue(shown);
  field->setTag(tag);
  field->setUserID(userID);
  field->setHasEnterUnderlineStyle(true);
  // A press comes back to this cell by method name, so renaming cellClickUserName means changing
  // the action string too.
  field->setTarget(this);
  field->setAction("cellClickUserName");
  return field;
}

void QVMeetingChatCell::layoutAllSubviews() {
  if (!info_) return;
  Size sender = frameSizeOf(sender_.data());
  Size receiver = frameSizeOf(receiver_.data());
  const Size to = frameSizeOf(to_.data());
  const Size say = frameSizeOf(say_.data());
  const double width = frame().size.width;
  const double total = sender.width + to.width + receiver.width + say.width;
  // The line keeps leftSpace() free on both sides. With a width of 300 and a space of 10, the four
  // parts may take 280.
  const double available = width - 2 * leftSpace();
  if (total > available) {
    const double excess = total - available;
    if (receiver.width < sender.width) sender.width = std::max(sender.width - excess, kLeastName);
    if (sender.width < receiver.width) receiver.width = std::max(receiver.width - excess, kLeastName);
  }
  const double top = 4;
  // Sizes and views are listed in the same left-to-right order, which the loop below relies on.
  const double widths[] = {sender.width, to.width, receiver.width, say.width};
  const double heights[] = {sender.height, to.height, receiver.height, say.height};
  platform::View* views[] = {sender_.data(), to_.data(), receiver_.data(), say_.data()};
  // The local user's messages end at the right margin. With a width of 300, a space of 10 and
  // parts adding up to 120, x starts at 170; for others it starts at 10.
  double x = from_me_ ? width - leftSpace() - (widths[0] + widths[1] + widths[2] + widths[3]) : leftSpace();
  for (int i = 0; i < 4; ++i) {
    if (views[i] != nullptr) views[i]->setFrame(Rect(x, top, widths[i], heights[i]));
    // x advances even for a missing part, whose width is 0, so no gap is left.
    x += widths[i];
  }
  if (content_.isNull()) return;
  const Size content = content_->frame().size;
  const double content_x = from_me_ ? width - leftSpace() - content.width : leftSpace();
  // Only the position changes; the text view keeps the size its maker measured.
  content_->setFrame(Rect(content_x, titleHeight() + lineSpace(), content.width, content.height));
}

void QVMeetingChatCell::drawRect(const Rect& dirty) {
  QVTableCellView::drawRect(dirty);
  if (!first_paint_) return;
  // The callback is moved out and the member cleared before the call, so it runs once. It may also
  // set a new callback or cause another paint without being run again or overwritten. The explicit
  // null is needed because a moved-from std::function has no guaranteed state.
  const std::function<void()> painted = std::move(first_paint_);
  first_paint_ = nullptr;
  painted();
}

// Stores the pointer and nothing more: the caller adds the view to the cell and first removes the
// old one with removeAllTextViews.
void QVMeetingChatCell::setMessageContent(platform::TextView* view) {
  if (view == content_.data()) return;
  content_ = view;
}

void QVMeetingChatCell::removeAllTextViews() {
  if (content_.isNull()) return;
  platform::TextView* view = content_.data();
  // The member is cleared before the view leaves its parent, so a layout triggered by the removal
  // no longer finds it.
  content_ = nullptr;
  view->removeFromSuperview();
  // Deletion waits for the event loop, because this can run while the view is still handling an
  // event.
  view->deleteLater();
}

void QVMeetingChatCell::removeAllCellLabels() {
  // Goes through the guarded pointers themselves, so each is set to null as its view is removed
  // and the next fill starts with none.
  for (QPointer<platform::View>* held : {&to_, &say_, &sender_, &receiver_}) {
    if (held->isNull()) continue;
    platform::View* view = held->data();
    *held = nullptr;
    view->removeFromSuperview();
    view->deleteLater();
  }
}

void QVMeetingChatCell::cellClickUserName(const QVariant& sender) {
  auto* field = qobject_cast<QVChatTextField*>(sender.value<QObject*>());
  if (field == nullptr || only_preview_) return;
  // info_ is set by then, since name fields are created only after resetMessageInfo has stored a
  // message. A tag other than 1 or 2 gives target 0.
  const int64_t target = field->tag() == 1 ? info_->senderUserID : field->tag() == 2 ? info_->receiveUserID : 0;
  // The field is held weakly and the message strongly. If the field is deleted before the closure
  // runs, the notification still carries the message and the target id, without the field and its
  // text.
  QPointer<QVChatTextField> clicked(field);
  const YWChatMessageInfoPtr info = info_;
  QVDispatchThreadHelp::callInMainThread([clicked, info, target] {
    QVariantMap object;
    if (clicked) {
      object.insert(QStringLiteral("textField"), QVariant::fromValue<QObject*>(clicked.data()));
      object.insert(QStringLiteral("textUserName"), clicked->stringValue());
    }
    if (info) object.insert(QStringLiteral("messageInfo"), QVariant::fromValue(info));
    object.insert(QStringLiteral("selectTargetID"), QString::number(target));
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        QStringLiteral("QVMeetingChatCell_cellClickUserName:"), object, QVariantMap(), false);
  });
}

// A single press is swallowed here and does not reach the base class; a double click does.
void QVMeetingChatCell::mouseDown(const platform::Event* e) {
  if (e != nullptr && e->clickCount >= 2) QVTableCellView::mouseDown(e);
}

// Undoes the filter of the normal cell, so single presses reach the base class as well.
void QVMeetingChatPreview::mouseDown(const platform::Event* e) { QVTableCellView::mouseDown(e); }

// Leaves out the tag, user id, target and action, so a name in a preview is plain text that does
// not respond to clicks.
platform::View* QVMeetingChatPreview::nameView(const QString& text, qint64, qint64, const Color& color) {
  const QString shown = orSpace(text);
  const Size size = nameSizeOf(shown);
  auto* label = platform::make<QVBaseLabel>(Rect(0, 0, size.width, size.height));
  label->setFont(QVBaseFont::fontWithNSFont(labelFont()));
  label->setTextColor(color);
  label->setTextAlignment(0);
  label->setText(shown);
  return label;
}
