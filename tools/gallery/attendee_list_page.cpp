/*
 * Renders the attendee panel to still images and shows those in labels. For each role
 * panelPicture() fills the shared meeting center through enterMeeting(), builds and renders a
 * panel, destroys it and clears the center with leaveMeeting(), so the two runs do not overlap.
 * makeAttendeeListPage() wraps both runs in a temporary change of the current pinyin table. The
 * finished page holds only pixmaps and no longer depends on the meeting state.
 */
#include "tools/gallery/attendee_list_page.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "app/attendees/panels/qv_meeting_contact_view2.h"
#include "app/attendees/pinyin/qv_hanzi_pinyin_table.h"
#include "app/attendees/rows/qv_contact_view_cell.h"
#include "app/attendees/table/qv_contact_view.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/views/base_view.h"

namespace gallery {

namespace {

using platform::Rect;

constexpr int64_t kMe = 1;

struct Person {
  int64_t id;
  const char* name;
  int64_t role;
  uint32_t status;  // 1 microphone, 2 camera, 4 microphone open, 8 camera open, 0x8000 hand
  int64_t order;
  int64_t type;
  int64_t level;
};

// Status is a sum of bits: 0x1 | 0x8000 is a microphone that is not open plus a raised hand. User
// 5 has a camera that is not open, which suits the pending request shown on that row.
constexpr Person kPeople[] = {
    {kMe, "我自己", 1, 0x1 | 0x2 | 0x4, 0, 11, 95},    {2, "张三", 2, 0x1 | 0x2 | 0x4 | 0x8, 0, 0, 45},
    {3, "李四", 0, 0x1 | 0x8000, 3, 3, 0},            {4, "Phone 5550", 0, 0x1 | 0x4, 0, 12, 20},
    {5, "王五", 0, 0x1 | 0x2, 0, 9, 0},               {6, "Ann", 0, 0x1 | 0x2 | 0x4, 0, 4, 65},
};

// The meeting of the page, in the state while the pictures are made.
void enterMeeting(int64_t myRole) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  center->setMyUserID(kMe);
  for (const Person& p : kPeople) {
    auto info = std::make_shared<YWUserInfo>();
    info->userID = p.id;
    info->userName = QString::fromUtf8(p.name);
    // The role in the table's first entry is not used; myRole replaces it, which is how one table
    // serves both panels.
    info->role = p.id == kMe ? myRole : p.role;
    info->status = p.status;
    info->order = p.order;
    info->userType = p.type;
    center->insertOrUpdateUserSessionByInfo(info)->setSpeakerWaveValue(p.level);
    center->activeUserList().insert(QVMeetingCenter::stringForLongLong(p.id), QVMeetingCenter::stringForLongLong(p.id));
  }
}

// Walks the same table as enterMeeting(), so an entry added to kPeople is also cleared here.
void leaveMeeting() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  for (const Person& p : kPeople) {
    center->activeUserList().remove(QVMeetingCenter::stringForLongLong(p.id));
    center->removeUserSessionByID(p.id);
  }
  center->setMyUserID(0);
}

QImage picture(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  // DrawChildren without DrawWindowBackground leaves the white fill visible wherever the view
  // paints nothing.
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// A null hoverRow skips the extra row picture. The row is built before leaveMeeting(), while user
// 6 is still in the center.
QImage panelPicture(int64_t myRole, QImage* hoverRow) {
  enterMeeting(myRole);
  std::unique_ptr<QVMeetingContactView2> panel(platform::make<QVMeetingContactView2>(Rect(0, 0, 320, 420)));
  panel->contactView()->reloadContactUserListIfNeeded(true);
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The cast yields null if the session has no cell of this type, and the animation is then left
  // out.
  if (auto* pending = qobject_cast<QVContactViewCell*>(center->getUserSessionByID(5)->userContactCell()))
    pending->startCameraAnimating(true);
  const QImage image = picture(panel.get());
  if (hoverRow != nullptr) {
    std::unique_ptr<QVContactViewCell> row(platform::make<QVContactViewCell>(Rect(0, 0, 320, 38)));
    row->setUserID(6);
    // A row makes its bar at the bar's first show; this one is drawn without the fade.
    row->installHoverActionSubviews();
    row->reloadCellContentViewUIState();
    // The bar as it stands once its fade has ended.
    row->hoverSupperView()->setHidden(false);
    row->hoverSupperView()->setAlphaValue(1);
    row->hoverBackgroundView()->setAlphaValue(1);
    row->buttonSupperView()->setHidden(true);
    *hoverRow = picture(row.get());
  }
  // Has to come before leaveMeeting(), which removes session 5 from the center.
  center->getUserSessionByID(5)->cleanStatusInfoTestTimerOut();
  // Destroyed by hand here; left to the end of the scope, the panel would outlive the meeting it
  // shows.
  panel.reset();
  leaveMeeting();
  return image;
}

QLabel* labelled(QWidget* parent, const QImage& image) {
  auto* label = new QLabel(parent);
  label->setPixmap(QPixmap::fromImage(image));
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return label;
}

}  // namespace

QWidget* makeAttendeeListPage() {
  // Kept so that it can be put back once both panels are rendered; the page itself needs no table.
  const QVPinyinTable* before = QVCurrentPinyinTable();
  QVSetPinyinTable(&QVHanziPinyinTable::shared());
  QImage hover;
  const QImage host = panelPicture(1, &hover);
  const QImage attendee = panelPicture(0, nullptr);
  QVSetPinyinTable(before);

  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 8, 0, 0);
  auto* caption = new QLabel(QStringLiteral("The attendee panel as host (left) and as attendee; below, the host's hover bar"),
                             page);
  caption->setAlignment(Qt::AlignCenter);
  layout->addWidget(caption);
  auto* panels = new QHBoxLayout();
  panels->addWidget(labelled(page, host));
  panels->addWidget(labelled(page, attendee));
  layout->addLayout(panels);
  // The stretch of 1 gives this label the spare height, and its top alignment keeps the row close
  // under the panels.
  layout->addWidget(labelled(page, hover), 1);
  return page;
}

}  // namespace gallery
