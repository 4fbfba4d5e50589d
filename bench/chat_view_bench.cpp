// The chat panel beside Qt's own rich text, offscreen (./bench.sh), over 10,000 mixed messages
// (plain, with emotions, styled, several lines with entities), in the chat's own mark-up:
//   - Parse: both lists of every message (runs and style), beside QTextDocument::setHtml of the
//     same mark-up. Goal: at most 1.5 times the peer.
//   - Append: one message added to 10,000, the list reloaded and the window painted, beside a
//     QListView whose QStyledItemDelegate draws the same rich text through QTextDocument.
//     Goal: at most 2 times the peer.
//   - Scroll: 40-point steps through the 10,000, each frame painted at once, beside that
//     QListView scrolled by pixels; reports the 99th percentile frame (p99_us) and the longest
//     (max_us). Goal: p99 at most 16.7 ms and 1.5 times the peer's.
#include <benchmark/benchmark.h>

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/chat/qv_meeting_chat_cell.h"
#include "app/chat/qv_meeting_chat_view.h"
#include "app/chatmodel/yw_rich_parser_event.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/clock.h"
#include "app/viewkit/controls/qv_table_view.h"

namespace {

constexpr int kMessages = 10000;
constexpr int kWidth = 560;
constexpr int kHeight = 640;
constexpr int kStep = 40;
// The panel's list: the window less its title (56), tool bar (46), input (100) and the list's
// one-point rule. The peer's list is this size too, so both show the same rows.
constexpr int kListHeight = kHeight - (56 + 46 + 100) - 1;

const char kPlain[] = "FONT-SIZE: 10pt; FONT-WEIGHT: normal; COLOR: #000000; FONT-STYLE: normal";
const char kStyled[] = "FONT-SIZE: 14pt; FONT-WEIGHT: bold; COLOR: #D93A3A; FONT-STYLE: italic";

QString markupOf(int i) {
  const QString face = QStringLiteral("<IMG src=\"emotion/%1.png\" width=auto height=auto thePath custom=\"false\">")
                           .arg(1 + i % 36, 2, 10, QLatin1Char('0'));
  QString inner;
  switch (i % 4) {
    case 0: inner = QStringLiteral("消息 %1：明天上午十点开会，请准时参加。").arg(i); break;
    case 1: inner = QStringLiteral("好的%1收到%2谢谢").arg(face, face); break;
    case 2: inner = QStringLiteral("Important notice number %1, please read it").arg(i); break;
    default: inner = QStringLiteral("first line %1<BR>second &lt;line&gt; &amp; more<BR>third").arg(i); break;
  }
  return QStringLiteral("<SPAN style=\"%1\">%2</SPAN>").arg(QLatin1String(i % 4 == 2 ? kStyled : kPlain), inner);
}

const std::vector<QString>& markups() {
  static const std::vector<QString> all = [] {
    std::vector<QString> out;
    for (int i = 0; i < kMessages + 2000; ++i) out.push_back(markupOf(i));
    return out;
  }();
  return all;
}

// A received public message as the coordinator files it, all within one minute.
YWChatMessageInfoPtr recordOf(int i) {
  YWRichParserEvent* parser = YWRichParserEvent::sharedInstance();
  auto info = std::make_shared<YWChatMessageInfo>();
  info->sendDate = QDateTime::fromMSecsSinceEpoch(1700000000000 + i % 50);
  info->idValue = YWChatMessageInfo::nextIdValue();
  info->strID = QString::number(info->idValue);
  info->messageType = YWChatMessageInfo::kPublic;
  info->senderUserID = 7 + i % 5;
  info->senderUserName = QStringLiteral("参会者%1").arg(i % 5);
  info->receiveUserName = QStringLiteral("所有人");
  const QString& markup = markups()[size_t(i)];
  info->chatContent = parser->getChatParserRichText(markup);
  info->contentStyle = parser->getChatContentStyle(markup);
  return info;
}

void BM_Parse_Ours(benchmark::State& state) {
  YWRichParserEvent* parser = YWRichParserEvent::sharedInstance();
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) {
      benchmark::DoNotOptimize(parser->getChatParserRichText(markups()[size_t(i)]));
      benchmark::DoNotOptimize(parser->getChatContentStyle(markups()[size_t(i)]));
    }
}
BENCHMARK(BM_Parse_Ours)->Unit(benchmark::kMillisecond);

