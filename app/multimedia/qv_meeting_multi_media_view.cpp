/*
 * Shows one of three stacked pages (document, desktop share, media) under a title bar, with a
 * floating pen picker above them. The choice comes from a bit mask held by the shared title
 * manager, not by this view: notification handlers set or clear bits, then the two reset methods
 * derive page visibility and title bar tools from the mask. Share outranks media, and media
 * outranks the document. Subviews must exist before the notifications are installed, because the
 * handlers use them without null checks.
 */
#include "app/multimedia/qv_meeting_multi_media_view.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include "app/annotation/qv_anno_tool_tag.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/multimedia/qv_lod_play_notices.h"
#include "app/multimedia/qv_lod_slider_seek.h"
#include "app/multimedia/qv_multi_media_base.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/platform/appkit/event.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"

using platform::Color;
using platform::Rect;

namespace {

// These are bits of the show mode and can be set together. Starting from 1, a listed item gives 33
// and a share on top gives 37; when the share ends, clearing 4 returns 33 and the media page comes
// back.
constexpr int64_t kListedMedia = 32;
constexpr int64_t kUnlistedMedia = 16;
constexpr int64_t kActiveShare = 4;

// The factories and the full-screen query live in function-local statics, so they exist on first
// use whatever the order of static initialisation, and are shared by all instances.
QVMeetingMultiMediaView::PageFactory& sharePageFactory() {
  static QVMeetingMultiMediaView::PageFactory factory;
  return factory;
}

QVMeetingMultiMediaView::PageFactory& mediaPageFactory() {
  static QVMeetingMultiMediaView::PageFactory factory;
  return factory;
}

std::function<bool()>& regionFullScreen() {
  static std::function<bool()> query;
  return query;
}

platform::View* makePage(const QVMeetingMultiMediaView::PageFactory& factory, const Rect& frame,
                         platform::View* container) {
  platform::View* page = factory ? factory(frame, container) : nullptr;
  // With no factory, or one that returns null, a plain base page stands in, so share_ and media_
  // are set whatever the factory does.
  if (page == nullptr) page = platform::make<QVMultiMediaBase>(frame, container);
  // A factory may already have put the page into the container; it is added only if it is not
  // there.
  if (page->superview() != container) container->addSubview(page);
  return page;
}

QVMultiTitleViewManage* titles() { return QVMultiTitleViewManage::sharedInstance(); }

// The tools whose width or size and colour the pen picker sets.
bool pickerTool(qint64 tag) {
  return tag == kAnnoToolPen || tag == kAnnoToolHighlighter || tag == kAnnoToolLine || tag == kAnnoToolRect ||
         tag == kAnnoToolText;
}

}  // namespace

// Read once, while the subviews are built; a factory set later does not change the pages of an
// existing view.
void QVMeetingMultiMediaView::setSharePageFactory(PageFactory factory) { sharePageFactory() = std::move(factory); }
void QVMeetingMultiMediaView::setMediaPageFactory(PageFactory factory) { mediaPageFactory() = std::move(factory); }
void QVMeetingMultiMediaView::setRegionFullScreenQuery(std::function<bool()> query) {
  regionFullScreen() = std::move(query);
}

