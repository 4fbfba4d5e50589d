// corvane: own unit (its file-local names are also those of another unit in its library)
#include "app/multimedia/qv_multi_title_view_manage.h"

#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/docpanel/qv_doc_select_page_view.h"
#include "app/docpanel/qv_doc_select_scale_view.h"
#include "app/docpanel/qv_document_item_cell.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/platform/appkit/screen.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/screen_additions.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/qv_doc_select_menu_cell.h"

namespace {

QVMultiTitleViewManage* titles() { return QVMultiTitleViewManage::sharedInstance(); }

// The document panel's view of the media manager and of this manager.
class AreaDocPanelHooks final : public QVDocPanelHooks {
 public:
  QStringList lodItemIDs() override { return YWLodManager::sharedInstance()->lodmedias().keys(); }
  YWLiveodItemPtr getLiveodItem(const QString& id) override { return YWLodManager::sharedInstance()->getLiveodItem(id); }
  bool canDeleteLiveodItemWithLodID(const QString& id) override {
    return YWLodManager::sharedInstance()->canDeleteLiveodItemWithLodID(id);
  }
  bool isCanSetDocSelectorByLiveodItemChange() override { return titles()->isCanSetDocSelectorByLiveodItemChange(); }
  bool isCanSetDocSelectorByDocumentChange() override { return titles()->isCanSetDocSelectorByDocumentChange(); }
  void closeDocSelectorPopupButtonMenu() override { titles()->closeDocSelectorPopupButtonMenu(); }
  void registerTitleBar(QVDocumentTitleView* bar) override {
    titles()->setTitleBar(bar);
    // ID 0 stands for no document, so a new bar starts with the prompt, provided the document gate
    // is open. This overload sets only the document selector; the page selector's face is left
    // alone.
    titles()->resetPopupButtonSelectorWithDocumentID(0);
  }
  void forgetTitleBar(QVDocumentTitleView* bar) override {
    // Only the registered bar may clear the pointer. If bar B registered after bar A, the late
    // removal of A must not disconnect B.
    if (titles()->titleBar() == bar) titles()->setTitleBar(nullptr);
  }
  QVMenu* menuDocSelector(platform::PopUpButton* popup) override { return titles()->menuDocSelectorWithUserRole(0, popup); }
  QVMenu* menuDocPageSelect(platform::PopUpButton* popup) override {
    return titles()->menuDocPageSelectWithUserRole(0, popup);
  }
  QVMenu* menuDocPageScale(platform::PopUpButton* popup) override {
    return titles()->menuDocPageScaleWithUserRole(0, popup);
  }
  QVDocumentItemView* doclistView() override { return titles()->doclistView(); }
  QVDocSelectPageView* docpageView() override { return titles()->docpageView(); }
  QVDocSelectScaleView* docscaleView() override { return titles()->docscaleView(); }
  QVDocSelectListView::Infos selectPageScaleInfos() override { return QVMultiTitleViewManage::selectPageScaleInfos(); }
  void titleBarGotoPrevPage() override { titles()->titleBarGotoPrevPage(); }
  void titleBarGotoNextPage() override { titles()->titleBarGotoNextPage(); }
  YWLiveodItemPtr currentSelectLiveodItem() override {
    // The item is looked up by its stored ID on each call, so the play controls work on what the
    // media manager holds now, not on a pointer kept since the click.
    return YWLodManager::sharedInstance()->getLiveodItem(titles()->currentSelectLiveodItemID());
  }
  bool callLodStart(const YWLiveodItemPtr& item) override { return YWLodManager::sharedInstance()->callLodStart(item); }
  bool callLodPause(const YWLiveodItemPtr& item) override { return YWLodManager::sharedInstance()->callLodPause(item); }
  bool callLodStop(const YWLiveodItemPtr& item) override { return YWLodManager::sharedInstance()->callLodStop(item); }
};

// One fixed address identifies all of this manager's observers, which lets installNotification
// remove them together.
QObject* observerToken() {
  static QObject token;
  return &token;
}

int64_t idOf(const QVariantMap& info, const char* key) { return QVLongLongValue(info.value(QString::fromLatin1(key))); }

// Loads a picture and forces it to 16 x 16 points, so an "@2x" file takes the same room as the
// plain one and only looks sharper. A picture without a source gives null, which the face code
// accepts as no icon.
QVImageDataRef icon16(const QString& name) {
  const QVImageSourceRef source = QVImageSource::sourceWithPathType(QString(), name, QStringLiteral("png"), 0,
                                                                    name.contains(QStringLiteral("@2x")));
  QVImageDataRef cell = source != nullptr ? source->imageDataWithIndex(0) : nullptr;
  if (cell != nullptr && cell->imageData != nullptr) cell->imageData->setSize(QSizeF(16, 16));
  return cell;
}

}  // namespace

