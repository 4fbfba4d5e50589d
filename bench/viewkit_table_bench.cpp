// The view-based table beside Qt's item view: reloading and scrolling 10,000 rows, each of two
// text lines and a button. Ours: a QVTableView in a scroll view whose cells are table-cell-base
// subclasses with two text views and a push button, made only for the visible rows and reused
// by identifier. The peer: a QListView over a string model with a QStyledItemDelegate that paints
// the same two lines and a button. One step scrolls by 37 points and paints the visible part.
// The figures carry the live views (ours) per step. Runs on Qt's offscreen platform (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>

#include "app/platform/appkit/button.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/controls/qv_table_cell_view.h"
#include "app/viewkit/controls/qv_table_view.h"

namespace {

constexpr int kRows = 10000;
constexpr int kWidth = 320;
constexpr int kHeight = 400;
constexpr int kRowHeight = 44;
// 37 and 44 share no factor, so the top edge cuts the rows at a different height from step to
// step, and 400 pixels touch 10 or 11 rows.
constexpr int kStep = 37;

class TextLine : public platform::View {
 public:
  QString text;
  void drawRect(const platform::Rect&) override {
    // Drawing goes to the current graphics context; when there is none, the line draws nothing.
    if (platform::GraphicsContext* c = platform::GraphicsContext::current()) {
      QFont font;
      font.setPixelSize(13);
      c->drawText(text, bounds(), Qt::AlignLeft | Qt::AlignVCenter, font, QColor(40, 40, 40));
    }
  }
};

// The three child pointers stay null until initWithFrame has run. The cell holds no row data of
// its own: the table's delegate writes the texts each time it hands the cell out.
class RowCell : public QVTableCellView {
 public:
  TextLine* title = nullptr;
  TextLine* detail = nullptr;
  platform::Button* button = nullptr;
  void initWithFrame(const platform::Rect& frame) override {
    QVTableCellView::initWithFrame(frame);
    // Counted from the bottom edge, the title's top lies 44 - 22 - 18 = 4 pixels below the top of
    // the row, which is where the peer paints its title. The detail line at 4 matches the peer's
    // 22 in the same way.
    title = platform::make<TextLine>(platform::Rect(8, 22, 220, 18), this);
    detail = platform::make<TextLine>(platform::Rect(8, 4, 220, 18), this);
    button = platform::make<platform::Button>(platform::Rect(240, 10, 70, 24), this);
    button->setTitle(QStringLiteral("Open"));
  }
};

// One object answers as both data source and delegate. The counter goes up only when no cell could
// be reused, so it shows how many cells the whole run needed for its 10,000 rows.
struct Source : platform::TableViewDataSource, platform::TableViewDelegate {
  int made = 0;
  qint64 numberOfRowsInTableView(platform::TableView*) override { return kRows; }
  platform::View* tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                              qint64 row) override {
    // The cast holds because RowCell is the only type given out under this identifier. A cell of
    // another type with the same identifier would break it.
    auto* cell = static_cast<RowCell*>(table->makeViewWithIdentifier(column->identifier(), nullptr));
    if (cell == nullptr) {
      cell = platform::make<RowCell>(platform::Rect(0, 0, kWidth, kRowHeight));
      // The identifier must be the one asked for above. Without it the cell could not be found
      // again by name, and scrolling would keep making new cells.
      cell->setIdentifier(column->identifier());
      ++made;
    }
    // Both texts are set on every request, since a reused cell still carries those of its former
    // row.
    cell->title->text = QStringLiteral("Participant %1").arg(row);
    // The minute is padded to two digits: row 65 gives 65 % 60 = 5 and the text "Joined at 10:05".
    cell->detail->text = QStringLiteral("Joined at 10:%1").arg(row % 60, 2, 10, QLatin1Char('0'));
    return cell;
  }
};

