/*
 * Shows a table by keeping views only for the rows in its visible rectangle. Row tops are kept as
 * running sums in offsets_, which turns a rectangle or point into rows by binary search. Reloading
 * or changing heights rebuilds the sums, resizes the table and then calls tile, which releases
 * rows that left view and builds those that entered, asking the delegate for each cell. Released
 * row views go to a pool, and released cells to a queue under their identifier, where
 * makeViewWithIdentifier finds them. Cell slots are indexed by column position, so a change of
 * columns needs a reload.
 */
#include "app/platform/appkit/table_view.h"

#include <QtGui/QFont>

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/event.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/drawing/graphics_context.h"

namespace platform {

namespace {
// Shared by the header's frame and its drawing, so the two agree.
constexpr double kHeaderHeight = 23;
}

void TableColumn::setWidth(double width) {
  if (!std::isfinite(width)) return;
  // Where the limits contradict each other the minimum wins, which also keeps std::clamp's bounds
  // in order: minimum 50, maximum 20 and a width of 30 give 50.
  width_ = std::clamp(width, min_width_, std::max(min_width_, max_width_));
  if (table_ != nullptr) table_->tile();
}

void TableRowView::setSelected(bool on) {
  // changeSelection calls this for each live row, so the early return limits repainting to rows
  // whose state changed.
  if (selected_ == on) return;
  selected_ = on;
  update();
}

void TableRowView::drawRect(const Rect&) {
  if (!selected_) return;
  if (GraphicsContext* context = GraphicsContext::current()) {
    context->fillRect(bounds(), Color::selectedControlColor().toQColor());
  }
}

void TableHeaderView::drawRect(const Rect&) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || table_ == nullptr) return;
  context->fillRect(bounds(), QColor(245, 245, 245));
  QFont font;
  font.setPixelSize(11);
  for (qint64 c = 0; c < table_->numberOfColumns(); ++c) {
    const TableColumn* column = table_->tableColumns()[static_cast<size_t>(c)];
    if (column->isHidden()) continue;
    // Column places come from the table itself, so the titles line up with the cells below. The
    // text is inset by 4 points on each side.
    const Rect r = table_->rectOfColumn(c);
    const int align = column->headerAlignment() == 1   ? Qt::AlignRight
                      : column->headerAlignment() == 2 ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
    context->drawText(column->headerText(), Rect(r.origin.x + 4, 0, std::max(0.0, r.size.width - 8), kHeaderHeight),
                      align | Qt::AlignVCenter, font, QColor(60, 60, 60));
    context->fillRect(Rect(maxX(r) - 1, 3, 1, kHeaderHeight - 6), QColor(210, 210, 210));
  }
  context->fillRect(Rect(0, kHeaderHeight - 1, bounds().size.width, 1), QColor(200, 200, 200));
}

TableView::TableView() { setFocusPolicy(Qt::NoFocus); }

TableView::~TableView() {
  // Cells and row views are Qt children and go with the table.
  for (auto& column : columns_) column->table_ = nullptr;
  delete header_view_;
}

void TableView::initWithFrame(const Rect& frame) {
  View::initWithFrame(frame);
  // Made without a parent argument, which is why the destructor and setHeaderView delete it
  // explicitly.
  header_view_ = make<TableHeaderView>(Rect(0, 0, frame.size.width, kHeaderHeight));
  header_view_->table_ = this;
}

bool TableView::isOpaque() const {
  return !background_color_.isNull() && background_color_.alphaComponent() >= 1;
}

void TableView::setBackgroundColor(const Color& c) {
  background_color_ = c;
  // This attribute tells Qt that the widget paints all its pixels, so nothing is erased
  // beforehand. It may be on only for a fully opaque colour, or old pixels would show through.
  setAttribute(Qt::WA_OpaquePaintEvent, isOpaque());
  update();
}

// Takes nothing but nullptr: the header can be removed, not replaced. The scroll view is then laid
// out again without it.
void TableView::setHeaderView(std::nullptr_t) {
  delete header_view_;
  header_view_ = nullptr;
  if (auto* scroll = ScrollView::enclosingScrollView(this)) scroll->tile();
}

void TableView::setRowHeight(double height) {
  if (!std::isfinite(height) || height <= 0) return;
  row_height_ = height;
  recomputeHeights();
}