// Made on first use and never deleted. The lists are built inside the static's initialiser, so
// nothing on that path may call sharedInstance() again: re-entering the initialisation of a static
// is undefined behaviour.
QVMultiTitleViewManage* QVMultiTitleViewManage::sharedInstance() {
  static QVMultiTitleViewManage* manager = [] {
    auto* made = new QVMultiTitleViewManage();
    made->installAllSubviews();
    return made;
  }();
  return manager;
}

void QVMultiTitleViewManage::install() {
  meetingCollaborators().titleViewManager = sharedInstance();
  // Static because its address is handed to the document panel and has to stay valid after this
  // function returns.
  static AreaDocPanelHooks hooks;
  QVDocPanelHooks::install(&hooks);
  sharedInstance()->installNotification();
}

void QVMultiTitleViewManage::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Drops the observers of an earlier install, so a second call does not make every handler run
  // twice.
  center.removeObserver(observerToken());
  // Handlers get the notification's object as a map, not its user info. An object that is not a
  // map arrives as an empty one.
  auto on = [&center](const char* name, std::function<void(const QVariantMap&)> handler) {
    center.addObserver(observerToken(), QString::fromLatin1(name), {},
                       [handler](const platform::Notification& n) { handler(n.object.toMap()); });
  };
  on(QVNotif::broadcastManager_didSlideToPage_ofDoc_step_, [](const QVariantMap& info) {
    titles()->resetPopupButtonSelectorWithDocumentID(idOf(info, "docID"), idOf(info, "pageID"));
  });
  // The document manager's own turns reach the faces before the coordinator's notice does.
  on(YWDocManager::kChangeDocNotification, [](const QVariantMap&) {
    titles()->docSelectorCellResetScaleToPageOfDocStep();  // a newly shown document fits the view
    // The payload is ignored here: the document manager's current document and page are read
    // instead, so the faces show its present state.
    titles()->resetPopupButtonSelectorWithDocumentManager();
  });
  on(YWDocManager::kChangePageNotification,
     [](const QVariantMap&) { titles()->resetPopupButtonSelectorWithDocumentManager(); });
  on(QVNotif::broadcastManager_didCloseDocument_, [](const QVariantMap&) {
    // Closing some other document must not disturb the faces. With document 5 on show, closing
    // document 7 leaves the current ID at 5 and nothing is reset; once the current ID is 0, the
    // prompt returns.
    if (YWDocManager::shareDocumentManager()->currentDocID() == 0) titles()->resetPopupButtonSelectorWithDocumentManager();
  });
  on(QVDocumentItemView::kDidSlideToPageNotification, [](const QVariantMap& info) {
    titles()->closeDocSelectorPopupButtonMenu();
    // Stored as decimal text, so document 42 becomes "42". It is recorded even when the gate then
    // keeps the face from changing.
    titles()->selectorID_ = QString::number(idOf(info, "docID"));
    titles()->resetPopupButtonSelectorWithDocumentID(idOf(info, "docID"), idOf(info, "pageID"));
  });
  on(QVDocSelectPageView::kDidSelectPageNotification, [](const QVariantMap& info) {
    titles()->closeDocPageSelectPopupButtonMenu();
    titles()->resetPopupButtonSelectorWithDocumentID(idOf(info, "docID"), idOf(info, "pageID"));
  });
  on(QVDocSelectScaleView::kDidScaleNotification,
     [](const QVariantMap& info) { titles()->docSelectorCellDidScaleToPageOfDocStep(info); });
  // The media item opened from the list is the one the title bar's play controls command.
  on(QVDocumentItemView::kDidClickLodNotification, [](const QVariantMap& info) {
    titles()->closeDocSelectorPopupButtonMenu();
    const YWLiveodItemPtr item = info.value(QStringLiteral("liveodItem")).value<YWLiveodItemPtr>();
    // The ID comes from the item when the notification carries one, else from "lodID". It is
    // stored whether or not the gate lets the face change, so the play controls follow the click
    // even when the title does not.
    titles()->setCurrentSelectLiveodItemID(item != nullptr ? item->strID : info.value(QStringLiteral("lodID")).toString());
    titles()->resetPopupButtonSelectorWithLiveodItem(item);
  });
}

