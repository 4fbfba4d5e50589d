// The chat panel's message list: records in, time rows, the table's rows and their cells.
#include <QtCore/QTimer>

#include "app/chat/qv_meeting_chat_view.h"
#include "app/chat/qv_meeting_time_cell.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/log.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/controls/text_views.h"

using platform::Rect;

namespace {

YWChatMessageInfoPtr recordOf(const platform::Notification& n) {
  return n.object.toMap().value(QStringLiteral("messageInfo")).value<YWChatMessageInfoPtr>();
}

}  // namespace

void QVMeetingChatView::didReceivePublicMessage(const platform::Notification& n) { receive(n, true, &public_list_); }
void QVMeetingChatView::didReceivePrivateMessage(const platform::Notification& n) { receive(n, false, &private_list_); }
void QVMeetingChatView::didReceivePanelistMessage(const platform::Notification& n) { receive(n, false, &private_list_); }

void QVMeetingChatView::receive(const platform::Notification& n, bool isPublic, std::vector<YWChatMessageInfoPtr>* list) {
  const YWChatMessageInfoPtr info = recordOf(n);
  if (!info) return;
  list->push_back(info);
  // What arrived, never what it says.
  QStringList style;
  for (const QVariant& value : info->contentStyle) style << value.toString();
  platform::log(QStringLiteral("chat: listed a %1 message from %2 (%3 runs, style %4)")
                    .arg(isPublic ? QStringLiteral("public") : QStringLiteral("private"))
                    .arg(info->senderUserID)
                    .arg(info->chatContent.size())
                    .arg(style.join(QLatin1Char(','))));
  insertMessageToShowList(info, isPublic);
  updateMeetingViewToolChatState(info, isPublic);
}

void QVMeetingChatView::insertMessageToShowList(const YWChatMessageInfoPtr& info, bool) {
  const YWChatMessageInfoPtr previous = all_list_.empty() ? nullptr : all_list_.back();
  all_list_.push_back(info);
  const double seconds = previous ? previous->sendDate.msecsTo(info->sendDate) / 1000.0 : 0;
  if (!previous || seconds > kTimeRowGapSeconds) show_list_.push_back(std::make_shared<QVMeetingChatTimeLabel>(*info));
  show_list_.push_back(std::make_shared<QVMeetingChatMessage>(info));
  scheduleReload();
}

// Many messages in one turn of the run loop cost one reload.
void QVMeetingChatView::scheduleReload() {
  if (reload_queued_) return;
  reload_queued_ = true;
  QPointer<QVMeetingChatView> self(this);
  QVDispatchThreadHelp::callInMainThread([self] {
    if (!self) return;
    self->reload_queued_ = false;
    self->reloadData();
  });
}

void QVMeetingChatView::updateMeetingViewToolChatState(const YWChatMessageInfoPtr& info, bool isPublic) {
  if (!info) return;
  QVDispatchThreadHelp::callInMainThread([info, isPublic] {
    QVariantMap object{{QStringLiteral("messageInfo"), QVariant::fromValue(info)},
                       {QStringLiteral("isPublic"), QString::number(isPublic ? 1 : 0)}};
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        QStringLiteral("chatViewList_didReceiveChatMessageInfo:"), object, QVariantMap(), false);
  });
}

void QVMeetingChatView::reloadData() {
  if (chat_table_.isNull()) return;
  chat_table_->reloadData();
  if (chat_table_->numberOfRows() > 0) chat_table_->scrollRowToVisible(chat_table_->numberOfRows() - 1);
  scheduleStateWrite();
}

qint64 QVMeetingChatView::numberOfRowsInTableView(platform::TableView* table) {
  return table == chat_table_.data() ? qint64(show_list_.size()) : 0;
}

std::optional<double> QVMeetingChatView::tableViewHeightOfRow(platform::TableView* table, qint64 row) {
  if (table != chat_table_.data() || row < 0 || row >= qint64(show_list_.size())) return 32.0;
  const QVMeetingChatItemPtr& item = show_list_[size_t(row)];
  if (item->messageType == QVMeetingChatItem::kTimeRow) return QVMeetingTimeCell::cellHeight();
  const auto* message = static_cast<const QVMeetingChatMessage*>(item.get());
  const double text = textViewHeightForMessageInfo(message->messageInfo, chat_table_->bounds()).height;
  return QVMeetingChatCell::titleHeight() + QVMeetingChatCell::lineSpace() + text + QVMeetingChatCell::lineSpace() +
         QVMeetingChatCell::bottomSpace();
}