void TableView::setIntercellSpacing(const Size& s) {
  intercell_spacing_ = s;
  recomputeHeights();
}

// Takes ownership. The reload gives the rows a slot for the new column.
void TableView::addTableColumn(std::unique_ptr<TableColumn> column) {
  if (!column) return;
  column->table_ = this;
  columns_.push_back(std::move(column));
  reloadData();
}

void TableView::removeTableColumn(TableColumn* column) {
  auto it = std::find_if(columns_.begin(), columns_.end(), [&](const auto& c) { return c.get() == column; });
  if (it == columns_.end()) return;
  // Destroys the column, so the caller's pointer is dead afterwards. Later columns move down by
  // one, and the reload refills the cell slots under the new indexes.
  columns_.erase(it);
  reloadData();
}

std::vector<TableColumn*> TableView::tableColumns() const {
  std::vector<TableColumn*> out;
  for (const auto& c : columns_) out.push_back(c.get());
  return out;
}

TableColumn* TableView::tableColumnWithIdentifier(const QString& identifier) const {
  const qint64 i = columnWithIdentifier(identifier);
  return i < 0 ? nullptr : columns_[static_cast<size_t>(i)].get();
}

qint64 TableView::columnWithIdentifier(const QString& identifier) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i]->identifier() == identifier) return static_cast<qint64>(i);
  }
  return -1;
}

// The distance from one row's top to the next: a height of 20 with spacing 2 gives 22. The
// delegate's height replaces the common one, and a height that is not finite or is below 1 becomes
// 1, so one bad answer cannot spoil the sums in offsets_.
double TableView::rowPitch(qint64 row) const {
  double h = rowHeight();
  if (delegate_ != nullptr) {
    if (std::optional<double> own = delegate_->tableViewHeightOfRow(const_cast<TableView*>(this), row)) h = *own;
  }
  if (!std::isfinite(h) || h < 1) h = 1;
  return h + intercell_spacing_.height;
}

void TableView::recomputeHeights() {
  // Holds one entry more than there are rows: entry r is the top of row r and the last is the
  // total height. Three rows of pitch 22 give 0, 22, 44, 66.
  offsets_.assign(static_cast<size_t>(row_count_) + 1, 0);
  for (qint64 r = 0; r < row_count_; ++r) offsets_[static_cast<size_t>(r) + 1] = offsets_[static_cast<size_t>(r)] + rowPitch(r);
  // Has to come before the live rows are placed, since rectOfRow takes its width from the table's
  // bounds.
  sizeToFitRows();
  // Every live row may have moved.
  for (auto& [row, view] : live_rows_) view->setFrame(rectOfRow(row));
  tile();
}

void TableView::sizeToFitRows() {
  double width = 0;
  for (const auto& c : columns_) {
    if (!c->isHidden()) width += c->width() + intercell_spacing_.width;
  }
  double height = offsets_.empty() ? 0 : offsets_.back();
  if (auto* clip = qobject_cast<ClipView*>(superview())) {
    // The table is at least as large as the clip view, so its background and clicks also cover the
    // space beside and below the rows.
    width = std::max(width, clip->bounds().size.width);
    height = std::max(height, clip->bounds().size.height);
  }
  if (header_view_ != nullptr) header_view_->setFrameSize(Size{width, kHeaderHeight});
  if (Size{width, height} != frame().size) setFrameSize(Size{width, height});
}

void TableView::resizeWithOldSuperviewSize(const Size& old_size) {
  View::resizeWithOldSuperviewSize(old_size);
  sizeToFitRows();
  tile();
}

void TableView::viewDidMoveToSuperview() { sizeToFitRows(); }

