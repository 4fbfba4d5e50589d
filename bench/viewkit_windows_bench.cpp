// The view kit's windows beside Qt's own. A modal run of a panel (a "QVEventWindow" with its
// content, shown through the panel base and its runner, ended by a queued press of its confirm
// button) against QDialog::exec ended by a queued press of its accepting button; and the meeting
// alert made and laid out (a two-line message, informative text, three buttons; window, view and
// sizes) and let go, against a QMessageBox with the same texts and buttons laid out and
// destroyed. Both sides of each pair end with the same turn of the event loop. Runs on Qt's
// offscreen platform (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/windows/alert_window_controller.h"
#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/event_window.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

namespace {

using platform::Rect;

const QString kMessage = QStringLiteral("The connection to the meeting server was lost. Leave the meeting?");
const QString kInformative = QStringLiteral("The meeting goes on without you; you can join again from the list.");

// One turn: what the step posted runs, and what it let go is deleted.
void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Its confirm button closes it with -1000, as the panels' confirm buttons do.
class Panel : public MyMeetingWindowController {
  Q_OBJECT
 public:
  Panel() {
    platform::Window* w = platform::ClassRegistry::makeWindow(
        QStringLiteral("QVEventWindow"), Rect(0, 0, 360, 160),
        platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable, platform::kBackingStoreBuffered, true);
    initWithWindow(w);
    w->setDelegate(this);
    auto* content = platform::make<QVView>(Rect(0, 0, 360, 160));
    confirm = MyCommonView::defualtButtonWithRect(Rect(240, 20, 100, 28), QStringLiteral("OK"));
    content->addSubview(confirm);
    confirm->setTarget(this);
    confirm->setAction("confirmDidPress");
    setContentView(content);
    auto* controller = new QVCoreViewController();
    controller->initWithView(content);
    setViewController(controller);
  }
  Q_INVOKABLE void confirmDidPress(const QVariant&) { closeWindowByReturnCode(platform::kModalResponseStop); }
  MyStateButton* confirm = nullptr;
};

std::unique_ptr<platform::Window> parentWindow() {
  std::unique_ptr<platform::Window> parent(platform::make<platform::Window>(Rect(100, 100, 600, 400)));
  parent->makeKeyAndOrderFront();
  settle();
  return parent;
}

void BM_ModalRun_Ours(benchmark::State& state) {
  auto parent = parentWindow();
  Panel panel;
  const QStringList modal{QString::fromLatin1(platform::kModalPanelRunLoopMode)};
  for (auto _ : state) {
    platform::RunLoop::main()->perform([&panel] { panel.confirm->performClick(); }, modal);
    benchmark::DoNotOptimize(panel.doModal(parent.get()));
    settle();
  }
}

void BM_ModalRun_Peer(benchmark::State& state) {
  auto parent = parentWindow();
  QDialog dialog(parent.get());
  dialog.resize(360, 160);
  auto* confirm = new QPushButton(QStringLiteral("OK"), &dialog);
  confirm->setGeometry(240, 112, 100, 28);
  QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
  for (auto _ : state) {
    QTimer::singleShot(0, confirm, &QPushButton::click);
    benchmark::DoNotOptimize(dialog.exec());
    settle();
  }
}

void BM_AlertCreateLayout_Ours(benchmark::State& state) {
  for (auto _ : state) {
    QVAlertWindowController* alert = QVAlertWindowController::alertWithMessageText(
        kMessage, kInformative, QStringLiteral("Leave"), QStringLiteral("Stay"), QStringLiteral("Later"));
    benchmark::DoNotOptimize(alert->contentSize());
    alert->window()->closeWindow();  // the registry lets it go on the next turn
    settle();
  }
}

void BM_AlertCreateLayout_Peer(benchmark::State& state) {
  for (auto _ : state) {
    {
      QMessageBox box;
      box.setText(kMessage);
      box.setInformativeText(kInformative);
      box.addButton(QStringLiteral("Leave"), QMessageBox::AcceptRole);
      box.addButton(QStringLiteral("Stay"), QMessageBox::RejectRole);
      box.addButton(QStringLiteral("Later"), QMessageBox::ActionRole);
      box.ensurePolished();
      box.layout()->activate();
      benchmark::DoNotOptimize(box.sizeHint());
    }
    settle();
  }
}

}  // namespace

#include "viewkit_windows_bench.moc"

BENCHMARK(BM_ModalRun_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModalRun_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlertCreateLayout_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlertCreateLayout_Peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // widgets without a display under ./bench.sh
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
