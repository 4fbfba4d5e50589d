/*
 * Drives a table inside a scroll view and single table cells through row heights, view reuse,
 * selection, repainting, mouse routing and timed messages. A fixture builds a one-column table
 * with rows of 20 points and no gaps, so row r covers 20r to 20r + 20 and expected offsets can be
 * worked out by hand. Data sources made for a test hand out cells that count how often they were
 * made, painted, hidden or moved. Message tests replace real time with a fake clock, which has to
 * be advanced for popovers and blinking to proceed. Delegates are plain pointers to objects the
 * tests own.
 */
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/platform/appkit/scroll_view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/controls/qv_table_cell_view.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using platform::Event;
using platform::EventType;
using platform::Rect;
using views_fixtures::ShownWindow;

// A data source and delegate that hands out cells by identifier and counts the new ones.
struct Rows : platform::TableViewDataSource, platform::TableViewDelegate {
  qint64 count = 0;
  int made = 0;
  qint64 numberOfRowsInTableView(platform::TableView*) override { return count; }
  platform::View* tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                              qint64 row) override {
    // Null means that no parked cell with this identifier is waiting, and just then a new one is
    // made and counted.
    platform::View* cell = table->makeViewWithIdentifier(column->identifier(), nullptr);
    if (cell == nullptr) {
      cell = platform::make<QVTableCellView>(Rect(0, 0, column->width(), table->rowHeight()));
      // The identifier is what lets the table find this cell again; without it each request would
      // make a new one.
      cell->setIdentifier(column->identifier());
      ++made;
    }
    // Set on reused cells too, since they still carry the value of the row they last showed.
    static_cast<QVTableCellView*>(cell)->setObjectValue(row);
    return cell;
  }
};

// Member order matters: the window comes first because the scroll view is created in its content,
// and rows, declared last, is destroyed first.
struct Table : ::testing::Test {
  ShownWindow shown{Rect(100, 100, 240, 200)};
  platform::ScrollView* scroll = platform::make<platform::ScrollView>(Rect(0, 0, 240, 200), shown.content());
  QVTableView* table = platform::make<QVTableView>(Rect(0, 0, 240, 200));
  Rows rows;

  void SetUp() override {
    auto column = std::make_unique<platform::TableColumn>(QStringLiteral("name"));
    column->setWidth(200);
    table->addTableColumn(std::move(column));
    table->setHeaderView(nullptr);
    // With no header and no spacing the rows start at 0 and follow each other without gaps, which
    // the arithmetic in the tests relies on.
    table->setIntercellSpacing(platform::Size{0, 0});
    table->setRowHeight(20);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    scroll->setHasVerticalScroller(true);
    scroll->setDocumentView(table);
  }
  // The table lives until the window goes, which is after rows has been destroyed, so it must not
  // keep pointers to it.
  void TearDown() override {
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
  }
};

struct HeightDelegate : QVTableViewDelegate {
  // Without a value the table falls back to its own row height.
  std::optional<double> answer;
  std::vector<double> told;
  std::optional<double> rowHeightForTableView(QVTableView*) override { return answer; }
  bool tableViewSetRowHeight(QVTableView*, double h) override {
    told.push_back(h);
    return true;
  }
};

TEST_F(Table, RowHeightComesFromTheViewDelegateButNeverBelowOne) {
  // No answer gives the 20 from the fixture. Zero, 0.5 and NaN all become 1; NaN needs care
  // because comparisons with it are false. 1.5 passes unrounded.
  const std::vector<std::pair<std::optional<double>, double>> cases = {
      {std::nullopt, 20}, {0.0, 1.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0}, {0.5, 1.0}, {1.5, 1.5}, {30, 30}};
  HeightDelegate delegate;
  table->setViewDelegate(&delegate);
  for (const auto& [answer, expected] : cases) {
    delegate.answer = answer;
    EXPECT_EQ(table->rowHeight(), expected) << (answer ? *answer : -1);
  }
  table->setRowHeight(25);
  // The delegate is told of the new height once, while its own answer is still 30 from the last
  // case.
  EXPECT_EQ(delegate.told, std::vector<double>{25});
  delegate.answer.reset();
  // With the answer withdrawn, the 25 shows that the table stored the height as well as passing it
  // on.
  EXPECT_EQ(table->rowHeight(), 25);
  EXPECT_EQ(table->rowSizeStyle(), platform::kTableViewRowSizeStyleCustom);
  table->setViewDelegate(nullptr);
}