// The handlers capture this view as a plain pointer, so they have to be gone before it is
// destroyed.
QVMeetingMultiMediaView::~QVMeetingMultiMediaView() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVMeetingMultiMediaView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  installAllSubviews();
  installNotification();
  // The starting mode carries none of the media or share bits, so the document tools show. It is
  // stored first because the title bar reset reads the stored mode.
  setViewShowMode(1);
  resetMultiMediaShowMode(viewShowMode());
  resetMultiMediaTitleBarShowMode(viewShowMode());
  // Media play: the slider seeks, the play limits after a join, a failed start's warning.
  new QVLodSliderSeek(this, title_->playSliderView());
  new QVLodPlayNotices(this);
  // For tests: which page a person sees and what the document selector names.
  QPointer<QVMeetingMultiMediaView> self(this);
  auto seen = [self]() -> QJsonObject {
    // The callbacks can outlive the view, so they hold a guarded pointer and answer with an empty
    // object once it is gone.
    if (!self) return {};
    const QString page = !self->share_->isHidden() ? QStringLiteral("share")
                         : !self->media_->isHidden() ? QStringLiteral("media")
                         : !self->document_->isHidden() ? QStringLiteral("document")
                                                        : QStringLiteral("none");
    return QJsonObject{{QStringLiteral("page"), page},
                       {QStringLiteral("selector"), self->title_->docSelector()->cell()->title()}};
  };
  QVAttendeeStateFile::setControls(
      QStringLiteral("multimedia"), this, [seen] { return QJsonDocument(seen()).toJson(QJsonDocument::Compact); },
      [seen]() -> QJsonValue { return seen(); });
}

void QVMeetingMultiMediaView::installAllSubviews() {
  // A second call would build a second set of subviews over the first, so the flag is set as soon
  // as building starts.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  const Rect b = bounds();
  head_ = platform::make<QVBaseView>(Rect(b.origin.x, b.size.height - kHeadHeight, b.size.width, kHeadHeight), this);
  head_->setIsDrawFill(true);
  head_->setRectFill(Color::colorWithDeviceBytes(248, 248, 248, 254));
  head_line_ = platform::make<QVBaseView>(Rect(0, 0, b.size.width, 1), head_);
  head_line_->setIsDrawFill(true);
  head_line_->setRectFill(Color::colorWithDeviceBytes(208, 208, 208));
  container_ = platform::make<QVBaseView>(Rect(b.origin.x, b.origin.y, b.size.width, b.size.height - kHeadHeight), this);
  container_->setRectFill(Color::colorWithDeviceBytes(246, 246, 246));
  title_ = platform::make<QVDocumentTitleView>(Rect(0, 4, b.size.width, 36), head_);
  const Rect page(0, 0, b.size.width, b.size.height - kHeadHeight);
  document_ = platform::make<QVMultiMediaDocument>(page, container_);
  share_ = makePage(sharePageFactory(), page, container_);
  media_ = makePage(mediaPageFactory(), page, container_);
  // Made after the pages, and given a high layer position below, so it floats above them; it stays
  // hidden until a tool that uses it is chosen.
  pen_ = platform::make<QVPenSelectView>(Rect(0, 0, QVPenSelectView::kWidth, QVPenSelectView::kHeight), container_);
  pen_->setWantsLayer(true);
  if (pen_->layer() != nullptr) pen_->layer()->setZPosition(900);
  pen_->setHidden(true);
  layoutAllSubviews();
}

void QVMeetingMultiMediaView::layoutAllSubviews() {
  // A frame may be set before the subviews are built; there is nothing to lay out then.
  if (head_ == nullptr) return;
  const Rect b = bounds();
  // A view lower than the title bar gives the pages a height of zero, not a negative one.
  const double body = std::max(0.0, b.size.height - kHeadHeight - b.origin.y);
  head_->setFrame(Rect(b.origin.x, b.size.height - kHeadHeight, b.size.width, kHeadHeight));
  head_line_->setFrame(Rect(0, 0, b.size.width, 1));
  container_->setFrame(Rect(b.origin.x, b.origin.y, b.size.width, body));
  const Rect h = head_->frame();
  title_->setFrame(Rect(h.origin.x, 4, h.size.width - h.origin.x, 36));
  for (platform::View* page : {static_cast<platform::View*>(document_), share_, media_}) {
    page->setFrame(Rect(0, 0, b.size.width, body));
  }
  // The picker at the top of the pages, centred under the tool bar, or from the chosen tool.
  QVDocumentToolbar* tools = title_->annoToolbar();
  const Rect bar = tools != nullptr ? tools->convertRectToView(tools->bounds(), this) : Rect();
  // A tool bar from 300 to 700 has its centre at 500, so the picker starts half its own width to
  // the left of that. A chosen picker tool replaces this with its button's left edge.
  double x = bar.origin.x + bar.size.width * 0.5 - QVPenSelectView::kWidth / 2;
  const qint64 tag = pen_->selectForTag();
  QVBaseButton* item = nullptr;
  if (tools != nullptr && pickerTool(tag)) item = tools->itemWithTag(tag);
  if (item != nullptr) x = item->convertRectToView(item->bounds(), this).origin.x;
  // The y axis runs upwards, so body minus the picker's height puts its top edge against the title
  // bar.
  pen_->setFrame(Rect(x, body - QVPenSelectView::kHeight, QVPenSelectView::kWidth, QVPenSelectView::kHeight));
}