// The shown cells go back to their queues but stay where they are while the rows are filled
// again: a cell the delegate hands out again for the same row (a view kept per item) is neither
// moved nor hidden, and only those left over are parked afterwards.
void TableView::reloadData() {
  // No data source or a negative count means no rows.
  row_count_ = data_source_ != nullptr ? std::max<qint64>(0, data_source_->numberOfRowsInTableView(this)) : 0;
  std::vector<View*> shown;
  std::vector<qint64> beyond;
  for (auto& [row, view] : live_rows_) {
    for (View*& cell : view->cells_) {
      if (cell == nullptr) continue;
      // Queued before the refill so that the delegate can get these same cells back from
      // makeViewWithIdentifier.
      if (!cell->identifier().isEmpty()) reuse_[cell->identifier()].push_back(cell);
      shown.push_back(cell);
      cell = nullptr;
    }
    view->cells_.clear();
    // Marks the row view as live but empty; tile, or the loop further down, fills it again.
    view->needs_cells_ = true;
    if (row >= row_count_) beyond.push_back(row);
  }
  // Done after the loop because releaseRow erases from live_rows_. The cells were already taken
  // out above, so none is queued twice.
  for (qint64 row : beyond) releaseRow(row);
  std::set<qint64> kept;
  for (qint64 r : selection_) {
    if (r < row_count_) kept.insert(r);
  }
  // Selected rows past the new end are dropped directly, not through changeSelection, so no
  // selection notification is sent.
  selection_ = kept;
  recomputeHeights();
  std::set<View*> placed;
  for (const auto& [row, view] : live_rows_) {
    if (view->needs_cells_) fillRow(view, row, nullptr);  // a tile already under way skipped it
    placed.insert(view->cells_.begin(), view->cells_.end());
  }
  for (View* cell : shown) {
    // Parks directly and does not call enqueue: a cell with an identifier is already in its queue,
    // and a second entry could hand one view to two rows.
    if (placed.count(cell) == 0) park(cell);
  }
  update();
}

void TableView::noteNumberOfRowsChanged() {
  row_count_ = data_source_ != nullptr ? std::max<qint64>(0, data_source_->numberOfRowsInTableView(this)) : 0;
  std::vector<qint64> gone;
  for (const auto& [row, view] : live_rows_) {
    if (row >= row_count_) gone.push_back(row);
  }
  for (qint64 row : gone) releaseRow(row);
  // Surviving rows keep their cells here; only their places are worked out again. Use reloadData
  // when the contents changed too.
  recomputeHeights();
}

void TableView::reloadDataForRowIndexes(const std::set<qint64>& rows, const std::set<qint64>& columns) {
  for (qint64 row : rows) {
    auto it = live_rows_.find(row);
    // Rows without a live view are skipped, as they ask the delegate anyway once tile builds them.
    // An empty column set means all columns.
    if (it != live_rows_.end()) fillRow(it->second, row, &columns);
  }
}

void TableView::noteHeightOfRowsWithIndexesChanged(const std::set<qint64>& rows) {
  if (rows.empty()) return;
  // One changed height shifts the rows after it, so the sums are rebuilt in full whichever rows
  // are named.
  recomputeHeights();
}

void TableView::enqueue(View* cell) {
  if (cell == nullptr) return;
  if (!cell->identifier().isEmpty()) reuse_[cell->identifier()].push_back(cell);
  park(cell);
}

void TableView::park(View* cell) {
  cell->setHidden(true);
  if (cell->identifier().isEmpty()) {
    // Without an identifier the cell could not be found again, so it is discarded. deleteLater
    // leaves it valid for code still running on it, while clearing the parent takes it out of its
    // row at once.
    cell->deleteLater();
    cell->setParent(nullptr);
    return;
  }
  // Kept until reused in a hidden view of the table's own: as the table's children, a thousand
  // parked cells were walked as siblings of the shown rows at every paint.
  if (parking_ == nullptr) {
    parking_ = make<View>(Rect(), this);
    parking_->setHidden(true);
  }
  if (cell->parent() != parking_) cell->setParent(parking_);
}

// Takes a cell out of its queue once it is in use; left there, it could be handed to another row
// while still shown.
void TableView::unqueue(View* cell) {
  auto it = reuse_.find(cell->identifier());
  if (it == reuse_.end()) return;
  it->second.erase(std::remove(it->second.begin(), it->second.end(), cell), it->second.end());
}

View* TableView::makeViewWithIdentifier(const QString& identifier, QObject* owner) {
  (void)owner;
  auto it = reuse_.find(identifier);
  // A null result tells the delegate to create a cell itself. A reused one still carries its
  // previous contents, so the delegate must set them again.
  if (it == reuse_.end() || it->second.empty()) return nullptr;
  View* view = it->second.back();
  it->second.pop_back();
  return view;
}

