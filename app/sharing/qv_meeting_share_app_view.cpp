#include "app/sharing/qv_meeting_share_app_view.h"

#include <cmath>

#include "app/platform/appkit/window.h"
#include "app/platform/foundation/log.h"
#include "app/sharing/qv_screen_window_infos.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/resources/image_tool.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/resources/stretchable_image.h"
#include "app/viewkit/views/qv_view.h"

using platform::Rect;

QVMeetingShareAppView::~QVMeetingShareAppView() {
  uninstallShowTestTimer();
  stopAnimation();
}

void QVMeetingShareAppView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  QVShareAppButton::cleanLastSelectShareAppButton();
  installAllSubviews();
  installShowTestTimer();
  startAnimation();
}

void QVMeetingShareAppView::initAllVariable() {
  QVMeetingBaseView::initAllVariable();
  setLeftContainer(0);
}

void QVMeetingShareAppView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  refreshButton_ = MyCommonView::normalButtonWithRect(Rect(), QStringLiteral("刷新"));
  refreshButton_->setTarget(this);
  refreshButton_->setAction("refreshButtonDidPressed");
  toolsContainer()->addSubview(refreshButton_);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingShareAppView::installWorkSubviews() {
  enterButton()->setTitle(QStringLiteral("开始"));
  toolsContainer()->setIsDrawFill(false);
  toolsContainer()->setIsDrawLineTop(true);
  const platform::Size area = containerView()->bounds().size;
  scrollView_ = platform::make<platform::ScrollView>(Rect(0, 0, area.width, area.height), containerView());
  scrollView_->setBorderType(0);
  scrollView_->setAutohidesScrollers(true);
  scrollView_->setHasVerticalScroller(true);
  scrollView_->setHasHorizontalScroller(false);
  scrollView_->setDrawsBackground(true);
  windowListView_ = platform::make<QVView>(Rect(0, 0, area.width, area.height));
  scrollView_->setDocumentView(windowListView_);
  progressIndicator2_ = platform::make<platform::ProgressIndicator>(
      Rect((area.width - 64) / 2, (area.height - 64) / 2, 64, 64), containerView());
  progressIndicator2_->setStyle(platform::kProgressIndicatorSpinningStyle);
  progressIndicator2_->setDisplayedWhenStopped(false);
  progressIndicator2_->setDrawsBackground(false);
  layoutWorkSubviews();
}

void QVMeetingShareAppView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  if (refreshButton_ && cancelButton()) {
    const Rect cancel = cancelButton()->frame();
    refreshButton_->setFrame(Rect(cancel.origin.x - cancel.size.width - 30, cancel.origin.y, cancel.size.width,
                                  cancel.size.height));
  }
  layoutWorkSubviews();
}

QVShareAppButton* QVMeetingShareAppView::itemViewAtIndex(qsizetype index) const {
  return index >= 0 && index < itemList_.size() ? itemList_[index].data() : nullptr;
}

void QVMeetingShareAppView::layoutWorkSubviews() {
  if (scrollView_.isNull() || containerView() == nullptr) return;
  const Rect area = containerView()->bounds();
  const double W = area.size.width, H = area.size.height;
  scrollView_->setFrame(Rect(0, 0, W, H));
  progressIndicator2_->setFrame(Rect((W - 64) / 2, (H - 64) / 2, 64, 64));
  const qsizetype n = itemList_.size();
  if (n == 0) return;
  const qsizetype rows = (n + 2) / 3;
  const double c = (W - 2 * kMargin) / 3 - kSpacing;
  const double L = std::max(rows * (kButtonHeight + kSpacing) + 2 * kMargin - (rows >= 2 ? kSpacing : 0), H);
  windowListView_->setFrame(Rect(0, 0, W, L));
  for (qsizetype r = 0; r < rows; ++r) {
    for (qsizetype k = 0; k < 3; ++k) {
      QVShareAppButton* button = itemViewAtIndex(r * 3 + k);
      if (button == nullptr) continue;
      button->setFrame(Rect(kMargin + k * (c + kSpacing) + (c + kSpacing - kButtonWidth) / 2,
                            L - (kMargin + r * (kButtonHeight + kSpacing) + kButtonHeight), kButtonWidth, kButtonHeight));
      if (button->superview() == nullptr) {
        windowListView_->addSubview(button);
        button->setNeedsDisplay(true);
      }
    }
  }
}

void QVMeetingShareAppView::cleanCurrentScreenWindowInfos() {
  for (const QPointer<QVShareAppButton>& button : itemInfos_)
    if (button) delete button.data();
  itemInfos_.clear();
  for (const QPointer<QVShareAppButton>& button : itemList_)
    if (button) delete button.data();
  QVShareAppButton::cleanLastSelectShareAppButton();
  itemList_.clear();
}

