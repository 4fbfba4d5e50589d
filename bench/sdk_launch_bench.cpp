// The launch and the heartbeat. Launch: the engine's own CPU time (this process, all threads)
// from InitWithParam to OnInit against the python3 portal of the facade's tests on loopback,
// so the portal's latency does not count, beside libcurl making the same two requests (the
// POST and the INI download) and TinyXML reading the same reply, measured the same way.
// Heartbeat: one idle YwHeartBeat beside one idle non-blocking pass of a libevent loop; the
// budget is 1 % of a core at 100 ticks per second, 100 us a tick.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <event2/event.h>
#include <time.h>
#include <tinyxml.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "corvane_source_dir.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/util_api.h"
#include "engine/http/tests/http_peers.h"
#include "engine/include/corvane.h"
#include "engine/sdk/tests/sdk_test_support.h"
#include "engine/thread/thread_manager.h"

namespace {

using corvane_test::LoopbackPeer;
using corvane_test::RecordingRoomEvent;
using corvane_test::TempDir;

// BM_LaunchToOnInit_Peer posts this text, and Portal::Start hands the same text to the portal as
// its "expected" file. The site 42, event E7 and user 5000000000 are also the arguments of
// InitWithParam below, so change them together.
const char* const kRequest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><getEventParam os=\"Mac\"><eventId>E7</eventId>"
    "<userId>5000000000</userId><siteId>42</siteId></getEventParam>";

// The process clock sums every thread of this process and stands still while they sleep. The
// python3 portal is another process, so its work is left out. A tv_sec of 2 with a tv_nsec of
// 500000000 gives 2.5.
double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Members are destroyed in reverse order, so the peer process goes before the directory it was
// given.
struct Portal {
  TempDir dir;
  LoopbackPeer process;
  uint16_t port = 0;

