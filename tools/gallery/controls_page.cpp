#include "tools/gallery/controls_page.h"

#include "app/platform/appkit/button.h"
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

enum State { kNormal, kOver, kDown, kChecked, kDisabled };
const char* const kStateNames[] = {"normal", "over", "down", "checked", "disabled"};

// Frozen in one state, as a run would show it at that moment.
void putInState(QVBaseButton* b, int state) {
  b->setIsMouseEnter(state == kOver || state == kDown);
  b->setIsMouseDown(state == kDown);
  if (state == kChecked) b->setState(1);
  if (state == kDisabled) b->setEnabled(false);
}

template <class T>
T* place(T* view, platform::View* parent, double x, double y) {
  parent->addSubview(view);
  view->setFrameOrigin(platform::Point{x, y});
  return view;
}

void addPushButtons(Canvas* canvas) {
  using Maker = MyStateButton* (*)(const Rect&, const QString&);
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
      MyStateButton* b = rows[r].make(Rect(70 + s * 84, y, 78, 28), QString::fromLatin1(kStateNames[s]));
      canvas->addSubview(b);
      putInState(b, s);
    }
  }
}

void addMarksAndToolButtons(Canvas* canvas) {
  canvas->caption(10, 138, QStringLiteral("Check, radio: off, on; disabled"));
  for (int i = 0; i < 5; ++i) {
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
  home->bottomButton()->setTitle(QString());
}

}  // namespace

QWidget* makeControlsPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  Canvas* canvas = platform::make<Canvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  addPushButtons(canvas);
  addMarksAndToolButtons(canvas);
  addHomeButton(canvas);
  return page;
}

}  // namespace gallery
