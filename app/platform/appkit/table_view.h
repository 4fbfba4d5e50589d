// platform::TableView: a view-based NSTableView. The table is a flipped view, usually the
// document view of a ScrollView; it lays out row views only for the rows its visible rectangle
// shows (plus none beyond), asks the delegate for one cell view per visible row and column, and
// recycles both: a row that scrolls out of sight gives its cells back to a reuse queue per
// identifier (makeViewWithIdentifier takes from it; they wait hidden in a view of the table) and
// its row view to a pool. A reload leaves in place the cells the delegate hands out again. Row heights come
// from the delegate (tableViewHeightOfRow) or rowHeight(); each row's pitch adds the intercell
// spacing's height. The table never takes the keyboard focus. Main thread only; the data source
// and delegate are not owned and must outlive the table or be cleared.
#pragma once

#include <QtCore/QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/color.h"
#include "app/platform/foundation/notification_center.h"

namespace platform {

class TableView;

inline constexpr char kTableViewSelectionDidChangeNotification[] = "NSTableViewSelectionDidChangeNotification";

enum TableViewRowSizeStyle : qint64 {
  kTableViewRowSizeStyleDefault = -1,
  kTableViewRowSizeStyleCustom = 0,
  kTableViewRowSizeStyleSmall = 1,
  kTableViewRowSizeStyleMedium = 2,
  kTableViewRowSizeStyleLarge = 3,
};

enum TableViewGridLineStyle : quint64 {
  kTableViewGridNone = 0,
  kTableViewSolidVerticalGridLineMask = 1,
  kTableViewSolidHorizontalGridLineMask = 2,
  kTableViewDashedHorizontalGridLineMask = 8,
};

enum TableColumnResizingOptions : quint64 {
  kTableColumnNoResizing = 0,
  kTableColumnAutoresizingMask = 1,
  kTableColumnUserResizingMask = 2,
};


class TableColumn {
 public:
  explicit TableColumn(QString identifier) : identifier_(std::move(identifier)) {}
  QString identifier() const { return identifier_; }
  double width() const { return width_; }
  void setWidth(double width);  // kept within the minimum and maximum width
  double minWidth() const { return min_width_; }
  void setMinWidth(double w) { min_width_ = w; setWidth(width_); }
  double maxWidth() const { return max_width_; }
  void setMaxWidth(double w) { max_width_ = w; setWidth(width_); }
  quint64 resizingMask() const { return resizing_mask_; }
  void setResizingMask(quint64 mask) { resizing_mask_ = mask; }
  QString headerText() const { return header_text_; }
  void setHeaderText(const QString& text) { header_text_ = text; }
  qint64 headerAlignment() const { return header_alignment_; }
  void setHeaderAlignment(qint64 a) { header_alignment_ = a; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  TableView* tableView() const { return table_; }

 private:
  friend class TableView;
  QString identifier_;
  double width_ = 100;
  double min_width_ = 10;
  double max_width_ = 1e6;
  quint64 resizing_mask_ = kTableColumnAutoresizingMask | kTableColumnUserResizingMask;
  QString header_text_;
  qint64 header_alignment_ = 0;  // NSTextAlignment: 0 left, 1 right, 2 centre
  bool hidden_ = false;
  TableView* table_ = nullptr;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual qint64 numberOfRowsInTableView(TableView* table) = 0;
};

// Every message is optional: the defaults answer "not implemented".
class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual View* tableViewViewForTableColumn(TableView*, TableColumn*, qint64 row) { (void)row; return nullptr; }
  virtual std::optional<double> tableViewHeightOfRow(TableView*, qint64 row) { (void)row; return std::nullopt; }
  virtual std::optional<bool> tableViewShouldSelectRow(TableView*, qint64 row) { (void)row; return std::nullopt; }
  virtual void tableViewSelectionDidChange(const Notification&) {}
};

// NSTableCellView: a plain view with an object value.
class TableCellView : public View {
  Q_OBJECT
 public:
  QVariant objectValue() const { return object_value_; }
  void setObjectValue(const QVariant& v) { object_value_ = v; }

 private:
  QVariant object_value_;
};

// NSTableRowView: holds one row's cells; draws the selection.
class TableRowView : public View {
  Q_OBJECT
 public:
  bool isFlipped() const override { return true; }
  bool isSelected() const { return selected_; }
  void setSelected(bool on);
  qint64 row() const { return row_; }
  void drawRect(const Rect& dirty) override;

 private:
  friend class TableView;
  bool selected_ = false;
  qint64 row_ = -1;
  std::vector<View*> cells_;  // one per column, nullptr where the delegate gave none
  bool needs_cells_ = false;  // reloaded: the delegate is asked again at the next layout
};

// The column titles above a table (NSTableHeaderView); the scroll view shows it over its clip.
class TableHeaderView : public View {
  Q_OBJECT
 public:
  bool isFlipped() const override { return true; }
  TableView* tableView() const { return table_; }
  void drawRect(const Rect& dirty) override;

 private:
  friend class TableView;
  TableView* table_ = nullptr;
};

class TableView : public View {
  Q_OBJECT
 public:
  TableView();
  ~TableView() override;
  void initWithFrame(const Rect& frame) override;
  bool isFlipped() const override { return true; }
  // Opaque while its background colour is: then a scroll moves the pixels the table drew and
  // repaints only the strip that comes into view.
  bool isOpaque() const override;
  bool acceptsFirstResponder() const override { return false; }