void QVMeetingMultiMediaView::hidePenSelectView() {
  pen_->setHidden(true);
  // Clearing the tag matters as much as hiding: resetMultiMediaTitleBarShowMode() would otherwise
  // show the picker again at the next mode change.
  pen_->setSelectForTag(kAnnoToolNone);
}

void QVMeetingMultiMediaView::toolBarAnnoViewItemSelectState(QObject* itemView) {
  auto* item = qobject_cast<QVBaseButton*>(itemView);
  // Anything that is not a button, or a button that was switched off, ends the picker.
  if (item == nullptr || item->state() != 1) {
    hidePenSelectView();
    return;
  }
  const qint64 tag = static_cast<int32_t>(item->tag());
  if (tag == kAnnoToolPointer || tag == kAnnoToolEraser) {
    hidePenSelectView();
    return;
  }
  if (!pickerTool(tag)) return;  // undo, clear all: the picker stays as it is
  pen_->setHidden(false);
  pen_->setShowState(tag == kAnnoToolText ? 1 : 0);
  // The tag has to be set before the layout at the end, which reads it to place the picker under
  // the chosen button.
  pen_->setSelectForTag(tag);
  pen_->updatePenSelectShowStateWithTag(tag);
  pen_->layoutAllSubviews();
  layoutAllSubviews();
}

void QVMeetingMultiMediaView::setFrame(const Rect& frame) {
  QVView::setFrame(frame);
  layoutAllSubviews();
}

// The mode lives in the title manager, so code that changes it there is seen here at the next
// reset; no copy is kept in this view.
int64_t QVMeetingMultiMediaView::viewShowMode() const { return titles()->viewShowMode(); }

void QVMeetingMultiMediaView::setViewShowMode(int64_t mode) { titles()->setViewShowMode(mode); }

void QVMeetingMultiMediaView::resetMultiMediaShowMode(int64_t mode) {
  setViewShowMode(mode);
  // Media is considered only without a share, so at most one of the two pages is visible; the
  // document page needs both to be absent.
  const bool share = isShowASStreamMode();
  const bool media = !share && isShowLiveodItemMode();
  share_->setHidden(!share);
  media_->setHidden(!media);
  // The page waits hidden for a document: shown, its OpenGL view would have the whole window
  // composed through OpenGL in every meeting, documents or not.
  document_->setHidden(share || media || YWDocManager::shareDocumentManager()->currentDocID() == 0);
}

void QVMeetingMultiMediaView::resetMultiMediaTitleBarShowMode(int64_t) {
  // The argument is ignored in favour of the stored mode, so callers must store a new mode before
  // they call this.
  const int64_t mode = viewShowMode();
  const bool none = (mode & kActiveShare) != 0;
  const bool media = !none && (mode & (kUnlistedMedia | kListedMedia)) != 0;
  // The play controls work only for a listed item with no unlisted one beside it: 33 enables them,
  // while 49 (1 + 16 + 32) shows the media tools but disables them.
  const bool enabled = media && (mode & kUnlistedMedia) == 0;
  title_->lodToolSuper()->setHidden(!media);
  title_->docToolSuper()->setHidden(none || media);
  // The picker belongs to the annotation tools: it floats only while their group shows (not over
  // a share or a media item) and comes back with the tool still chosen.
  pen_->setHidden(none || media || !pickerTool(pen_->selectForTag()));
  // The controls keep their last enabled state while the media tools are hidden; it is worked out
  // again when they next show.
  if (!media) return;
  title_->playPauseButton()->setEnabled(enabled);
  title_->playStopButton()->setEnabled(enabled);
  // This also governs seeking: QVLodSliderSeek drops values, and a seek already waiting, while the
  // slider's mouse is disabled.
  title_->playSliderView()->setMouseEnabled(enabled);
}

