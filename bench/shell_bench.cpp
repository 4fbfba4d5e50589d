// The diagnosis archive: 50 MiB of log files packed in the process (raw deflate at the default
// level with the zip format's password encryption) beside the zip tool at -9 without encryption
// over the same files. The logs are text of varied lines, as the engine writes them.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include "app/shell/zip_writer.h"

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
  const QString archive = l.dir.path() + "/diagnose-mac-ours.zip";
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
  const QString archive = l.dir.path() + "/diagnose-mac-peer.zip";
  for (auto _ : state) {
    QFile::remove(archive);
    QProcess zip;
    zip.start("zip", QStringList{"-9", "-q", "-j", archive} + l.files);
    zip.waitForFinished(-1);
  }
  state.SetBytesProcessed(state.iterations() * kTotalBytes);
  state.counters["archive_bytes"] = static_cast<double>(QFileInfo(archive).size());
}

BENCHMARK(BM_PackDiagnosis50MiB_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PackDiagnosis50MiB_Peer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
