// Uploading a 16 MiB file over loopback, MB/s from the request to the node's end response.
// Ours: the upload service to the tests' upload node (TP acceptor and the upload messages; it
// decodes every message and counts the data), pacing set wide (64 blocks a burst, a burst every
// millisecond, and whenever the link can take more). Peer: the raw TP link the upload rides on,
// the same bytes in 64 KiB TP messages sent as fast as the link takes them to a receiver that
// counts them; the figure the upload cannot beat.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/net/net_address.h"
#include "engine/selection/tests/tp_loopback.h"
#include "engine/upload/tests/upload_test_node.h"
#include "engine/upload/upload_service.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"

namespace {

constexpr size_t kFileSize = 16u << 20;
constexpr unsigned kBlock = 65536;

using Clock = std::chrono::steady_clock;

bool Pump(const std::function<bool()>& done, double seconds = 60) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > until) return false;
    HeartBeat();
    usleep(50);
  }
  return true;
}

std::string Bytes() {
  std::string bytes(kFileSize, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 16));
  return bytes;
}

// The file to upload, removed at exit; empty when it could not be written.
struct TempFile {
  TempFile() {
    char name[] = "/tmp/upload_benchXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    const std::string bytes = Bytes();
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    path = name;
    if (!written) path.clear();
  }
  ~TempFile() {
    if (!path.empty()) unlink(path.c_str());
  }
  std::string path;
};

const std::string& ThePath() {
  static const TempFile file;
  return file.path;
}

class Sink : public IUploadServiceSink {
 public:
  void OnUploadStatus(const std::string&, int status, int) override {
    if (status == 2 || status == -1) last = status;
  }
  void OnUploadFinish(const std::string&, const std::string&) override {}
  int last = 0;
};

void BM_Upload16MiB_Ours(benchmark::State& state) {
  CThreadManager::Instance();
  CLogWrapper::Instance()->SetLogLevel(0);
  corvane_test::TestUploadNode node;
  const std::string& path = ThePath();
  if (path.empty() || !node.Start()) {
    state.SkipWithError("no node");
    return;
  }
  node.keepData = false;
  Sink sink;
  CUploadService service(&sink, "", 9, 7, "9000", static_cast<ServiceType>(3), node.Address());
  service.SetPacing(64, 1);
  for (auto _ : state) {
    sink.last = 0;
    const auto start = Clock::now();
    if (service.Upload(path, 1, 0, "") != 0 || !Pump([&] { return sink.last != 0; }) || sink.last != 2) {
      state.SkipWithError("upload failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (node.dataBytes != kFileSize) {
      state.SkipWithError("short upload");
      return;
    }
    node.dataBytes = 0;
    node.messages.clear();
    node.dataSizes.clear();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Upload16MiB_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One end of the raw link: counts the bytes it receives; given bytes, sends them in 64 KiB
// messages whenever the link takes them.
class RawEnd : public IAcceptorConnectorSink, public ITransportSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result != 0 || !transport) return;
    link = transport;
    transport->OpenWithSink(this);
  }
  void OnReceive(CDataPackage& data, ITransport*) override { received += data.GetPackageLength(); }
  void OnSend(ITransport*) override { SendSome(); }
  void OnDisconnect(int, ITransport*) override { link = nullptr; }
  void SendSome() {
    while (link && bytes && offset < bytes->size()) {
      const unsigned length = static_cast<unsigned>(std::min<size_t>(kBlock, bytes->size() - offset));
      CDataPackage pkg(length, bytes->data() + offset, CDataPackage::DONT_DELETE, length);
      if (link->SendData(pkg) != 0) return;  // busy: OnSend comes
      offset += length;
    }
  }
  CSmartPointer<IAcceptor> acceptor;
  CSmartPointer<IConnector> connector;
  CSmartPointer<ITransport> link;
  size_t received = 0;
  const std::string* bytes = nullptr;
  size_t offset = 0;
};

void BM_Upload16MiB_Peer(benchmark::State& state) {
  CThreadManager::Instance();
  CLogWrapper::Instance()->SetLogLevel(0);
  const std::string bytes = Bytes();
  RawEnd receiver;
  const uint16_t port = corvane_test::FreeLoopbackPort(SOCK_STREAM);
  if (!corvane_test::ListenTpOnLoopback(receiver.acceptor, &receiver, port)) {
    state.SkipWithError("no listener");
    return;
  }
  for (auto _ : state) {
    RawEnd sender;
    sender.bytes = &bytes;
    receiver.received = 0;
    const auto start = Clock::now();
    IConnector* connector = nullptr;
    if (CTPMgr::Instance()->Connect(0x10001, connector, TS_USER_THREAD) != 0 || !connector) {
      state.SkipWithError("no connector");
      return;
    }
    sender.connector = connector;
    connector->ReleaseReference();
    CNetAddress address(nullptr, port);
    address.SetIpAddr(htonl(INADDR_LOOPBACK));
    sender.connector->AsyncConnect(&sender, address, nullptr, std::string(), nullptr);
    if (!Pump([&] { return sender.link && receiver.link; })) {
      state.SkipWithError("no link");
      return;
    }
    sender.SendSome();
    if (!Pump([&] { return receiver.received == kFileSize; })) {
      state.SkipWithError("short transfer");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    sender.link->Disconnect(0);
    sender.link = nullptr;
    Pump([&] { return !receiver.link; }, 5);
  }
  receiver.acceptor->StopListen(0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Upload16MiB_Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
