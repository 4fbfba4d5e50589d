// corvane_engine_client: one whole engine in one process, started and joined as the application
// does it (RoutineInstance, IRoutine::InitWithParam on the connect result IRoutine::Join), beside
// a load balancer of its own (load_balancer_stub.h) that names the meeting's conference server
// and hands out the meeting configuration, so that meeting tests can hold meetings of several
// engines on corvane_meeting_server.
//   corvane_engine_client [--conf FILE] [--tap DIR] [--first-video-sequence N]
//                         [--first-aac-sequence N] [--first-speex-sequence N]
// FILE holds the meeting configuration, a "conf" element: it enables the meeting's modules
// (<audio enable="true"/>, <qa enable="true"/> ...). Commands come on standard input, one a line,
// and are answered "ok <command> <result>"; events are lines of their own. The commands and
// events are those of the families beside this file (engine_client_commands.h says how to add
// one); "quit" (or the end of the input) ends the process. With --tap, what the modules send to
// and get from their sessions is captured into DIR (session_tap.h). --first-video-sequence
// starts the camera's RTP sequence numbers at N (0 to 65535), so that a short meeting wraps them;
// --first-aac-sequence and --first-speex-sequence do the same for the AAC and Speex voice engines'.
//
// Threads: the process's main thread is the engine main thread, which pumps the engine between
// reads; the load balancer answers on a thread of its own.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/include/corvane.h"
#include "engine/media/audio/uc_av_snd_chann.h"
#include "engine/media/video/video_send_channel.h"
#include "engine/outside/voe/speex_engine.h"
#include "engine/thread/thread_manager.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/engine_client_commands.h"
#include "tools/meeting_client/load_balancer_stub.h"
#include "tools/meeting_client/session_tap.h"

namespace {

int Usage(const std::string& why) {
  std::fprintf(stderr,
               "%s\nusage: corvane_engine_client [--conf FILE] [--tap DIR]"
               " [--first-video-sequence N] [--first-aac-sequence N] [--first-speex-sequence N]\n",
               why.c_str());
  return 2;
}

// Handles one command line; false: quit.
bool Command(const std::string& line, IRoutine& routine, corvane_test::LoadBalancerStub& balancer) {
  std::istringstream args(line);
  std::string word;
  args >> word;
  if (word.empty()) return true;
  if (word == "quit") {
    corvane_test::Out("ok quit 0");
    return false;
  }
  std::string result = "-1";
  if (const corvane_test::EngineCommandHandler* run = corvane_test::EngineCommands::Find(word)) {
    corvane_test::EngineCommandContext context{routine, balancer, args};
    result = (*run)(context);
  } else {
    std::fprintf(stderr, "corvane_engine_client: unknown command %s\n", word.c_str());
  }
  corvane_test::Out("ok " + word + " " + result);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string conf, tap;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tap" && i + 1 < argc) {
      tap = argv[++i];
      continue;
    }
    if ((arg == "--first-video-sequence" || arg == "--first-aac-sequence" || arg == "--first-speex-sequence") &&
        i + 1 < argc) {
      const std::string value = argv[++i];
      char* end = nullptr;
      const unsigned long first = std::strtoul(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || first > 65535) return Usage("bad sequence number " + value);
      if (arg == "--first-video-sequence")
        CUcVideoSendChannel::SetFirstSequence(static_cast<unsigned short>(first));
      else if (arg == "--first-aac-sequence")
        CUcAvSndChann::SetFirstSequence(static_cast<uint16_t>(first));
      else
        voe::CSpeexVoiceEngine::SetFirstSequence(static_cast<uint16_t>(first));
      continue;
    }
    if (arg != "--conf" || i + 1 >= argc) return Usage("unknown option or missing value: " + arg);
    std::ifstream in(argv[++i]);
    if (!in) return Usage(std::string("cannot read ") + argv[i]);
    std::ostringstream text;
    text << in.rdbuf();
    conf = text.str();
  }
  for (const std::string& word : corvane_test::EngineCommands::Duplicates())
    std::fprintf(stderr, "corvane_engine_client: command %s registered twice; the first one holds\n", word.c_str());

  if (!tap.empty() && !corvane_test::StartSessionTap(tap)) return Usage("cannot write the tap into " + tap);
  CThreadManager::Instance();  // this thread becomes the engine main thread
  corvane_test::LoadBalancerStub balancer;
  if (!balancer.Start()) {
    std::fprintf(stderr, "corvane_engine_client: no loopback port for the load balancer\n");
    return 1;
  }
  balancer.SetConf(conf);
  auto* routine = static_cast<IRoutine*>(RoutineInstance(nullptr));
  corvane_test::EngineCommands::InstallSinks(*routine, true);
  corvane_test::RunCommandLoop([&](const std::string& line) { return Command(line, *routine, balancer); });
  corvane_test::EngineCommands::InstallSinks(*routine, false);
  RoutineRelease();
  corvane_test::SettleBeforeExit();
  return 0;
}
