// QVMultiTitleViewManage: the multimedia area's title manager. So far its show mode, a bit set
// the views read (document 1 and 2, desktop share 4 and 8, media item 16 and 32; the bridge sets
// and clears bit 8, a remote desktop share on show), and the answers the document panel asks of
// it through QVDocPanelHooks. Main thread.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include "app/bridge/meeting_collaborators.h"

class QVDocumentTitleView;

class QVMultiTitleViewManage final : public QVMultiTitleViewManageBase {
 public:
  static QVMultiTitleViewManage* sharedInstance();
  // Makes the shared instance the bridge's title manager, and this manager and the media manager
  // the document panel's.
  static void install();

  int64_t viewShowMode() override { return viewShowMode_; }
  void setViewShowMode(int64_t mode) override { viewShowMode_ = mode; }

  // NO while a desktop share is on show.
  bool isCanSetDocSelectorByLiveodItemChange() const;
  // NO while a desktop share or a media item is on show, or a media item plays.
  bool isCanSetDocSelectorByDocumentChange() const;

  // The title bar registered last, which the manager drives.
  QVDocumentTitleView* titleBar() const;
  void setTitleBar(QVDocumentTitleView* bar);
  // One page back, or the next animation step or page, of the current document.
  void titleBarGotoPrevPage();
  void titleBarGotoNextPage();
  // The media item last opened from the document panel.
  QString currentSelectLiveodItemID() const { return currentSelectLiveodItemID_; }
  void setCurrentSelectLiveodItemID(const QString& id) { currentSelectLiveodItemID_ = id; }

 private:
  int64_t viewShowMode_ = 0;
  QPointer<QObject> titleBar_;  // a QVDocumentTitleView
  QString currentSelectLiveodItemID_;
};
