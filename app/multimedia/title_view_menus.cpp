// The title manager's menus (one item each, whose view is the list: the list is the choice), the
// page scale table with its saved choice, and the page commands.
#include <algorithm>

#include "app/docpanel/qv_doc_select_page_view.h"
#include "app/docpanel/qv_doc_select_scale_view.h"
#include "app/docpanel/qv_document_item_cell.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/documents/swf_player_manager.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/platform/appkit/pop_up_button.h"
#include "app/platform/foundation/localized_strings.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/qv_doc_select_menu_cell.h"

using platform::Rect;

// Row height, growth factor, most rows, and the floors of the content and menu widths.
struct QVMultiTitleViewManage::MenuShape {
  double rowHeight;
  double factor;
  // Limits the menu's height, not the list: rows beyond it stay in the list.
  double mostRows;
  double contentWidth;
  double menuWidth;
  const char* title;
};

namespace {

// The tag is what gets saved and what names the title; the value is only handed out as text in the
// infos.
struct ScaleEntry {
  int tag;
  double value;
};
// Tags run from 1 to 12 without a gap, and the range check on a choice relies on that. Entries 9
// to 12 share the value 1.0 with entry 4, so the value alone cannot tell them apart.
constexpr ScaleEntry kScales[] = {{1, 0.25}, {2, 0.5}, {3, 0.75}, {4, 1.0},  {5, 1.25}, {6, 1.5},
                                  {7, 2.0},  {8, 4.0}, {9, 1.0},  {10, 1.0}, {11, 1.0}, {12, 1.0}};
// Also the fallback for a tag out of range, so it must stay one of the tags in the table.
constexpr int64_t kDefaultScale = 10;

QString scaleTitle(int tag) {
  return platform::localizedStringFromTable(QStringLiteral("doc.scale.size%1").arg(tag), QStringLiteral("Localizable"));
}

// The document view rereads the saved choice on this, after the handler that saved it returned.
void postScaleUpdate(const QVariantMap& object) {
  // The map is captured by value because the queued call may run when the caller's map no longer
  // exists.
  QVDispatchThreadHelp::callInMainThread([object] {
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        QString::fromLatin1(QVMultiTitleViewManage::kScaleUpdateNotification), object, {}, false);
  });
}

}  // namespace

// Builds the menu on the first call and only resizes it on later ones. The cache owns the menu and
// callers get a plain pointer they must not delete. A null popup counts as width 0, which leaves
// the floors in force.
QVMenu* QVMultiTitleViewManage::menuAround(std::unique_ptr<QVMenu>& cache, platform::View* content, qint64 rows,
                                           const MenuShape& shape, platform::PopUpButton* popup) {
  const double w = popup != nullptr ? popup->frame().size.width : 0.0;
  const double width = std::max(w, shape.contentWidth);
  const double limit = shape.rowHeight * shape.mostRows * shape.factor;
  // No row and one row both give one row's height, so an empty list still has a visible menu. With
  // rows of 45, factor 1.05 and a limit of 8, two rows give 94.5 and twenty stop at 378.
  const double height = rows > 1 ? std::min(shape.rowHeight * static_cast<double>(rows) * shape.factor, limit)
                                 : shape.rowHeight * shape.factor;
  if (cache != nullptr) {
    cache->setMinimumWidth(std::max(w, shape.menuWidth));
    content->setHidden(false);
    // The size goes through the menu item and not straight to the list, so that the row the menu
    // shows changes along with it.
    if (auto* item = dynamic_cast<QVMenuItem*>(cache->itemAtIndex(0))) item->setFrameSize(platform::Size(width, height));
    return cache.get();
  }
  auto menu = std::make_unique<QVMenu>();
  menu->setMinimumWidth(std::max(w, shape.menuWidth));
  auto item = std::make_unique<QVMenuItem>(QString::fromUtf8(shape.title), QByteArray("menuItemCommonSelector"), QString());
  content->setHidden(false);
  content->setFrame(Rect(0, 0, width, height));
  // A view has one parent at a time, so the list leaves its old one before the item takes it.
  if (content->superview() != nullptr) content->removeFromSuperview();
  item->setView(content);
  item->setContentView(content);
  menu->addItem(std::move(item));
  cache = std::move(menu);
  return cache.get();
}

// The role is not used. Rows are counted at the moment of the call, so the list must be reloaded
// before this is called for the height to fit.
QVMenu* QVMultiTitleViewManage::menuDocSelectorWithUserRole(int64_t, platform::PopUpButton* popup) {
  static const MenuShape shape{QVDocumentItemCell::cellHeight(), 1.05, 8, 160, 140, "文档列表"};
  QVDocumentItemView* list = doclistView();
  return menuAround(doclist_menu_, list, list->numberOfRowsInTableView(list->documentTableView()), shape, popup);
}

QVMenu* QVMultiTitleViewManage::menuDocPageSelectWithUserRole(int64_t, platform::PopUpButton* popup) {
  static const MenuShape shape{QVDocSelectMenuCell::cellHeight(), 1.095, 12, 40, 40, "文档页面选择"};
  QVDocSelectPageView* list = docpageView();
  // Thirty pages count as 12 here, the same limit as in the shape.
  const qint64 rows = std::min<qint64>(list->numberOfRowsInTableView(list->selectTableView()), 12);
  return menuAround(docpage_menu_, list, rows, shape, popup);
}

