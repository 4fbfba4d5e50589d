// The message stream as an outside caller has it: the engine library loaded by path, its stream
// found by the exported INetStream::Instance and driven through its virtual slots. The library's
// stream serves; the peer is this program's own stream (the engine linked in), both in this
// process, each engine pumped by its own heart beat.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/tpstream/net_stream.h"
#include "engine/thread/heart_beat.h"
#include "tests/support/spin_until.h"

namespace {

int failures = 0;

void Expect(bool ok, int line, const char* what) {
  if (ok) return;
  fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, line, what);
  ++failures;
}
#define CHECK(cond) Expect((cond), __LINE__, #cond)

struct Sink : INetStreamSink {
  void OnReceiveData(CDataPackage& data, unsigned short type) override {
    received.push_back(std::to_string(type) + " " + data.FlattenPackage());
  }
  void OnStreamStatus(int status, const std::string& address) override {
    statuses.push_back(std::to_string(status) + " " + address);
  }
  std::vector<std::string> received;
  std::vector<std::string> statuses;
};

int Send(INetStream& stream, const std::string& bytes, unsigned short type) {
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  return stream.SendData(pkg, type);
}

// The engine library at path, loaded apart from this program's engine; null with the reason told.
void* Load(const char* path) {
  void* library = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!library) fprintf(stderr, "can't load the engine library: %s\n", path ? dlerror() : "no path given");
  return library;
}

}  // namespace

int main(int argc, char** argv) {
  void* library = Load(argc > 1 ? argv[1] : nullptr);
  if (!library) return 1;
  using VoidFn = void (*)();
  using InstanceFn = INetStream* (*)();
  auto libraryBeat = reinterpret_cast<VoidFn>(dlsym(library, "YwHeartBeat"));
  auto instance = reinterpret_cast<InstanceFn>(dlsym(library, "_ZN10INetStream8InstanceEv"));
  if (!libraryBeat || !instance) {
    fprintf(stderr, "missing entry point\n");
    return 1;
  }
  libraryBeat();  // this thread becomes the library's main thread
  INetStream* server = instance();
  CHECK(server != nullptr && instance() == server);
  // Not this program's own stream: the library's copy of the engine.
  CHECK(server != INetStream::Instance());
  auto pump = [&](const std::function<bool()>& done) {
    return corvane_test::spinUntil(corvane_test::kSpinDeadline, done, [&] {
      libraryBeat();
      HeartBeat();
      usleep(500);
    });
  };

  Sink serverSink, clientSink;
  CHECK(server->Start(&serverSink, 1, "", 0) == 0);
  CHECK(serverSink.statuses.size() == 1 && serverSink.statuses[0].rfind("0 127.0.0.1:", 0) == 0);
  const std::string bound = serverSink.statuses.empty() ? "" : serverSink.statuses[0].substr(12);
  const unsigned short port = static_cast<unsigned short>(std::stoi(bound.empty() ? "0" : bound));
  CHECK(port >= 5555);

  CNetStream client;
  CHECK(client.Start(&clientSink, 0, "127.0.0.1", port) == 0);
  CHECK(pump([&] { return serverSink.statuses.size() == 2 && client.IsConnected(); }));
  CHECK(clientSink.statuses == std::vector<std::string>{"1 127.0.0.1:" + std::to_string(port)});

  CHECK(Send(client, "hello", 0x0102) == 0);
  CHECK(pump([&] { return !serverSink.received.empty(); }));
  CHECK(serverSink.received == std::vector<std::string>{"258 hello"});
  CHECK(Send(*server, "back", 0xFFFE) == 0);
  CHECK(pump([&] { return !clientSink.received.empty(); }));
  CHECK(clientSink.received == std::vector<std::string>{"65534 back"});

  // The peer leaves: the library's stream reports it and listens on.
  client.Stop();
  CHECK(pump([&] { return serverSink.statuses.size() == 3; }));
  CHECK(serverSink.statuses.size() == 3 && serverSink.statuses[2] == "2 ");
  CHECK(Send(*server, "x", 1) == 10015);
  CHECK(server->Stop() == 0);
  for (int i = 0; i < 5; ++i) {
    libraryBeat();
    HeartBeat();
    usleep(1000);
  }
  if (failures) return 1;
  printf("1 passed, 0 failed\n");
  return 0;
}
