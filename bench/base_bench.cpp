// Reference counting against std::shared_ptr copies, and engine log records against a plain
// write(2) of the same line, both to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/log_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"

namespace {

class Shared : public CReferenceControlT<CMutexWrapper> {
 public:
  int value = 1;
};

class OneThread : public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  int value = 1;
};

template <class T>
void BM_SmartPointerCopy(benchmark::State& state) {
  CSmartPointer<T> held(new T);
  for (auto _ : state) {
    CSmartPointer<T> copy(held);
    benchmark::DoNotOptimize(copy.Get());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RefCopy_Ours(benchmark::State& state) {
  BM_SmartPointerCopy<Shared>(state);
}
void BM_RefCopySingleThread_Ours(benchmark::State& state) {
  BM_SmartPointerCopy<OneThread>(state);
}

void BM_RefCopy_Peer(benchmark::State& state) {
  auto held = std::make_shared<int>(1);
  for (auto _ : state) {
    std::shared_ptr<int> copy(held);
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_RefCopySingleThread_Peer(benchmark::State& state) {
  BM_RefCopy_Peer(state);
}

// Standard error goes to /dev/null while the log benchmarks run.
class NullStderr {
 public:
  NullStderr() : saved_(dup(STDERR_FILENO)) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDERR_FILENO);
    close(null_fd);
  }
  ~NullStderr() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

void BM_LogRecord_Ours(benchmark::State& state) {
  NullStderr quiet;
  CLogWrapper::Instance();
  int n = 0;
  for (auto _ : state) LOG_INFO("CTcpTransport::SendData, rv=" << 10013 << ",len=" << ++n);
  state.SetItemsProcessed(state.iterations());
}

void BM_LogRecord_Peer(benchmark::State& state) {
  NullStderr quiet;
  int n = 0;
  char line[256];
  for (auto _ : state) {
    int length = snprintf(line, sizeof(line),
                          "[2026-12-16 12:00:00.000][t=12345][INFO][BM_LogRecord_Peer:77]"
                          "[CTcpTransport::SendData, rv=%d,len=%d]\n",
                          10013, ++n);
    benchmark::DoNotOptimize(write(STDERR_FILENO, line, static_cast<size_t>(length)));
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_RefCopy_Ours);
BENCHMARK(BM_RefCopy_Peer);
BENCHMARK(BM_RefCopySingleThread_Ours);
BENCHMARK(BM_RefCopySingleThread_Peer);
BENCHMARK(BM_RefCopy_Ours)->Threads(4);
BENCHMARK(BM_RefCopy_Peer)->Threads(4);
BENCHMARK(BM_LogRecord_Ours);
BENCHMARK(BM_LogRecord_Peer);
BENCHMARK_MAIN();