TEST_F(Table, TenThousandRowsKeepOnlyTheVisibleRowsAliveWhileScrollingEndToEnd) {
  rows.count = 10000;
  table->reloadData();
  EXPECT_EQ(table->numberOfRows(), 10000);
  // 10000 rows of 20 points.
  EXPECT_EQ(table->frame().size.height, 200000);
  platform::ClipView* clip = scroll->contentView();
  // The extra row is for offsets that cut a row at both edges: a clip of 200 points shows ten
  // whole rows, or eleven when it starts in the middle of one.
  const int visible_rows = static_cast<int>(std::ceil(clip->bounds().size.height / 20)) + 1;
  int most_live = 0;
  // 137 is no multiple of 20, so the steps stop at many different places within a row. The last
  // step, 199883, lies past 199800, the largest offset for a clip of 200 points, and so also tests
  // that scrolling stops at the end.
  for (double y = 0; y <= 200000; y += 137) {
    clip->scrollToPoint(platform::Point{0, y});
    most_live = std::max(most_live, table->liveRowViewCount());
    ASSERT_LE(table->liveRowViewCount(), visible_rows) << y;
    // One column means one cell for each live row; a difference would be a cell left behind or
    // missing.
    ASSERT_EQ(table->liveCellViewCount(), table->liveRowViewCount()) << y;
  }
  // The last row is in sight at the end, and the first rows went back to the queue.
  EXPECT_EQ(clip->bounds().origin.y, 200000 - clip->bounds().size.height);
  EXPECT_NE(table->viewAtColumn(0, 9999, false), nullptr);
  // With false as the last argument, a row out of sight gives null and no cell is made for it.
  EXPECT_EQ(table->viewAtColumn(0, 0, false), nullptr);
  // Cells were made for one screenful and then reused by identifier.
  EXPECT_LE(rows.made, visible_rows + 1);
  // Guards against passing the upper limit by showing too few rows.
  EXPECT_GE(most_live, visible_rows - 1);
  EXPECT_EQ(static_cast<QVTableCellView*>(table->viewAtColumn(0, 9999, false))->objectValue().toLongLong(), 9999);
  // 199990 / 20 = 9999.5 falls in the last row, while 200001 is below the table's end and belongs
  // to none.
  EXPECT_EQ(table->rowAtPoint(platform::Point{10, 199990}), 9999);
  EXPECT_EQ(table->rowAtPoint(platform::Point{10, 200001}), -1);

  table->scrollRowToVisible(10);
  // Row 10 starts at 10 * 20 = 200. Coming from below, the table scrolls just until the row's top
  // meets the top of the clip.
  EXPECT_EQ(clip->bounds().origin.y, 200);
  EXPECT_NE(table->viewAtColumn(0, 10, false), nullptr);
}

TEST_F(Table, ReloadAfterShrinkingDropsRowsAndSelectionBeyondTheEnd) {
  rows.count = 50;
  table->reloadData();
  table->selectRowIndexes({3}, false);
  // False replaces the selection and does not add to it, so row 3 is no longer selected.
  table->selectRowIndexes({40}, false);
  EXPECT_EQ(table->selectedRow(), 40);
  rows.count = 5;
  table->reloadData();
  // The selection is dropped and not moved to the new last row.
  EXPECT_EQ(table->selectedRow(), -1);
  EXPECT_EQ(table->liveRowViewCount(), 5);
  // Five rows need 100 points, yet the table still fills the height of the clip.
  EXPECT_EQ(table->frame().size.height, scroll->contentView()->bounds().size.height);
}

