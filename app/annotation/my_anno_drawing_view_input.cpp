// The input side: initialisation, observed notifications, tool selection, cursors and the
// dispatch of mouse events to each tool's handlers.
#include <QtGui/QCursor>
#include <QtGui/QPixmap>

#include <cmath>

#include "app/annotation/my_anno_drawing_view.h"
#include "app/annotation/qv_anno_tool_tag.h"
#include "app/annotation/tools/drawing_shape_tools.h"
#include "app/annotation/yw_page_point.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/state_notifications.h"
#include "app/platform/appkit/button.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/drawing/image.h"
#include "app/util/qv_dispatch_queue.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/controls/text_views.h"

using platform::Point;
using platform::Rect;

namespace {

// Turns toolbar notifications and mouse events into calls on the selected tool. A toolbar choice
// runs through testDrawingEditView to changeAnnotionStatus, which clears what the previous tool
// left behind, stores the tag and sets up tracking and cursors. From then on select_tag_ decides
// which tool handlers a press, drag, move or release reaches. editPage, initiativeTool and isDrag
// carry one gesture: the press takes the page and builds the tool, and the release drops the tool
// after the handlers have used it.
constexpr char kToolBarNotification[] = "notification.toolbaritem.anno.touchup.inside2";
constexpr char kPickerExited[] = "penSelectView_didMouseExited:";
constexpr char kPickerLine[] = "penSelectView_lineItemButtonPressed:";
constexpr char kPickerColour[] = "penSelectView_colorItemButtonPressed:";
constexpr char kPickerFont[] = "penSelectView_menuItemCommonSelector:";

// The tool's cursor picture, with its action point at (16, 16).
QCursor toolCursor(const char* name) {
  const platform::ImageRef image = platform::Image::imageNamed(QString::fromLatin1(name));
  // A missing picture falls back to the plain arrow, so a tool still has a visible cursor.
  if (!image || !image->hasRepresentation()) return QCursor(Qt::ArrowCursor);
  return QCursor(QPixmap::fromImage(image->representation()), 16, 16);
}

}  // namespace

void MyAnnoDrawingView::initWithFrame(const Rect& frame) {
  YWAnnoLayerBase::initWithFrame(frame);
  setAttribute(Qt::WA_TranslucentBackground);
  scale = 1.0;
  offsetX = offsetY = 0;
  resetDrawCacheImage();
  // Observers are added last, so a notification finds the scale, offsets and cache already set.
  installNotification();
}

MyAnnoDrawingView::~MyAnnoDrawingView() {
  // The observers hold a bare this, so they must be gone before the members are.
  uninstallNotification();
  stopPointerResend();
  if (resize_timer_) resize_timer_->invalidate();
  cache_image_.reset();
}

// An explicitly set channel wins; otherwise requests go to the shared document manager channel.
AnnotationChannel* MyAnnoDrawingView::channel() const {
  return channel_ != nullptr ? channel_ : AnnotationChannel::documentManager();
}

void MyAnnoDrawingView::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  auto reset = [this](const platform::Notification&) { resetDrawingEditView(); };
  center.addObserver(this, QString::fromLatin1(QVNotif::notification_clearmyself_broadcast_leave), {}, reset);
  center.addObserver(this, QString::fromLatin1(QVNotif::notification_joinsuccess_broadcast_receive), {}, reset);
  center.addObserver(this, &MyAnnoDrawingView::toolBarAnnoViewItemSelectState, QString::fromLatin1(kToolBarNotification));
  center.addObserver(this, QString::fromLatin1(kPickerExited), {},
                     [this](const platform::Notification&) { fixMousePointEnter(); });
  // Nothing to do here: the pen, line and rectangle handlers read their saved line size again at
  // every press.
  center.addObserver(this, QString::fromLatin1(kPickerLine), {}, [](const platform::Notification&) {});
  center.addObserver(this, &MyAnnoDrawingView::penSelectViewColorItemPressed, QString::fromLatin1(kPickerColour));
  center.addObserver(this, &MyAnnoDrawingView::penSelectViewMenuItemSelector, QString::fromLatin1(kPickerFont));
  center.addObserver(this, QString::fromLatin1(QVNotif::broadcastManager_didSlideToPage_ofDoc_step_), {},
                     [](const platform::Notification&) {});
}

// One call drops all observers, because each was registered with this as its key.
void MyAnnoDrawingView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void MyAnnoDrawingView::testDrawingEditView(int64_t tag) {
  // enableDraw is checked in mouseDown only; moves and drags are filtered by select_tag_ instead.
  enableDraw = tag != kAnnoToolNone;
  changeAnnotionStatus(tag);
}

