// The login window's way to its first picture beside Qt's: the window controller made as the
// registry makes it (window, scaled views, pictures, the form pre-filled from the stores) and its
// window painted once into a picture, then let go; against an empty QWidget window of the same
// size painted the same way. Both end with the same turn of the event loop. Runs on Qt's
// offscreen platform (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

#include "app/entry/qv_login_window_controller.h"
#include "app/platform/services/credential_store.h"

namespace {

void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void loginWindowOnce() {
  std::shared_ptr<QVLoginWindowController> controller = QVLoginWindowController::createLoginWindowController();
  benchmark::DoNotOptimize(controller->window()->grab());
  controller.reset();
  settle();
}

void emptyWindowOnce() {
  auto window = std::make_unique<QWidget>();
  window->resize(1008, 715);
  benchmark::DoNotOptimize(window->grab());
  window.reset();
  settle();
}

// The process's first window loads the fonts and the platform plug-in: both sides start warm.
void warmUp() {
  static const bool done = [] {
    platform::CredentialStore::setShared(std::make_shared<platform::MemoryCredentialStore>());
    loginWindowOnce();
    emptyWindowOnce();
    return true;
  }();
  (void)done;
}

void BM_LoginWindowFirstPaint_Ours(benchmark::State& state) {
  warmUp();
  for (auto _ : state) loginWindowOnce();
}

void BM_LoginWindowFirstPaint_Peer(benchmark::State& state) {
  warmUp();
  for (auto _ : state) emptyWindowOnce();
}

}  // namespace

BENCHMARK(BM_LoginWindowFirstPaint_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoginWindowFirstPaint_Peer)->Unit(benchmark::kMicrosecond);