void QVMultiTitleViewManage::installAllSubviews() {
  if (isInit_) return;
  isInit_ = true;
  // The lists are made without a parent view and start at eight rows; until a menu takes them,
  // this manager alone has to keep them alive.
  doclistView_ = platform::make<QVDocumentItemView>(platform::Rect(0, 0, 180, 8 * QVDocumentItemCell::cellHeight()));
  docpageView_ = platform::make<QVDocSelectPageView>(platform::Rect(0, 0, 180, 8 * QVDocSelectMenuCell::cellHeight()));
  docscaleView_ = platform::make<QVDocSelectScaleView>(platform::Rect(0, 0, 180, 8 * QVDocSelectMenuCell::cellHeight()));
}

// The list pointers are held as QObject because the header only forward-declares the view classes.
// The cast back gives null once a list has been destroyed, as the QPointer clears itself.
QVDocumentItemView* QVMultiTitleViewManage::doclistView() { return qobject_cast<QVDocumentItemView*>(doclistView_.data()); }
QVDocSelectPageView* QVMultiTitleViewManage::docpageView() {
  return qobject_cast<QVDocSelectPageView*>(docpageView_.data());
}
QVDocSelectScaleView* QVMultiTitleViewManage::docscaleView() {
  return qobject_cast<QVDocSelectScaleView*>(docscaleView_.data());
}

// Null before a bar registers and after the registered one is destroyed, so callers test it each
// time they touch a face.
QVDocumentTitleView* QVMultiTitleViewManage::titleBar() const { return qobject_cast<QVDocumentTitleView*>(titleBar_.data()); }

void QVMultiTitleViewManage::setTitleBar(QVDocumentTitleView* bar) { titleBar_ = bar; }

// ---- Faces

void QVMultiTitleViewManage::setPopupButtonFace(platform::PopUpButton* popup, const QVImageDataRef& icon,
                                                const QString& title) {
  QVDocumentTitleView::setPopupButtonFace(popup, icon != nullptr ? icon->imageData : nullptr, title);
}

void QVMultiTitleViewManage::resetPopupButtonSelectorWithDocumentManager() {
  // Asked before the document manager is read; the overload called below asks the same gate again.
  if (!isCanSetDocSelectorByDocumentChange()) return;
  const YWDocManager* docs = YWDocManager::shareDocumentManager();
  resetPopupButtonSelectorWithDocumentID(static_cast<int64_t>(docs->currentDocID()),
                                         static_cast<int64_t>(docs->currentPageID()));
}

void QVMultiTitleViewManage::resetPopupButtonSelectorWithDocumentID(int64_t docID) {
  if (!isCanSetDocSelectorByDocumentChange()) return;
  QVDocumentTitleView* bar = titleBar();
  if (bar == nullptr) return;
  // An unknown document takes the same path as no document: the icon is cleared and the prompt
  // replaces the old name.
  const YWDocDocumentPtr doc = YWDocManager::shareDocumentManager()->getDocument(static_cast<uint64_t>(docID));
  if (doc != nullptr) {
    setPopupButtonFace(bar->docSelector(), sourceDataWithDocumentType(doc->docType), doc->docName);
  } else {
    setPopupButtonFace(bar->docSelector(), nullptr, QString::fromUtf8(kNoDocumentTitle));
  }
}

void QVMultiTitleViewManage::resetPopupButtonSelectorWithDocumentID(int64_t docID, int64_t pageID) {
  if (!isCanSetDocSelectorByDocumentChange()) return;
  // Sets the document selector's face. It returns early without a title bar, but the page list
  // below is still brought up to date, so a missing bar does not leave the list on an old
  // document.
  resetPopupButtonSelectorWithDocumentID(docID);
  QVDocSelectPageView* pages = docpageView();
  const YWDocDocumentPtr doc = YWDocManager::shareDocumentManager()->getDocument(static_cast<uint64_t>(docID));
  if (doc != nullptr) {
    // The list is rebuilt only when the document changes. Going from page 3 to 4 of document 5
    // just moves the selection; going to document 7 stores the new ID and fills the list from that
    // document's page count.
    if (pages->docID() == docID) {
      pages->resetSelectPage(pageID);
    } else {
      pages->setDocID(docID);
      pages->resetPageCount(doc->pages.size(), pageID);
    }
  } else {
    // Without a document the list is emptied and its ID set to 0, so the next real document no
    // longer matches it and causes a full rebuild.
    pages->setDocID(0);
    pages->resetPageCount(0, 0);
  }
  QVDocumentTitleView* bar = titleBar();
  // Comes last because the title is read from the page list, which must already hold the new page
  // and count. Without a document the face is blank.
  if (bar != nullptr) setPopupButtonFace(bar->docPageSelector(), nullptr, doc != nullptr ? pages->titleWithPageSelect() : QString());
}

