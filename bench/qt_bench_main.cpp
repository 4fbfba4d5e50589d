// The main function of the application's benchmarks: a QApplication for widgets, fonts and the
// main run loop (offscreen under ./bench.sh), then Google Benchmark over the registered cases.
#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
