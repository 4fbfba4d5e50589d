#include "app/multimedia/qv_multi_title_view_manage.h"

#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/platform/foundation/notification_center.h"

namespace {

// The document panel's view of the media manager and of this manager.
class AreaDocPanelHooks final : public QVDocPanelHooks {
 public:
  QStringList lodItemIDs() override { return YWLodManager::sharedInstance()->lodmedias().keys(); }
  YWLiveodItemPtr getLiveodItem(const QString& id) override { return YWLodManager::sharedInstance()->getLiveodItem(id); }
  bool canDeleteLiveodItemWithLodID(const QString& id) override {
    return YWLodManager::sharedInstance()->canDeleteLiveodItemWithLodID(id);
  }
  bool isCanSetDocSelectorByLiveodItemChange() override {
    return QVMultiTitleViewManage::sharedInstance()->isCanSetDocSelectorByLiveodItemChange();
  }
  bool isCanSetDocSelectorByDocumentChange() override {
    return QVMultiTitleViewManage::sharedInstance()->isCanSetDocSelectorByDocumentChange();
  }
  void registerTitleBar(QVDocumentTitleView* bar) override { QVMultiTitleViewManage::sharedInstance()->setTitleBar(bar); }
  void forgetTitleBar(QVDocumentTitleView* bar) override {
    QVMultiTitleViewManage* titles = QVMultiTitleViewManage::sharedInstance();
    if (titles->titleBar() == bar) titles->setTitleBar(nullptr);
  }
  void titleBarGotoPrevPage() override { QVMultiTitleViewManage::sharedInstance()->titleBarGotoPrevPage(); }
  void titleBarGotoNextPage() override { QVMultiTitleViewManage::sharedInstance()->titleBarGotoNextPage(); }
  YWLiveodItemPtr currentSelectLiveodItem() override {
    return YWLodManager::sharedInstance()->getLiveodItem(QVMultiTitleViewManage::sharedInstance()->currentSelectLiveodItemID());
  }
  bool callLodStart(const YWLiveodItemPtr& item) override { return YWLodManager::sharedInstance()->callLodStart(item); }
  bool callLodPause(const YWLiveodItemPtr& item) override { return YWLodManager::sharedInstance()->callLodPause(item); }
  bool callLodStop(const YWLiveodItemPtr& item) override { return YWLodManager::sharedInstance()->callLodStop(item); }
};

QObject* observerToken() {
  static QObject token;
  return &token;
}

}  // namespace

QVMultiTitleViewManage* QVMultiTitleViewManage::sharedInstance() {
  static QVMultiTitleViewManage* manager = new QVMultiTitleViewManage();
  return manager;
}

void QVMultiTitleViewManage::install() {
  meetingCollaborators().titleViewManager = sharedInstance();
  static AreaDocPanelHooks hooks;
  QVDocPanelHooks::install(&hooks);
  // The media item opened from the list is the one the title bar's play controls command.
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(observerToken());
  center.addObserver(observerToken(), QString::fromLatin1(QVDocumentItemView::kDidClickLodNotification), {},
                     [](const platform::Notification& n) {
                       sharedInstance()->setCurrentSelectLiveodItemID(n.object.toMap().value(QStringLiteral("lodID")).toString());
                     });
}

QVDocumentTitleView* QVMultiTitleViewManage::titleBar() const { return qobject_cast<QVDocumentTitleView*>(titleBar_.data()); }

void QVMultiTitleViewManage::setTitleBar(QVDocumentTitleView* bar) { titleBar_ = bar; }

void QVMultiTitleViewManage::titleBarGotoPrevPage() {
  YWDocManager* docs = YWDocManager::shareDocumentManager();
  const int64_t page = docs->getPrevPageNumber();
  if (docs->currentDocID() != 0 && page >= 0) docs->DocGotoPage(docs->currentDocID(), static_cast<uint64_t>(page));
}

void QVMultiTitleViewManage::titleBarGotoNextPage() {
  YWDocManager* docs = YWDocManager::shareDocumentManager();
  int step = -1;
  const int64_t page = docs->getNextPageNumber(&step);
  if (docs->currentDocID() == 0 || page < 0) return;
  if (step >= 0) {  // a further animation step of the current page
    docs->DocGotoAnimation(docs->currentDocID(), static_cast<uint64_t>(page), step);
  } else {
    docs->DocGotoPage(docs->currentDocID(), static_cast<uint64_t>(page));
  }
}

bool QVMultiTitleViewManage::isCanSetDocSelectorByLiveodItemChange() const { return (viewShowMode_ & (4 | 8)) == 0; }

bool QVMultiTitleViewManage::isCanSetDocSelectorByDocumentChange() const {
  return (viewShowMode_ & (4 | 16)) == 0 && !YWLodManager::sharedInstance()->isHasOneLodItemRunning();
}