void BM_TableReloadAndScroll_Ours(benchmark::State& state) {
  std::unique_ptr<platform::ScrollView> scroll(platform::make<platform::ScrollView>(platform::Rect(0, 0, kWidth, kHeight)));
  auto* table = platform::make<QVTableView>(platform::Rect(0, 0, kWidth, kHeight));
  auto column = std::make_unique<platform::TableColumn>(QStringLiteral("row"));
  column->setWidth(kWidth);
  table->addTableColumn(std::move(column));
  table->setHeaderView(nullptr);
  // With no header and no spacing a row takes exactly 44 pixels, which the scroll range computed
  // below relies on.
  table->setIntercellSpacing(platform::Size{0, 0});
  table->setRowHeight(kRowHeight);
  Source source;
  table->setDataSource(&source);
  table->setDelegate(&source);
  scroll->setDocumentView(table);
  table->reloadData();
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  double y = 0;
  // The last offset that still fills the view is 10,000 * 44 - 400 = 439,600.
  const double end = kRows * kRowHeight - kHeight;
  int most_live = 0;
  for (auto _ : state) {
    y += kStep;
    // After 11,881 steps y is 439,597 and the next step would pass the end, so the table reloads
    // and starts again at the top. A reload thus falls on one step in 11,882, and the first one
    // before the loop is not timed.
    if (y > end) {
      y = 0;
      table->reloadData();
    }
    scroll->contentView()->scrollToPoint(platform::Point{0, y});
    scroll->render(&image);
    // The highest count over all steps is kept, so a single step with too many live cells would
    // show in the figure.
    most_live = std::max(most_live, table->liveCellViewCount());
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["live_views"] = most_live;
  state.counters["cells_made"] = source.made;
  // The source is declared after the scroll view and so is destroyed before it. Clearing both
  // pointers keeps the table from holding a dead object while it is torn down.
  table->setDataSource(nullptr);
  table->setDelegate(nullptr);
}

class RowDelegate : public QStyledItemDelegate {
 public:
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // An invalid index carries no text, so the base class paints only the item's background. With
    // the real index it would draw the title as well, under the one painted below.
    QStyledItemDelegate::paint(painter, option, QModelIndex());
    QFont font;
    font.setPixelSize(13);
    painter->setFont(font);
    painter->setPen(QColor(40, 40, 40));
    const QRect r = option.rect;
    painter->drawText(QRect(r.x() + 8, r.y() + 4, 220, 18), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    painter->drawText(QRect(r.x() + 8, r.y() + 22, 220, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      QStringLiteral("Joined at 10:%1").arg(index.row() % 60, 2, 10, QLatin1Char('0')));
    QStyleOptionButton button;
    // The option is filled by hand, as there is no button widget to take it from. Without
    // State_Enabled the style would draw the button as disabled.
    button.rect = QRect(r.x() + 240, r.y() + 10, 70, 24);
    button.text = QStringLiteral("Open");
    button.state = QStyle::State_Enabled;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(kWidth, kRowHeight); }
};

void BM_TableReloadAndScroll_Peer(benchmark::State& state) {
  QStringList titles;
  for (int i = 0; i < kRows; ++i) titles << QStringLiteral("Participant %1").arg(i);
  QStringListModel model(titles);
  QListView view;
  RowDelegate delegate;
  view.setItemDelegate(&delegate);
  // Uniform sizes let the view take one size hint for all rows instead of asking for 10,000 of
  // them.
  view.setUniformItemSizes(true);
  // In per-pixel mode the scroll bar counts pixels. In per-item mode a value of 37 would mean row
  // 37, and the two sides would not scroll alike.
  view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view.setModel(&model);
  view.resize(kWidth, kHeight);
  view.show();
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  int y = 0;
  const int end = kRows * kRowHeight - kHeight;
  for (auto _ : state) {
    y += kStep;
    if (y > end) {
      y = 0;
      // The reset stands in for reloadData() and comes at the same point of the scroll as on the
      // other side.
      view.reset();
    }
    view.verticalScrollBar()->setValue(y);
    view.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  // The count is fixed at one because the list view paints its rows through the delegate and makes
  // no widget for them.
  state.counters["live_views"] = 1;
}

}  // namespace

BENCHMARK(BM_TableReloadAndScroll_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableReloadAndScroll_Peer)->Unit(benchmark::kMicrosecond);