// Takes a row out of view: its cells go to their queues and the row view is reset and pooled. It
// erases from live_rows_, so callers gather the row numbers first instead of calling it while
// iterating.
void TableView::releaseRow(qint64 row) {
  auto it = live_rows_.find(row);
  if (it == live_rows_.end()) return;
  TableRowView* row_view = it->second;
  live_rows_.erase(it);
  for (View*& cell : row_view->cells_) {
    enqueue(cell);
    cell = nullptr;
  }
  row_view->cells_.clear();
  row_view->needs_cells_ = false;
  row_view->row_ = -1;
  row_view->setSelected(false);
  row_view->setHidden(true);
  row_pool_.push_back(row_view);
}

void TableView::fillRow(TableRowView* row_view, qint64 row, const std::set<qint64>* only_columns) {
  // Cleared before the delegate is called, so a request for this row from inside that call does
  // not start a second fill.
  row_view->needs_cells_ = false;
  row_view->cells_.resize(columns_.size(), nullptr);
  for (size_t c = 0; c < columns_.size(); ++c) {
    if (only_columns != nullptr && !only_columns->empty() && only_columns->count(static_cast<qint64>(c)) == 0) continue;
    View*& slot = row_view->cells_[c];
    if (slot != nullptr) {
      // The old cell is queued before the delegate is asked, so the same view can come straight
      // back for this slot.
      enqueue(slot);
      slot = nullptr;
    }
    // A hidden column keeps an empty slot, so slot numbers still match column numbers.
    if (columns_[c]->isHidden() || delegate_ == nullptr) continue;
    View* cell = delegate_->tableViewViewForTableColumn(this, columns_[c].get(), row);
    if (cell == nullptr) continue;
    // The column's identifier makes the cell reusable; without one, park would delete it. It must
    // be set before unqueue, which looks the cell up by identifier.
    if (cell->identifier().isEmpty()) cell->setIdentifier(columns_[c]->identifier());
    unqueue(cell);  // handed out again without makeViewWithIdentifier (a reload's own cell)
    const Rect col = rectOfColumn(static_cast<qint64>(c));
    row_view->addSubview(cell);
    // Row views start at x 0, so the column's x serves unchanged inside the row. The spacing comes
    // off the pitch again: 22 - 2 = 20 points of cell height.
    cell->setFrame(Rect(col.origin.x, 0, col.size.width, std::max(0.0, rowPitch(row) - intercell_spacing_.height)));
    cell->setHidden(false);
    slot = cell;
  }
}

TableRowView* TableView::buildRow(qint64 row) {
  TableRowView* row_view = nullptr;
  if (!row_pool_.empty()) {
    row_view = row_pool_.back();
    row_pool_.pop_back();
    row_view->setFrame(rectOfRow(row));
    row_view->setHidden(false);
  } else {
    row_view = make<TableRowView>(rectOfRow(row), this);
  }
  row_view->row_ = row;
  row_view->setSelected(selection_.count(row) != 0);
  // Registered before filling, so a delegate asking for this row meanwhile finds this view instead
  // of building another.
  live_rows_[row] = row_view;
  fillRow(row_view, row, nullptr);
  return row_view;
}

// Returns the first row touched and the number of rows. With tops 0, 22, 44 and total 66, a
// rectangle from 30 to 50 gives first 1 and end 2 + 1 = 3, so rows 1 and 2. One from 22 to 44
// gives only row 1, as a row that merely touches the bottom edge is left out. The last entry of
// offsets_ is excluded from both searches because it is the total height, not the top of a row.
std::pair<qint64, qint64> TableView::rowsInRect(const Rect& r) const {
  if (row_count_ == 0 || r.size.height <= 0 || offsets_.size() < 2) return {0, 0};
  const double top = r.origin.y;
  const double bottom = r.origin.y + r.size.height;
  auto first_it = std::upper_bound(offsets_.begin(), offsets_.end() - 1, top);
  qint64 first = std::max<qint64>(0, static_cast<qint64>(first_it - offsets_.begin()) - 1);
  auto last_it = std::lower_bound(offsets_.begin(), offsets_.end() - 1, bottom);
  qint64 end = std::min<qint64>(row_count_, static_cast<qint64>(last_it - offsets_.begin()));
  if (end < first) end = first;
  return {first, end - first};
}