  // Writes the three files first, then starts the script with their directory as its argument. A
  // failed write stops the chain and returns false before any process is started; a port of 0 also
  // counts as failure.
  bool Start() {
    std::string params =
        "ConfID=9000\nConfName=Physics\nGlobalUserID=5000000000\nOwnerSiteID=42\nUserName=Kim\nUserRole=8\n"
        "ALBAddress=alb.example:80\n[IDC]\ncount=2\nid1=bj\nname1=Beijing\nid2=sh\nname2=Shanghai\n";
    // The parameters travel as Base64 text inside the reply's param element, so their line breaks
    // and brackets do not mix with the XML.
    std::string encoded;
    CUtilAPI::Base64Encoder(reinterpret_cast<const BYTE*>(params.data()), static_cast<DWORD>(params.size()),
                            encoded);
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/tools/site_stub/site_stub.py");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!dir.Write("expected", kRequest) ||
        !dir.Write("reply", "<getEventParamResponse><result>ok</result><param>" + encoded +
                                "</param><iniUrl>@HTTP@/files/launch.ini</iniUrl></getEventParamResponse>") ||
        !dir.Write("launch.ini", "[osx]\nVersionRange=4.0,4.9\nFile1=https://up.example/p.zip\n"))
      return false;
    port = corvane_test::StartPythonPeer(process, script, {dir.Path()});
    process.ReadLine();  // the TLS port, unused here
    return port != 0;
  }
  // The path brings its own leading slash. An empty path gives the bare base address, which the
  // libcurl case puts in place of @HTTP@.
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

Portal* g_portal = nullptr;

// Starts the portal on first use and keeps it for both launch cases. A failed start puts the
// pointer back to null, so that case is skipped and the next one tries again.
Portal* ThePortal() {
  if (!g_portal) {
    g_portal = new Portal();
    if (!g_portal->Start()) {
      delete g_portal;
      g_portal = nullptr;
    }
  }
  return g_portal;
}

void BM_LaunchToOnInit_Ours(benchmark::State& state) {
  Portal* portal = ThePortal();
  if (!portal) return state.SkipWithError("python3 portal did not start");
  CLogWrapper::Instance()->SetLogLevel(0);
  CThreadManager::Instance();
  IRoutine* routine = static_cast<IRoutine*>(RoutineInstance(nullptr));
  RecordingRoomEvent room;
  // This version lies inside the VersionRange of 4.0 to 4.9 that Portal::Start writes into
  // launch.ini.
  room.textAnswers["app.version"] = "4.6.2";
  routine->SetRoomEvent(&room);
  const std::string api = portal->Url("/portal");
  for (auto _ : state) {
    // The wait below ends as soon as events is not empty, and the check after it wants exactly one
    // entry, so a leftover from the last launch would spoil both.
    room.events.clear();
    room.settings.clear();
    const double start = CpuSeconds();
    routine->InitWithParam(api, 42, "E7", 5000000000LL);
    // At most 200000 turns of at least 50 us each, so a launch that never reports gives up after
    // 10 seconds or a little more. The sleeps cost almost no CPU time, but the heartbeats are part
    // of the figure.
    for (int i = 0; i < 200000 && room.events.empty(); ++i) {
      YwHeartBeat();
      usleep(50);
    }
    state.SetIterationTime(CpuSeconds() - start);
    // An exact comparison: no event, another result or an extra event each end the case as failed.
    if (room.events != std::vector<std::string>{"OnInit(1)"}) return state.SkipWithError("launch failed");
  }
  // room is a local of this function, so the routine must let go of it before it goes out of
  // scope.
  routine->SetRoomEvent(nullptr);
  RoutineRelease();
}
BENCHMARK(BM_LaunchToOnInit_Ours)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// libcurl may deliver a body in several pieces, hence the append. Returning anything but the full
// byte count would make it abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BM_LaunchToOnInit_Peer(benchmark::State& state) {
  Portal* portal = ThePortal();
  if (!portal) return state.SkipWithError("python3 portal did not start");
  CURL* post = curl_easy_init();
  // Two handles keep the options apart: the one given CURLOPT_POSTFIELDS sends a POST, the other
  // stays a plain GET. Both live across the iterations, so libcurl may reuse their connections.
  CURL* get = curl_easy_init();
  const std::string api = portal->Url("/portal");
  for (auto _ : state) {
    const double start = CpuSeconds();
    std::string reply, ini;
    curl_easy_setopt(post, CURLOPT_URL, api.c_str());
    // libcurl keeps this pointer without copying the text, which is fine for a constant that lives
    // as long as the program.
    curl_easy_setopt(post, CURLOPT_POSTFIELDS, kRequest);
    curl_easy_setopt(post, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(post, CURLOPT_WRITEDATA, &reply);
    if (curl_easy_perform(post) != CURLE_OK) return state.SkipWithError("curl POST failed");
    TiXmlDocument doc;
    doc.Parse(reply.c_str());
    const TiXmlElement* url = doc.FirstChildElement("getEventParamResponse")->FirstChildElement("iniUrl");
    std::string iniUrl = url->GetText();
    const std::string http = "@HTTP@";
    if (iniUrl.compare(0, http.size(), http) == 0) iniUrl = portal->Url("") + iniUrl.substr(http.size());
    curl_easy_setopt(get, CURLOPT_URL, iniUrl.c_str());
    curl_easy_setopt(get, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(get, CURLOPT_WRITEDATA, &ini);
    if (curl_easy_perform(get) != CURLE_OK || ini.empty()) return state.SkipWithError("curl GET failed");
    state.SetIterationTime(CpuSeconds() - start);
  }
  curl_easy_cleanup(post);
  curl_easy_cleanup(get);
}
BENCHMARK(BM_LaunchToOnInit_Peer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_HeartBeatIdle_Ours(benchmark::State& state) {
  CThreadManager::Instance();
  RoutineInstance(nullptr);
  // Read after the instances exist, so that making them does not count. A mean of 0.5 us a
  // heartbeat gives a budget_pct of 0.5.
  const double start = CpuSeconds();
  for (auto _ : state) YwHeartBeat();
  // Percent of the 100 us a tick may take (1 % of a core at 100 ticks per second).
  state.counters["budget_pct"] =
      (CpuSeconds() - start) / static_cast<double>(state.iterations()) / 100e-6 * 100;
  RoutineRelease();
}
BENCHMARK(BM_HeartBeatIdle_Ours)->Unit(benchmark::kNanosecond);

// No event is added to the base, and EVLOOP_NONBLOCK keeps the call from waiting for one.
void BM_HeartBeatIdle_Peer(benchmark::State& state) {
  event_base* base = event_base_new();
  for (auto _ : state) event_base_loop(base, EVLOOP_NONBLOCK);
  event_base_free(base);
}
BENCHMARK(BM_HeartBeatIdle_Peer)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
