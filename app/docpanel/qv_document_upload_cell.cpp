/*
 * Turns the document row into an upload row by hiding the type icon, putting a wheel view with a
 * button in its place, and reporting a delete press as a notification. Installing builds the views
 * and loads the frames; a separate start call creates a repeating timer whose ticks step the index
 * through the frame list and set the wheel's picture. Timer, index and list are the shared state.
 * A delete press, removal from the superview and destruction end the timer through the same stop
 * method.
 */
#include "app/docpanel/qv_document_upload_cell.h"

#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/qv_dispatch_thread_help.h"

using platform::Rect;

QVDocumentUploadCell::~QVDocumentUploadCell() { stopImageAnimation(); }

void QVDocumentUploadCell::initAllVariable() {
  QVDocumentItemCell::initAllVariable();
  image_index_ = 0;
  image_list_.clear();
}

void QVDocumentUploadCell::installAllSubviews() {
  // A second pass would add another wheel and button and append the seven frames again, making a
  // list of 14.
  if (built_) return;
  QVDocumentItemCell::installAllSubviews();
  built_ = true;
  auto* wheel = platform::make<QVBaseView>(Rect(0, 0, 30, 30), this);
  wheel->setIsImageScale(true);
  wheel->setIsMouseEnabled(false);
  load_image_ = wheel;
  auto* cancel = platform::make<QVBaseButton>(Rect(7, 7, 16, 16), wheel);
  const QVImageDataRef icon1 = sourceWithName(QStringLiteral("i.trans.cancel.icon1"))->imageDataWithIndex(0);
  const QVImageDataRef icon2 = sourceWithName(QStringLiteral("i.trans.cancel.icon2"))->imageDataWithIndex(0);
  cancel->setImageNormal(icon1);
  cancel->setImageDisable(icon1);
  cancel->setImageEnter(icon2);
  cancel->setImagePress(icon2);
  cancel->setImageStateOn(icon2);
  cancel->setTarget(this);
  cancel->setAction("deleteDocumentItemPressed");
  cancel_button_ = cancel;
  installLoadingProcessImageList();
  if (!image_list_.empty()) wheel->setImageNormal(image_list_.front());
  if (typeImage() != nullptr) typeImage()->setHidden(true);
  cancel->setHidden(true);
  layoutAllSubviews();
}

void QVDocumentUploadCell::layoutAllSubviews() {
  QVDocumentItemCell::layoutAllSubviews();
  if (load_image_.isNull()) return;
  // Centres the wheel over the height less one: a row 45 high gives y = 1 + (45 - 1 - 30) / 2 = 8.
  load_image_->setFrame(Rect(10, 1 + (bounds().size.height - 1 - 30) / 2, 30, 30));
  if (!cancel_button_.isNull()) cancel_button_->setFrame(Rect(7, 7, 16, 16));
}

QVImageSourceRef QVDocumentUploadCell::sourceWithName(const QString& name) {
  return QVImageSource::sourceWithPathType(QString(), name, QStringLiteral("png"), 0, name.contains(QStringLiteral("@2x")));
}

// Appends without clearing, so call it on an empty list. Frames that fail to load leave no gap,
// and the list may end up shorter than seven.
void QVDocumentUploadCell::installLoadingProcessImageList() {
  for (int n = 1; n <= 7; ++n) {
    const QVImageSourceRef source = sourceWithName(QStringLiteral("i.doc.loding.process%1").arg(n));
    if (source == nullptr || source->imageSource == nullptr) continue;  // a missing frame is skipped
    image_list_.push_back(source->imageDataWithIndex(0));
  }
  layoutAllSubviews();
}

void QVDocumentUploadCell::startImageAnimation() {
  // Without dropping the old timer first, a second start would leave two timers stepping the same
  // index and the wheel would run at double speed.
  if (timer_ != nullptr) {
    timer_->invalidate();
    timer_.reset();
  }
  if (image_list_.empty()) installLoadingProcessImageList();
  image_index_ = 0;
  // The timer's callback holds the cell weakly, so a tick after the cell is gone does nothing.
  QPointer<QVDocumentUploadCell> self(this);
  timer_ = platform::Timer::timer(kFrameInterval, true, [self](platform::Timer&) {
    if (self) self->loadingImageProcess();
  });
  // Common modes as well, so that the wheel turns while a menu is tracked or a panel is modal.
  platform::RunLoop* loop = platform::RunLoop::current();
  for (const char* mode : {platform::kDefaultRunLoopMode, platform::kRunLoopCommonModes,
                           platform::kModalPanelRunLoopMode, platform::kEventTrackingRunLoopMode}) {
    loop->addTimer(timer_, QString::fromLatin1(mode));
  }
}

void QVDocumentUploadCell::stopImageAnimation() {
  if (timer_ == nullptr) return;
  timer_->invalidate();
  timer_.reset();
}

void QVDocumentUploadCell::loadingImageProcess() {
  if (superview() == nullptr || load_image_.isNull()) return;
  const auto count = static_cast<quint64>(image_list_.size());
  ++image_index_;
  // With seven frames, index 6 steps to 7 and wraps to 0. With an empty list the index also
  // becomes 0, and the next test keeps it from being read.
  if (static_cast<quint64>(image_index_) >= count) image_index_ = 0;
  if (static_cast<quint64>(image_index_) < count) load_image_->setImageNormal(image_list_[static_cast<size_t>(image_index_)]);
}

bool QVDocumentUploadCell::canShowDeleteDocumentButton() {
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return center->isMyUserRoleLecturer() || center->isMyUserRoleOrganizer();
}

void QVDocumentUploadCell::deleteDocumentItemPressed(const QVariant&) {
  stopImageAnimation();
  QVariantMap info = deleteInfo("uploadCell");
  info.insert(QStringLiteral("uploadID"), upload_id_);
  info.insert(QStringLiteral("uploadName"), upload_name_);
  info.insert(QStringLiteral("uploadRow"), QString::number(rowIndex()));
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(QString::fromLatin1(kDeletePressedNotification),
                                                                      info, {}, false);
}

void QVDocumentUploadCell::viewDidMoveToSuperview() {
  QVDocumentItemCell::viewDidMoveToSuperview();
  // Coming back into a view does not restart the wheel; whoever reinserts the cell calls
  // startImageAnimation again.
  if (superview() == nullptr) stopImageAnimation();  // a removed cell stops turning
}
