// The diagnosis archive: 50 MiB of log files packed in the process (raw deflate at the default
// level with the zip format's password encryption) beside the zip tool at -9 without encryption
// over the same files. The logs are text of varied lines, as the engine writes them.
//
// A second start with a launch link, until the running copy has the link (its handler prints
// it), beside a start of the same program that ends at once: what the single-instance check and
// the hand-over add to a process start. The running copy and the second one are this program
// again (PELTRIX_BENCH_CHILD), so they share the executable the check asks for.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include "app/shell/qv_app_delegate.h"
#include "app/shell/tests/running_copy.h"
#include "app/shell/zip_writer.h"

#include <cstdlib>

namespace {

constexpr qint64 kTotalBytes = 50LL << 20;
constexpr int kFiles = 10;

struct Logs {
  QTemporaryDir dir;
  QStringList files;
  Logs() {
    QRandomGenerator random(7);
    for (int f = 0; f < kFiles; ++f) {
      const QString path = dir.path() + QStringLiteral("/app-4.3.0.0-2026061812%1.log").arg(f, 4, 10, QChar('0'));
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly)) continue;
      QByteArray text;
      while (text.size() < kTotalBytes / kFiles) {
        text += "2026-06-18 12:00:" + QByteArray::number(random.bounded(60)) + ".123 Peltrix[4242:" +
                QByteArray::number(random.bounded(100000), 16) + "] room " + QByteArray::number(random.generate()) +
                " packet sequence " + QByteArray::number(random.bounded(1 << 20)) + " state ok\n";
      }
      out.write(text.left(kTotalBytes / kFiles));
      files << path;
    }
  }
};

Logs& logs() {
  static Logs shared;
  return shared;
}

void BM_PackDiagnosis50MiB_Ours(benchmark::State& state) {
  Logs& l = logs();
  const QString archive = l.dir.path() + "/diagnose-linux-ours.zip";
  for (auto _ : state) {
    QVZipWriter zip;
    zip.open(archive, "4718.RTVB_kolmarqzxw");
    for (const QString& f : l.files) zip.addFile(f, QFileInfo(f).fileName());
    benchmark::DoNotOptimize(zip.close());
  }
  state.SetBytesProcessed(state.iterations() * kTotalBytes);
  state.counters["archive_bytes"] = static_cast<double>(QFileInfo(archive).size());
}

void BM_PackDiagnosis50MiB_Peer(benchmark::State& state) {
  Logs& l = logs();
  const QString archive = l.dir.path() + "/diagnose-linux-peer.zip";
  for (auto _ : state) {
    QFile::remove(archive);
    QProcess zip;
    zip.start("zip", QStringList{"-9", "-q", "-j", archive} + l.files);
    zip.waitForFinished(-1);
  }
  state.SetBytesProcessed(state.iterations() * kTotalBytes);
  state.counters["archive_bytes"] = static_cast<double>(QFileInfo(archive).size());
}

struct RunningCopy {
  QTemporaryDir runtime;
  QProcess process;
  RunningCopy() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("PELTRIX_BENCH_CHILD", "primary");
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {});
    waitFor("READY");
  }
  ~RunningCopy() {
    process.kill();
    process.waitForFinished();
  }
  bool waitFor(const QByteArray& start) {
    for (;;) {
      while (!process.canReadLine()) {
        if (!process.waitForReadyRead(20000)) return false;
      }
      if (process.readLine().startsWith(start)) return true;
    }
  }
  // Starts this program again as `mode` with the arguments.
  void startAnother(QProcess& other, const char* mode, const QStringList& args) {
    QProcessEnvironment env = process.processEnvironment();
    env.insert("PELTRIX_BENCH_CHILD", mode);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), args);
  }
};

void BM_SecondStartToLinkHandled_Ours(benchmark::State& state) {
  RunningCopy first;
  int n = 0;
  for (auto _ : state) {
    QProcess second;
    first.startAnother(second, "second", {QStringLiteral("kavrin://join?code=%1").arg(++n)});
    if (!first.waitFor("LINK")) state.SkipWithError("the running copy got no link");
    second.waitForFinished();
  }
}

void BM_SecondStartToLinkHandled_Peer(benchmark::State& state) {
  RunningCopy first;
  for (auto _ : state) {
    QProcess bare;
    first.startAnother(bare, "bare", {});
    bare.waitForFinished();
  }
}

BENCHMARK(BM_SecondStartToLinkHandled_Ours)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();
BENCHMARK(BM_SecondStartToLinkHandled_Peer)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();
BENCHMARK(BM_PackDiagnosis50MiB_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PackDiagnosis50MiB_Peer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

// The children: the running copy prints the links handed to it; the second start runs the
// single-instance check with its link as last argument; the bare one only starts.
int child(const QByteArray& mode) {
  if (mode == "primary") {
    return shell_test::becomeLinkPrintingCopy() ? QCoreApplication::exec() : 1;
  }
  if (mode == "second") return QVAppDelegate::shared()->killRunningZombiesProcessIfExistsAtBefore() ? 1 : 0;
  return 0;
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QByteArray mode = qgetenv("PELTRIX_BENCH_CHILD");
  if (!mode.isEmpty()) std::_Exit(child(mode));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
