// The meeting window beside plain Qt, three figures (./bench.sh, Qt's offscreen platform):
// - first paint: the meeting window controller made as the registry makes it (window, live
//   layout, regions, strip, overlay, view controller) and its window painted once into a
//   picture, then let go; beside a QWidget window of the same size holding as many widgets in
//   three columns, painted the same way;
// - idle CPU: Peltrix joined on the engine's local server through the site stub from a launch
//   link, its meeting window up and nothing happening, CPU (user + system) over 30 s in ms per
//   second; beside this program running only the engine bridge's heartbeat;
// - memory at that idle point: PSS from /proc/<pid>/smaps_rollup, beside this program showing one
//   bare Qt Widgets window of the same size.
// The two process figures are reported as manual times (ms of CPU per s as ms, PSS in MB as ms)
// so that scripts/bench_ratios.py pairs them like the others; the counters hold the figures.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>

#include "app/bridge/engine_entry.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"

namespace {

constexpr int kWindowWidth = 1290;
constexpr int kWindowHeight = 756;
constexpr int kIdleSeconds = 30;

void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int meetingWindowViews = 0;

void meetingWindowOnce() {
  auto controller = std::make_unique<QVMeetingWindowController>();
  controller->initWithWindowClass(QStringLiteral("QVEventWindow"),
                                  platform::Rect(0, 0, QVMeetingWindowController::kContentWidth,
                                                 QVMeetingWindowController::kContentHeight));
  meetingWindowViews = static_cast<int>(controller->window()->findChildren<QWidget*>().size());
  benchmark::DoNotOptimize(controller->window()->grab());
  controller.reset();
  settle();
}

void widgetTreeOnce() {
  auto window = std::make_unique<QWidget>();
  window->resize(kWindowWidth, kWindowHeight);
  QWidget* columns[3] = {new QWidget(window.get()), new QWidget(window.get()), new QWidget(window.get())};
  columns[0]->setGeometry(0, 0, 120, kWindowHeight);
  columns[1]->setGeometry(120, 0, kWindowWidth - 516, kWindowHeight);
  columns[2]->setGeometry(kWindowWidth - 396, 0, 396, kWindowHeight);
  for (int i = 3; i < meetingWindowViews; ++i) {
    auto* view = new QWidget(columns[i % 3]);
    view->setGeometry(0, (i * 7) % kWindowHeight, 100, 40);
    view->setAutoFillBackground(true);
  }
  benchmark::DoNotOptimize(window->grab());
  window.reset();
  settle();
}

void warmUp() {
  static const bool done = [] {
    meetingWindowOnce();
    widgetTreeOnce();
    return true;
  }();
  (void)done;
}

void BM_MeetingWindowFirstPaint_Ours(benchmark::State& state) {
  warmUp();
  for (auto _ : state) meetingWindowOnce();
  state.counters["views"] = meetingWindowViews;
}

void BM_MeetingWindowFirstPaint_Peer(benchmark::State& state) {
  warmUp();
  for (auto _ : state) widgetTreeOnce();
  state.counters["views"] = meetingWindowViews;
}

// ---- The two processes ------------------------------------------------------------------------

// utime + stime of a process, in ms.
std::optional<double> cpuMs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray text = stat.readAll();
  const int close = text.lastIndexOf(')');
  if (close < 0) return std::nullopt;
  const QList<QByteArray> fields = text.mid(close + 2).split(' ');
  if (fields.size() < 13) return std::nullopt;
  // After the name: state is field 3 of the file, utime 14, stime 15.
  const double ticks = fields[11].toDouble() + fields[12].toDouble();
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<double> pssKb(qint64 pid) {
  QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  if (!rollup.open(QIODevice::ReadOnly)) return std::nullopt;
  const QRegularExpression pss(QStringLiteral("^Pss:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = pss.match(QString::fromLatin1(rollup.readAll()));
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toDouble();
}

struct Idle {
  double cpuMsPerS = 0;
  double pssKb = 0;
  bool ok = false;
  QString error;
};

// Waits until `ready` or the time runs out, letting the process's output be read.
bool waitFor(QProcess& process, int timeout_ms, const std::function<bool()>& ready) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeout_ms) {
    if (ready()) return true;
    if (process.state() == QProcess::NotRunning) return false;
    process.waitForReadyRead(100);
  }
  return ready();
}

// The process's CPU over the idle window and its PSS at its end.
Idle measureIdle(QProcess& process) {
  Idle idle;
  const qint64 pid = process.processId();
  const std::optional<double> before = cpuMs(pid);
  QElapsedTimer clock;
  clock.start();
  QThread::sleep(kIdleSeconds);
  const std::optional<double> after = cpuMs(pid);
  const std::optional<double> pss = pssKb(pid);
  if (!before || !after || !pss || process.state() != QProcess::Running) {
    idle.error = QStringLiteral("the process went away");
    return idle;
  }
  idle.cpuMsPerS = (*after - *before) / (static_cast<double>(clock.elapsed()) / 1000.0);
  idle.pssKb = *pss;
  idle.ok = true;
  return idle;
}

void stop(QProcess& process) {
  process.kill();
  process.waitForFinished(5000);
}

QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

// Peltrix from a launch link through the site stub, joined and idle.
Idle peltrixIdle() {
  Idle failed;
  QTemporaryDir home;
  QProcess stub;
  stub.setProcessChannelMode(QProcess::MergedChannels);
  stub.start(QStringLiteral("python3"), {QStringLiteral(PELTRIX_SOURCE_DIR "/tools/site_stub/site_stub.py"),
                                          QStringLiteral("--dir"), home.path()});
  QByteArray stubLog;
  auto stubReads = [&] { return stubLog += stub.readAll(), stubLog; };
  if (!waitFor(stub, 30000, [&] { return stubReads().contains("ca="); })) {
    failed.error = QStringLiteral("the site stub did not start");
    return failed;
  }
  const QList<QByteArray> lines = stubLog.split('\n');
  QByteArray http = lines.value(0).trimmed(), tls, ca;
  for (const QByteArray& line : lines) {
    if (line.startsWith("tls=")) tls = line.mid(4).trimmed();
    if (line.startsWith("ca=")) ca = line.mid(3).trimmed();
  }
  QDir(home.path()).mkpath(QStringLiteral(".config/Peltrix"));
  QFile conf(home.path() + QStringLiteral("/.config/Peltrix/Peltrix.conf"));
  if (!conf.open(QIODevice::WriteOnly)) return failed;
  conf.write("[General]\nServerIP=localhost\nServerPort=" + tls + "\n");
  conf.close();
  const QByteArray fields = "api=http://127.0.0.1:" + http +
                            "/portal/ok\nevtID=8830021\nuserID=5000000031\nsiteID=42\nupdateRoot=\n"
                            "productName=meet\nproductLang=zh_CN\n";
  const QString link = QStringLiteral("kavrin://") + hexOf(fields) + QStringLiteral("-") + hexOf("8899");

  QProcess peltrix;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
  // A runtime folder of its own: there the single-instance channel lives, and a Peltrix of
  // another run at the same time (or the user's own) would take the link and end this one.
  QDir(home.path()).mkpath(QStringLiteral("run"));
  QFile::setPermissions(home.path() + QStringLiteral("/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
  env.insert(QStringLiteral("PELTRIX_EXTRA_CA_FILE"), QString::fromLatin1(ca));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  peltrix.setProcessEnvironment(env);
  peltrix.setProcessChannelMode(QProcess::MergedChannels);
  peltrix.start(QStringLiteral(PELTRIX_PROGRAM), {link});
  // Peltrix writes its log to the diagnosis folder once it has started, its standard output
  // only before.
  QByteArray log;
  const QDir diagnosis(home.path() + QStringLiteral("/.local/share/Peltrix/Diagnosis"));
  auto newestAppLog = [&] {
    const QStringList files = diagnosis.entryList({QStringLiteral("app-*.log")}, QDir::Files, QDir::Time);
    QFile file(files.isEmpty() ? QString() : diagnosis.filePath(files.first()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const bool joined = waitFor(peltrix, 120000, [&] {
    peltrix.readAll();  // its pipe is not left to fill
    log = newestAppLog();
    return log.contains("YWBroadcastJoinResultSuccess");
  });
  if (!joined) {
    // Its exit status and last line say where it stopped.
    const QList<QByteArray> said = log.trimmed().split('\n');
    const QString ended = peltrix.state() == QProcess::NotRunning ? QStringLiteral("ended with %1").arg(peltrix.exitCode())
                                                                  : QStringLiteral("still running");
    failed.error = QStringLiteral("Peltrix did not join (%1; its last line: %2)")
                       .arg(ended, QString::fromUtf8(said.value(said.size() - 1)).left(200));
    stop(peltrix);
    stop(stub);
    return failed;
  }
  // The join banner's 3 s and the first short-link round are over before the idle window.
  QThread::sleep(5);
  peltrix.readAll();
  Idle idle = measureIdle(peltrix);
  stop(peltrix);
  stop(stub);
  return idle;
}

Idle childIdle(const char* mode) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
  QByteArray out;
  if (!waitFor(child, 30000, [&] { return (out += child.readAll()).contains("ready"); })) {
    stop(child);
    return Idle{0, 0, false, QStringLiteral("the peer process did not start")};
  }
  QThread::sleep(2);
  Idle idle = measureIdle(child);
  stop(child);
  return idle;
}

// Measured once per run, reported by the four benchmarks below.
const Idle& oursIdle() {
  static const Idle idle = peltrixIdle();
  return idle;
}
const Idle& heartbeatIdle() {
  static const Idle idle = childIdle("--heartbeat-only");
  return idle;
}
const Idle& bareWindowIdle() {
  static const Idle idle = childIdle("--bare-window");
  return idle;
}

void report(benchmark::State& state, const Idle& idle, double figure, const char* counter) {
  for (auto _ : state) state.SetIterationTime(figure / 1000.0);
  if (!idle.ok) state.SkipWithError(idle.error.toStdString().c_str());
  state.counters[counter] = figure;
}

void BM_MeetingIdleCpu_Ours(benchmark::State& state) { report(state, oursIdle(), oursIdle().cpuMsPerS, "cpu_ms_per_s"); }
void BM_MeetingIdleCpu_Peer(benchmark::State& state) {
  report(state, heartbeatIdle(), heartbeatIdle().cpuMsPerS, "cpu_ms_per_s");
}
void BM_MeetingIdlePss_Ours(benchmark::State& state) { report(state, oursIdle(), oursIdle().pssKb / 1024.0, "pss_MB"); }
void BM_MeetingIdlePss_Peer(benchmark::State& state) {
  report(state, bareWindowIdle(), bareWindowIdle().pssKb / 1024.0, "pss_MB");
}

// The peers' own modes: this program as the heartbeat-only process or the bare window.
int runChild(const char* mode, int argc, char** argv) {
  QApplication app(argc, argv);
  std::unique_ptr<QWidget> window;
  if (std::strcmp(mode, "--heartbeat-only") == 0) {
    bindEngineEntry(&corvaneEngineEntry());
    QVMeetingManager::sharedInstance()->startHeartBeating();
  } else {
    window = std::make_unique<QWidget>();
    window->resize(kWindowWidth, kWindowHeight);
    window->show();
  }
  if (write(STDOUT_FILENO, "ready\n", 6) != 6) return 1;
  return QApplication::exec();
}

}  // namespace

BENCHMARK(BM_MeetingWindowFirstPaint_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeetingWindowFirstPaint_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeetingIdleCpu_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeetingIdleCpu_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeetingIdlePss_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeetingIdlePss_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--heartbeat-only") == 0 || std::strcmp(argv[1], "--bare-window") == 0)) {
    return runChild(argv[1], argc, argv);
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