QVMenu* QVMultiTitleViewManage::menuDocPageScaleWithUserRole(int64_t, platform::PopUpButton* popup) {
  static const MenuShape shape{QVDocSelectMenuCell::cellHeight(), 1.095, 12, 40, 40, "文档缩放"};
  QVDocSelectScaleView* list = docscaleView();
  // Before joining the list stays empty.
  if (QVMeetingCenter::sharedInstance()->myUserID() != 0) {
    // The list is filled before its rows are counted below; the other way round the height would
    // belong to the previous state.
    list->setItemList(selectPageScaleKeys());
    list->setItemInfos(selectPageScaleInfos());
  } else {
    list->setItemList({});
    list->setItemInfos({});
  }
  return menuAround(docscale_menu_, list, list->numberOfRowsInTableView(list->selectTableView()), shape, popup);
}

// Accepts null, which is what a menu not yet asked for gives, and leaves a menu that is not open
// alone.
void QVMultiTitleViewManage::closeMenu(QVMenu* menu) {
  if (menu != nullptr && menu->isVisible()) menu->cancelTracking();
}

void QVMultiTitleViewManage::closeDocSelectorPopupButtonMenu() { closeMenu(doclist_menu_.get()); }
void QVMultiTitleViewManage::closeDocPageSelectPopupButtonMenu() { closeMenu(docpage_menu_.get()); }
void QVMultiTitleViewManage::closeDocPageScalePopupButtonMenu() { closeMenu(docscale_menu_.get()); }

void QVMultiTitleViewManage::closeDocTitleSelectPopupButtonMenu() {
  closeDocSelectorPopupButtonMenu();
  closeDocPageScalePopupButtonMenu();
  closeDocPageSelectPopupButtonMenu();
}

// ---- Page scale

QStringList QVMultiTitleViewManage::selectPageScaleNames() {
  QStringList names;
  for (const ScaleEntry& e : kScales) names << scaleTitle(e.tag);
  return names;
}

QStringList QVMultiTitleViewManage::selectPageScaleKeys() {
  QStringList keys;
  for (const ScaleEntry& e : kScales) keys << QString::number(e.tag);
  return keys;
}

// Keyed by the tag as text, the same strings selectPageScaleKeys() returns; those keys carry the
// order of the rows. The value is printed with six decimals, so 1.5 becomes "1.500000".
QVDocSelectListView::Infos QVMultiTitleViewManage::selectPageScaleInfos() {
  QVDocSelectListView::Infos infos;
  for (const ScaleEntry& e : kScales) {
    infos.insert(QString::number(e.tag), {{QStringLiteral("itemValue"), QString::asprintf("%lf", e.value)},
                                          {QStringLiteral("itemTag"), QString::number(e.tag)},
                                          {QStringLiteral("itemTitle"), scaleTitle(e.tag)}});
  }
  return infos;
}

// The order matters: the choice is saved before the update is queued, so whoever rereads it finds
// the new one. The map is passed on unchanged, so after a fallback its tag can differ from the
// saved one. Without a title bar the choice is still saved and announced.
void QVMultiTitleViewManage::docSelectorCellDidScaleToPageOfDocStep(const QVariantMap& info) {
  const QString title = info.value(QStringLiteral("itemTitle")).toString();
  closeDocPageScalePopupButtonMenu();
  if (QVDocumentTitleView* bar = titleBar()) setPopupButtonFace(bar->docScaleSelector(), nullptr, title);
  int64_t tag = QVLongLongValue(info.value(QStringLiteral("itemTag")));
  if (tag < 1 || tag > 12) tag = kDefaultScale;
  QVMeetingCenter::sharedInstance()->resetDefaults(QString::fromLatin1(kPageScaleKey), QString::number(tag));
  postScaleUpdate(info);
}

// Goes back to the default without a menu choice, so the title comes from the table and the
// notification carries an empty map.
void QVMultiTitleViewManage::docSelectorCellResetScaleToPageOfDocStep() {
  QVMeetingCenter::sharedInstance()->resetDefaults(QString::fromLatin1(kPageScaleKey), QString::number(kDefaultScale));
  if (QVDocumentTitleView* bar = titleBar()) setPopupButtonFace(bar->docScaleSelector(), nullptr, scaleTitle(kDefaultScale));
  postScaleUpdate(QVariantMap());
}

// ---- Pages

bool QVMultiTitleViewManage::changeDocEnableSyncToOther() const {
  return YWDocManager::shareDocumentManager()->getIsSync2Other();
}

void QVMultiTitleViewManage::titleBarGotoPrevPage() {
  YWDocManager* docs = YWDocManager::shareDocumentManager();
  const uint64_t doc = docs->currentDocID();
  const uint64_t page = docs->currentPageID();
  // Page numbers are unsigned, so subtracting from 0 would wrap to a huge page.
  if (page == 0) return;  // the first page: nothing before it
  docs->DocGotoPage(doc, page - 1, changeDocEnableSyncToOther());
}

// An animation step goes before a page turn. A negative step means there is none to play and the
// page turns; any other step is sent for the current page, which then stays.
void QVMultiTitleViewManage::titleBarGotoNextPage() {
  const int step = SwfPlayerManager::shareSwfPlayerManager()->nextAnimation();
  YWDocManager* docs = YWDocManager::shareDocumentManager();
  const uint64_t doc = docs->currentDocID();
  const uint64_t page = docs->currentPageID();
  const YWDocDocumentPtr found = docs->getDocument(doc);
  if (found == nullptr) return;
  const auto count = static_cast<uint64_t>(found->pages.size());
  if (step < 0) {
    // Adding on the left avoids count - 1, which would wrap for a document without pages. With 3
    // pages, page 1 moves to 2, and page 2 stays since 3 < 3 is false.
    if (page + 1 < count) docs->DocGotoPage(doc, page + 1, changeDocEnableSyncToOther());
    return;
  }
  docs->DocGotoAnimation(doc, page, step, changeDocEnableSyncToOther());
}