// Stores the mode first, then updates pages and title bar together, so the two can't show
// different modes.
void QVMeetingMultiMediaView::applyShowMode(int64_t mode) {
  setViewShowMode(mode);
  resetMultiMediaShowMode(mode);
  resetMultiMediaTitleBarShowMode(mode);
}

void QVMeetingMultiMediaView::updateLodShowState(const QString&, const YWLiveodItemPtr& item) {
  applyShowMode(viewShowMode());
  // A null item still refreshes the pages but leaves the times in the tool bar as they were.
  if (item != nullptr) title_->updateLodToolBarWithLiveodItem(item);
}

void QVMeetingMultiMediaView::showTimesOfPickedItem(const YWLiveodItemPtr& item) {
  if (item == nullptr) return;
  // The running item's own reports keep its times; another one shows where it stands.
  const YWLodManager* lods = YWLodManager::sharedInstance();
  // Writing the picked item's stored times here would compete with the reports of the item that is
  // running.
  if (lods->isHasOneLodItemRunning() && lods->currentLodID() == item->strID) return;
  title_->playSliderView()->setLiveodItemTotalTime(item->dwTotalTime, item->dwCurrentTime);
  title_->playTimerLabel()->setText(QVDocumentTitleView::timeTextLiveodItemTotalTime(item->dwTotalTime, item->dwCurrentTime));
}

void QVMeetingMultiMediaView::lodSelectorCellOfRoomDidCancelRoleLecturer() {
  // Without the listed bit there is nothing to undo, and the selector keeps its present entry.
  if ((viewShowMode() & kListedMedia) == 0) return;
  applyShowMode(viewShowMode() & ~kListedMedia);
  titles()->resetPopupButtonSelectorWithDocumentManager();
}

void QVMeetingMultiMediaView::setFullScreenLook(bool fullScreen) {
  QVBaseButton* button = title_->fullScreenButton();
  const Color over = Color::colorWithDeviceBytes(127, 127, 127, 159);
  const Color down = Color::colorWithDeviceBytes(102, 102, 102, 159);
  // The button's state follows the full-screen state; the grey fill is drawn only in full screen,
  // while the hover and pressed fills are the same in both.
  button->setState(fullScreen ? 1 : 0);
  button->setIsDrawFill(fullScreen);
  button->setRectFill(fullScreen ? Color::colorWithDeviceBytes(153, 153, 153, 159) : Color());
  button->setOverFill(over);
  button->setDownFill(down);
}

void QVMeetingMultiMediaView::onLodEvent(const QVariantMap& info, bool start, bool playing, bool stop, bool failed) {
  const QString id = info.value(QStringLiteral("strID")).toString();
  const YWLiveodItemPtr item = info.value(QStringLiteral("liveodItem")).value<YWLiveodItemPtr>();
  // An item the manager knows sets the listed bit, any other the unlisted one. The look-up is made
  // anew for each event, so an item's bit can differ between events.
  const int64_t bit = YWLodManager::sharedInstance()->getLiveodItem(id) != nullptr ? kListedMedia : kUnlistedMedia;
  if (start || playing) {
    setViewShowMode(viewShowMode() | bit);
    // Only start-type events rename the selector; a playing report leaves the entry as it is.
    if (start) titles()->resetPopupButtonSelectorWithLiveodItem(item);
  } else if (stop) {
    // Whoever played it, a clip that ended gives the page back to the document everyone is on,
    // fitted as the scale selector says: the owner's listed item no longer holds a black page.
    setViewShowMode(viewShowMode() & ~(kUnlistedMedia | kListedMedia));
    updateLodShowState(id, item);
    titles()->resetPopupButtonSelectorWithDocumentManager();
    document_->documentView()->resetContentViewBySavedScaleMode(true);
    return;
  } else if (failed) {
    // Unlike a stop, a failure clears just the failed item's own bit: with 49, a failed listed
    // item leaves 17 and the media page stays up for the unlisted one.
    setViewShowMode(viewShowMode() & ~bit);
    // No item is passed, so the failed one's times don't reach the tool bar.
    updateLodShowState(id, nullptr);
    titles()->resetPopupButtonSelectorWithDocumentManager();
    return;
  }
  updateLodShowState(id, item);
}