  TableViewDataSource* dataSource() const { return data_source_; }
  void setDataSource(TableViewDataSource* source) { data_source_ = source; }
  TableViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

  virtual double rowHeight() const { return row_height_; }
  virtual void setRowHeight(double height);
  qint64 rowSizeStyle() const { return row_size_style_; }
  virtual void setRowSizeStyle(qint64 style) { row_size_style_ = style; }
  Size intercellSpacing() const { return intercell_spacing_; }
  void setIntercellSpacing(const Size& s);
  Color backgroundColor() const { return background_color_; }
  void setBackgroundColor(const Color& c);
  quint64 gridStyleMask() const { return grid_style_mask_; }
  void setGridStyleMask(quint64 mask) { grid_style_mask_ = mask; update(); }
  Color gridColor() const { return grid_color_; }
  void setGridColor(const Color& c) { grid_color_ = c; update(); }
  // The header; nullptr for none. The table owns it; setting nullptr removes it.
  TableHeaderView* headerView() const { return header_view_; }
  void setHeaderView(std::nullptr_t);
  bool allowsMultipleSelection() const { return allows_multiple_selection_; }
  void setAllowsMultipleSelection(bool on) { allows_multiple_selection_ = on; }
  bool allowsEmptySelection() const { return allows_empty_selection_; }
  void setAllowsEmptySelection(bool on) { allows_empty_selection_ = on; }

  // Columns; the table owns them.
  void addTableColumn(std::unique_ptr<TableColumn> column);
  void removeTableColumn(TableColumn* column);
  std::vector<TableColumn*> tableColumns() const;
  TableColumn* tableColumnWithIdentifier(const QString& identifier) const;
  qint64 columnWithIdentifier(const QString& identifier) const;
  qint64 numberOfColumns() const { return static_cast<qint64>(columns_.size()); }

  qint64 numberOfRows() const { return row_count_; }
  // Asks the data source again, drops every cell into the reuse queue and lays out anew.
  void reloadData();
  // Asks the delegate again for the cells of these rows and columns (those that are visible).
  void reloadDataForRowIndexes(const std::set<qint64>& rows, const std::set<qint64>& columns);
  void noteHeightOfRowsWithIndexesChanged(const std::set<qint64>& rows);
  void noteNumberOfRowsChanged();

  // A view of that identifier from the reuse queue (with its identifier kept), or nullptr when
  // the queue has none; `owner` is not used.
  View* makeViewWithIdentifier(const QString& identifier, QObject* owner);
  // The cell of a column and row; with makeIfNecessary a row out of sight gets its cells made
  // (they stay until the next layout).
  View* viewAtColumn(qint64 column, qint64 row, bool makeIfNecessary);
  TableRowView* rowViewAtRow(qint64 row, bool makeIfNecessary);

  Rect rectOfRow(qint64 row) const;  // in the table's (flipped) space
  Rect rectOfColumn(qint64 column) const;
  qint64 rowAtPoint(const Point& p) const;  // -1 outside every row
  qint64 columnAtPoint(const Point& p) const;
  // The rows the visible rectangle shows: [first, first + count).
  std::pair<qint64, qint64> rowsInRect(const Rect& r) const;
  void scrollRowToVisible(qint64 row);

  std::set<qint64> selectedRowIndexes() const { return selection_; }
  qint64 selectedRow() const { return selection_.empty() ? -1 : *selection_.rbegin(); }
  void selectRowIndexes(const std::set<qint64>& rows, bool byExtendingSelection);
  void deselectAll();

  // Tests and benchmarks: row views and cell views alive in the visible range, and those
  // waiting in the pools.
  int liveRowViewCount() const { return static_cast<int>(live_rows_.size()); }
  int liveCellViewCount() const;
  int queuedCellViewCount() const;

  // Re-lays the visible rows (the clip view calls it when it scrolls or resizes).
  void tile();

  void drawRect(const Rect& dirty) override;
  void mouseDown(const Event* e) override;
  void resizeWithOldSuperviewSize(const Size& old_size) override;
  void viewDidMoveToSuperview() override;

 private:
  void recomputeHeights();
  void sizeToFitRows();
  double rowPitch(qint64 row) const;
  void releaseRow(qint64 row);
  TableRowView* buildRow(qint64 row);
  void fillRow(TableRowView* row_view, qint64 row, const std::set<qint64>* only_columns);
  void enqueue(View* cell);  // into its queue, hidden
  void park(View* cell);     // hidden, under parking_ (or deleted without an identifier)
  void unqueue(View* cell);
  void changeSelection(std::set<qint64> rows);

  TableViewDataSource* data_source_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  double row_height_ = 17;
  qint64 row_size_style_ = kTableViewRowSizeStyleDefault;
  Size intercell_spacing_{3, 2};
  Color background_color_;
  quint64 grid_style_mask_ = kTableViewGridNone;
  Color grid_color_;
  TableHeaderView* header_view_ = nullptr;
  bool allows_multiple_selection_ = false;
  bool allows_empty_selection_ = true;
  std::vector<std::unique_ptr<TableColumn>> columns_;
  qint64 row_count_ = 0;
  std::vector<double> offsets_;  // top of each row, and the total height at the end
  std::map<qint64, TableRowView*> live_rows_;
  std::vector<TableRowView*> row_pool_;
  std::map<QString, std::vector<View*>> reuse_;
  View* parking_ = nullptr;  // holds the queued cells, hidden
  std::set<qint64> selection_;
  bool tiling_ = false;
};

}  // namespace platform