void TableView::tile() {
  // Building rows runs delegate code and changes frames, which can lead back here; a nested call
  // returns at once so that live_rows_ is not changed under the outer one.
  if (tiling_) return;
  tiling_ = true;
  // The rows laid out ask where the pointer is (hover states): one read for the whole layout.
  const Event::MouseLocationHold pointer;
  const Rect visible = visibleRect();
  const auto [first, count] = rowsInRect(visible);
  std::vector<qint64> gone;
  for (const auto& [row, view] : live_rows_) {
    if (row < first || row >= first + count) gone.push_back(row);
  }
  // Rows are released before new ones are built, so their row views and cells can be reused in
  // this same pass.
  for (qint64 row : gone) releaseRow(row);
  for (qint64 row = first; row < first + count; ++row) {
    auto it = live_rows_.find(row);
    if (it == live_rows_.end()) {
      buildRow(row);
    } else if (it->second->needs_cells_) {
      fillRow(it->second, row, nullptr);
    }
  }
  tiling_ = false;
}

int TableView::liveCellViewCount() const {
  int n = 0;
  for (const auto& [row, view] : live_rows_) {
    for (View* cell : view->cells_) n += cell != nullptr ? 1 : 0;
  }
  return n;
}

int TableView::queuedCellViewCount() const {
  int n = 0;
  for (const auto& [id, views] : reuse_) n += static_cast<int>(views.size());
  return n;
}

// Null also when the column is hidden, the delegate gave no cell, or the row has no view and none
// may be made.
View* TableView::viewAtColumn(qint64 column, qint64 row, bool makeIfNecessary) {
  if (column < 0 || column >= numberOfColumns()) return nullptr;
  TableRowView* row_view = rowViewAtRow(row, makeIfNecessary);
  if (row_view == nullptr || static_cast<size_t>(column) >= row_view->cells_.size()) return nullptr;
  return row_view->cells_[static_cast<size_t>(column)];
}

TableRowView* TableView::rowViewAtRow(qint64 row, bool makeIfNecessary) {
  if (row < 0 || row >= row_count_) return nullptr;
  auto it = live_rows_.find(row);
  if (it != live_rows_.end()) {
    if (makeIfNecessary && it->second->needs_cells_) fillRow(it->second, row, nullptr);
    return it->second;
  }
  // A row built here outside the visible rectangle lasts only until the next tile, which releases
  // it again.
  return makeIfNecessary ? buildRow(row) : nullptr;
}

Rect TableView::rectOfRow(qint64 row) const {
  if (row < 0 || row >= row_count_ || static_cast<size_t>(row) + 1 >= offsets_.size()) return Rect();
  const double top = offsets_[static_cast<size_t>(row)];
  // The height includes the spacing below the row, so neighbouring rows leave no gap.
  return Rect(0, top, bounds().size.width, offsets_[static_cast<size_t>(row) + 1] - top);
}

Rect TableView::rectOfColumn(qint64 column) const {
  if (column < 0 || column >= numberOfColumns()) return Rect();
  double x = 0;
  for (qint64 c = 0; c < column; ++c) {
    if (!columns_[static_cast<size_t>(c)]->isHidden()) x += columns_[static_cast<size_t>(c)]->width() + intercell_spacing_.width;
  }
  const TableColumn& col = *columns_[static_cast<size_t>(column)];
  // Spacing counts as part of the column: widths 100 and 50 with spacing 3 put the second column
  // at x 103, 53 wide. A hidden column has width 0 and does not shift those after it.
  return Rect(x, 0, col.isHidden() ? 0 : col.width() + intercell_spacing_.width, bounds().size.height);
}

qint64 TableView::rowAtPoint(const Point& p) const {
  if (row_count_ == 0 || p.y < 0 || p.x < 0 || p.x >= bounds().size.width || offsets_.size() < 2) return -1;
  // The table can be taller than its rows, so a point below the last one belongs to no row.
  if (p.y >= offsets_.back()) return -1;
  // Finds the first top beyond the point and steps back one: with tops 0, 22, 44, a y of 22
  // belongs to row 1.
  auto it = std::upper_bound(offsets_.begin(), offsets_.end(), p.y);
  return static_cast<qint64>(it - offsets_.begin()) - 1;
}

qint64 TableView::columnAtPoint(const Point& p) const {
  for (qint64 c = 0; c < numberOfColumns(); ++c) {
    const Rect r = rectOfColumn(c);
    // The width test leaves out hidden columns, whose rectangles are empty.
    if (p.x >= r.origin.x && p.x < maxX(r) && r.size.width > 0) return c;
  }
  return -1;
}

