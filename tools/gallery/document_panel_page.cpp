/*
 * Builds two gallery pages out of still pictures instead of live views. What the document views
 * show comes from shared managers, so a short-lived meeting is put into those managers, the views
 * are built, rendered into images and destroyed, and the meeting is taken out again. The canvases
 * keep just the images, which stay valid afterwards. Control runs from the two make functions
 * through build and inMeeting into the picture functions, and those that name document 4 must run
 * between enterMeeting and leaveMeeting, which open and close it.
 */
#include "tools/gallery/document_panel_page.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <functional>
#include <memory>

#include "app/docpanel/qv_doc_select_page_view.h"
#include "app/docpanel/qv_doc_select_scale_view.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/multimedia/qv_meeting_multi_media_view.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/platform/appkit/image_view.h"
#include "app/platform/drawing/resource_bundle.h"
#include "app/platform/foundation/localized_strings.h"
#include "app/viewkit/controls/qv_doc_select_menu_cell.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"
#include "tools/swf_writer/swf_jpeg_page.h"

namespace gallery {

namespace {

using platform::Rect;

constexpr int64_t kMe = 1;
constexpr int64_t kAnn = 2;

YWDocManager* docs() { return YWDocManager::shareDocumentManager(); }

void person(int64_t id, const char* name, int64_t role) {
  auto info = std::make_shared<YWUserInfo>();
  info->userID = id;
  info->userName = QString::fromUtf8(name);
  info->role = role;
  QVMeetingCenter::sharedInstance()->insertOrUpdateUserSessionByInfo(info);
}

// The list sorts by arrival: fixed times keep the page the same from run to run.
QDateTime at(int minute) { return QDateTime(QDate(2026, 12, 19), QTime(9, minute), Qt::UTC); }

void document(int64_t id, const char* name, int64_t owner, int64_t type, int pages, int minute) {
  auto doc = std::make_shared<YWDocDocument>();
  doc->docID = id;
  doc->docName = QString::fromUtf8(name);
  doc->ownerID = owner;
  doc->docType = type;
  // The page entries start empty. Their number is enough for the list, the title bar and the
  // menus; areaPicture fills in sizes and data because it draws a page.
  for (int i = 0; i < pages; ++i) doc->pages.append(std::make_shared<YWDocPage>());
  docs()->OnDocOpened(doc);
  doc->docReceiveDate = at(minute);  // the manager stamps the wall clock
}

// The meeting of the page: the local user presents; Ann shared a report, the local user a
// whiteboard and a media file.
void enterMeeting() {
  QVMultiTitleViewManage::install();
  QVMeetingCenter::sharedInstance()->setMyUserID(kMe);
  person(kMe, "我自己", 3);
  person(kAnn, "Ann", 0);
  // Minutes 0, 1 and 2 make the report arrive at 09:00, the whiteboard at 09:01 and the clip at
  // 09:02. The id 4 and the three pages are repeated in titlePicture, pagesPicture and
  // areaPicture, so change them together.
  document(4, "季度报告-第三季度-最终版本.pdf", kAnn, 7, 3, 0);
  document(5, "白板", kMe, 32, 1, 1);
  auto clip = std::make_shared<YWLiveodItem>();
  clip->strID = QStringLiteral("local*1*clip*/home/me/clip.mp4");
  clip->strName = QStringLiteral("clip.mp4");
  clip->type = 1;
  clip->lodLoopState = 1;
  clip->lodReceiveDate = at(2);
  YWLodManager::sharedInstance()->OnLodResourceAdd(clip);
}

void leaveMeeting() {
  // keys() hands back a list of its own, so closing a document can change the manager's map
  // without upsetting the loop.
  for (const QString& id : docs()->documents().keys()) docs()->OnDocClosed(id.toUInt());
  YWLodManager::sharedInstance()->OnLodJoinConfirm(true);
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The centre outlives the page, so what the meeting put there is taken out by hand. A person
  // added in enterMeeting needs its id in the loop below as well, or it would still be there for
  // the next page.
  center->selectDocumentNameMap().clear();
  for (const int64_t id : {kMe, kAnn}) center->removeUserSessionByID(id);
  center->setMyUserID(0);
}

// Pictures taken in the page's meeting, with the program's strings: the meeting ends before
// another page is made.
void inMeeting(const std::function<void()>& take) {
  // The strings' path is shared by the whole program, so the old one is kept and put back last.
  // take runs directly in here, which is why callers can capture local images by reference and
  // find them filled on return.
  platform::LocalizedStrings& strings = platform::LocalizedStrings::shared();
  const QString before = strings.resourcePath();
  strings.setResourcePath(platform::ResourceBundle::mainBundle().resourcePath());
  enterMeeting();
  take();
  leaveMeeting();
  strings.setResourcePath(before);
}

QImage picture(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  // DrawChildren leaves out the widget's own window background, so the white filled in above shows
  // wherever the view paints nothing.
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QImage listPicture() {
  // Four rows of 45 and 2 more give a height of 182: the upload, the report, the whiteboard and
  // the clip. The upload is handed to the list itself, since enterMeeting opens nothing for it.
  std::unique_ptr<QVDocumentItemView> list(platform::make<QVDocumentItemView>(Rect(0, 0, 240, 4 * 45 + 2)));
  list->insertItemListByDocUpload(QStringLiteral("report.pdf"));
  list->reloadData();
  return picture(list.get());
}

QImage titlePicture() {
  std::unique_ptr<QVDocumentTitleView> bar(platform::make<QVDocumentTitleView>(Rect(0, 0, 790, 36)));
  // Page indexes count from 0, so 1 is the second page. It is chosen first because the selector
  // and tool-bar updates below are given no page and have to find the current one themselves.
  docs()->OnDocGotoPage(4, 1, 0);
  QVMultiTitleViewManage* titles = QVMultiTitleViewManage::sharedInstance();
  titles->resetPopupButtonSelectorWithDocumentManager();
  titles->docSelectorCellResetScaleToPageOfDocStep();
  bar->updateCurrentDocToolBarShowState();
  bar->updateCurrentDocPageButtonState();
  return picture(bar.get());
}

// A menu's list at the height its menu gives it (rows of 21 points, grown by 1.095).
QImage pagesPicture() {
  // Three rows come to 3 * 21 * 1.095 = 68.985 points. The factor 3 has to follow the page count
  // given below, which is that of the report.
  std::unique_ptr<QVDocSelectPageView> pages(platform::make<QVDocSelectPageView>(Rect(0, 0, 80, 3 * 21 * 1.095)));
  pages->setDocID(4);
  pages->resetPageCount(3, 1);
  return picture(pages.get());
}

QImage scalesPicture() {
  // Twelve rows come to 12 * 21 * 1.095 = 275.94 points. A scale added to the shared keys needs
  // the 12 raised too, or the list would no longer fit its frame.
  std::unique_ptr<QVDocSelectScaleView> scales(platform::make<QVDocSelectScaleView>(Rect(0, 0, 100, 12 * 21 * 1.095)));
  scales->setItemList(QVMultiTitleViewManage::selectPageScaleKeys());
  scales->setItemInfos(QVMultiTitleViewManage::selectPageScaleInfos());
  scales->reloadData();
  return picture(scales.get());
}

class DocumentPanelCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    // Declared outside the lambda so that the pictures outlast the meeting; the views they were
    // taken from are gone by the time they are placed.
    QImage list, title, pages, scales;
    inMeeting([&] {
      list = listPicture();
      title = titlePicture();
      pages = pagesPicture();
      scales = scalesPicture();
    });
    // The places follow from the pictures' heights: the list ends at 18 + 182 = 200 and the scale
    // list near 294, which keeps both above the title bar's caption at 320.
    caption(5, 2, QStringLiteral("Document list: an upload, a document, a whiteboard, a media file"));
    place(list, 5, 18);
    caption(400, 2, QStringLiteral("Page menu"));
    place(pages, 400, 18);
    caption(520, 2, QStringLiteral("Scale menu"));
    place(scales, 520, 18);
    caption(5, 320, QStringLiteral("Title bar of a presenter: the document, its page and the scale"));
    place(title, 5, 336);
  }