// A cell whose top half shows its row's own shade, counting the cells' paints.
class ShadedCell : public platform::View {
 public:
  // Shared by all cells, so one number covers the whole table; the test resets it before each
  // notch.
  static inline int paints = 0;
  int row = 0;
  // Flipped, so that a rectangle at y 0 is the top half of the cell.
  bool isFlipped() const override { return true; }
  void drawRect(const Rect&) override {
    ++paints;
    if (platform::GraphicsContext* c = platform::GraphicsContext::current()) {
      // The lower half stays unpainted and shows the table's background, so the pixel comparison
      // covers that too. The hue differs for each of the 200 rows (row 1 gives 37, row 10 gives
      // 370 % 360 = 10), so a row drawn in the wrong place is noticed.
      c->fillRect(Rect(0, 0, bounds().size.width, 10), QColor::fromHsv((row * 37) % 360, 200, 220));
    }
  }
};

struct ShadedRows : platform::TableViewDataSource, platform::TableViewDelegate {
  qint64 numberOfRowsInTableView(platform::TableView*) override { return 200; }
  platform::View* tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                              qint64 row) override {
    auto* cell = static_cast<ShadedCell*>(table->makeViewWithIdentifier(column->identifier(), nullptr));
    if (cell == nullptr) {
      cell = platform::make<ShadedCell>(Rect(0, 0, column->width(), table->rowHeight()));
      cell->setIdentifier(column->identifier());
    }
    cell->row = static_cast<int>(row);
    // The row is a plain field, so changing it repaints nothing; a reused cell would go on showing
    // its old shade.
    cell->update();
    return cell;
  }
};

TEST_F(Table, AnOpaqueTableRepaintsOnlyTheRowsAWheelNotchUncoversAndShowsWhatAWholePaintShows) {
  ShadedRows shaded;
  table->setDataSource(&shaded);
  table->setDelegate(&shaded);
  // The cast selects QWidget::window(), the top-level widget that can be grabbed below.
  QWidget* top = static_cast<QWidget*>(table)->window();
  struct Case {
    platform::Color background;
    bool opaque;
  };
  // Without a colour the table counts as clear and must be repainted whole; a solid colour makes
  // it opaque, so that scrolling can move the pixels already drawn.
  const std::vector<Case> cases = {{platform::Color(), false},
                                   {platform::Color::colorWithDeviceBytes(254, 254, 254), true}};
  for (const Case& c : cases) {
    table->setBackgroundColor(c.background);
    EXPECT_EQ(table->isOpaque(), c.opaque);
    table->reloadData();
    // The case before ends 8 - 4 = 4 notches down, at 120 points, so each case goes back to the
    // top.
    scroll->contentView()->scrollToPoint(platform::Point{});
    peltrix_test::drainEvents();
    Event wheel;
    for (int notch = 0; notch < 12; ++notch) {
      wheel.deltaY = notch < 8 ? -1 : 1;  // 30 points down, then back up
      ShadedCell::paints = 0;
      scroll->scrollWheel(&wheel);
      peltrix_test::drainEvents();
      // A notch of 30 points uncovers two or three rows of 20, each drawn in the uncovered strip
      // and perhaps again for being shown; a clear table draws all ten or eleven rows in sight.
      if (c.opaque) {
        EXPECT_GE(ShadedCell::paints, 2) << notch;
        // Three rows painted twice give the upper limit of 6; two rows painted once give the lower
        // limit of 2.
        EXPECT_LE(ShadedCell::paints, 6) << notch;
      } else {
        EXPECT_GE(ShadedCell::paints, 10) << notch;
      }
      // The pixels moved on screen are the ones a whole paint of the window draws.
      const QImage shown_now =
          top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
      // grab() paints the widgets afresh, while the screen grab holds what scrolling left there.
      // Both are brought to the same format, since images of different formats do not compare
      // pixel for pixel.
      const QImage whole = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(shown_now.size(), whole.size());
      EXPECT_EQ(shown_now, whole) << c.opaque << " " << notch;
    }
  }
  // The table goes back to the fixture's rows before the local source is destroyed.
  table->setDataSource(&rows);
  table->setDelegate(&rows);
}

