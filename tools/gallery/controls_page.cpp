/*
 * Lays out samples of buttons, labels, fields, pop-ups, a table and shadows on one Canvas, each
 * add function filling a fixed area. Most samples are live children of the canvas, put into their
 * state by code. A focused field and a popover need an active window, so they are built in a
 * short-lived one from liveWindow(), rendered by grabView() and shown as a Picture.
 * addTableWithMessage() also runs the event loop, so events can be delivered while the page is
 * still being built.
 */
#include "tools/gallery/controls_page.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <memory>

#include "app/platform/appkit/button.h"
#include "app/platform/appkit/popover.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/appkit/table_view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/controls/core_input_view.h"
#include "app/viewkit/controls/qv_pop_up_button.h"
#include "app/viewkit/controls/qv_table_cell_view.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/controls/search_field.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/edge_shadow_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"
#include "app/viewkit/resources/common_view.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/meeting_mutable_button.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/state_button.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {
namespace {

using platform::Rect;

// The values index kStateNames and are also the loop counters 0 to 4 of the button rows, so a
// change of order or number has to be made in all of these.
enum State { kNormal, kOver, kDown, kChecked, kDisabled };
const char* const kStateNames[] = {"normal", "over", "down", "checked", "disabled"};

// Frozen in one state, as a run would show it at that moment.
void putInState(QVBaseButton* b, int state) {
  // A pressed button also has the pointer over it, so kDown sets both flags, while kChecked and
  // kDisabled clear both.
  b->setIsMouseEnter(state == kOver || state == kDown);
  b->setIsMouseDown(state == kDown);
  if (state == kChecked) b->setState(1);
  if (state == kDisabled) b->setEnabled(false);
}

// For views whose factory has already chosen their size: only the origin is set. Returns the same
// view, so that the call can be chained.
template <class T>
T* place(T* view, platform::View* parent, double x, double y) {
  parent->addSubview(view);
  view->setFrameOrigin(platform::Point{x, y});
  return view;
}

void addPushButtons(Canvas* canvas) {
  using Maker = MyStateButton* (*)(const Rect&, const QString&);
  // Pairs a caption with the factory of that button style; a new style needs an entry here and a
  // higher bound in the loop over r.
  struct Row {
    const char* name;
    Maker make;
  };
  const Row rows[] = {{"hover", &MyCommonView::hoverButtonWithRect},
                      {"standard", &MyCommonView::normalButtonWithRect},
                      {"cancel", &MyCommonView::cancelPhoneButtonWithRect}};
  canvas->caption(10, 8, QStringLiteral("Push buttons: normal, over, down, checked, disabled"));
  for (int r = 0; r < 3; ++r) {
    const double y = 26 + r * 36;
    canvas->caption(10, y + 7, QString::fromLatin1(rows[r].name));
    for (int s = 0; s < 5; ++s) {
      // Columns are 84 apart and buttons 78 wide, which leaves a gap of 6: "checked", at s = 3,
      // starts at x 322.
      MyStateButton* b = rows[r].make(Rect(70 + s * 84, y, 78, 28), QString::fromLatin1(kStateNames[s]));
      canvas->addSubview(b);
      putInState(b, s);
    }
  }
}

void addMarksAndToolButtons(Canvas* canvas) {
  canvas->caption(10, 138, QStringLiteral("Check, radio: off, on; disabled"));
  for (int i = 0; i < 5; ++i) {
    // Indexes 0 and 1 are check marks, 2 and 3 radio marks, and 4 is the disabled check mark. With
    // i % 2 as the state, each pair shows off and then on, and the disabled one is off.
    const bool radio = i >= 2 && i < 4;
    platform::Button* mark = radio ? MyCommonView::radioButtonWithRect(Rect(10 + i * 40, 156, 18, 18), i)
                                   : MyCommonView::checkButtonWithRect(Rect(10 + i * 40, 156, 18, 18), i);
    canvas->addSubview(mark);
    mark->setState(i % 2);
    if (i == 4) mark->setEnabled(false);
  }

  canvas->caption(220, 138, QStringLiteral("System button; tool strip: normal, disabled"));
  place(QVCommonView::systemButton(QStringLiteral("System"), 80), canvas, 220, 154);
  for (int i = 0; i < 2; ++i) {
    QVStateButton* strip =
        QVCommonView::contactToolsCreate(i, QStringLiteral("iconSetMicClose"), QStringLiteral("png"));
    place(strip, canvas, 310 + i * 34, 158);
    // The first strip button stays enabled and the second shows the disabled look.
    strip->setEnabled(i == 0);
  }

  canvas->caption(10, 192, QStringLiteral("Right-column tool buttons: normal, over, down, checked, disabled"));
  for (int s = 0; s < 5; ++s) {
    QVBaseButton* tool = QVCommonView::rightToolsButton(QStringLiteral("iconHomeNavChat"), QStringLiteral("png"));
    place(tool, canvas, 10 + s * 82, 208);
    tool->setTitle(QString::fromLatin1(kStateNames[s]));
    putInState(tool, s);
  }
}

void addHomeButton(Canvas* canvas) {
  canvas->caption(560, 8, QStringLiteral("Home button, tags 16 and 17"));
  QVMeetingMutableButton* home =
      QVCommonView::leftHomeMutable(QStringLiteral("iconHomeBtnMIC"), QStringLiteral("png"), 16, 17);
  place(home, canvas, 560, 26);
  home->topButton()->setTitle(QStringLiteral("Audio"));
  // Only the top half carries a title; the bottom one is cleared.
  home->bottomButton()->setTitle(QString());
}

// A picture taken of a sample that needs a window of its own (a focused field, a popover).
class Picture : public platform::View {
  Q_OBJECT
 public:
  bool isFlipped() const override { return true; }
  void drawRect(const platform::Rect&) override {
    // Scales the image to the view's bounds; addPicture() makes the view exactly as large as the
    // image, so it is drawn at its own size.
    platform::GraphicsContext::current()->drawImage(image, bounds());
  }
  // Filled in by addPicture() after construction, since the view is made from its frame alone.
  QImage image;
};

// Takes the image by value in effect: the picture shares its pixels, so the window it was taken
// from may go.
void addPicture(Canvas* canvas, const QImage& image, double x, double y) {
  auto* picture = platform::make<Picture>(Rect(x, y, image.width(), image.height()), canvas);
  picture->image = image;
}

// A key window that never reaches the screen: focus rings and popovers show only in the active
// window.
std::unique_ptr<platform::Window> liveWindow(const Rect& frame) {
  // The caller owns the window. Its content goes with it at the end of the caller's scope, so
  // pictures have to be taken before then.
  std::unique_ptr<platform::Window> window(platform::make<platform::Window>(frame));
  // Must be set before the window is shown, or it would appear on the screen.
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->makeKeyAndOrderFront();
  return window;
}

// Renders at once, without waiting for a paint event. Callers also use a first call, with its
// result dropped, to make a view lay itself out before the picture that counts.
QImage grabView(platform::View* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Keeps delivering events for at least ms milliseconds, because timers and animations stand still
// unless the event loop runs. It can run over by the length of the last pass, and handlers may run
// inside the call.
void spin(int ms) {
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void addLabels(Canvas* canvas) {
  canvas->caption(10, 282, QStringLiteral("Labels: title, subtitle, string; selectable text"));
  canvas->addSubview(MyCommonView::titleLabelWithRect(Rect(10, 298, 110, 22), QStringLiteral("会议标题")));
  canvas->addSubview(MyCommonView::subTitleLabelWithRect(Rect(125, 300, 110, 20), QStringLiteral("Subtitle")));
  canvas->addSubview(MyCommonView::stringLabelWithRect(Rect(240, 301, 110, 18), QStringLiteral("String label")));
  QVBaseTextField* select = MyCommonView::selectLabelWithRect(Rect(355, 300, 115, 20), QString(""));
  select->setText(QStringLiteral("10.0.0.7:443"));
  canvas->addSubview(select);
}

// The field comes back without a parent, and the caller adds it to a view.
QVBaseTextField* sampleField(const Rect& rect, const QString& text) {
  QVBaseTextField* f = MyCommonView::textFieldWithRect(rect, QStringLiteral("请输入"));
  f->setText(text);
  return f;
}

void addFields(Canvas* canvas) {
  canvas->caption(10, 326, QStringLiteral("Fields: rest, focus, disabled, side views"));
  canvas->addSubview(sampleField(Rect(10, 342, 110, 24), QStringLiteral("rest 文字")));
  {
    // The window is just as large as the field, so the grabbed picture lines up with the
    // neighbouring fields at the same 110x24.
    auto window = liveWindow(Rect(2000, 2000, 110, 24));
    QVBaseTextField* focus = sampleField(Rect(0, 0, 110, 24), QStringLiteral("focus"));
    focus->setCanSetFirstResponder(true);  // as a click would let it edit
    window->contentView()->addSubview(focus);
    // The field has to be in the window before it can become its first responder.
    window->makeFirstResponder(focus);
    grabView(window->contentView());  // the first paint places the side views
    addPicture(canvas, grabView(window->contentView()), 125, 342);
  }
  QVBaseTextField* disabled = sampleField(Rect(240, 342, 110, 24), QStringLiteral("disabled"));
  disabled->setEnabled(false);
  canvas->addSubview(disabled);
  QVBaseTextField* sides = sampleField(Rect(355, 342, 115, 24), QStringLiteral("sides"));
  // The side views differ in width and colour, 20 wide and blue on the left, 14 wide and orange on
  // the right, so a mix-up of the sides shows.
  auto* left = platform::make<QVBaseView>(Rect(0, 0, 20, 14));
  left->setIsDrawFill(true);
  left->setRectFill(platform::Color::colorWithDeviceRed(0.2, 0.5, 0.9, 1));
  sides->setLeftView(left);
  auto* right = platform::make<QVBaseView>(Rect(0, 0, 14, 14));
  right->setIsDrawFill(true);
  right->setRectFill(platform::Color::colorWithDeviceRed(0.9, 0.4, 0.2, 1));
  sides->setRightView(right);
  canvas->addSubview(sides);
}

void addPopUpsAndSearch(Canvas* canvas) {
  canvas->caption(10, 376, QStringLiteral("Pop-ups: rest, disabled; search: empty, with text"));
  for (int i = 0; i < 2; ++i) {
    QVPopUpButton* pop = MyCommonView::popupButtonWithRect(Rect(10 + i * 105, 392, 100, 24));
    pop->addItemsWithTitles({QStringLiteral("100%"), QStringLiteral("150%")});
    pop->selectItemAtIndex(0);
    // The first pop-up is at rest, the second disabled; both have the first title selected.
    pop->setEnabled(i == 0);
    canvas->addSubview(pop);
  }
  for (int i = 0; i < 2; ++i) {
    auto* search = platform::make<QVSearchField>(Rect(220 + i * 125, 393, 120, 22), canvas);
    search->setPlaceholder(QStringLiteral("搜索"));
    // The first field keeps its placeholder visible; the second has text in its place.
    if (i == 1) search->setText(QStringLiteral("Lee"));
  }
}

// Three rows of names in the factory's table: plain, selected colour, and the row a message
// points at (its frame lit in the message's colour).
class NameRows : public QObject, public platform::TableViewDataSource, public platform::TableViewDelegate {
 public:
  explicit NameRows(QObject* parent) : QObject(parent) {}
  // Must not exceed the number of entries in names below, which is indexed by row without a check.
  qint64 numberOfRowsInTableView(platform::TableView*) override { return 3; }
  platform::View* tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                              qint64 row) override {
    // Sized from the column and the table's row height, so the row height has to be set before the
    // table asks for cells.
    auto* cell = platform::make<QVTableCellView>(Rect(0, 0, column->width(), table->rowHeight()));
    cell->installAllSubviews();
    const char* const names[] = {"Ana Lima", "Chen Wei", "Sam Okafor"};
    auto* name = MyCommonView::stringLabelWithRect(Rect(12, 9, column->width() - 24, 18), QString::fromLatin1(names[row]));
    cell->addSubview(name);
    cell->setBackgroundColor(row == 1 ? platform::Color::colorWithDeviceRed(0.86, 0.92, 1.0, 1.0)
                                      : platform::Color::whiteColor());
    return cell;
  }
};

void addTableWithMessage(Canvas* canvas, QWidget* page) {
  canvas->caption(10, 426, QStringLiteral("Table with cells, a message on the last"));
  // The height is three rows of 36, the value set below, with no spacing between cells.
  const Rect frame(0, 0, 200, 108);
  auto window = liveWindow(Rect(2000, 2000, frame.size.width, frame.size.height));
  platform::ScrollView* scroll = MyCommonView::scrollTableViewWithRect(frame, QStringLiteral("Names"));
  window->contentView()->addSubview(scroll);
  // The cast is unchecked and relies on the factory putting a QVTableView into the scroll view.
  auto* table = static_cast<QVTableView*>(scroll->documentView());
  // Belongs to the page, not to the window, so it outlives the table that points to it as data
  // source and delegate.
  auto* rows = new NameRows(page);
  table->setIntercellSpacing(platform::Size{0, 0});
  table->setRowHeight(36);
  table->setDataSource(rows);
  table->setDelegate(rows);
  table->reloadData();
  grabView(window->contentView());  // lays out the visible rows

  // Used as it is when the last row has no cell of the expected type, so the table is shown in
  // either case.
  QImage picture = grabView(window->contentView());
  // Column 0, row 2, the last of the three. The cell exists only once the rows have been laid out
  // by the grab above.
  auto* cell = dynamic_cast<QVTableCellView*>(table->viewAtColumn(0, 2, false));
  if (cell != nullptr) {
    cell->showDismissPopoverNormalMessage(QStringLiteral("Sam joined"), 1);
    spin(200);  // past the fade-in
    // Taken again, because the message has lit the cell's frame since the first picture.
    picture = grabView(window->contentView());
    if (QVDismissPopoverController* c = cell->popoverController(); c != nullptr && c->popoverController() != nullptr) {
      // The popover lives in a window of its own and is missing from the table's picture, so it is
      // grabbed separately and placed to the right of the table.
      const QImage message = grabView(c->popoverController()->window()->contentView());
      const Rect at = cell->convertRectToView(cell->bounds(), nullptr);
      // Window coordinates grow upwards and the canvas downwards, so y is turned over. A last row
      // at y 0 with height 36 has its centre 108 - 0 - 18 = 90 below the table's top, at 532 on
      // the page; half the message's height is then taken off to centre it there.
      addPicture(canvas, message, 10 + frame.size.width, 442 + (frame.size.height - at.origin.y - at.size.height / 2) - message.height() / 2.0);
      // Let the message go at once, with the frame it lit.
      c->popoverController()->setAnimates(false);
      // Read before closing, so the loop below can tell that a controller has gone: with 1
      // registered before, it waits for 0.
      const int before = QVDismissPopoverController::registeredCount();
      cell->closePopoverIfNeeded();
      // Closing finishes through the event loop, so events are run until the count drops, with 3
      // seconds as the limit. This happens while the window and its cell still exist.
      const QDeadlineTimer deadline(3000);
      while (QVDismissPopoverController::registeredCount() >= before && !deadline.hasExpired()) spin(20);
    }
  }
  addPicture(canvas, picture, 10, 442);
}

void addInputBoxAndShadows(Canvas* canvas) {
  canvas->caption(490, 250, QStringLiteral("Input box"));
  auto* box = platform::make<QVCoreInputView>(Rect(490, 266, 300, 160), canvas);
  box->setFrame(box->frame());  // laid out now that it has its superview

  canvas->caption(490, 436, QStringLiteral("Edge shadows: gradient strips, picture tiles"));
  const platform::Color grey = platform::Color::colorWithDeviceRed(0.55, 0.55, 0.6, 1);
  for (int i = 0; i < 2; ++i) {
    auto* edges = platform::make<MyBaseView>(Rect(490 + i * 155, 454, 145, 90), canvas);
    edges->setIsDrawFill(true);
    edges->setRectFill(platform::Color::colorWithDeviceRed(0.96, 0.96, 0.96, 1));
    // The two samples differ only in this switch: gradient strips on the left, picture tiles on
    // the right.
    edges->setIsImageShadowMode(i == 1);
    edges->setIsShadowTop(true);
    edges->setIsShadowLeft(true);
    edges->setIsShadowRight(true);
    edges->setIsShadowBottom(true);
    // Top and bottom are 10 deep and the sides 6, so the corners show how edges of unequal size
    // meet.
    edges->setShadowSizeTop(10);
    edges->setShadowSizeLeft(6);
    edges->setShadowSizeRight(6);
    edges->setShadowSizeBottom(10);
    edges->setShadowColorTop(grey);
    edges->setShadowColorLeft(grey);
    edges->setShadowColorRight(grey);
    edges->setShadowColorBottom(grey);
    edges->setShadowBlurRadiusTop(6);
    edges->setShadowBlurRadiusLeft(6);
    edges->setShadowBlurRadiusRight(6);
    edges->setShadowBlurRadiusBottom(6);
  }
}

}  // namespace

QWidget* makeControlsPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  // The canvas is a child of the page, so the returned page owns the samples; the page itself has
  // no parent, and the caller takes it over.
  Canvas* canvas = platform::make<Canvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  addPushButtons(canvas);
  addMarksAndToolButtons(canvas);
  addHomeButton(canvas);
  addLabels(canvas);
  addFields(canvas);
  addPopUpsAndSearch(canvas);
  // The page is passed along as the owner of the table's row source.
  addTableWithMessage(canvas, page);
  addInputBoxAndShadows(canvas);
  return page;
}

}  // namespace gallery

#include "controls_page.moc"