platform::View* QVMeetingChatView::tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn*,
                                                               qint64 row) {
  if (table != chat_table_.data() || row < 0 || row >= qint64(show_list_.size())) return nullptr;
  const QVMeetingChatItemPtr& item = show_list_[size_t(row)];
  const Rect rect(0, 0, table->bounds().size.width, tableViewHeightOfRow(table, row).value_or(32.0));
  if (item->messageType == QVMeetingChatItem::kTimeRow) {
    auto* cell = qobject_cast<QVMeetingTimeCell*>(table->makeViewWithIdentifier(QStringLiteral("TimeLabelCell"), this));
    if (cell == nullptr) {
      cell = platform::make<QVMeetingTimeCell>(rect);
      cell->setIdentifier(QStringLiteral("TimeLabelCell"));
    }
    const auto* time = static_cast<const QVMeetingChatTimeLabel*>(item.get());
    cell->setTimeID(time->strID);
    cell->setTimeCellDate(time->messageDate);
    cell->setFrame(rect);
    return cell;
  }
  if (item->messageType != QVMeetingChatItem::kMessageRow) return nullptr;
  const YWChatMessageInfoPtr& info = static_cast<const QVMeetingChatMessage*>(item.get())->messageInfo;
  const platform::Size text = textViewHeightForMessageInfo(info, chat_table_->bounds());
  const int64_t me = QVMeetingCenter::sharedInstance()->myUserID();
  const bool mine = info->messageType == YWChatMessageInfo::kMine && info->senderUserID == me;
  const double x = mine ? rect.size.width - (text.width + 10) - QVMeetingChatCell::leftSpace() : QVMeetingChatCell::leftSpace();
  const Rect content(x, QVMeetingChatCell::titleHeight() + QVMeetingChatCell::lineSpace(), text.width + 10, text.height);
  return cellFor(info, rect, content);
}

// A cell goes back into the table's pool under its own identifier when its row scrolls away, so
// the cache takes it out again; past kCachedCells the cell shown longest ago gives way. A cell
// resting in the pool is kept as a spare and filled with the next message that needs one:
// deleting and building a cell, its header and its text view per row cost most of a frame while
// a long list scrolled.
QVMeetingChatCell* QVMeetingChatView::cellFor(const YWChatMessageInfoPtr& info, const Rect& row, const Rect& content) {
  const QString identifier = QStringLiteral("MessageCell_") + info->strID;
  QVMeetingChatCell* cell = cells_.value(info->strID).data();
  if (cell != nullptr) {
    chat_table_->makeViewWithIdentifier(identifier, this);  // out of the pool, when it is there
    cell_order_.erase(cell_place_.value(info->strID));
    if (platform::TextView* text = cell->messageContent()) text->setFrame(content);
    cell->setFrame(row);
  } else {
    cell = spareCellFor(info, row, content);
    if (cell == nullptr) cell = newCellFor(info, row, content);
    cell->setIdentifier(identifier);
    cells_.insert(info->strID, cell);
    if (info->messageType != YWChatMessageInfo::kMine) watchFirstPaint(cell, info->strID);
  }
  cell_order_.push_back(info->strID);
  cell_place_.insert(info->strID, std::prev(cell_order_.end()));
  while (int(cell_order_.size()) > kCachedCells) {
    const QString oldest = cell_order_.front();
    cell_order_.pop_front();
    cell_place_.remove(oldest);
    QPointer<QVMeetingChatCell> dropped = cells_.take(oldest);
    // Only a cell resting in the pool goes; one on screen stays until it scrolls away.
    if (dropped && chat_table_->makeViewWithIdentifier(QStringLiteral("MessageCell_") + oldest, this) == dropped.data()) {
      if (spare_cells_.size() < kSpareCells) {
        dropped->setIdentifier(QString());
        dropped->setFirstPaintHandler(nullptr);
        spare_cells_.push_back(dropped);
      } else {
        delete dropped.data();  // out of the pool: nothing else holds it
      }
    } else if (dropped) {
      dropped->setIdentifier(QString());  // the table deletes it when it next lets it go
    }
  }
  return cell;
}

QVMeetingChatCell* QVMeetingChatView::newCellFor(const YWChatMessageInfoPtr& info, const Rect& row, const Rect& content) {
  auto* cell = platform::make<QVMeetingChatCell>(row);
  cell->resetMessageInfo(info);
  cell->removeAllTextViews();
  auto* text = platform::make<QVCellTextView>(content);
  text->setEditable(false);
  text->setSelectable(true);
  text->setDrawsBackground(false);
  text->setVerticallyResizable(false);
  text->textEdit()->document()->setDocumentMargin(0);
  text->setAttributedString(getChatAttributeString(info->chatContent, &info->contentStyle));
  cell->addSubview(text);
  cell->setMessageContent(text);
  return cell;
}

// A spare keeps its text view, set up as newCellFor made it, and its header, renamed.
QVMeetingChatCell* QVMeetingChatView::spareCellFor(const YWChatMessageInfoPtr& info, const Rect& row, const Rect& content) {
  while (!spare_cells_.empty()) {
    QPointer<QVMeetingChatCell> spare = spare_cells_.back();
    spare_cells_.pop_back();
    platform::TextView* text = spare ? spare->messageContent() : nullptr;
    if (text == nullptr) {
      delete spare.data();
      continue;
    }
    spare->setFrame(row);
    text->setFrame(content);
    text->setAttributedString(getChatAttributeString(info->chatContent, &info->contentStyle));
    spare->resetMessageInfo(info);
    return spare.data();
  }
  return nullptr;
}