void QVMeetingMultiMediaView::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  auto on = [&](const QString& name, std::function<void(const QVariantMap&)> handler) {
    // Handlers get the notification's object as a map; if it is not one, the map is empty and
    // look-ups yield default values.
    center.addObserver(this, name, {}, [handler](const platform::Notification& n) { handler(n.object.toMap()); });
  };
  auto lod = [this](bool start, bool playing, bool stop, bool failed) {
    return [=, this](const QVariantMap& info) { onLodEvent(info, start, playing, stop, failed); };
  };
  on(QStringLiteral("broadcastManager:didLodStart:"), lod(true, false, false, false));
  // Skip and pause are handled as a start: they set the item's bit and name it in the selector
  // again, so the media page also appears if this client missed the start.
  on(QStringLiteral("broadcastManager:didLodSkip:"), lod(true, false, false, false));
  on(QStringLiteral("broadcastManager:didLodPause:"), lod(true, false, false, false));
  on(QStringLiteral("broadcastManager:didLodPlaying:"), lod(false, true, false, false));
  on(QStringLiteral("broadcastManager:didLodStop:"), lod(false, false, true, false));
  on(QStringLiteral("broadcastManager:didLodFailed:"), lod(false, false, false, true));
  auto role = [this](const QVariantMap& info) {
    // Acts only when the role was taken from the local user; a change between two others leaves
    // the page alone. The ID is read through its text form.
    if (info.value(QStringLiteral("oldRoleLecturer")).toString().toLongLong() == QVMeetingCenter::sharedInstance()->myUserID()) {
      lodSelectorCellOfRoomDidCancelRoleLecturer();
    }
  };
  on(QStringLiteral("broadcastManager:SetRoleLecturer"), role);
  on(QStringLiteral("broadcastManager:CancelRoleLecturer"), role);
  on(QString::fromLatin1(QVNotif::broadcastManager_didActivateDesktopShare_), [this](const QVariantMap& info) {
    // The media bits stay set under the share, so the page that was showing can return when the
    // share ends.
    applyShowMode(viewShowMode() | kActiveShare);
    titles()->resetPopupButtonSelectorWithDesktopShareUser(QVLongLongValue(info.value(QStringLiteral("userID"))));
  });
  on(QString::fromLatin1(QVNotif::broadcastManagerDidInactivateDesktopShare_), [this](const QVariantMap&) {
    applyShowMode(viewShowMode() & ~kActiveShare);
    titles()->resetPopupButtonSelectorWithDocumentManager();
  });
  // The local user's own new media file opens as a pick in the document list would open it.
  on(QString::fromLatin1(QVNotif::broadcastManager_didLodResourceAdd_), [](const QVariantMap& info) {
    const YWLiveodItemPtr item = info.value(QStringLiteral("liveodItem")).value<YWLiveodItemPtr>();
    // The null test comes first because the ID is needed to ask whether this item was marked to
    // open. Announcements of other items end here.
    if (item == nullptr || !YWLodManager::sharedInstance()->takeOpenOnAnnouncement(item->strID)) return;
    if (!QVMeetingCenter::sharedInstance()->isMyUserRoleLecturer() || !titles()->isCanSetDocSelectorByLiveodItemChange()) {
      return;
    }
    // This view's own handler for the same notification, installed below, then switches the page,
    // so an added file and a clicked one take a single path.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVDocumentItemView::kDidClickLodNotification),
        QVariantMap{{QStringLiteral("lodID"), item->strID}, {QStringLiteral("liveodItem"), QVariant::fromValue(item)}});
    platform::log(QStringLiteral("multimedia area: media item %1 opened as added").arg(item->strName));
  });
  on(QString::fromLatin1(QVDocumentItemView::kDidClickLodNotification), [this](const QVariantMap& info) {
    // The bit is set before the times are shown, so the media tools are already in place when the
    // slider and label change.
    applyShowMode(viewShowMode() | kListedMedia);
    showTimesOfPickedItem(info.value(QStringLiteral("liveodItem")).value<YWLiveodItemPtr>());
  });
  on(QString::fromLatin1(QVDocumentItemView::kDidSlideToPageNotification),
     [this](const QVariantMap&) { applyShowMode(viewShowMode() & ~kListedMedia); });
  for (const char* name : {YWDocManager::kChangeDocNotification, YWDocManager::kChangePageNotification,
                           QVNotif::broadcastManager_didCloseDocument_}) {
    // A document change alters no mode bit, but the current document ID decides whether the
    // document page is hidden: closing the last one brings it to 0. The title bar doesn't depend
    // on that, so it is not reset.
    on(QString::fromLatin1(name), [this](const QVariantMap&) { resetMultiMediaShowMode(viewShowMode()); });
  }
  on(QStringLiteral("notification.joinsuccess.broadcast.receive"), [this](const QVariantMap&) {
    // A new meeting starts without a tool picked in the previous one and with the button in its
    // windowed look.
    hidePenSelectView();
    setFullScreenLook(false);
  });
  on(QStringLiteral("notification.clearmyself.broadcast.leave"), [this](const QVariantMap&) { hidePenSelectView(); });
  on(QString::fromLatin1(QVDocumentToolbar::kTouchUpInside), [this](const QVariantMap& info) {
    toolBarAnnoViewItemSelectState(info.value(QStringLiteral("itemView")).value<QObject*>());
  });
  // The look follows the window's own notifications, so it is right however full screen was
  // entered or left.
  on(QStringLiteral("meetingWindow_viewWillEnterFullScreen:"), [this](const QVariantMap&) { setFullScreenLook(true); });
  on(QStringLiteral("meetingWindow_viewWillExitFullScreen:"), [this](const QVariantMap&) { setFullScreenLook(false); });
}