// A cell per item that the delegate keeps and hands out again itself (as the attendee rows are),
// counting how often it was hidden or moved to another parent.
class KeptCell : public QVTableCellView {
 public:
  int hidden = 0;
  int moved = 0;
  void viewDidHide() override { ++hidden; }

 protected:
  bool event(QEvent* e) override {
    // Qt sends ParentChange after a widget has got a new parent, so this also counts moves that
    // end under the same parent again. The event is still passed on to the base class.
    if (e->type() == QEvent::ParentChange) ++moved;
    return QVTableCellView::event(e);
  }
};

struct KeptRows : platform::TableViewDataSource, platform::TableViewDelegate {
  std::vector<int> items;
  // Keyed by item and not by row, so a cell stays with its item when the order changes. Nothing
  // here deletes the cells.
  std::map<int, KeptCell*> cells;
  qint64 numberOfRowsInTableView(platform::TableView*) override { return static_cast<qint64>(items.size()); }
  platform::View* tableViewViewForTableColumn(platform::TableView*, platform::TableColumn*, qint64 row) override {
    // A reference to the map's slot: an unknown item gets a null entry, which the assignment below
    // fills in place. The table's queue is never asked.
    KeptCell*& cell = cells[items[static_cast<size_t>(row)]];
    if (cell == nullptr) {
      cell = platform::make<KeptCell>(Rect(0, 0, 200, 20));
      // Each item has its own identifier, so a parked cell can later be looked up alone.
      cell->setIdentifier(QStringLiteral("item %1").arg(items[static_cast<size_t>(row)]));
    }
    return cell;
  }
};

TEST_F(Table, AReloadLeavesTheCellsHandedOutAgainInPlaceAndParksTheOthers) {
  KeptRows kept;
  kept.items = {1, 2, 3};
  table->setDataSource(&kept);
  table->setDelegate(&kept);
  table->reloadData();
  // The first load itself gives the cells new parents, so the counts must start from zero before
  // the reload under test.
  const auto reset = [&] {
    for (auto& [item, cell] : kept.cells) cell->hidden = cell->moved = 0;
  };
  reset();
  table->reloadData();
  for (const auto& [item, cell] : kept.cells) {
    EXPECT_EQ(cell->hidden, 0) << item;
    EXPECT_EQ(cell->moved, 0) << item;
    EXPECT_FALSE(cell->isHidden()) << item;
  }
  // A cell that is in use and also queued could be handed out for a second row.
  EXPECT_EQ(table->queuedCellViewCount(), 0);

  kept.items = {2, 1, 3};
  table->reloadData();
  // After the swap each cell must follow its item: row 0 now holds item 2 and row 1 item 1.
  EXPECT_EQ(table->viewAtColumn(0, 0, false), kept.cells[2]);
  EXPECT_EQ(table->viewAtColumn(0, 1, false), kept.cells[1]);
  EXPECT_FALSE(kept.cells[1]->isHidden());
  EXPECT_EQ(table->queuedCellViewCount(), 0);

  // Item 2 leaves: its cell is parked hidden, in no row, and queued once.
  reset();
  kept.items = {1, 3};
  table->reloadData();
  KeptCell* gone = kept.cells[2];
  EXPECT_TRUE(gone->isHidden());
  // The cast gives null for a parent that is not a row view; the cell has left its row but, as the
  // next check shows, not the window.
  EXPECT_EQ(qobject_cast<platform::TableRowView*>(gone->superview()), nullptr);
  EXPECT_EQ(gone->window(), table->window());
  EXPECT_EQ(table->liveCellViewCount(), 2);
  // Taking a cell also removes it from the queue, so the same request then finds nothing. A cell
  // queued twice would come back a second time.
  EXPECT_EQ(table->makeViewWithIdentifier(QStringLiteral("item 2"), nullptr), gone);
  EXPECT_EQ(table->makeViewWithIdentifier(QStringLiteral("item 2"), nullptr), nullptr);
}

