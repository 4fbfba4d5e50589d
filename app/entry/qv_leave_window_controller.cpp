/*
 * Asks whether to leave the meeting and turns the answer into a return code that the modal caller
 * reads. The controller builds the window, puts the view into it and passes itself to the panel
 * helpers for the final set-up, while the view fills the base panel's container with one label.
 * Confirming stores the code and then closes; cancelling closes without touching it, so the
 * untouched value means "stay". When the window closes, the controller drops its content and has
 * itself removed from the registry.
 */
#include "app/entry/qv_leave_window_controller.h"

#include "app/panelwindow/panel_window_steps.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/windowbase/qv_meeting_window.h"
#include "app/platform/foundation/log.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;
using platform::Size;

// ---- QVMeetingLeaveView ---------------------------------------------------------------------------

void QVMeetingLeaveView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setWantsLayer(true);
  // The layer is requested one line earlier because it is used here without a null check. 254 /
  // 255 is about 0.996, a shade off pure white.
  layer()->setBackgroundColor(platform::Color::colorWithCalibratedWhite(254 / 255.0, 1.0).toQColor());
  installAllSubviews();
}

void QVMeetingLeaveView::installAllSubviews() {
  // A second call stops here, so the label is not added twice. The flag is set before the label is
  // built, which keeps a nested call from building another.
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingLeaveView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

QString QVMeetingLeaveView::getMeetingLabelTitle() {
  // A missing "confName" must come back as a null text, not an empty one, because
  // questionForMeetingName chooses its wording with isNull.
  const QVariant name = QVMeetingCenter::sharedInstance()->loginInfoDictionary().value(QStringLiteral("confName"));
  return name.isValid() ? name.toString() : QString();
}

QString QVMeetingLeaveView::questionForMeetingName(const QString& name) {
  // A meeting named "周会" gives "您确定要离开 周会 吗？", with spaces around the name; a null name gives
  // "您确定要离开本次会议吗？", without them.
  if (!name.isNull()) return QStringLiteral("您确定要离开 %1 吗？").arg(name);
  return QStringLiteral("您确定要离开%1吗？").arg(QStringLiteral("本次会议"));
}

void QVMeetingLeaveView::installWorkSubviews() {
  setIsToolsAlginTop(true);
  toolsContainer()->setIsDrawFill(false);
  toolsContainer()->setIsDrawLineTop(false);
  const Size area = containerView()->frame().size;
  QVBaseLabel* label = MyCommonView::subTitleLabelWithRect(Rect(0, 0, area.width, area.height), QString());
  label->setNumberOfLines(0);
  label->setText(questionForMeetingName(getMeetingLabelTitle()));
  containerView()->addSubview(label);
  // Stored before the layout call below, since layoutWorkSubviews does nothing while this pointer
  // is null.
  label_leave_ = label;
  layoutAllSubviews();
}

void QVMeetingLeaveView::layoutWorkSubviews() {
  if (label_leave_.isNull()) return;  // the base's build lays out before the label exists
  const Size area = containerView()->frame().size;
  label_leave_->setFrame(Rect(0, 0, area.width, area.height));
}

void QVMeetingLeaveView::enterButtonDidPressed(const QVariant&) {
  // The code goes in before the close, because closing lets the modal caller go on to read it.
  setReturnCode(kReturnConfirmed);
  closePanelWindow();
}

void QVMeetingLeaveView::cancelButtonDidPressed(const QVariant&) { closePanelWindow(); }

// ---- Controllers ----------------------------------------------------------------------------------

QVLeaveViewController::~QVLeaveViewController() { platform::log(QStringLiteral("%1 is dealloc").arg(className())); }

std::shared_ptr<QVLeaveWindowController> QVLeaveWindowController::createLeaveWindowController() {
  // The window class is looked up by name in the next steps, so it has to be registered first.
  registerMeetingWindowClass();
  auto controller = std::make_shared<QVLeaveWindowController>();
  if (!controller->initWithWindowClass(QStringLiteral("QVMeetingWindow"), defualtRect())) return nullptr;
  return controller;
}

void QVLeaveWindowController::registerWithCoordinator() {
  QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(
      QString::fromLatin1(kLeaveWindowControllerKey),
      []() -> QVMeetingDelegate::WindowControllerRef { return createLeaveWindowController(); });
}

QVLeaveWindowController::~QVLeaveWindowController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
  // The window may outlive this controller, and its delegate pointer must not lead to a destroyed
  // object.
  if (window() != nullptr) window()->setDelegate(nullptr);
  setViewController(nullptr);
  setContentView(nullptr);
}

bool QVLeaveWindowController::initWithWindowClass(const QString& windowClassName, const Rect& frame) {
  platform::Window* w = panel_windows::makePanelWindow(windowClassName, frame, defualtRect());
  if (w == nullptr) return false;
  initWithWindow(w);
  w->setDelegate(this);
  awakeFromNib(w);
  panel_windows::finishSetUp(this);
  return true;
}

void QVLeaveWindowController::awakeFromNib(platform::Window* w) {
  const Size size = w->contentRect().size;
  auto* view = platform::make<QVMeetingLeaveView>(Rect(0, 0, size.width, size.height));
  w->setContentView(view);
  view->setAutoresizesSubviews(true);
  view->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  auto* controller = new QVLeaveViewController();
  controller->setView(view);
  setContentView(view);
  // The colour comes from the view's title container, so the view has to be built by now.
  panel_windows::setPanelBackground(w, view->titleContainer()->rectFill());
  setViewController(controller);
  // Return, keypad Enter and Escape reach the panel view from the start.
  w->makeFirstResponder(view);
}

std::optional<bool> QVLeaveWindowController::windowShouldClose(platform::Window*) { return true; }

void QVLeaveWindowController::callSuperWillClose(const platform::Notification& n) {
  MyMeetingWindowController::windowWillClose(n);
}

void QVLeaveWindowController::windowWillClose(const platform::Notification& n) {
  // The base class's close handling may destroy this controller. The guarded pointer then turns
  // null, and the method returns before it touches a member.
  QPointer<QVLeaveWindowController> self(this);
  callSuperWillClose(n);
  if (self.isNull()) return;
  setViewController(nullptr);
  setContentView(nullptr);
  panel_windows::removeFromRegistryLater(this, QString::fromLatin1(kLeaveWindowControllerKey));
}

std::optional<Size> QVLeaveWindowController::windowWillResize(platform::Window* w, const Size&) {
  // The proposed size is ignored. The content rectangle is converted to a frame because the answer
  // must include the title bar.
  return w->frameRectForContentRect(defualtRect()).size;
}
