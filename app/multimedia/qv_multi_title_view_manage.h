// QVMultiTitleViewManage: the multimedia area's title manager, one per process. It keeps the show
// mode, a bit set the views read (document 1 and 2, desktop share 4 and 8, media item 16 and 32;
// the bridge sets and clears bit 8, a remote desktop share on show); drives the faces of the title
// bar that registered last (document selector: the document, share or media item on show, or a
// prompt; page selector: "page/count"); owns the three lists shown in the selectors' menus (the
// document panel, the pages, the page scales) and the menus, each made on first opening and kept;
// keeps the page scale table with its saved choice ("save.doc.pageScale.value", 1 to 12, else 10);
// turns pages; and answers whether the document selector may follow a document, a media item or
// a desktop share. The document panel reaches it through QVDocPanelHooks. Menus and the scale in
// title_view_menus.cpp. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

#include "app/bridge/meeting_collaborators.h"
#include "app/docpanel/qv_doc_select_list_view.h"
#include "app/records/yw_liveod_item.h"
#include "app/viewkit/controls/menus.h"
#include "app/viewkit/resources/image_source.h"

class QVDocSelectPageView;
class QVDocSelectScaleView;
class QVDocumentItemView;
class QVDocumentTitleView;

namespace platform {
class PopUpButton;
}

class QVMultiTitleViewManage final : public QVMultiTitleViewManageBase {
 public:
  static constexpr char kPageScaleKey[] = "save.doc.pageScale.value";
  static constexpr char kScaleUpdateNotification[] = "docPageScaleCell:didScaleToPage:ofDoc:step:Update";
  static constexpr char kNoDocumentTitle[] = "点击选择将要打开的文件...";

  static QVMultiTitleViewManage* sharedInstance();
  // Makes the shared instance the bridge's title manager and this manager and the media manager
  // the document panel's, and observes the document, list and selector notifications.
  static void install();

  int64_t viewShowMode() override { return viewShowMode_; }
  void setViewShowMode(int64_t mode) override { viewShowMode_ = mode; }

  // ---- Gates
  // NO while a desktop share is on show.
  bool isCanSetDocSelectorByLiveodItemChange() const;
  // NO while a desktop share or an unlisted media item is on show, or a media item runs.
  bool isCanSetDocSelectorByDocumentChange() const;
  // NO while an unlisted media item is on show.
  bool isCanSetDocSelectorByDesktopShareStart() const;

  // ---- The lists of the menus, made once: 180 points wide, eight rows high.
  void installAllSubviews();
  QVDocumentItemView* doclistView();
  QVDocSelectPageView* docpageView();
  QVDocSelectScaleView* docscaleView();

  // The title bar registered last, whose controls the manager drives.
  QVDocumentTitleView* titleBar() const;
  void setTitleBar(QVDocumentTitleView* bar);

  // ---- Faces (each asks its gate first; a bar not yet registered is skipped)
  void resetPopupButtonSelectorWithDocumentManager();
  // The document's type icon and name, or no icon and the prompt.
  void resetPopupButtonSelectorWithDocumentID(int64_t docID);
  // Also the page list (rebuilt for another document, else only its selection) and the page face.
  void resetPopupButtonSelectorWithDocumentID(int64_t docID, int64_t pageID);
  // The desktop-share icon and the sharer's name, or "桌面共享" without a session.
  void resetPopupButtonSelectorWithDesktopShareUser(int64_t userID);
  // The media icon and the item's name, or "媒体播放" without one.
  void resetPopupButtonSelectorWithLiveodItem(const YWLiveodItemPtr& item);
  // Shows an icon (or none) and a title on a pop-up's face, outside its menu.
  static void setPopupButtonFace(platform::PopUpButton* popup, const QVImageDataRef& icon, const QString& title);

  // ---- Icons: the picture name of a document type ("@2x" on a high-resolution screen), and the
  // 16 x 16 icons of a document type, a desktop share and a media item.
  QString imageNameWithDocumentType(int64_t type) const;
  static QString baseImageNameWithDocumentType(int64_t type);
  QVImageDataRef sourceDataWithDocumentType(int64_t type) const;
  static QVImageDataRef sourceDataWithDesktopShareUser(int64_t userID);
  static QVImageDataRef sourceDataWithLiveodItem(const YWLiveodItemPtr& item);

  // ---- Menus (title_view_menus.cpp). The role is not used; a null pop-up counts as 0 wide.
  QVMenu* menuDocSelectorWithUserRole(int64_t role, platform::PopUpButton* popup);
  QVMenu* menuDocPageSelectWithUserRole(int64_t role, platform::PopUpButton* popup);
  QVMenu* menuDocPageScaleWithUserRole(int64_t role, platform::PopUpButton* popup);
  QVMenu* doclistMenu() const { return doclist_menu_.get(); }
  QVMenu* docpageMenu() const { return docpage_menu_.get(); }
  QVMenu* docscaleMenu() const { return docscale_menu_.get(); }
  // Each closes its menu when it is open.
  void closeDocSelectorPopupButtonMenu();
  void closeDocPageSelectPopupButtonMenu();
  void closeDocPageScalePopupButtonMenu();
  // All three: documents, scale, pages.
  void closeDocTitleSelectPopupButtonMenu();

  // ---- Page scale: twelve tags, 1-8 zoom factors, 9 the table value, 10 the whole page (the
  // default), 11 the width, 12 the height. Each call builds the table anew.
  static QStringList selectPageScaleNames();
  static QStringList selectPageScaleKeys();
  static QVDocSelectListView::Infos selectPageScaleInfos();
  // A scale chosen in the list ("itemTag", "itemTitle"): shown, saved (a tag outside 1-12 as 10),
  // then the document view told on a later pass of the run loop.
  void docSelectorCellDidScaleToPageOfDocStep(const QVariantMap& info);
  // Back to fitting the whole page, as every newly shown document starts.
  void docSelectorCellResetScaleToPageOfDocStep();

  // ---- Pages of the current document: one page back (none before the first), or the next
  // animation step of the page, else the next page (none after the last); for everybody while
  // changeDocEnableSyncToOther says so.
  void titleBarGotoPrevPage();
  void titleBarGotoNextPage();
  bool changeDocEnableSyncToOther() const;
  static bool enableChangeDocSync() { return true; }

  // The document last picked from the list (decimal text) and the media item last clicked there.
  QString selectorID() const { return selectorID_; }
  QString currentSelectLiveodItemID() const { return currentSelectLiveodItemID_; }
  void setCurrentSelectLiveodItemID(const QString& id) { currentSelectLiveodItemID_ = id; }

 private:
  // Builds or resizes a menu around its list (the steps the three menus share).
  struct MenuShape;
  QVMenu* menuAround(std::unique_ptr<QVMenu>& cache, platform::View* content, qint64 rows, const MenuShape& shape,
                     platform::PopUpButton* popup);
  static void closeMenu(QVMenu* menu);
  void installNotification();

  bool isInit_ = false;
  int64_t viewShowMode_ = 0;
  QPointer<QObject> titleBar_;  // a QVDocumentTitleView
  QString selectorID_;
  QString currentSelectLiveodItemID_;
  // The lists, owned by the manager until their menus take them.
  QPointer<QObject> doclistView_;   // a QVDocumentItemView
  QPointer<QObject> docpageView_;   // a QVDocSelectPageView
  QPointer<QObject> docscaleView_;  // a QVDocSelectScaleView
  std::unique_ptr<QVMenu> doclist_menu_;
  std::unique_ptr<QVMenu> docpage_menu_;
  std::unique_ptr<QVMenu> docscale_menu_;
};