void TableView::scrollRowToVisible(qint64 row) {
  const Rect r = rectOfRow(row);
  if (r.size.height <= 0) return;
  auto* clip = qobject_cast<ClipView*>(superview());
  if (clip == nullptr) return;
  const Rect visible = clip->documentVisibleRect();
  double y = visible.origin.y;
  if (r.origin.y < visible.origin.y) {
    y = r.origin.y;
  } else if (maxY(r) > maxY(visible)) {
    // Scrolls just far enough to show the row's bottom edge: with 0 to 100 visible and a row at
    // 110 to 132, y becomes 32. A row above the visible part is aligned by its top instead.
    y = maxY(r) - visible.size.height;
  } else {
    return;
  }
  clip->scrollToPoint(Point{visible.origin.x, y});
}

// An unchanged set returns early, so no notification goes out. The live row views are updated
// before the delegate and then the observers are told, so both find the new selection in place.
void TableView::changeSelection(std::set<qint64> rows) {
  if (rows == selection_) return;
  selection_ = std::move(rows);
  for (auto& [row, view] : live_rows_) view->setSelected(selection_.count(row) != 0);
  const Notification n{QString::fromLatin1(kTableViewSelectionDidChangeNotification), QVariant::fromValue<QObject*>(this), {}};
  if (delegate_ != nullptr) delegate_->tableViewSelectionDidChange(n);
  NotificationCenter::defaultCenter().post(n);
}

void TableView::selectRowIndexes(const std::set<qint64>& rows, bool byExtendingSelection) {
  // Extending starts from the present selection and only adds: with multiple selection on, a row
  // that is already selected stays selected.
  std::set<qint64> next = byExtendingSelection ? selection_ : std::set<qint64>{};
  for (qint64 r : rows) {
    if (r >= 0 && r < row_count_) next.insert(r);
  }
  if (!allows_multiple_selection_ && next.size() > 1) next = {*rows.rbegin()};
  changeSelection(std::move(next));
}

void TableView::deselectAll() { changeSelection({}); }

void TableView::drawRect(const Rect& dirty) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr) return;
  if (!background_color_.isNull()) context->fillRect(dirty, background_color_.toQColor());
  if (grid_style_mask_ & (kTableViewSolidHorizontalGridLineMask | kTableViewDashedHorizontalGridLineMask)) {
    const QColor grid = grid_color_.isNull() ? QColor(223, 223, 223) : grid_color_.toQColor();
    // Only rows touching the dirty rectangle get a line. It lies on the last point of the row's
    // pitch: at y 21 for a row from 0 to 22.
    const auto [first, count] = rowsInRect(dirty);
    for (qint64 row = first; row < first + count; ++row) {
      context->fillRect(Rect(0, offsets_[static_cast<size_t>(row) + 1] - 1, bounds().size.width, 1), grid);
    }
  }
  if (grid_style_mask_ & kTableViewSolidVerticalGridLineMask) {
    const QColor grid = grid_color_.isNull() ? QColor(223, 223, 223) : grid_color_.toQColor();
    for (qint64 c = 0; c < numberOfColumns(); ++c) {
      const Rect r = rectOfColumn(c);
      context->fillRect(Rect(maxX(r) - 1, dirty.origin.y, 1, dirty.size.height), grid);
    }
  }
}

void TableView::mouseDown(const Event* e) {
  if (e == nullptr) return;
  const Point p = convertPointFromView(e->locationInWindow, nullptr);
  const qint64 row = rowAtPoint(p);
  if (row < 0) {
    // A click outside the rows clears the selection only where an empty one is allowed.
    if (allows_empty_selection_) deselectAll();
    return;
  }
  if (delegate_ != nullptr) {
    // Only an explicit false stops the selection; a delegate that gives no answer lets it go
    // ahead.
    if (std::optional<bool> ok = delegate_->tableViewShouldSelectRow(this, row); ok && !*ok) return;
  }
  // Extending needs multiple selection as well as one of these modifier bits; otherwise the
  // clicked row replaces the selection.
  const bool extend = allows_multiple_selection_ && (e->modifierFlags & (0x100000 | 0x20000)) != 0;
  selectRowIndexes({row}, extend);
}

}  // namespace platform
