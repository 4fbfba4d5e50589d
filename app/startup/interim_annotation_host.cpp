/*
 * Places an annotation tool bar and a pen picker on a container and lets notifications drive both
 * from then on. Role and document changes lead to updateBar, clicks on the bar to followClick, and
 * leaving or joining to hidePicker. The observer callbacks hold QPointers, so a late notification
 * for a destroyed view is ignored. The installer wraps the multimedia area maker found at that
 * moment, so a maker installed later without wrapping it loses the tools.
 */
#include "app/startup/interim_annotation_host.h"

#include <algorithm>

#include "app/annotation/qv_anno_tool_tag.h"
#include "app/annotation/qv_document_toolbar.h"
#include "app/chatwidgets/qv_pen_select_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/meetingwindow/meeting_region_views.h"
#include "app/platform/foundation/notification_center.h"

using platform::Rect;

namespace {

constexpr double kPickerZ = 900;

void placeBar(QVDocumentToolbar* bar, platform::View* container) {
  const platform::Size size = container->bounds().size;
  // With a container 600 high and a bar of 36 the origin is y = 564. This is computed once; the
  // bar's flexible lower margin keeps it at that edge when the container is resized.
  bar->setFrameOrigin(platform::Point(0, size.height - QVDocumentToolbar::kHeight));
}

void updateBar(QVDocumentToolbar* bar) {
  // A document ID of 0 counts as no document, so a presenter without one sees no bar.
  const bool show = QVMeetingCenter::sharedInstance()->isMyUserRoleLecturer() &&
                    YWDocManager::shareDocumentManager()->currentDocID() != 0;
  bar->setHidden(!show);
  if (show) {
    bar->raise();
  } else {
    bar->cleanToolBarSelectItemSelectState();
  }
}

void hidePicker(QVPenSelectView* picker) {
  picker->setHidden(true);
  // The selection is reset too, so a picker shown again does not start from the previous tool.
  picker->setSelectForTag(kAnnoToolNone);
}

void followClick(QVPenSelectView* picker, QVDocumentToolbar* bar, const platform::Notification& n) {
  auto* item = qobject_cast<QVBaseButton*>(n.object.toMap().value(QStringLiteral("itemView")).value<QObject*>());
  // State 1 means the click switched the tool on. A click that switches it off, or a notification
  // without a button, closes the picker.
  if (item == nullptr || item->state() != 1) {
    hidePicker(picker);
    return;
  }
  const qint64 tag = item->tag();
  // Undo and clear act at once and choose no tool, so an open picker stays as it is.
  if (tag == kAnnoToolUndo || tag == kAnnoToolClear) return;
  if (tag != kAnnoToolPen && tag != kAnnoToolHighlighter && tag != kAnnoToolLine && tag != kAnnoToolRect &&
      tag != kAnnoToolText) {
    hidePicker(picker);
    return;
  }
  picker->setShowState(tag == kAnnoToolText ? 1 : 0);
  picker->setSelectForTag(tag);
  picker->updatePenSelectShowStateWithTag(tag);
  picker->layoutAllSubviews();
  // Under the chosen button, kept inside the container.
  const platform::Rect button = item->convertRectToView(item->bounds(), picker->superview());
  const double width = picker->superview()->bounds().size.width;
  // The right limit is applied first and 0 last. With a picker 251 wide in a container of 800, a
  // button at 700 gives 549; in a container of 200 the limit would be -51, and the outer max turns
  // it into 0.
  const double x = std::max(0.0, std::min(button.origin.x, width - QVPenSelectView::kWidth));
  picker->setFrameOrigin(platform::Point(x, bar->frame().origin.y - QVPenSelectView::kHeight));
  picker->setHidden(false);
  picker->raise();
}

}  // namespace

void hostAnnotationTools(platform::View* container, QVDocumentToolbar** barOut, QVPenSelectView** pickerOut) {
  auto* bar = platform::make<QVDocumentToolbar>(Rect(0, 0, QVDocumentToolbar::kWidth, QVDocumentToolbar::kHeight),
                                                container);
  bar->setWantsLayer(true);
  bar->setAutoresizingMask(platform::kViewMinYMargin);
  placeBar(bar, container);
  auto* picker = platform::make<QVPenSelectView>(Rect(0, 0, QVPenSelectView::kWidth, QVPenSelectView::kHeight), container);
  picker->setAutoresizingMask(platform::kViewMinYMargin);
  // The view may have no layer, and then the picker depends on raise() alone to lie above its
  // siblings.
  if (picker->layer() != nullptr) picker->layer()->setZPosition(kPickerZ);
  hidePicker(picker);

  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  const QPointer<QVDocumentToolbar> weakBar(bar);
  const QPointer<QVPenSelectView> weakPicker(picker);
  auto recheck = [weakBar](const platform::Notification&) {
    if (weakBar) updateBar(weakBar);
  };
  for (const char* name : {QVNotif::broadcastManager_SetRoleLecturer, QVNotif::broadcastManager_CancelRoleLecturer,
                           YWDocManager::kChangeDocNotification, YWDocManager::kChangePageNotification,
                           QVNotif::broadcastManager_didCloseDocument_}) {
    center.addObserver(bar, QString::fromLatin1(name), {}, recheck);
  }
  center.addObserver(picker, QString::fromLatin1(QVDocumentToolbar::kTouchUpInside), {},
                     [weakPicker, weakBar](const platform::Notification& n) {
                       if (weakPicker && weakBar) followClick(weakPicker, weakBar, n);
                     });
  for (const char* name : {QVNotif::notification_clearmyself_broadcast_leave, QVNotif::notification_joinsuccess_broadcast_receive}) {
    center.addObserver(picker, QString::fromLatin1(name), {}, [weakPicker](const platform::Notification&) {
      if (weakPicker) hidePicker(weakPicker);
    });
  }
  // The notifications report only changes, so the bar is set once here from the role and document
  // already in force.
  updateBar(bar);
  if (barOut != nullptr) *barOut = bar;
  if (pickerOut != nullptr) *pickerOut = picker;
}

void installInterimAnnotationHost() {
  QVMeetingRegionFactory factory = QVMeetingRegionFactory::installed();
  // An empty maker falls back to the default one. The lambda keeps its own copy, so installing the
  // new factory does not make it call itself.
  const auto container = factory.makeMultiMediaView ? factory.makeMultiMediaView
                                                    : QVMeetingRegionFactory::defaults().makeMultiMediaView;
  factory.makeMultiMediaView = [container](const platform::Rect& frame) {
    QVRegionView<QVMultiMediaHooks> region = container(frame);
    hostAnnotationTools(region.view);
    return region;
  };
  QVMeetingRegionFactory::install(factory);
}