void BM_Parse_Peer(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) {
      QTextDocument document;
      document.setHtml(markups()[size_t(i)]);
      benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(BM_Parse_Peer)->Unit(benchmark::kMillisecond);

// The chat panel of kMessages records in a shown window, laid out.
struct Panel {
  Panel() {
    window.reset(platform::make<platform::Window>(platform::Rect(40, 40, kWidth, kHeight)));
    panel = platform::make<QVMeetingChatView>(platform::Rect(0, 0, kWidth, kHeight));
    window->setContentView(panel);
    for (int i = 0; i < kMessages; ++i) panel->insertMessageToShowList(recordOf(i), true);
    window->makeKeyAndOrderFront();
    QApplication::processEvents();
    table = panel->chatTableView();
  }
  std::unique_ptr<platform::Window> window;
  QVMeetingChatView* panel = nullptr;
  QVTableView* table = nullptr;
};

// The peer: the same mark-up drawn by QTextDocument in a QStyledItemDelegate, under the same
// header a chat row shows (sender, "对", receiver, "说：") in the row's font and colours.
class RichTextDelegate : public QStyledItemDelegate {
 public:
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    drawHeader(painter, option.rect.topLeft() + QPoint(20, 4), index.data(Qt::UserRole).toString());
    QTextDocument document;
    document.setHtml(index.data().toString());
    document.setTextWidth(option.rect.width() * 0.8);
    painter->translate(option.rect.topLeft() + QPoint(20, 26));
    document.drawContents(painter);
    painter->restore();
  }
  static void drawHeader(QPainter* painter, QPoint at, const QString& sender) {
    static const QFont font = QVMeetingChatCell::labelFont().qfont();
    const QColor grey(0x66, 0x66, 0x66), blue(0x4A, 0x90, 0xE2);
    const std::pair<QString, QColor> parts[] = {
        {sender, grey}, {QStringLiteral("对"), grey}, {QStringLiteral("所有人"), blue}, {QStringLiteral("说："), grey}};
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    for (const auto& [text, colour] : parts) {
      const QRectF box(at, QSizeF(metrics.horizontalAdvance(text) + 4, QVMeetingChatCell::titleHeight() - 4));
      painter->setPen(colour);
      painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
      at.rx() += int(box.width());
    }
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QTextDocument document;
    document.setHtml(index.data().toString());
    document.setTextWidth(option.rect.width() > 0 ? option.rect.width() * 0.8 : kWidth * 0.8);
    return QSize(kWidth, int(document.size().height()) + 36);
  }
};

struct PeerList {
  PeerList() {
    for (int i = 0; i < kMessages; ++i) model.appendRow(itemOf(i));
    view.setGeometry(40, 40, kWidth, kListHeight);
    view.setItemDelegate(&delegate);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.show();
    QApplication::processEvents();
  }
  // Message i's mark-up and its sender's name, as recordOf(i) files them.
  static QStandardItem* itemOf(int i) {
    auto* item = new QStandardItem(markups()[size_t(i)]);
    item->setData(QStringLiteral("参会者%1").arg(i % 5), Qt::UserRole);
    return item;
  }
  QStandardItemModel model;
  RichTextDelegate delegate;
  QListView view;
};

void BM_Append_Ours(benchmark::State& state) {
  Panel shown;
  int next = kMessages;
  for (auto _ : state) {
    shown.panel->insertMessageToShowList(recordOf(next++ % int(markups().size())), true);
    QApplication::processEvents();  // the reload of this turn
    shown.window->contentView()->repaint();
  }
}
BENCHMARK(BM_Append_Ours)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_Append_Peer(benchmark::State& state) {
  PeerList peer;
  int next = kMessages;
  for (auto _ : state) {
    peer.model.appendRow(PeerList::itemOf(next++ % int(markups().size())));
    peer.view.scrollToBottom();
    QApplication::processEvents();
    peer.view.repaint();
  }
}
BENCHMARK(BM_Append_Peer)->Iterations(30)->Unit(benchmark::kMillisecond);

// Frames of one 40-point step each, painted at once, down the list and back up at its ends.
void frames(benchmark::State& state, QScrollBar* bar, const std::function<void()>& paint) {
  std::vector<double> times;
  int direction = kStep;
  bar->setValue(0);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bar->setValue(bar->value() + direction);
    paint();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
    state.SetIterationTime(took.count() / 1e6);
    if (bar->value() >= bar->maximum() || bar->value() <= bar->minimum()) direction = -direction;
  }
  std::sort(times.begin(), times.end());
  if (times.empty()) return;
  state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  state.counters["max_us"] = times.back();
}

// A scroll repaints the list alone (its clip view marks itself dirty), as the peer's QListView
// repaints itself: the panel's title, tool bar and input do not change.
void BM_Scroll_Ours(benchmark::State& state) {
  Panel shown;
  platform::ScrollView* list = shown.panel->chatScrollView();
  if (list->height() != kListHeight || list->width() != kWidth) {
    state.SkipWithError("the chat list's size is not the peer's");
    return;
  }
  frames(state, list->verticalScroller(), [&] { list->repaint(); });
}
BENCHMARK(BM_Scroll_Ours)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_Scroll_Peer(benchmark::State& state) {
  PeerList peer;
  frames(state, peer.view.verticalScrollBar(), [&] { peer.view.repaint(); });
}
BENCHMARK(BM_Scroll_Peer)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace
