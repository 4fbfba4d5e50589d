// QVDocPanelHooks: what the document panel and its cells ask of the multimedia area above them,
// the media manager's table and rights and the title manager's show-mode answers, so that this
// folder stays below the area that makes it. The area installs its own; without one the panel
// sees no media items and no share on show. Not owned; main thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "app/docpanel/qv_doc_select_list_view.h"
#include "app/records/yw_liveod_item.h"
#include "app/viewkit/controls/menus.h"

class QVDocSelectPageView;
class QVDocSelectScaleView;
class QVDocumentItemView;
class QVDocumentTitleView;
namespace platform {
class PopUpButton;
}

class QVDocPanelHooks {
 public:
  virtual ~QVDocPanelHooks() = default;
  // The media manager (YWLodManager).
  virtual QStringList lodItemIDs() { return {}; }
  virtual YWLiveodItemPtr getLiveodItem(const QString& id) {
    (void)id;
    return nullptr;
  }
  virtual bool canDeleteLiveodItemWithLodID(const QString& id) {
    (void)id;
    return false;
  }
  // The title manager (QVMultiTitleViewManage).
  virtual bool isCanSetDocSelectorByLiveodItemChange() { return true; }
  virtual bool isCanSetDocSelectorByDocumentChange() { return true; }
  virtual void closeDocSelectorPopupButtonMenu() {}
  // The selectors' menus, each fitted to the pop-up about to open (none without an area), the
  // lists they show, and the page scale table.
  virtual QVMenu* menuDocSelector(platform::PopUpButton* popup) {
    (void)popup;
    return nullptr;
  }
  virtual QVMenu* menuDocPageSelect(platform::PopUpButton* popup) {
    (void)popup;
    return nullptr;
  }
  virtual QVMenu* menuDocPageScale(platform::PopUpButton* popup) {
    (void)popup;
    return nullptr;
  }
  virtual QVDocumentItemView* doclistView() { return nullptr; }
  virtual QVDocSelectPageView* docpageView() { return nullptr; }
  virtual QVDocSelectScaleView* docscaleView() { return nullptr; }
  virtual QVDocSelectListView::Infos selectPageScaleInfos() { return {}; }
  // The title bar registers its pop-ups, tool bar and page buttons (the latest bar is driven),
  // and goes before it is destroyed.
  virtual void registerTitleBar(QVDocumentTitleView* bar) { (void)bar; }
  virtual void forgetTitleBar(QVDocumentTitleView* bar) { (void)bar; }
  virtual void titleBarGotoPrevPage() {}
  virtual void titleBarGotoNextPage() {}
  // The media item selected in the area, and this client's commands for it.
  virtual YWLiveodItemPtr currentSelectLiveodItem() { return nullptr; }
  virtual bool callLodStart(const YWLiveodItemPtr& item) {
    (void)item;
    return false;
  }
  virtual bool callLodPause(const YWLiveodItemPtr& item) {
    (void)item;
    return false;
  }
  virtual bool callLodStop(const YWLiveodItemPtr& item) {
    (void)item;
    return false;
  }

  // The installed hooks, or a default that answers as above; null installs the default.
  static QVDocPanelHooks* installed();
  static void install(QVDocPanelHooks* hooks);
};