struct ClickRecorder : QVTableViewEventDelegate {
  std::vector<EventType> events;
  void tableViewMouseDown(QVTableView*, const Event* e) override { events.push_back(e->type); }
  void tableViewMouseUp(QVTableView*, const Event* e) override { events.push_back(e->type); }
};

// A view that takes the keyboard focus, standing for a field being edited.
class FocusTaker : public platform::View {
 public:
  FocusTaker() { setFocusPolicy(Qt::StrongFocus); }
  bool acceptsFirstResponder() const override { return true; }
};

TEST_F(Table, AClickSelectsTellsTheEventDelegateAndLeavesTheFocusWhereItWas) {
  rows.count = 20;
  table->reloadData();
  auto* field = platform::make<FocusTaker>(Rect(0, 0, 10, 10), shown.content());
  ASSERT_TRUE(shown.window->makeFirstResponder(field));
  ClickRecorder recorder;
  table->setEventDelegate(&recorder);
  // Row 2 lies 40 to 60 points down the flipped table.
  platform::View* cell = table->viewAtColumn(0, 2, false);
  ASSERT_NE(cell, nullptr);
  // The press lands on the cell, not on the table. The point (20, 10) in row 2 is y 50 in the
  // table, and the table must still select the row and tell its delegate.
  QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(20, 10));
  peltrix_test::drainEvents();
  EXPECT_EQ(table->selectedRow(), 2);
  EXPECT_EQ(recorder.events, (std::vector<EventType>{EventType::LeftMouseDown, EventType::LeftMouseUp}));
  // The field had the focus before the click and must keep it, so the table also refuses to become
  // first responder when asked directly.
  EXPECT_EQ(shown.window->firstResponder(), field);
  EXPECT_FALSE(table->becomeFirstResponder());
  EXPECT_FALSE(table->acceptsFirstResponder());
  EXPECT_EQ(table->focusPolicy(), Qt::NoFocus);
  table->setEventDelegate(nullptr);
}

// A parent that records what reaches it, standing for the cell's next responder.
class Recorder : public platform::View {
 public:
  std::vector<QString> got;
  void mouseDown(const Event*) override { got.push_back(QStringLiteral("down")); }
  void otherMouseDown(const Event*) override { got.push_back(QStringLiteral("other")); }
  void mouseMoved(const Event*) override { got.push_back(QStringLiteral("moved")); }
  void scrollWheel(const Event*) override { got.push_back(QStringLiteral("wheel")); }
};

struct CellDelegate : QVTableCellViewEventDelegate {
  std::vector<QString> got;
  void tableCellMouseDown(QVTableCellView*, const Event*) override { got.push_back(QStringLiteral("down")); }
  void tableCellRightMouseUp(QVTableCellView*, const Event*) override { got.push_back(QStringLiteral("rightUp")); }
};

