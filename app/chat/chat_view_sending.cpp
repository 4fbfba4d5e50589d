// corvane: own unit (its file-local names are also those of another unit in its library)
// The chat panel's sending half: who may write, the keys, the checks before a message leaves,
// the record of a sent message, the host's two switches and the emotion picker.
#include <QtGui/QTextCursor>
#include <QtWidgets/QTextEdit>

#include "app/bridge/qv_meeting_manager.h"
#include "app/chat/qv_meeting_chat_view.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"
#include "app/platform/drawing/image.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr quint64 kArrowRight = 1;
constexpr double kBannerSeconds = 3.0;
// Sized for six columns and six rows: the last column starts at 8 + 29 * 5 = 153 and ends at 177,
// the last row ends 8 + 30 * 5 + 24 = 182 below the top, which leaves a margin of 8 on both sides.
// A table of more than 36 emotions needs a larger height.
constexpr double kPickerWidth = 185;
constexpr double kPickerHeight = 190;

QVMeetingCenter* center() { return QVMeetingCenter::sharedInstance(); }

bool isReturn(const platform::Event& e) {
  return e.keyCode == platform::kVK_Return || e.keyCode == platform::kVK_ANSI_KeypadEnter;
}

}  // namespace

// ---- Switches and placeholder ----------------------------------------------------------------

void QVMeetingChatView::updateChatMessageCheckButtonState() {
  // The two switches are laid out on the same spot, so at most one pair may be visible: the public
  // one while the target is everybody (id 0), the private one while it is a single person. Someone
  // who is not the host sees neither.
  if (check_public_.isNull() || check_private_.isNull()) return;
  const bool host = center()->isMyUserRoleOrganizer();
  const bool everybody = send_target_id_ == 0;
  check_public_->setHidden(!host || !everybody);
  label_public_->setHidden(!host || !everybody);
  check_private_->setHidden(!host || everybody);
  label_private_->setHidden(!host || everybody);
  // The state is taken from the room and not from the last click, even for a hidden switch.
  // checkMessageButtonClicked relies on this to undo a click that could not be carried out.
  check_public_->setState(center()->broadcastRoomEnablePublicChat() ? 1 : 0);
  check_private_->setState(center()->broadcastRoomEnablePrivateChat() ? 1 : 0);
}

// Changes the hint and nothing else: the input stays editable here, and a ban is enforced in
// textViewBecomeFirstResponder and again when sending. Call it after a change of target, role or
// room setting, as the text depends on all three.
void QVMeetingChatView::updateChatMessageTextInputViewState() {
  if (input_.isNull()) return;
  const bool everybody = send_target_id_ == 0;
  const bool allowed = everybody ? center()->broadcastRoomEnablePublicChat() : center()->broadcastRoomEnablePrivateChat();
  // Fills the %1 of the two ban texts. The host reads "(我)" after the word for host; for anyone
  // else the marker is replaced with nothing.
  const QString me = center()->isMyUserRoleOrganizer() ? QStringLiteral(" (我) ") : QString();
  if (allowed) {
    input_->setPlaceholder(QStringLiteral("输入消息..."));
  } else {
    input_->setPlaceholder((everybody ? QStringLiteral("主持人%1已经已禁止群聊") : QStringLiteral("主持人%1已经已禁止私聊")).arg(me));
  }
}

// Serves both switches and tells them apart by pointer. The box already shows the new value when
// this runs, so its state is what goes to the room; a sender that is not a button is ignored.
void QVMeetingChatView::checkMessageButtonClicked(const QVariant& sender) {
  auto* check = qobject_cast<platform::Button*>(sender.value<QObject*>());
  if (check == nullptr) return;
  platform::log(QStringLiteral("checkTag: %1, state: %2").arg(check->tag()).arg(check->state()));
  // Without a connection the room cannot learn of the change, so the box goes back to the value
  // the room still has.
  if (!center()->checkIsInternetConnectionReachability(QVariant::fromValue<QObject*>(title_container_.data()))) {
    showDismissWarningMessage(center()->reachabilityStringInfo());
    updateChatMessageCheckButtonState();
    return;
  }
  QVMeetingManager* manager = center()->broadcastManager();
  if (manager == nullptr) return;
  if (check == check_public_.data()) manager->setBroadcastInfo(QStringLiteral("room.enable.public.chat"), check->state() != 0 ? 1 : 0);
  if (check == check_private_.data()) manager->setBroadcastInfo(QStringLiteral("room.enable.private.chat"), check->state() != 0 ? 1 : 0);
}