void QVMeetingShareAppView::resetCurrentScreenWindowInfos() {
  cleanCurrentScreenWindowInfos();
  // Never the program's own windows: the meeting window makes way when a share starts (it would
  // be sent as a blank), and the others are this chooser, its preview and passing menus.
  const std::optional<QList<QVScreenWindowInfos::Ref>> list = QVScreenWindowInfos::arrayWindowInfosWithFlags(
      QVScreenWindowInfos::kSkipSystemLevel | QVScreenWindowInfos::kSkipOwnProcess);
  const uint32_t own = window() != nullptr ? static_cast<uint32_t>(window()->winId()) : 0;
  for (const QVScreenWindowInfos::Ref& entry : list.value_or(QList<QVScreenWindowInfos::Ref>())) {
    entry->fillInImageForWindowInfos();
    if (entry->isFullyTransparent() || entry->windowNumber == 0 || entry->windowNumber == own) {
      entry->cleanInImageForWindowInfos();
      continue;
    }
    const QString title = !entry->windowName.isNull() ? entry->windowName : entry->windowOwnerName;
    const long number = static_cast<long>(entry->windowNumber);
    QVShareAppButton* button = buttonWithRect(Rect(0, 0, kButtonWidth, kButtonHeight), title, number, entry->windowImage);
    button->imageLabel()->setText(title);
    button->windowNumber = number;
    itemList_.append(button);
    itemInfos_.insert(QString::number(number), button);
    entry->cleanInImageForWindowInfos();
    layoutWorkSubviews();
  }
  QStringList titles;
  for (const QPointer<QVShareAppButton>& button : itemList_) titles << button->imageLabel()->text();
  platform::log(QStringLiteral("share chooser: listed %1").arg(titles.join(QStringLiteral(" | "))));
  stopAnimation();
}

QVShareAppButton* QVMeetingShareAppView::buttonWithRect(const Rect& rect, const QString& title, long tag,
                                                        const QImage& image) {
  auto* button = platform::make<QVShareAppButton>(rect);
  button->setTag(tag);
  button->imageLabel()->setText(title.isNull() ? QString(QLatin1String("")) : title);
  const platform::ImageRef picture = image.isNull() ? nullptr : Stretchable::imageFromCGImageRef(image);
  QPointer<QVShareAppButton> weak(button);
  QPointer<QVMeetingShareAppView> self(this);
  // The buttons show first; their pictures follow on a later turn.
  QVDispatchThreadHelp::callInMainThread([self, weak, picture] {
    if (!self || !weak) return;
    self->updateAppButtonImage(weak, picture);
    weak->imageView()->setNeedsDisplay(true);
  });
  return button;
}

void QVMeetingShareAppView::updateAppButtonImage(QVShareAppButton* button, const platform::ImageRef& image) {
  if (!image || button == nullptr) return;
  const platform::ImageRef thumb = Stretchable::thumbnailImageWithNSImage(image, QSizeF(512, 512));
  button->imageView()->setImageNormal(QVImageData::imageDataWithImage(thumb, true));
}

void QVMeetingShareAppView::installShowTestTimer() {
  uninstallShowTestTimer();
  QPointer<QVMeetingShareAppView> self(this);
  showTestTimer_ = platform::Timer::timer(0.5, false, [self](platform::Timer&) {
    QVDispatchThreadHelp::callInMainThread([self] {
      if (self) self->testShowTestTimerFunc();
    });
  });
  platform::RunLoop* loop = platform::RunLoop::main();
  loop->addTimer(showTestTimer_, QString::fromLatin1(platform::kRunLoopCommonModes));
  loop->addTimer(showTestTimer_, QString::fromLatin1(platform::kModalPanelRunLoopMode));
}

void QVMeetingShareAppView::uninstallShowTestTimer() {
  if (!showTestTimer_) return;
  showTestTimer_->invalidate();
  showTestTimer_.reset();
}

void QVMeetingShareAppView::testShowTestTimerFunc() {
  uninstallShowTestTimer();
  if (window() != nullptr && window()->isVisible())
    resetCurrentScreenWindowInfos();
  else
    installShowTestTimer();
}

void QVMeetingShareAppView::startAnimation() {
  if (isProgressAnimation) return;
  isProgressAnimation = true;
  progressIndicator2_->startAnimation();
}

void QVMeetingShareAppView::stopAnimation() {
  if (progressIndicator2_.isNull()) return;
  if (isProgressAnimation || progressIndicator2_->isAnimating()) {
    progressIndicator2_->stopAnimation();
    isProgressAnimation = false;
  }
}

void QVMeetingShareAppView::refreshButtonDidPressed(const QVariant&) {
  if (window() == nullptr) return;
  startAnimation();
  installShowTestTimer();
}

void QVMeetingShareAppView::enterButtonDidPressed(const QVariant&) {
  setReturnCode(kReturnConfirmed);
  QVShareAppButton* chosen = QVShareAppButton::getSelectShareAppButtonItem();
  if (chosen == nullptr || chosen->windowNumber == 0) {
    showDismissWarningMessage(QStringLiteral("未选择有效程序窗口，请选中一个窗口对像"));
    return;
  }
  selectWinID = chosen->windowNumber;
  QVariantMap info;
  info.insert(QStringLiteral("windowNumber"), QString::number(selectWinID));
  QVDispatchThreadHelp::callInMainThread([info] {
    QVDispatchThreadHelp::sharedInstance()->postNotificationName(
        QString::fromLatin1(leftToolBarItem_shareApplicationDidPressed_), info, {});
  });
  closePanelWindow();
}