TEST(TableCell, MouseRoutingFollowsTheSwitches) {
  struct Case {
    const char* name;
    bool mouse_enabled;
    bool call_next;
    bool redirect_target;
    // A pointer to the handler lets one loop send different kinds of event; the call is still
    // virtual and reaches the cell's own version.
    void (platform::Responder::*send)(const Event*);
    std::vector<QString> parent, redirected, delegate;
  };
  // With the mouse off, the event goes to the parent and the delegate hears nothing, even with a
  // redirect set. A redirect needs both the flag and a target, and then replaces parent and
  // delegate. Otherwise a press reaches both of them.
  const std::vector<Case> cases = {
      {"mouse off", false, false, false, &platform::Responder::mouseDown, {"down"}, {}, {}},
      {"mouse off, redirect set", false, true, true, &platform::Responder::mouseDown, {"down"}, {}, {}},
      {"redirected", true, true, true, &platform::Responder::mouseDown, {}, {"down"}, {}},
      {"redirect flag without target", true, true, false, &platform::Responder::mouseDown, {"down"}, {}, {"down"}},
      {"plain press", true, false, false, &platform::Responder::mouseDown, {"down"}, {}, {"down"}},
      {"right release", true, false, false, &platform::Responder::rightMouseUp, {}, {}, {"rightUp"}},
      {"other press: no delegate", true, false, false, &platform::Responder::otherMouseDown, {"other"}, {}, {}},
      {"moved: no delegate", true, false, false, &platform::Responder::mouseMoved, {"moved"}, {}, {}},
      {"wheel: no delegate", true, false, false, &platform::Responder::scrollWheel, {"wheel"}, {}, {}},
  };
  for (const Case& c : cases) {
    auto* parent = platform::make<Recorder>(Rect(0, 0, 100, 100));
    auto* cell = platform::make<QVTableCellView>(Rect(0, 0, 50, 20), parent);
    Recorder redirected;
    CellDelegate delegate;
    cell->setIsMouseEnabled(c.mouse_enabled);
    cell->setIsCallNextResponder(c.call_next);
    if (c.redirect_target) cell->setCallNextResponder(&redirected);
    cell->setEventDelegate(&delegate);
    const Event e;
    (cell->*c.send)(&e);
    EXPECT_EQ(parent->got, c.parent) << c.name;
    EXPECT_EQ(redirected.got, c.redirected) << c.name;
    EXPECT_EQ(delegate.got, c.delegate) << c.name;
    // The recorder and the delegate are locals of this pass, so the cell lets go of both before it
    // is deleted along with its parent.
    cell->setEventDelegate(nullptr);
    cell->setCallNextResponder(nullptr);
    delete parent;
  }
}

TEST(TableCell, BackgroundFallsBackToTheDefaultColourOnlyWhenSetToNil) {
  std::unique_ptr<QVTableCellView> cell(platform::make<QVTableCellView>(Rect(0, 0, 50, 20)));
  EXPECT_TRUE(cell->isMouseEnabled());
  EXPECT_FALSE(cell->enableTrackingAreas());
  EXPECT_TRUE(cell->wantsLayer());
  EXPECT_EQ(cell->flashlightView(), nullptr);
  cell->setBackgroundColor(platform::Color());
  // With no default set, a null colour leaves the layer without a background.
  EXPECT_FALSE(cell->layer()->backgroundColor().isValid());
  cell->setDefualtBackColor(platform::Color::colorWithDeviceRed(0, 1, 0, 1));
  EXPECT_FALSE(cell->layer()->backgroundColor().isValid());  // only at the next set
  cell->setBackgroundColor(platform::Color::colorWithDeviceRed(1, 0, 0, 1));
  EXPECT_EQ(cell->layer()->backgroundColor(), QColor(255, 0, 0));
  cell->setBackgroundColor(platform::Color());
  // The property keeps reporting the null it was given; the default shows up in the layer alone.
  EXPECT_TRUE(cell->backgroundColor().isNull());
  EXPECT_EQ(cell->layer()->backgroundColor(), QColor(0, 255, 0));
}

// Moves the fake clock in small steps so that timers, performs and animations run in order.
void advance(peltrix_test::FakePlatformClock& clock, double ms) {
  for (double done = 0; done < ms; done += 10) {
    // The last step is cut to what remains, so 25 ms runs as 10, 10 and 5 and the clock never goes
    // past the requested time. Events are drained after each step, so that work started by one
    // timer is in place before the next step.
    clock.advanceMs(std::min(10.0, ms - done));
    peltrix_test::drainEvents();
  }
}

class QuietCell : public QVTableCellView {
  Q_OBJECT
 public:
  bool isCanShowDismissPopoverMessage() const override { return false; }
};