void MyAnnoDrawingView::toolBarAnnoViewItemSelectState(const platform::Notification& n) {
  // The notification's object is a map with the button under "itemView". A missing entry or an
  // object of another class gives null here and is handled as no tool.
  auto* item = qobject_cast<platform::Button*>(n.object.toMap().value(QStringLiteral("itemView")).value<QObject*>());
  // Set before any branch because changeAnnotionStatus removes the old pointers through editPage,
  // and that removal returns at once without a page.
  editPage = doc_page_;
  if (item == nullptr || item->state() != 1) {
    testDrawingEditView(kAnnoToolNone);
    return;
  }
  switch (static_cast<int32_t>(item->tag())) {
    case kAnnoToolUndo:
      // Undo and clear are single actions: the button goes back to 0 and changeAnnotionStatus is
      // not called, so this branch leaves the tool selection alone.
      item->setState(0);
      removeCurrentLastAnnotation();
      break;
    case kAnnoToolClear:
      item->setState(0);
      removeCurrentAllAnnotation();
      break;
    case kAnnoToolPointer:
    case kAnnoToolPen:
    case kAnnoToolHighlighter:
    case kAnnoToolLine:
    case kAnnoToolRect:
    case kAnnoToolEraser:
    case kAnnoToolText:
      testDrawingEditView(item->tag());
      break;
    default:
      break;
  }
}

// Switches tools. The order matters: old pointers are removed while editPage still names their
// page, and the pending resend is stopped so that a pointer does not reappear after the switch.
void MyAnnoDrawingView::changeAnnotionStatus(int64_t tag) {
  removePointerView();
  removeCurrentPointerAnnotation();
  removeReceivePointerAnnotation();
  stopPointerResend();
  setSelectTag(tag);
  // An editor still open is closed without sending its text, since sending happens in
  // annoTextOnMouseDown. deleteLater postpones the deletion to the event loop, so an event the
  // editor is still handling does not find it destroyed.
  if (!inputView.isNull()) {
    inputView->removeFromSuperview();
    inputView->deleteLater();
    inputView = nullptr;
  }
  // The old area goes before a new one is made; otherwise both would report the same mouse
  // movement.
  if (trackingArea) {
    removeTrackingArea(trackingArea);
    trackingArea.reset();
  }
  if (tag == kAnnoToolPointer && window() != nullptr) window()->setAcceptsMouseMovedEvents(true);
  // Must follow setSelectTag, because resetCursorRects picks the cursor by the new tag.
  invalidateCursorRects();
  if (tag == kAnnoToolNone) {
    // The page is released only now, after the pointer removals above have used it. This early
    // return also means that choosing no tool is not announced below.
    editPage.reset();
    return;
  }
  editPage = doc_page_;
  // The text tool gets no tracking area; its cursor comes from the cursor rectangle alone.
  if (tag == kAnnoToolPointer || tag == kAnnoToolPen || tag == kAnnoToolHighlighter || tag == kAnnoToolLine ||
      tag == kAnnoToolRect || tag == kAnnoToolEraser) {
    trackingArea = std::make_shared<platform::TrackingArea>(
        bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingMouseMoved | platform::kTrackingActiveInKeyWindow,
        this);
    addTrackingArea(trackingArea);
  }
  // Announced through the coordinator's queue: observers hear of it after this returns.
  const QString text = QString::number(tag);
  // The closure holds just the tag's text and not this, so it can run even if the view has gone
  // meanwhile.
  QVMeetingDelegate::sharedInstance()->delegateQueue()->callInDispatchQueue([text] {
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        QString::fromLatin1(kToolChangeNotification), QVariantMap{{QStringLiteral("selectTag"), text}}, {}, false);
  });
}

// Pen and highlighter share one tool class and differ by the opacity set in mouseDown. Pointer,
// eraser and text have no preview tool and get null, so callers must check the result.
std::unique_ptr<DrawingTool> MyAnnoDrawingView::drawingToolWithCurrentSettings() const {
  switch (select_tag_) {
    case kAnnoToolPen:
    case kAnnoToolHighlighter:
      return std::make_unique<DrawingPenTools>();
    case kAnnoToolLine:
      return std::make_unique<DrawingLineTool>();
    case kAnnoToolRect:
      return std::make_unique<DrawingRectangleTool>();
    default:
      return nullptr;
  }
}

void MyAnnoDrawingView::resetCursorRects() {
  YWAnnoLayerBase::resetCursorRects();
  const Rect visible = visibleRect();
  switch (select_tag_) {
    case kAnnoToolPointer:
      addCursorRect(visible, toolCursor("userCursor"));
      break;
    case kAnnoToolPen:
      addCursorRect(visible, toolCursor("anno_pen_solid"));
      break;
    case kAnnoToolHighlighter:
      addCursorRect(visible, toolCursor("lightCurSor"));
      break;
    case kAnnoToolLine:
    case kAnnoToolRect:
      addCursorRect(visible, toolCursor("lineCursor"));
      break;
    case kAnnoToolEraser:
      addCursorRect(visible, toolCursor("anno_eraser"));
      break;
    case kAnnoToolText:
      addCursorRect(visible, QCursor(Qt::IBeamCursor));
      break;
    case kAnnoToolNone:
      addCursorRect(visible, QCursor(Qt::ArrowCursor));
      break;
    default:
      break;
  }
}

