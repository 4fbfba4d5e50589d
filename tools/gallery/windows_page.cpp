#include "tools/gallery/windows_page.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/menus.h"
#include "app/viewkit/resources/meeting_window_notifications.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/windows/alert_window_controller.h"
#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {
namespace {

using platform::Rect;

// A panel's content: a line of text and the OK (-1000) and Cancel (-1001) buttons.
class PanelView : public QVView {
  Q_OBJECT
 public:
  MyMeetingWindowController* panel = nullptr;
  void installAllSubviews() override {
    if (isInit()) return;
    QVView::installAllSubviews();
    setIsInit(true);
    auto* text = platform::make<QVBaseLabel>(Rect(20, 80, bounds().size.width - 40, 50), this);
    text->setText(QStringLiteral("A panel of the view kit. OK closes it with -1000, Cancel with -1001."));
    text->setNumberOfLines(2);
    text->setFont(QVBaseFont::systemFontOfSize(13));
    MyStateButton* ok = MyCommonView::defualtButtonWithRect(Rect(bounds().size.width - 120, 20, 100, 28), QStringLiteral("OK"));
    MyStateButton* cancel = MyCommonView::normalButtonWithRect(Rect(bounds().size.width - 230, 20, 100, 28), QStringLiteral("Cancel"));
    addSubview(ok);
    addSubview(cancel);
    ok->setTarget(this);
    ok->setAction("okDidPress");
    cancel->setTarget(this);
    cancel->setAction("cancelDidPress");
  }
  Q_INVOKABLE void okDidPress(const QVariant&) {
    if (panel != nullptr) panel->closeWindowByReturnCode(platform::kModalResponseStop);
  }
  Q_INVOKABLE void cancelDidPress(const QVariant&) {
    if (panel != nullptr) panel->closeWindowByReturnCode(platform::kModalResponseAbort);
  }
};

// A panel as the meeting panels build theirs: a "QVEventWindow" and a view controller.
class GalleryPanel : public MyMeetingWindowController {
  Q_OBJECT
 public:
  explicit GalleryPanel(const QString& title) {
    platform::Window* w = platform::ClassRegistry::makeWindow(
        QStringLiteral("QVEventWindow"), Rect(0, 0, 360, 160),
        platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable, platform::kBackingStoreBuffered, true);
    initWithWindow(w);
    w->setDelegate(this);
    w->setTitle(title);
    auto* content = platform::make<PanelView>(Rect(0, 0, 360, 160));
    content->panel = this;
    content->installAllSubviews();
    setContentView(content);
    auto* controller = new QVCoreViewController();
    controller->initWithView(content);
    setViewController(controller);
  }
};

// Where the banners show: a grey field.
class Stage : public platform::View {
  Q_OBJECT
 public:
  void drawRect(const Rect&) override {
    platform::GraphicsContext::current()->fillRect(bounds(), QColor(228, 232, 238));
  }
};

class WindowsCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    caption(10, 8, QStringLiteral("Panels: a modal panel returns when it closes; a sheet stays on its window"));
    button(10, 26, QStringLiteral("Modal panel"), "modalPanel");
    button(140, 26, QStringLiteral("Sheet"), "sheet");
    caption(10, 70, QStringLiteral("Alerts: modal with one, two or three buttons, or as a sheet"));
    button(10, 88, QStringLiteral("One button"), "oneButtonAlert");
    button(140, 88, QStringLiteral("Two buttons"), "twoButtonAlert");
    button(270, 88, QStringLiteral("Three buttons"), "threeButtonAlert");
    button(400, 88, QStringLiteral("Alert sheet"), "sheetAlert");
    caption(10, 132, QStringLiteral("Self-closing menu: it closes 2 s after opening, as when the meeting window moves"));
    menu_button_ = button(10, 150, QStringLiteral("Menu"), "openMenu");
    caption(10, 194, QStringLiteral("Banners in the stage below: at the top, at the bottom, in the middle, the main window's"));
    button(10, 212, QStringLiteral("Top"), "topBanner");
    button(140, 212, QStringLiteral("Bottom"), "bottomBanner");
    button(270, 212, QStringLiteral("Middle"), "middleBanner");
    button(400, 212, QStringLiteral("Main window"), "mainBanner");
    stage_ = platform::make<Stage>(Rect(10, 252, 780, 260), this);
    status_ = platform::make<QVBaseLabel>(Rect(10, 524, 780, 22), this);
    status_->setFont(QVBaseFont::systemFontOfSize(13));
    status_->setText(QStringLiteral("Last result: none yet"));
  }

  Q_INVOKABLE void modalPanel(const QVariant&) {
    GalleryPanel* panel = freshPanel(QStringLiteral("Modal panel"));
    if (panel == nullptr) return;
    report(QStringLiteral("modal panel"), panel->doModal(parentWindow()));
  }
  Q_INVOKABLE void sheet(const QVariant&) {
    GalleryPanel* panel = freshPanel(QStringLiteral("Sheet"));
    if (panel == nullptr) return;
    QPointer<WindowsCanvas> self(this);
    panel->doSheet(parentWindow(), [self](qint64 code) {
      if (self) self->report(QStringLiteral("sheet"), code);
    });
  }
  Q_INVOKABLE void oneButtonAlert(const QVariant&) {
    modalAlert(QStringLiteral("Saved"), QStringLiteral("The recording is in your documents."), QStringLiteral("OK"), {}, {});
  }
  Q_INVOKABLE void twoButtonAlert(const QVariant&) {
    modalAlert(QStringLiteral("Leave the meeting?"), QStringLiteral("The meeting goes on without you."),
               QStringLiteral("Leave"), QStringLiteral("Stay"), {});
  }
  Q_INVOKABLE void threeButtonAlert(const QVariant&) {
    modalAlert(QStringLiteral("End the meeting?"), QStringLiteral("Everyone leaves when it ends."),
               QStringLiteral("End for all"), QStringLiteral("Cancel"), QStringLiteral("Leave only"));
  }
  Q_INVOKABLE void sheetAlert(const QVariant&) {
    platform::Window* parent = parentWindow();
    if (parent == nullptr) return;
    QVAlertWindowController* alert = QVAlertWindowController::alertWithMessageText(
        QStringLiteral("Host changed"), QStringLiteral("You are the host now."), QStringLiteral("OK"), {}, {});
    alert->window()->setTitle(QStringLiteral("Alert"));
    QPointer<WindowsCanvas> self(this);
    alert->showSheetForWindow(parent, [self](qint64 code) {
      if (self) self->report(QStringLiteral("alert sheet"), code);
    });
  }

  Q_INVOKABLE void openMenu(const QVariant&) {
    if (menu_ && menu_->isVisible()) return;
    menu_ = std::make_unique<QVMenu>();
    auto* title = platform::make<MyMenuTitleView>(Rect(0, 0, 200, 30), nullptr);
    title->labelTitle()->setText(QStringLiteral("Audio"));
    menu_->addItem(QVMenuItem::initWithView(title));
    menu_->addItemWithTitle(QStringLiteral("Mute"));
    menu_->addItemWithTitle(QStringLiteral("Stop video"));
    QObject::connect(menu_->qMenu(), &QMenu::aboutToShow, menu_.get(), [] {
      // As the meeting window does when it moves.
      platform::RunLoop::main()->perform(
          [] {
            platform::NotificationCenter::defaultCenter().postNotificationName(
                QString::fromLatin1(QVMeetingWindowNotif::meetingWindow_windowDidMove_));
          },
          {QString::fromLatin1(platform::kEventTrackingRunLoopMode)}, 2.0);
    });
    menu_->popUpBelow(menu_button_);
    report(QStringLiteral("menu opened"), 0);
  }

  Q_INVOKABLE void topBanner(const QVariant&) {
    QVDismissAlertController::showDismissAlertMessageTopSpace(QStringLiteral("Recording started"), textColor(),
                                                               backColor(), stage_, 12, 3);
  }
  Q_INVOKABLE void bottomBanner(const QVariant&) {
    QVDismissMainController::showDismissAlertMessageTopSpace(QStringLiteral("You are muted"), nullptr, mainText(),
                                                             mainBack(), stage_, 12, true, 3);
  }
  Q_INVOKABLE void middleBanner(const QVariant&) {
    QVDismissAlertController::showDismissAlertMessage(QStringLiteral("Document uploaded"), textColor(), backColor(),
                                                      stage_, 0.5f);
  }
  Q_INVOKABLE void mainBanner(const QVariant&) {
    QVDismissMainController::showDismissAlertMessage(QStringLiteral("The host changed"), mainText(), mainBack(), stage_);
  }

 private:
  MyStateButton* button(double x, double y, const QString& title, const char* action) {
    MyStateButton* b = MyCommonView::normalButtonWithRect(Rect(x, y, 120, 28), title);
    addSubview(b);
    b->setTarget(this);
    b->setAction(action);
    return b;
  }
  platform::Window* parentWindow() const { return qobject_cast<platform::Window*>(window()); }
  // A new panel unless the last one still shows; none without a window to show it on.
  GalleryPanel* freshPanel(const QString& title) {
    if (parentWindow() == nullptr || (panel_ && panel_->showMode() != 0)) return nullptr;
    panel_ = std::make_unique<GalleryPanel>(title);
    return panel_.get();
  }
  void modalAlert(const QString& message, const QString& informative, const QString& d, const QString& a,
                  const QString& o) {
    platform::Window* parent = parentWindow();
    if (parent == nullptr) return;
    QVAlertWindowController* alert = QVAlertWindowController::alertWithMessageText(message, informative, d, a, o);
    alert->window()->setTitle(QStringLiteral("Alert"));
    QPointer<QVMeetingAlertView> view = alert->alertView();
    alert->doModal(parent);
    if (view) report(QStringLiteral("alert"), view->responesCode());
  }
  void report(const QString& what, qint64 code) {
    status_->setText(QStringLiteral("Last result: %1, %2").arg(what).arg(code));
  }
  static platform::Color textColor() { return QVDismissAlertController::alertTextColor(); }
  static platform::Color backColor() { return QVDismissAlertController::alertBackgroundColor(); }
  static platform::Color mainText() { return QVDismissMainController::alertTextColor(); }
  static platform::Color mainBack() { return QVDismissMainController::alertBackgroundColor(); }

  Stage* stage_ = nullptr;
  QVBaseLabel* status_ = nullptr;
  MyStateButton* menu_button_ = nullptr;
  std::unique_ptr<GalleryPanel> panel_;
  std::unique_ptr<QVMenu> menu_;
};

}  // namespace

QWidget* makeWindowsPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<WindowsCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "windows_page.moc"
