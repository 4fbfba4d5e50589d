/*
 * A grid shows each listed tool bar item in six states, one row per item, with a rate view below.
 * States are forced through setters instead of real mouse events. The order in build() matters:
 * the rate view's fade is run out by handling events, and only then do the busy items start to
 * animate, so that the picture comes out the same each time.
 */
#include "tools/gallery/tool_bar_page.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <vector>

#include "app/platform/appkit/animation_context.h"
#include "app/toolbar/qv_left_bytes_state.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/viewkit/views/base_button.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {

namespace {

using platform::Rect;

constexpr double kScale = 0.5;
constexpr double kCellWidth = 60;
constexpr double kCellHeight = 46;
constexpr double kLeft = 100;
constexpr double kTop = 40;

class ToolBarCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    const char* const columns[] = {"normal", "hover", "pressed", "checked", "disabled", "busy"};
    for (int c = 0; c < 6; ++c) caption(kLeft + c * kCellWidth, kTop - 16, QString::fromLatin1(columns[c]));
    // The tag selects the item and the name is only the row's caption. The tags are not
    // consecutive (2 is left out), so they cannot stand in for the row number.
    const struct {
      int64_t tag;
      const char* name;
    } items[] = {{1, "audio"}, {3, "telephone"}, {4, "video"}, {5, "share"},
                 {6, "chat"},  {7, "hand"},      {8, "more"},  {9, "network"}};
    std::vector<QVLeftToolBarItemView*> busy;
    int row = 0;
    for (const auto& it : items) {
      const double y = kTop + row * kCellHeight;
      caption(20, y + 14, QString::fromLatin1(it.name));
      // c follows the order of the column names; column 0 is left as made. The "hand" row (row 5)
      // has its checked cell at x 280, y 270.
      for (int c = 0; c < 6; ++c) {
        auto* item = platform::make<QVLeftToolBarItemView>(Rect(kLeft + c * kCellWidth, y, 56, 42), this);
        item->setFixSizeScale(kScale);
        item->setItemTag(it.tag);
        QVBaseButton* main = item->leftBaseButton();
        if (c == 1) main->setIsMouseEnter(true);
        if (c == 2) main->setIsMouseDown(true);
        if (c == 3) item->setItemState(1);
        if (c == 4) main->setEnabled(false);
        // Only collected here, because an animation started now would run on during the wait
        // below.
        if (c == 5) busy.push_back(item);
      }
      ++row;
    }
    // row is now 8, the number of items, so the rate view starts at y 438 and moves down if an
    // item is added.
    const double y = kTop + row * kCellHeight + 30;
    caption(20, y - 16, QStringLiteral("rate popover content (150000 and 2048 bits per second)"));
    auto* rates = platform::make<QVLeftBytesStateView>(Rect(20, y, 240, 38), this);
    rates->setLeftSpaceX(20);
    rates->setCanHideLabelState(false);
    rates->setIsShowLineBytesMode(true);
    rates->showBytesStateView();
    rates->layoutAllSubviews();
    rates->bytesSend(150000, 2048);
    // The rate view's first fade-out runs out here, so no animation is left for the pages after.
    for (int turn = 0; turn < 300 && platform::AnimationContext::pendingGroupCount() > 0; ++turn) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
    rates->showBytesStateView();
    // The wheels start last: no event is handled between here and the picture, so each shows its
    // first spoke however long the wait above took.
    for (QVLeftToolBarItemView* item : busy) item->startAnimation();
  }
};

}  // namespace

QWidget* makeToolBarPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<ToolBarCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "tool_bar_page.moc"