 private:
  void place(const QImage& image, double x, double y) {
    // The frame takes the picture's own size, so it is shown one to one. The canvas is the parent
    // and owns the view.
    auto* view = platform::make<platform::ImageView>(Rect(x, y, image.width(), image.height()), this);
    view->setImageScaling(platform::kImageScaleAxesIndependently);
    view->setImage(platform::Image::imageWithCGImage(image, QSizeF(image.size())));
  }
};

// A 4:3 slide of the report, drawn here and made a one-frame SWF page as the test server makes
// converted pages: a title, three lines and a bar chart.
QByteArray slidePage(int width, int height) {
  QImage slide(width, height, QImage::Format_RGB32);
  slide.fill(Qt::white);
  QPainter p(&slide);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(0, 0, width, 70, QColor(38, 92, 160));
  QFont font = p.font();
  font.setPixelSize(30);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(40, 0, width - 80, 70), Qt::AlignVCenter, QStringLiteral("第三季度：收入与用户"));
  font.setPixelSize(20);
  p.setFont(font);
  p.setPen(QColor(40, 40, 40));
  const char* lines[] = {"• 收入比上季度增长 12%", "• 新用户 4.2 万，留存 81%", "• 下季度目标：进入两个新市场"};
  for (int i = 0; i < 3; ++i) p.drawText(50, 130 + i * 40, QString::fromUtf8(lines[i]));
  const int bars[] = {120, 160, 150, 210};
  for (int i = 0; i < 4; ++i) {
    p.fillRect(90 + i * 150, height - 60 - bars[i], 90, bars[i], i == 3 ? QColor(230, 120, 40) : QColor(38, 92, 160));
    p.drawText(QRect(90 + i * 150, height - 55, 90, 30), Qt::AlignCenter, QStringLiteral("Q%1").arg(i + 1));
  }
  // The painter must let go of the slide before the image is encoded.
  p.end();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  slide.save(&buffer, "JPEG", 90);
  const std::string page = swf_writer::SwfJpegPage(jpeg.toStdString(), width, height, width, height);
  // The length is passed because the page is binary and may hold zero bytes. The bytes are copied,
  // so the local string may go.
  return QByteArray(page.data(), qsizetype(page.size()));
}