void QVMeetingMultiMediaView::keyDown(const platform::Event* e) {
  QVView::keyDown(e);
  if (e == nullptr) return;
  // Page keys work only while the document is what shows, so a key pressed over a share or media
  // item does not turn the page hidden behind it.
  const bool documentView = !isShowASStreamMode() && !isShowLiveodItemMode() && isShowDocumentMode();
  YWDocManager* docs = YWDocManager::shareDocumentManager();
  // The checks for a document and a neighbouring page make the key do nothing at the first page,
  // and 124 likewise at the last.
  if (e->keyCode == 123 && documentView && docs->currentDocID() != 0 && docs->hasPrevPage()) {
    titles()->titleBarGotoPrevPage();
  } else if (e->keyCode == 124 && documentView && docs->currentDocID() != 0 && docs->hasNextPage()) {
    titles()->titleBarGotoNextPage();
  } else if (e->keyCode == 53 && regionFullScreen() && regionFullScreen()()) {
    // The view only announces the wish to leave full screen and passes itself along; the look
    // changes later, when the window's exit notification arrives.
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        QString::fromLatin1(kExitFullScreenNotification),
        QVariantMap{{QStringLiteral("multiMediaView"), QVariant::fromValue<QObject*>(this)}}, {}, false);
  }
}