void QVMultiTitleViewManage::resetPopupButtonSelectorWithDesktopShareUser(int64_t userID) {
  if (!isCanSetDocSelectorByDesktopShareStart()) return;
  QVDocumentTitleView* bar = titleBar();
  if (bar == nullptr) return;
  // The session may be missing, for instance when the user is not known here; the face then gets a
  // general title instead of a name.
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(userID);
  setPopupButtonFace(bar->docSelector(), sourceDataWithDesktopShareUser(userID),
                     session != nullptr ? session->userName() : QStringLiteral("桌面共享"));
}

void QVMultiTitleViewManage::resetPopupButtonSelectorWithLiveodItem(const YWLiveodItemPtr& item) {
  if (!isCanSetDocSelectorByLiveodItemChange()) return;
  QVDocumentTitleView* bar = titleBar();
  if (bar == nullptr) return;
  // The icon does not depend on the item, so a null item still shows the media picture beside the
  // general title.
  setPopupButtonFace(bar->docSelector(), sourceDataWithLiveodItem(item),
                     item != nullptr ? item->strName : QStringLiteral("媒体播放"));
}

// ---- Icons

QString QVMultiTitleViewManage::baseImageNameWithDocumentType(int64_t type) {
  // Several types share a picture, such as 1 and 10. The returned text is part of a file name,
  // including its Chinese characters, so it must match the picture files exactly. Types not
  // listed, 0 among them, get the default picture.
  switch (type) {
    case 1:
    case 10: return QStringLiteral("Document-type-ppt");
    case 2: return QStringLiteral("Document-type-word");
    case 3: return QStringLiteral("Document-type-txt");
    case 4: return QStringLiteral("Document-type-excel");
    case 5:
    case 6:
    case 8: return QStringLiteral("Document-type-jpg");
    case 7: return QStringLiteral("Document-type-pdf");
    case 9:
    case 16: return QStringLiteral("Document-type-flash");
    case 32: return QStringLiteral("Document-type-白板");
    default: return QStringLiteral("Document-type-未知");
  }
}

QString QVMultiTitleViewManage::imageNameWithDocumentType(int64_t type) const {
  QVDocumentTitleView* bar = titleBar();
  platform::Window* window = bar != nullptr && bar->docSelector() != nullptr ? bar->docSelector()->window() : nullptr;
  // The screen that holds the document selector decides the resolution; the main screen stands in
  // while there is no bar or window, and a null screen is passed if there is none at all. Type 6
  // gives "Document-type-jpg", or "Document-type-jpg@2x" on a high-resolution screen.
  std::optional<platform::Screen> screen = window != nullptr ? window->screen() : std::nullopt;
  if (!screen) screen = platform::Screen::mainScreen();
  const bool retina = NSScreenAdditions::isRetinaDisplayOfScreen(screen ? &*screen : nullptr) == 1;
  const QString name = baseImageNameWithDocumentType(type);
  return retina ? name + QStringLiteral("@2x") : name;
}

QVImageDataRef QVMultiTitleViewManage::sourceDataWithDocumentType(int64_t type) const {
  return icon16(imageNameWithDocumentType(type));
}

QVImageDataRef QVMultiTitleViewManage::sourceDataWithDesktopShareUser(int64_t) {
  // The user ID is not used: every sharer gets the same picture. The name has no "@2x" ending, so
  // the plain picture is loaded on any screen.
  return icon16(QStringLiteral("DesktopShare-icon-桌面-未选"));
}

QVImageDataRef QVMultiTitleViewManage::sourceDataWithLiveodItem(const YWLiveodItemPtr&) {
  return icon16(QStringLiteral("DesktopShare-icon-视频-未选"));
}

// ---- Gates

bool QVMultiTitleViewManage::isCanSetDocSelectorByLiveodItemChange() const { return (viewShowMode_ & (4 | 8)) == 0; }

bool QVMultiTitleViewManage::isCanSetDocSelectorByDocumentChange() const {
  // The mask is 4 + 16 = 20. Mode 16 is refused at once, while mode 32 passes (32 & 20 = 0) and is
  // then held back only while a media item runs. The running check also applies in document modes,
  // so a page turn cannot replace the title of playing media.
  return (viewShowMode_ & (4 | 16)) == 0 && !YWLodManager::sharedInstance()->isHasOneLodItemRunning();
}

// Only bit 16 blocks a share. In mode 32 the sharer's name may replace the media title, although a
// document could not while the item runs.
bool QVMultiTitleViewManage::isCanSetDocSelectorByDesktopShareStart() const { return (viewShowMode_ & 16) == 0; }