struct CellMessages : ::testing::Test {
  // Declared first, so the clock is in place before the window and the cell are created and
  // outlives them both.
  peltrix_test::FakePlatformClock clock;
  ShownWindow shown{Rect(300, 300, 300, 200)};
  QVTableCellView* cell = platform::make<QVTableCellView>(Rect(20, 80, 200, 30), shown.content());
  void SetUp() override {
    // Creates the flashlight view, which a new cell does not have.
    cell->installAllSubviews();
    cell->layoutAllSubviews();
  }
  void TearDown() override {
    cell->closePopoverIfNeeded();
    // Gives the close time on the fake clock to finish before the window and the clock are
    // destroyed.
    advance(clock, 2500);
  }
};

TEST_F(CellMessages, TheSecondOfTwoQuickMessagesRemainsAndTheFrameBlinksInItsColour) {
  ASSERT_NE(cell->flashlightView(), nullptr);
  EXPECT_EQ(cell->flashlightView()->frame(), cell->bounds());
  EXPECT_EQ(cell->flashlightView()->layer()->zPosition(), 10);
  cell->showDismissPopoverErrorsMessage(QStringLiteral("first"), 3);
  // QPointer turns null when the controller is deleted, which is how the test sees that a message
  // has really gone.
  QPointer<QVDismissPopoverController> first = cell->popoverController();
  ASSERT_FALSE(first.isNull());
  // Far less than the first message's three seconds, so the second one arrives while it is still
  // up.
  advance(clock, 50);
  cell->showDismissPopoverNormalMessage(QStringLiteral("second"), 3);
  QPointer<QVDismissPopoverController> second = cell->popoverController();
  ASSERT_FALSE(second.isNull());
  EXPECT_NE(first, second);
  advance(clock, 500);
  // The first has closed and gone; its close did not stop the frame.
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second->popoverController()->isPopoverVisible());
  EXPECT_EQ(second->flashlightView(), cell->flashlightView());
  // The frame has the colour of the second message, not of the error shown first.
  EXPECT_EQ(cell->flashlightView()->strokeLight(), QVTableCellView::normalMessageColor());
  // The timer exists while the frame blinks, so null further down means the blinking has stopped.
  EXPECT_NE(cell->flashlightView()->lightTestTimer(), nullptr);
  // An empty text leaves the message in place.
  cell->showDismissPopoverErrorsMessage(QString(), 3);
  EXPECT_EQ(cell->popoverController(), second);
  // The message ends after its three seconds and stops the frame.
  advance(clock, 3000);
  // The second message is now 500 + 3000 = 3500 ms old: its three seconds and half a second more
  // for closing.
  EXPECT_TRUE(second.isNull());
  EXPECT_EQ(cell->popoverController(), nullptr);
  EXPECT_EQ(cell->flashlightView()->lightTestTimer(), nullptr);
}

TEST_F(CellMessages, ACellThatRefusesMessagesNeverShowsOneNorBlinks) {
  auto* quiet = platform::make<QuietCell>(Rect(20, 20, 200, 30), shown.content());
  // The fixture prepares just its own cell. Without this call there would be no flashlight view to
  // check at the end.
  quiet->installAllSubviews();
  // The count is shared by all controllers, so it is compared with its earlier value and not with
  // zero.
  const int before = QVDismissPopoverController::registeredCount();
  quiet->showDismissPopoverNormalMessage(QStringLiteral("a"), 1);
  quiet->showDismissPopoverErrorsMessage(QStringLiteral("b"), 2);
  quiet->showDismissPopoverForciblyMessage(QStringLiteral("c"), 4);
  EXPECT_EQ(QVDismissPopoverController::registeredCount(), before);
  EXPECT_EQ(quiet->popoverController(), nullptr);
  EXPECT_EQ(quiet->flashlightView()->lightTestTimer(), nullptr);
}

}  // namespace

#include "table_view_test.moc"
