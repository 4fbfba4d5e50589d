#include "tools/gallery/document_panel_page.h"

#include <QtCore/QDateTime>
#include <QtGui/QImage>

#include <memory>

#include "app/docpanel/qv_doc_select_page_view.h"
#include "app/docpanel/qv_doc_select_scale_view.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/platform/appkit/image_view.h"
#include "app/platform/drawing/resource_bundle.h"
#include "app/platform/foundation/localized_strings.h"
#include "app/viewkit/controls/qv_doc_select_menu_cell.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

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
  for (const QString& id : docs()->documents().keys()) docs()->OnDocClosed(id.toUInt());
  YWLodManager::sharedInstance()->OnLodJoinConfirm(true);
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  center->selectDocumentNameMap().clear();
  for (const int64_t id : {kMe, kAnn}) center->removeUserSessionByID(id);
  center->setMyUserID(0);
}

QImage picture(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QImage listPicture() {
  std::unique_ptr<QVDocumentItemView> list(platform::make<QVDocumentItemView>(Rect(0, 0, 240, 4 * 45 + 2)));
  list->insertItemListByDocUpload(QStringLiteral("report.pdf"));
  list->reloadData();
  return picture(list.get());
}

QImage titlePicture() {
  std::unique_ptr<QVDocumentTitleView> bar(platform::make<QVDocumentTitleView>(Rect(0, 0, 790, 36)));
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
  std::unique_ptr<QVDocSelectPageView> pages(platform::make<QVDocSelectPageView>(Rect(0, 0, 80, 3 * 21 * 1.095)));
  pages->setDocID(4);
  pages->resetPageCount(3, 1);
  return picture(pages.get());
}

QImage scalesPicture() {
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
    platform::LocalizedStrings& strings = platform::LocalizedStrings::shared();
    const QString before = strings.resourcePath();
    strings.setResourcePath(platform::ResourceBundle::mainBundle().resourcePath());
    enterMeeting();
    const QImage list = listPicture();
    const QImage title = titlePicture();
    const QImage pages = pagesPicture();
    const QImage scales = scalesPicture();
    leaveMeeting();
    strings.setResourcePath(before);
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
    auto* view = platform::make<platform::ImageView>(Rect(x, y, image.width(), image.height()), this);
    view->setImageScaling(platform::kImageScaleAxesIndependently);
    view->setImage(platform::Image::imageWithCGImage(image, QSizeF(image.size())));
  }
};

}  // namespace

QWidget* makeDocumentPanelPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<DocumentPanelCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "document_panel_page.moc"