void MyAnnoDrawingView::mouseEntered(const platform::Event*) { invalidateCursorRects(); }

// Asks for the mouse position as it is now, since the picker's notification brings no mouse event,
// and converts it from screen to window to view.
bool MyAnnoDrawingView::hitMouseInView() const {
  if (window() == nullptr || isHidden()) return false;
  const Point inWindow = window()->convertPointFromScreen(platform::Event::mouseLocation());
  return platform::pointInRect(convertPointFromView(inWindow, nullptr), visibleRect());
}

void MyAnnoDrawingView::fixMousePointEnter() {
  if (window() == nullptr || !hitMouseInView()) return;
  // The old rectangles are discarded first, or resetCursorRects would lay new ones over them.
  discardCursorRects();
  resetCursorRects();
}

// The null view stands for window coordinates, in which the event gives its location.
Point MyAnnoDrawingView::eventPoint(const platform::Event* e) const {
  return convertPointFromView(e->locationInWindow, nullptr);
}

// Tools keep gesture points in view coordinates and convert them here just before they go into a
// record, so records hold page positions whatever the zoom.
YWIntPoint MyAnnoDrawingView::pagePoint(const Point& viewPoint) const {
  return YWPagePoint::getPagePointFromCurrent(viewPoint, this, static_cast<float>(scale));
}

// Shared first step of the drawing tools. Without a page, or for a tag with no preview tool, it
// leaves initiativeTool as it was or null, and the tool handlers test for that.
void MyAnnoDrawingView::annoToolOnMouseDown(const platform::Event* e) {
  const Point p = eventPoint(e);
  previousPoint = Point(std::floor(p.x), std::floor(p.y));
  if (!editPage) return;
  initiativeTool = drawingToolWithCurrentSettings();
  if (!initiativeTool) return;
  // Starting values: the pen and shape handlers run next and replace width and colour with the
  // saved settings. Widths are multiplied by scale because the preview is drawn in view
  // coordinates.
  initiativeTool->setLineWidth(lineWidth * scale);
  initiativeTool->setLineColor(lineColor);
  initiativeTool->setInitialPoint(previousPoint);
}

void MyAnnoDrawingView::mouseDown(const platform::Event* e) {
  isDrag = false;
  // The pointer tool has no press action; it works from moves and drags.
  if (!enableDraw || select_tag_ == kAnnoToolNone || select_tag_ == kAnnoToolPointer || select_tag_ == kAnnoToolUndo) {
    return;
  }
  editPage = doc_page_;
  switch (select_tag_) {
    case kAnnoToolText:
      annoTextOnMouseDown(e);
      break;
    case kAnnoToolEraser:
      annoEraserOnMouseDown(e);
      break;
    case kAnnoToolPen:
    case kAnnoToolHighlighter:
      // Must come before annoPenOnMouseDown, which passes the saved colour, width and offset start
      // point to the tool built here.
      annoToolOnMouseDown(e);
      if (initiativeTool) initiativeTool->setLineAlpha(select_tag_ == kAnnoToolPen ? 1.0 : 0.5);
      annoPenOnMouseDown(e);
      break;
    case kAnnoToolLine:
    case kAnnoToolRect:
      annoToolOnMouseDown(e);
      annoShapeOnMouseDown(e);
      break;
    default:
      break;
  }
}

void MyAnnoDrawingView::mouseDragged(const platform::Event* e) {
  isDrag = true;
  switch (select_tag_) {
    case kAnnoToolPen:
    case kAnnoToolHighlighter:
      annoPenOnMouseDragged(e);
      break;
    case kAnnoToolLine:
    case kAnnoToolRect:
      annoShapeOnMouseDragged(e);
      break;
    // With the button held, movement arrives as drags and not as moves, so the pointer is sent
    // from here too.
    case kAnnoToolPointer:
      editPage = doc_page_;
      annoPointOnMouseMoved(e);
      break;
    default:
      break;
  }
}

void MyAnnoDrawingView::mouseUp(const platform::Event* e) {
  if (!isClean) {
    if (select_tag_ == kAnnoToolPen || select_tag_ == kAnnoToolHighlighter) annoPenOnMouseUp(e);
    if (select_tag_ == kAnnoToolLine || select_tag_ == kAnnoToolRect) annoShapeOnMouseUp(e);
  }
  // Cleared after the handlers: the pen moves initiativeTool into currentTool when its stroke is
  // kept, and annoShapeOnMouseUp still needs isDrag to tell a drag from a click.
  initiativeTool.reset();
  isDrag = false;
}

void MyAnnoDrawingView::mouseMoved(const platform::Event* e) {
  if (select_tag_ != kAnnoToolPointer) return;
  editPage = doc_page_;
  annoPointOnMouseMoved(e);
}
