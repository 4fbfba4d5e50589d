// The chat panel's "chat" section of the test state file (PELTRIX_TEST_STATE_FILE), written only
// while that file is installed: the list as shown, after each reload and each first paint of a
// message row, as
//   {"list": [x, y, w, h], "rows": [{"kind": "time", "date": "…"} |
//    {"kind": "message", "id": "…", "type": "public|private|panelist|mine|system",
//     "senderID": N, "sender": "…", "receiverID": N, "receiver": "…", "runs": […], "style": […],
//     "steadyNs": N, "frame": [x, y, w, h]}, …]}
// "steadyNs" is the monotonic clock at the send key of one's own message, at the first paint of
// another's (0 before it); "list" and "frame" are the list's visible part and a shown row, in the
// chat window's pixels (a row without a shown cell has no frame).
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include "app/chat/qv_meeting_chat_view.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/platform/foundation/clock.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

QJsonArray jsonStrings(const QVariantList& list) {
  QJsonArray out;
  for (const QVariant& value : list) out.append(value.toString());
  return out;
}

QJsonArray frameInWindow(const QWidget* widget) {
  const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
  return QJsonArray{at.x(), at.y(), widget->width(), widget->height()};
}

QString typeName(int64_t type) {
  switch (type) {
    case YWChatMessageInfo::kPrivate: return QStringLiteral("private");
    case YWChatMessageInfo::kPublic: return QStringLiteral("public");
    case YWChatMessageInfo::kPanelist: return QStringLiteral("panelist");
    case YWChatMessageInfo::kMine: return QStringLiteral("mine");
    default: return QStringLiteral("system");
  }
}

}  // namespace

void QVMeetingChatView::noteSendKey(const YWChatMessageInfoPtr& info, qint64 pressedNs) {
  if (info && QVAttendeeStateFile::isInstalled()) shown_at_.insert(info->strID, pressedNs);
}

void QVMeetingChatView::watchFirstPaint(QVMeetingChatCell* cell, const QString& strID) {
  if (!QVAttendeeStateFile::isInstalled() || shown_at_.contains(strID)) return;
  QPointer<QVMeetingChatView> self(this);
  cell->setFirstPaintHandler([self, strID] {
    if (!self || self->shown_at_.contains(strID)) return;
    self->shown_at_.insert(strID, platform::Clock::steadyNs());
    self->scheduleStateWrite();
  });
}

// A burst of reloads and paints costs one write, after the table has laid its rows out.
void QVMeetingChatView::scheduleStateWrite() {
  if (state_queued_ || !QVAttendeeStateFile::isInstalled()) return;
  state_queued_ = true;
  QPointer<QVMeetingChatView> self(this);
  QVDispatchThreadHelp::callInMainThread([self] {
    if (!self) return;
    self->state_queued_ = false;
    QVAttendeeStateFile::setSection(QStringLiteral("chat"), self->stateSection());
  });
}

QJsonObject QVMeetingChatView::stateSection() const {
  QJsonArray rows;
  for (const QVMeetingChatItemPtr& item : show_list_) {
    if (item->messageType == QVMeetingChatItem::kTimeRow) {
      const auto* time = static_cast<const QVMeetingChatTimeLabel*>(item.get());
      rows.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("time")},
                              {QStringLiteral("date"), time->messageDate.toString(Qt::ISODateWithMs)}});
      continue;
    }
    const YWChatMessageInfo& info = *static_cast<const QVMeetingChatMessage*>(item.get())->messageInfo;
    QJsonObject row{{QStringLiteral("kind"), QStringLiteral("message")},
                    {QStringLiteral("id"), info.strID},
                    {QStringLiteral("type"), typeName(info.messageType)},
                    {QStringLiteral("senderID"), qint64(info.senderUserID)},
                    {QStringLiteral("sender"), QVMeetingChatCell::senderText(info)},
                    {QStringLiteral("receiverID"), qint64(info.receiveUserID)},
                    {QStringLiteral("receiver"), QVMeetingChatCell::receiverText(info)},
                    {QStringLiteral("runs"), jsonStrings(info.chatContent)},
                    {QStringLiteral("style"), jsonStrings(info.contentStyle)},
                    {QStringLiteral("steadyNs"), shown_at_.value(info.strID, 0)}};
    const QVMeetingChatCell* cell = cells_.value(info.strID).data();
    if (cell != nullptr && cell->isVisible() && cell->window() == window())
      row.insert(QStringLiteral("frame"), frameInWindow(cell));
    rows.append(row);
  }
  QJsonObject section{{QStringLiteral("rows"), rows}};
  if (!chat_scroll_.isNull() && chat_scroll_->contentView() != nullptr)
    section.insert(QStringLiteral("list"), frameInWindow(chat_scroll_->contentView()));
  return section;
}
