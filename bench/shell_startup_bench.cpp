// The cost of the application shell at start-up, in real processes of this program started as
// a probe (PELTRIX_STARTUP_PROBE): the time from the start of a process to its login window
// shown, with every start-up step ("full") beside the same program with the shell's own steps
// left out ("bare": the screen-saver guard, the single-instance check, log redirection with the
// packing of earlier logs, the crash question, the device log, the configuration defaults, the
// host password, the notification delegate and the updater). Cold: a new empty home each start;
// warm: the same home again (its diagnosis folder, lock and defaults left by the last start).
// And a second start with a launch link to the link handled in the running copy, beside a bare
// start of the same program that ends at once. Offscreen platform (./bench.sh); the engine is
// the tests' fake, so no engine library is loaded.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/shell/qv_app_delegate.h"
#include "app/shell/qv_application.h"
#include "app/startup/qv_application_main.h"
#include "app/util/version_guards.h"
#include "tests/support/engine/fake_routine.h"

namespace {

// ---- The probe -------------------------------------------------------------------------------

int g_report_fd = -1;  // the bench's pipe, kept apart from the redirected standard output

void report(const QByteArray& line) {
  const QByteArray text = line + "\n";
  (void)!::write(g_report_fd, text.constData(), static_cast<size_t>(text.size()));
}

int probeMain(int argc, char** argv, const QByteArray& mode) {
  g_report_fd = ::dup(STDOUT_FILENO);
  if (mode == "exit") return 0;
  installVersionGuards();
  QVApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Peltrix"));
  QApplication::setOrganizationName(QStringLiteral("Peltrix"));
  installApplicationWiring(&fake_engine::FakeEngine::entry());
  QVMeetingDelegate::sharedInstance()->setLauncherLogin(
      [](platform::ViewController*, const QString& code) { report("LINK " + code.toUtf8()); });
  static const QStringList shell_steps = {"screenSaverHelper", "singleInstance", "redirectLog", "logSelector",
                                          "crashFeedback",     "deviceInfo",     "configDefaults", "hostPassword",
                                          "notificationDelegate", "updater"};
  const bool bare = mode == "bare";
  const bool primary = mode == "primary";
  QVAppDelegate::setLaunchStepObserver([bare, primary](int, const QString& name) {
    if (name == QLatin1String("launchCode") && !primary) {
      platform::WindowController* login = QVMeetingDelegate::sharedInstance()->loginBaseWindowController();
      report(login != nullptr && login->window()->isVisible() ? "SHOWN" : "NOT SHOWN");
      std::_Exit(0);
    }
    return !(bare && shell_steps.contains(name));
  });
  QVAppDelegate::shared()->applicationWillFinishLaunching();
  if (!QVAppDelegate::shared()->applicationDidFinishLaunching()) return 0;
  if (primary) report("READY");
  return QApplication::exec();
}

// ---- The bench side -------------------------------------------------------------------------

struct Home {
  QTemporaryDir dir;
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString h = dir.path();
    QDir().mkpath(h + "/run");
    QFile::setPermissions(h + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("HOME", h);
    env.insert("XDG_CONFIG_HOME", h + "/.config");
    env.insert("XDG_DATA_HOME", h + "/.local/share");
    env.insert("XDG_CACHE_HOME", h + "/.cache");
    env.insert("XDG_RUNTIME_DIR", h + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("launchCode");
    return env;
  }
};

QString self() { return QFile::symLinkTarget(QStringLiteral("/proc/self/exe")); }

// Starts a probe; answers its first report line (null after 30 s).
QString startProbe(QProcess& process, const Home& home, const QString& mode, const QStringList& args = {}) {
  QProcessEnvironment env = home.environment();
  env.insert("PELTRIX_STARTUP_PROBE", mode);
  process.setProcessEnvironment(env);
  process.start(self(), args);
  while (!process.canReadLine()) {
    if (!process.waitForReadyRead(30000)) return {};
  }
  return QString::fromUtf8(process.readLine()).trimmed();
}

void startToLoginWindow(benchmark::State& state, const char* mode, bool cold) {
  auto home = std::make_unique<Home>();
  if (!cold) {  // the warm home holds what an earlier start left
    QProcess first;
    startProbe(first, *home, mode);
    first.waitForFinished();
  }
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      home = std::make_unique<Home>();
      state.ResumeTiming();
    }
    QProcess probe;
    if (startProbe(probe, *home, mode) != QLatin1String("SHOWN")) {
      state.SkipWithError("no login window");
      return;
    }
    state.PauseTiming();
    probe.waitForFinished();
    state.ResumeTiming();
  }
}

void BM_StartToLoginWindowCold_Ours(benchmark::State& state) { startToLoginWindow(state, "full", true); }
void BM_StartToLoginWindowCold_Peer(benchmark::State& state) { startToLoginWindow(state, "bare", true); }
void BM_StartToLoginWindowWarm_Ours(benchmark::State& state) { startToLoginWindow(state, "full", false); }
void BM_StartToLoginWindowWarm_Peer(benchmark::State& state) { startToLoginWindow(state, "bare", false); }

// The second start hands its link over and ends; timed until the running copy has it.
void BM_SecondStartToLinkHandled_Ours(benchmark::State& state) {
  Home home;
  QProcess primary;
  if (startProbe(primary, home, "primary") != QLatin1String("READY")) {
    state.SkipWithError("the running copy did not start");
    return;
  }
  int n = 0;
  for (auto _ : state) {
    const QString code = QStringLiteral("C%1").arg(++n);
    QProcess second;
    QProcessEnvironment env = home.environment();
    env.insert("PELTRIX_STARTUP_PROBE", "full");
    second.setProcessEnvironment(env);
    second.start(self(), {"kavrin://" + code});
    QString line;
    while (line.isNull() || !line.startsWith("LINK")) {
      if (!primary.canReadLine() && !primary.waitForReadyRead(30000)) break;
      line = QString::fromUtf8(primary.readLine()).trimmed();
    }
    if (line != "LINK " + code) {
      state.SkipWithError("the link did not arrive");
      return;
    }
    state.PauseTiming();
    second.waitForFinished();
    state.ResumeTiming();
  }
  primary.kill();
  primary.waitForFinished();
}

// The same program started and ended before any of its work.
void BM_SecondStartToLinkHandled_Peer(benchmark::State& state) {
  Home home;
  for (auto _ : state) {
    QProcess bare;
    QProcessEnvironment env = home.environment();
    env.insert("PELTRIX_STARTUP_PROBE", "exit");
    bare.setProcessEnvironment(env);
    bare.start(self(), {"kavrin://C0"});
    bare.waitForFinished();
  }
}

}  // namespace

BENCHMARK(BM_StartToLoginWindowCold_Ours)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_StartToLoginWindowCold_Peer)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_StartToLoginWindowWarm_Ours)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_StartToLoginWindowWarm_Peer)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_SecondStartToLinkHandled_Ours)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_SecondStartToLinkHandled_Peer)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

int main(int argc, char** argv) {
  const QByteArray mode = qgetenv("PELTRIX_STARTUP_PROBE");
  if (!mode.isEmpty()) return probeMain(argc, argv, mode);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
