// The document panel's tests over the fake engine and the meeting state: the local user joined,
// documents in the shared document manager, media items in the shared media manager (the
// multimedia area's hooks installed), and the records emptied again after each test.
#pragma once

#include <QtCore/QDateTime>

#include "app/docpanel/qv_document_item_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

namespace docpanel_test {

constexpr int64_t kMe = 1;
constexpr int64_t kOther = 2;
constexpr int64_t kHost = 1;
constexpr int64_t kPresenter = 2;

inline QDateTime at(int hour, int minute) { return QDateTime(QDate(2026, 12, 19), QTime(hour, minute), Qt::UTC); }

class DocPanelTest : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    QVMultiTitleViewManage::install();
    joinAs(kMe);
    journal.clear();  // the join's banner
  }
  void TearDown() override {
    for (const QString& id : docs()->documents().keys()) docs()->OnDocClosed(id.toUInt());
    YWLodManager::sharedInstance()->OnLodJoinConfirm(true);
    QVMultiTitleViewManage::sharedInstance()->setViewShowMode(0);
    center()->selectDocumentNameMap().clear();
    center()->deleteDocumentNameMap().clear();
    drain();
    MeetingTest::TearDown();
  }
  static YWDocManager* docs() { return YWDocManager::shareDocumentManager(); }
  // The local user with these role bits.
  void me(int64_t role) {
    if (center()->getUserSessionByID(kMe) == nullptr) {
      arrive(meeting_test::user(kMe, QStringLiteral("Me"), role));
      return;
    }
    coordinator()->didUpdateUserInfo(manager(), meeting_test::user(kMe, QStringLiteral("Me"), role), 1);
    drain();
  }
  YWDocDocumentPtr document(int64_t id, const QString& name, const QDateTime& received, int64_t owner = kOther,
                            int64_t type = 7, int64_t page = 0) {
    auto doc = std::make_shared<YWDocDocument>();
    doc->docID = id;
    doc->docName = name;
    doc->ownerID = owner;
    doc->docType = type;
    doc->currentPageIndex = page;
    docs()->OnDocOpened(doc);
    doc->docReceiveDate = received;  // the manager stamps it with the wall clock
    return doc;
  }
  YWLiveodItemPtr media(const QString& id, const QString& name, const QDateTime& received, int32_t type = 1) {
    auto item = std::make_shared<YWLiveodItem>();
    item->strID = id;
    item->strName = name;
    item->type = type;
    item->lodReceiveDate = received;
    YWLodManager::sharedInstance()->OnLodResourceAdd(item);
    return item;
  }
  static QStringList rowIDs(const QVDocumentItemView* panel) {
    QStringList out;
    for (qint64 row = 0; QVDocumentItemPtr item = panel->getDocumentItem(row); ++row) out << item->itemID;
    return out;
  }
  static QString message(QVTableCellView* cell) {
    QVDismissPopoverController* popover = cell->popoverController();
    return popover != nullptr && popover->dismissView() != nullptr ? popover->dismissView()->text() : QString();
  }
};

}  // namespace docpanel_test