// The multimedia area of a presenter showing page 2 of Ann's report, fitted, under its title
// bar; its picture is taken once the page has been drawn.
QImage areaPicture() {
  const YWDocDocumentPtr report = docs()->getDocument(4);
  // All three pages get the same slide. Ids and map keys count from 0 like the index given to
  // OnDocGotoPage, so page 2 is the entry with pageID 1 and key "1".
  for (int i = 0; i < report->pages.size(); ++i) {
    const YWDocPagePtr& page = report->pages[i];
    page->docID = 4;
    page->pageID = uint64_t(i);
    page->pageWidth = 800;
    page->pageHeight = 600;
    page->pageData = slidePage(800, 600);
    report->pagesMap.insert(QString::number(i), page);
  }
  std::unique_ptr<QVMeetingMultiMediaView> area(platform::make<QVMeetingMultiMediaView>(Rect(0, 0, 790, 530)));
  // By now the pages carry their data and the area exists, so there is something to draw when the
  // page is chosen.
  docs()->OnDocGotoPage(4, 1, 0);
  QVMultiTitleViewManage::sharedInstance()->resetPopupButtonSelectorWithDocumentManager();
  area->doctitleView()->updateCurrentDocToolBarShowState();
  area->doctitleView()->updateCurrentDocPageButtonState();
  // The page's layout and the title bar's notices run queued.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  return picture(area.get());
}

class DocumentAreaCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    QImage area;
    inMeeting([&] { area = areaPicture(); });
    caption(5, 2, QStringLiteral("Multimedia area of a presenter: page 2 of a document, fitted, under its title bar"));
    // The picture is 790 by 530, so placed at (5, 18) it ends at 795 by 548, inside the page of
    // 800 by 560.
    auto* view = platform::make<platform::ImageView>(Rect(5, 18, area.width(), area.height()), this);
    view->setImage(platform::Image::imageWithCGImage(area, QSizeF(area.size())));
  }
};

}  // namespace

// The canvas is a child of the page and goes with it; the caller owns the page. The meeting is
// over before this returns, so no shared state is needed to show the page later.
QWidget* makeDocumentAreaPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<DocumentAreaCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

QWidget* makeDocumentPanelPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<DocumentPanelCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "document_panel_page.moc"
