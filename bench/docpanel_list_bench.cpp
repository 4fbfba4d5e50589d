// The document panel with 500 documents and 20 running uploads, offscreen (./bench.sh):
//   - the document selector pressed: the panel rebuilt from the document manager and its menu
//     shown, from the press until the menu's first paint has finished; beside a QTableWidget of
//     the same 520 rows (type icon, name, owner) filled anew and shown in a QMenu the same size;
//   - the rebuild alone (the panel's reloadData), beside refilling the QTableWidget's rows.
// Each iteration is timed from the press (or the call) to the end of the event-loop pass that
// painted the menu. Goal: the press's figure at most 30 ms and at most 2 x its peer's.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QWidgetAction>

#include <algorithm>
#include <memory>

#include "app/docpanel/qv_document_item_cell.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/platform/appkit/pop_up_button.h"
#include "app/platform/foundation/log.h"

namespace {

constexpr int kDocuments = 500;
constexpr int kUploads = 20;
constexpr int kOwners = 10;
constexpr int kShownRows = 8;  // the menu's list is at most eight rows high, grown by 1.05

QString documentName(int i) {
  return QStringLiteral("季度报告-%1-最终版本.pdf").arg(i, 3, 10, QLatin1Char('0'));
}
QString uploadName(int i) {
  return QStringLiteral("upload-%1.pptx").arg(i, 2, 10, QLatin1Char('0'));
}
QString ownerName(int i) {
  return QStringLiteral("参会者%1").arg(i);
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
  int paints = 0;
};

// Runs the event loop until the widget has been painted since `before` (the pass that painted it
// paints its whole window); false after 5 s.
bool untilPainted(const PaintCounter& counter, int before) {
  QElapsedTimer waited;
  waited.start();
  while (counter.paints == before) {
    if (waited.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void untilHidden(QWidget* menu) {
  QElapsedTimer waited;
  waited.start();
  while (menu->isVisible() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents();
}

// The meeting of the benchmarks: the local user and nine others, 500 documents of theirs that
// arrived a second apart, and the list's 20 uploads; the title manager and a title bar in a
// shown window.
class Meeting {
 public:
  Meeting() {
    platform::setLogSink([](const QString&) {});
    QVMultiTitleViewManage::install();
    QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
    center->setMyUserID(1);
    for (int i = 1; i <= kOwners; ++i) {
      auto info = std::make_shared<YWUserInfo>();
      info->userID = i;
      info->userName = ownerName(i);
      info->role = i == 1 ? 3 : 8;
      center->insertOrUpdateUserSessionByInfo(info);
    }
    const QDateTime start(QDate(2026, 12, 19), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < kDocuments; ++i) {
      auto doc = std::make_shared<YWDocDocument>();
      doc->docID = 1000 + i;
      doc->docName = documentName(i);
      doc->ownerID = 1 + i % kOwners;
      doc->docType = i % 3 == 0 ? 1 : 7;
      YWDocManager::shareDocumentManager()->OnDocOpened(doc);
      doc->docReceiveDate = start.addSecs(i);
    }
    QVDocumentItemView* list = titles()->doclistView();
    for (int i = 0; i < kUploads; ++i) list->insertItemListByDocUpload(uploadName(i));
    window_ = std::make_unique<QWidget>();
    window_->resize(790, 600);
    bar_ = platform::make<QVDocumentTitleView>(platform::Rect(0, 0, 790, 36), window_.get());
    window_->show();
    QCoreApplication::processEvents();
    list->reloadData();
  }
  static QVMultiTitleViewManage* titles() { return QVMultiTitleViewManage::sharedInstance(); }
  QVDocumentTitleView* bar() const { return bar_; }

 private:
  std::unique_ptr<QWidget> window_;
  QVDocumentTitleView* bar_ = nullptr;
};

// Made once and kept to the end: its widgets cannot outlive the application object.
Meeting& meeting() {
  static Meeting* shared = new Meeting;
  return *shared;
}

// The panel's width in its menu: the selector's, at least 160.
int panelWidth() {
  return std::max(160, meeting().bar()->docSelector()->width());
}

void BM_DocListMenu_Ours(benchmark::State& state) {
  Meeting& m = meeting();
  QVPopUpButton* selector = m.bar()->docSelector();
  // The menu the press opens, made now so that its paints can be counted.
  QVMenu* menu = Meeting::titles()->menuDocSelectorWithUserRole(0, selector);
  PaintCounter painted;
  menu->qMenu()->installEventFilter(&painted);
  for (auto _ : state) {
    const int before = painted.paints;
    QElapsedTimer timer;
    timer.start();
    selector->performClick();
    if (!untilPainted(painted, before)) {
      state.SkipWithError("the menu was not painted");
      break;
    }
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    Meeting::titles()->closeDocSelectorPopupButtonMenu();
    menu->qMenu()->close();
    untilHidden(menu->qMenu());
  }
  menu->qMenu()->removeEventFilter(&painted);
  state.counters["rows"] =
      static_cast<double>(Meeting::titles()->doclistView()->numberOfRowsInTableView(nullptr));
}
BENCHMARK(BM_DocListMenu_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The peer's table: one row per document and upload, the type icon and the name in the first
// column and the owner in the second, rows as high as the panel's.
class PeerTable {
 public:
  // As wide as the panel in its menu.
  explicit PeerTable(int width) {
    QPixmap pdf(24, 24), slides(24, 24), wheel(24, 24);
    pdf.fill(QColor(200, 60, 50));
    slides.fill(QColor(220, 120, 40));
    wheel.fill(QColor(3, 100, 189));
    icons_[0] = QIcon(pdf);
    icons_[1] = QIcon(slides);
    icons_[2] = QIcon(wheel);
    table_ = new QTableWidget(0, 2);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(static_cast<int>(QVDocumentItemCell::cellHeight()));
    table_->setShowGrid(false);
    table_->setColumnWidth(0, width * 2 / 3);
    table_->setColumnWidth(1, width - width * 2 / 3);
    table_->setFixedSize(width, static_cast<int>(kShownRows * QVDocumentItemCell::cellHeight() * 1.05));
    auto* action = new QWidgetAction(&menu_);
    action->setDefaultWidget(table_);
    menu_.addAction(action);
  }
  void fill() {
    table_->clearContents();
    table_->setRowCount(kUploads + kDocuments);
    int row = 0;
    for (int i = 0; i < kUploads; ++i, ++row) {
      table_->setItem(row, 0, new QTableWidgetItem(icons_[2], uploadName(kUploads - 1 - i)));
      table_->setItem(row, 1, new QTableWidgetItem(QStringLiteral("上传中...")));
    }
    for (int i = 0; i < kDocuments; ++i, ++row) {
      table_->setItem(row, 0, new QTableWidgetItem(icons_[i % 3 == 0 ? 1 : 0], documentName(i)));
      table_->setItem(row, 1, new QTableWidgetItem(ownerName(1 + i % kOwners)));
    }
  }
  QMenu& menu() { return menu_; }
  QTableWidget* table() const { return table_; }

 private:
  QMenu menu_;
  QTableWidget* table_ = nullptr;
  QIcon icons_[3];
};

void BM_DocListMenu_Peer(benchmark::State& state) {
  Meeting& m = meeting();
  PeerTable peer(panelWidth());
  PaintCounter painted;
  peer.menu().installEventFilter(&painted);
  QWidget* below = m.bar()->docSelector();
  for (auto _ : state) {
    const int before = painted.paints;
    QElapsedTimer timer;
    timer.start();
    peer.fill();
    peer.menu().popup(below->mapToGlobal(QPoint(0, below->height())));
    if (!untilPainted(painted, before)) {
      state.SkipWithError("the menu was not painted");
      break;
    }
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    peer.menu().close();
    untilHidden(&peer.menu());
  }
  state.counters["rows"] = peer.table()->rowCount();
}
BENCHMARK(BM_DocListMenu_Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DocListRebuild_Ours(benchmark::State& state) {
  meeting();
  QVDocumentItemView* list = Meeting::titles()->doclistView();
  for (auto _ : state) list->reloadData();
}
BENCHMARK(BM_DocListRebuild_Ours)->Unit(benchmark::kMillisecond);

void BM_DocListRebuild_Peer(benchmark::State& state) {
  meeting();
  PeerTable peer(panelWidth());
  for (auto _ : state) peer.fill();
}
BENCHMARK(BM_DocListRebuild_Peer)->Unit(benchmark::kMillisecond);

}  // namespace