// Blue banner for a notice, against the red one for a refusal. Both hang on the title bar for
// kBannerSeconds, and a null text is turned into an empty one before it is handed over.
void QVMeetingChatView::showDismissNormalMessage(const QString& text) {
  QVDismissAlertController::showDismissAlertMessageWithDuration(
      text.isNull() ? QStringLiteral("") : text, Color::whiteColor(),
      Color::colorWithDeviceRed(16 / 255.0, 95 / 255.0, 172 / 255.0, 0.85), title_container_.data(), kBannerSeconds);
}

// Unlike the blue notice this one also goes to the log, so a refused send or switch can be traced
// afterwards.
void QVMeetingChatView::showDismissWarningMessage(const QString& text) {
  platform::log(QStringLiteral("chat: warning %1").arg(text));
  QVDismissAlertController::showDismissAlertMessageWithDuration(
      text.isNull() ? QStringLiteral("") : text, Color::whiteColor(),
      Color::colorWithDeviceRed(195 / 255.0, 42 / 255.0, 50 / 255.0, 0.85), title_container_.data(), kBannerSeconds);
}

// ---- Input ---------------------------------------------------------------------------------

std::optional<bool> QVMeetingChatView::textViewBecomeFirstResponder(platform::TextView*) {
  // Answers whether the input may take the keys, by the room setting that matches the target:
  // private for a person, public for id 0.
  const bool allowed = send_target_id_ != 0 ? center()->broadcastRoomEnablePrivateChat()
                                            : center()->broadcastRoomEnablePublicChat();
  if (allowed) return true;
  QPointer<QVChatTextView> input(input_);
  // A refusal also drops the draft, so text typed before the ban does not stay behind. The guarded
  // pointer covers an input that is destroyed before the block gets its turn.
  QVDispatchThreadHelp::callInMainThread([input] {
    if (!input) return;
    input->setString(QStringLiteral(""));
    input->update();
  });
  return false;
}

// Return and keypad Enter send; with Control or Command (Super) they break the line; with Shift
// or Option they do nothing.
std::optional<bool> QVMeetingChatView::textViewShouldKeyDown(platform::TextView* view, const platform::Event& e) {
  // True hands the key to the text view as usual, false means it has been dealt with here. Control
  // and Command are tested before Shift and Option, so Control+Shift+Return breaks the line
  // instead of being swallowed.
  if (!isReturn(e)) return true;
  const quint64 flags = e.modifierFlags;
  if ((flags & (platform::kControlKeyMask | platform::kCommandKeyMask)) != 0) {
    // textCursor() returns a copy, but its edit goes into the shared document, at the caret and in
    // place of any selection. The break must be inserted by hand because the false below keeps the
    // key from the view.
    if (auto* text = qobject_cast<platform::TextView*>(view)) text->textEdit()->textCursor().insertText(QStringLiteral("\n"));
    return false;
  }
  if ((flags & (platform::kShiftKeyMask | platform::kAlternateKeyMask)) != 0) return false;
  textInputViewChatSendButtonDidPress();
  return false;
}

// Catches a plain Return that arrives at the panel itself and sends the draft through the same
// handler as the input does, so the same checks apply. With an empty input or a modifier held,
// nothing is added to what the base class did.
void QVMeetingChatView::keyDown(const platform::Event* e) {
  QVView::keyDown(e);
  const quint64 modifiers = platform::kShiftKeyMask | platform::kControlKeyMask | platform::kAlternateKeyMask |
                            platform::kCommandKeyMask;
  if (e != nullptr && isReturn(*e) && (e->modifierFlags & modifiers) == 0 && !input_.isNull() &&
      !input_->string().isEmpty()) {
    textViewShouldKeyDown(input_, *e);
  }
}

// Runs on each change of the document, including those made by code. Cutting the tail changes the
// document too and so calls this again from inside; that inner call finds the length at or below
// the limit and stops there.
void QVMeetingChatView::textDidChange() {
  if (input_.isNull()) return;
  const QString text = input_->string();
  if (QVStateButton* send = input_->chatSendButton()) send->setHidden(text.isEmpty());
  if (text.size() > kMaxInputLength) {
    showDismissNormalMessage(QStringLiteral("超出聊天消息的最大字符数量"));
    cutInputTail();
  }
}

// The tail goes in place, so the emotions kept stay pictures; a surrogate pair is not split.
void QVMeetingChatView::cutInputTail() {
  // The offset found in string() is used as a position in the document, so the two must count
  // alike, with a picture as one character.
  const QString text = input_->string();
  int cut = kMaxInputLength;
  // Needs a text longer than the limit, which textDidChange has checked; otherwise at(cut) would
  // be out of range. When the pair sits at limit - 1 and limit, the cut moves back by one and the
  // whole pair goes.
  if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
  QTextCursor cursor(input_->textEdit()->document());
  cursor.setPosition(cut);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

// ---- Sending -------------------------------------------------------------------------------

void QVMeetingChatView::textInputViewChatSendButtonDidPress(const QVariant&) {
  // The send button and the Return key both end here. A refusal at any step returns with the draft
  // still in the input; it is cleared at the end, once the engine has accepted the message.
  if (input_.isNull()) return;
  // Taken before the checks, so the time noted for the message is that of the key press and
  // includes what the sending itself costs.
  const qint64 pressed = platform::Clock::steadyNs();
  const bool everybody = send_target_id_ == 0;
  if (!everybody && !center()->broadcastRoomEnablePrivateChat()) {
    showDismissWarningMessage(QStringLiteral("私聊功能已设置为禁止"));
    return;
  }
  if (everybody && !center()->broadcastRoomEnablePublicChat()) {
    showDismissWarningMessage(QStringLiteral("群聊功能已设置为禁止"));
    return;
  }
  const QString text = input_->string();
  // An input with nothing in it is passed over silently, while one holding just spaces or line
  // breaks gets a warning further down, since the user did type something.
  if (text.isEmpty()) return;
  if (!center()->checkIsInternetConnectionReachability(QVariant::fromValue<QObject*>(title_container_.data()))) {
    showDismissWarningMessage(center()->reachabilityStringInfo());
    return;
  }
  if (text.trimmed().isEmpty()) {
    showDismissWarningMessage(QStringLiteral("发送内容不能为空，请重新输入"));
    return;
  }
  // This is the user's own permission, apart from the room's two switches: it can forbid writing
  // even when both are on.
  if (!center()->isChattingEnabled()) {
    showDismissWarningMessage(QStringLiteral("您的聊天功能已设置为禁止"));
    return;
  }
  // A null record needs no message here: for a receiver who is no longer found, senderChatMessage
  // has already shown one.
  const YWChatMessageInfoPtr record = callRealSendMessage();
  if (!record) return;
  QVMeetingManager* manager = center()->broadcastManager();
  if (record->messageType == YWChatMessageInfo::kPublic) {
    if (!center()->broadcastRoomEnablePublicChat()) {
      showDismissWarningMessage(QStringLiteral("群聊功能已设置为禁止"));
      return;
    }
    // The type chose the branch above, so it may change to kMine only now. From here on the
    // receiver fields are what tells whom the message went to.
    record->messageType = YWChatMessageInfo::kMine;
    // A missing manager counts as a failed send. The record is then dropped: it enters neither the
    // stored list nor the shown one, so the panel does not display a message that was not sent.
    if (manager == nullptr || !manager->sendMessageToPublic(record->chatMessage)) {
      showSendFailure(true);
      return;
    }
    public_list_.push_back(record);
    insertMessageToShowList(record, true);
  } else {
    if (!center()->broadcastRoomEnablePrivateChat()) {
      showDismissWarningMessage(QStringLiteral("私聊功能已设置为禁止"));
      return;
    }
    record->messageType = YWChatMessageInfo::kMine;
    // The receiver comes from the record, not from send_target_id_, so the message goes to the
    // person whose name the record carries.
    if (manager == nullptr || !manager->sendMessageToPrivate(record->chatMessage, record->receiveUserID)) {
      showSendFailure(false);
      return;
    }
    private_list_.push_back(record);
    insertMessageToShowList(record, false);
  }
  // Noted under the record's id after the send has succeeded, but with the time of the key press;
  // it has an effect only while the state file is installed.
  noteSendKey(record, pressed);
  input_->setString(QStringLiteral(""));
  input_->chatSendButton()->setHidden(true);
}

// Shown beside the target selector, and not as a banner, for both kinds of failure. The draft is
// untouched, so it can be sent again.
void QVMeetingChatView::showSendFailure(bool everybody) {
  // Without a chat session no retry can help: the text says so rather than "try again later".
  const bool no_session = !center()->moduleInitChat();
  QString text;
  if (no_session) {
    text = everybody ? QStringLiteral("本次会议没有聊天会话，群聊消息无法发送")
                     : QStringLiteral("本次会议没有聊天会话，私聊消息无法发送");
  } else {
    text = everybody ? QStringLiteral("群聊消息发送失败，请稍后重试") : QStringLiteral("私聊消息发送失败，请稍后重试");
  }
  target_selector_->showDismissPopoverErrorsMessage(text, kArrowRight);
  // Shared by all panels of the process. The first failure without a session is logged and sets
  // the flag, later ones return before the log; a refusal by the engine is logged each time. The
  // user sees the message in every case.
  static bool told_no_session = false;
  if (no_session && told_no_session) return;
  told_no_session = told_no_session || no_session;
  platform::log(no_session ? QStringLiteral("chat: no chat session in this meeting, nothing can be sent")
                           : QStringLiteral("chat: the engine refused a message"));
}

// Builds the record and sends nothing. Id 0 gives a public record; any other id gives a private
// one, and if that person's session is gone "to" stays null, which senderChatMessage answers with
// an error and a null record.
YWChatMessageInfoPtr QVMeetingChatView::callRealSendMessage() {
  if (input_.isNull() || input_->string().isEmpty()) return nullptr;
  const YWChatMessagePtr message = getCurrentChatMessage();
  const QVUserSessionPtr mine = center()->getUserSessionByID(center()->myUserID());
  YWUserInfoPtr to;
  if (send_target_id_ != 0) {
    const QVUserSessionPtr target = center()->getUserSessionByID(send_target_id_);
    if (target) to = target->userInfo();
  }
  return senderChatMessage(message, mine ? mine->userInfo() : nullptr, to,
                           send_target_id_ != 0 ? YWChatMessageInfo::kPrivate : YWChatMessageInfo::kPublic);
}

YWChatMessageInfoPtr QVMeetingChatView::senderChatMessage(const YWChatMessagePtr& message, const YWUserInfoPtr& from,
                                                          const YWUserInfoPtr& to, int64_t type) {
  // Relies on kPrivate being the lowest type value and kSystem the highest; a new type must lie
  // between them to be accepted.
  if (type < YWChatMessageInfo::kPrivate || type > YWChatMessageInfo::kSystem) return nullptr;
  auto info = std::make_shared<YWChatMessageInfo>();
  // The wall clock counts microseconds and Qt wants milliseconds: 1700000000123456 becomes
  // 1700000000123.
  info->sendDate = QDateTime::fromMSecsSinceEpoch(platform::Clock::wallUs() / 1000);
  // The number and its text form must stay the same value. The text is the key under which the
  // send time and the row's cell are looked up, so two messages must not share it.
  info->idValue = YWRichParserEvent::timeNowValue();
  info->strID = QString::number(info->idValue);
  info->messageType = type;
  info->chatMessage = message;
  if (from) {
    info->senderUserID = from->userID;
    info->senderUserName = from->userName;
  }
  // Comes after the block for "from" because it overrides it: one's own message shows "我" in place
  // of the user name.
  if (type == YWChatMessageInfo::kMine) {
    info->senderUserID = center()->myUserID();
    info->senderUserName = QStringLiteral("我");
  }
  if (to) {
    info->receiveUserID = to->userID;
    info->receiveUserName = to->userName;
  }
  // A public record gets receiver 0 and "所有人" whatever "to" holds, matching the id the panel uses
  // for everybody. The other types cannot do without a receiver.
  if (type == YWChatMessageInfo::kPublic) {
    info->receiveUserID = 0;
    info->receiveUserName = QStringLiteral("所有人");
  } else if (!to) {
    target_selector_->showDismissPopoverErrorsMessage(QStringLiteral("查询用户失败，请确认用户是否在会议中"), kArrowRight);
    return nullptr;
  }
  info->receiveTime = info->sendDate.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
  // Content and style are both parsed from this one markup, so they describe the same text. A null
  // message gives an empty markup and still yields a record.
  const QString markup = message ? message->richText : QString();
  info->chatContent = YWRichParserEvent::sharedInstance()->getChatParserRichText(markup);
  info->contentStyle = YWRichParserEvent::getChatContentStyle(markup);
  return info;
}

// ---- Emotion picker ------------------------------------------------------------------------

void QVMeetingChatView::chatEmojiSelectButtonDidPress(const QVariant&) {
  // The button works as a toggle. The pointer is cleared at once because deleteLater leaves the
  // object alive until the event loop runs, and a quick second press must not find it.
  if (!emoji_popover_.isNull() && emoji_popover_->isShown()) {
    emoji_popover_->close();
    emoji_popover_->deleteLater();
    emoji_popover_ = nullptr;
    return;
  }
  if (!emoji_popover_.isNull()) emoji_popover_->deleteLater();  // closed by a click outside it
  const YWRichParserEvent* table = YWRichParserEvent::sharedInstance();
  auto controller = std::make_unique<platform::ViewController>();
  auto* grid = platform::make<QVView>(Rect(0, 0, kPickerWidth, kPickerHeight));
  controller->setView(grid);
  const QVariantList& emotions = table->emojiArray();
  // Six to a row, with steps of 29 across and 30 down. Index 0 lands at x 8, y 190 - 8 - 24 = 158;
  // index 7 is column 1, row 1, at x 37, y 190 - 38 - 24 = 128.
  for (int i = 0; i < emotions.size(); ++i) {
    const QVariantMap entry = emotions.at(i).toMap();
    // The file name is the entry's first value. first() must not be called on an empty map, hence
    // the test.
    const QString file = entry.isEmpty() ? QString() : entry.first().toString();
    // The grid counts from the top: the view is not flipped.
    const Rect place(8 + 29 * (i % 6), kPickerHeight - (8 + 30 * (i / 6)) - 24, 24, 24);
    auto* button = platform::make<QVStateButton>(place);
    button->setTitle(QString());
    button->setIsImageScale(true);
    button->setImageNormal(QVImageData::imageDataWithImage(platform::Image::imageWithContentsOfFile(table->imagePath(file))));
    // The tag is the index in the emotion table; didSelectEmojiFace reads it back, so the grid
    // must keep the table's order.
    button->setTag(i);
    button->setTarget(this);
    button->setAction("didSelectEmojiFace");
    grid->addSubview(button);
  }
  emoji_popover_ = new YWCustomPopOver(Rect(0, 0, kPickerWidth, kPickerHeight), std::move(controller));
  // The panel owns the popover, so an open picker goes away with it.
  emoji_popover_->setParent(this);
  // Anchored at the button itself, as the style bar beside it is: the arrow points at the smiley
  // and the picker stands right above it (a rectangle placed off the button put it far from it).
  emoji_popover_->showRelativeToRect(emoji_button_->bounds(), emoji_button_, 3);
}

void QVMeetingChatView::didSelectEmojiFace(const QVariant& sender) {
  auto* button = qobject_cast<platform::Button*>(sender.value<QObject*>());
  if (!emoji_popover_.isNull()) {
    // The clicked button lives inside this popover. Deferred deletion keeps it alive until the
    // handler is done, so its tag can still be read below.
    emoji_popover_->close();
    emoji_popover_->deleteLater();
    emoji_popover_ = nullptr;
  }
  if (button != nullptr) insertEmotion(int(button->tag()));
  // Typing goes on in the input, so Return sends what now holds the emotion: the picker had the
  // keys, and its window is gone.
  if (platform::Window* w = window(); w != nullptr && !input_.isNull()) {
    if (!w->isKeyWindow()) w->makeKeyAndOrderFront();
    w->makeFirstResponder(input_);
  }
}

void QVMeetingChatView::insertEmotion(int index) {
  const QVariantList& emotions = YWRichParserEvent::sharedInstance()->emojiArray();
  // The index comes from a button's tag and is checked against the table. A bad index, an empty
  // entry or an emotion without a picture leaves the input as it was.
  if (input_.isNull() || index < 0 || index >= emotions.size()) return;
  const QVariantMap entry = emotions.at(index).toMap();
  if (entry.isEmpty()) return;
  const QString path = YWRichParserEvent::sharedInstance()->imagePath(entry.first().toString());
  if (path.isEmpty()) return;
  input_->insertText(platform::AttributedString::attachment(path));
}

// ---- Style bar -------------------------------------------------------------------------------

void QVMeetingChatView::chatStyleButtonDidPress(const QVariant&) {
  // Same toggle as the emotion picker, with its own popover.
  if (!style_popover_.isNull() && style_popover_->isShown()) {
    style_popover_->close();
    style_popover_->deleteLater();
    style_popover_ = nullptr;
    return;
  }
  if (!style_popover_.isNull()) style_popover_->deleteLater();
  auto controller = std::make_unique<platform::ViewController>();
  auto* bar = platform::make<QVChatPenSelectView>(Rect(0, 0, QVChatPenSelectView::kWidth, QVChatPenSelectView::kHeight));
  // The bar opens with the style now in force, so earlier choices show when it is opened again.
  bar->setStyle(style_);
  QPointer<QVMeetingChatView> self(this);
  // Each choice replaces the value under its key and leaves the others alone. The guarded pointer
  // is needed because the bar keeps this function and may call it when the panel is gone.
  bar->setStyleSink([self](const QString& key, const QString& value) {
    if (self) self->style_.insert(key, value);
  });
  controller->setView(bar);
  style_view_ = bar;
  style_popover_ = new YWCustomPopOver(Rect(0, 0, QVChatPenSelectView::kWidth, QVChatPenSelectView::kHeight),
                                       std::move(controller));
  style_popover_->setParent(this);
  style_popover_->showRelativeToRect(style_button_->bounds(), style_button_, 3);
}
