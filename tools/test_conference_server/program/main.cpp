// The meeting server as a program, for demonstrations and for tests of other processes:
//   corvane_meeting_server [--port N] [--bind ADDRESS] [--meeting ID] [--password-file FILE]
//                          [--script FILE] [--offer-udp all|ID,ID...] [--lod-units DIR]
// It listens for TP over TCP and over reliable UDP on one port (0 or none: a free one; address
// 127.0.0.2 by default), prints "listening <address>:<port>" once (a port named that cannot be
// listened on is the first line on standard error, "cannot listen on ...", and exit status 1), writes the message log to
// standard error when the script asks for it, and runs until SIGINT or SIGTERM. A script's move
// starts a second server on a free port of the same address, hands it the meeting and prints
// "moved <address>:<port>". The password is read from the first line of a file so that it shows
// in no process list. --offer-udp names whose join answers (everyone's, or those of the listed
// global user IDs) offer the data link on reliable UDP; others run both links on TCP.
// --lod-units names a folder where the media-file units relayed are written (lod_root_service.h).
// --udp-address HOST:PORT makes the reliable-UDP offer name that address (a relay in front of
// this server's port) rather than the server's own.
// SIGUSR1 runs the script's next step at once and prints "step <count>", the steps brought
// forward so far, once it has run.
// --upload-port N (0: a free one) also runs the upload node (upload_node.h) on the same address,
// storing in a folder of its own under /tmp, and prints "upload <address>:<port>"; with the
// script's documents line, each stored file is converted (doc_conversion.h) and published as a
// document of its uploader, or logged on standard error when it cannot be.
// --address-file FILE writes "conference=<address>:<port>" and, with the upload node,
// "upload=<address>:<port>" to FILE once both listen, for programs of the same checkout that
// start later (run.sh); the file goes when the program ends.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "tools/test_conference_server/chat_cache_service.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/meeting_script.h"
#include "tools/test_conference_server/phone_gateway.h"
#include "tools/test_conference_server/lod_root_service.h"
#include "tools/test_conference_server/qa_root_service.h"
#include "tools/test_conference_server/doc_root_service.h"
#include "tools/test_conference_server/file_block_store.h"
#include "tools/test_conference_server/test_conference_server.h"
#include "tools/test_conference_server/upload_node.h"
#include "tools/test_conference_server/doc_conversion.h"
#include "tools/swf_writer/swf_jpeg_page.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

volatile sig_atomic_t g_bringForward = 0;

void OnBringForward(int) {
  g_bringForward = g_bringForward + 1;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "%s\nusage: corvane_meeting_server [--port N] [--bind ADDRESS] [--meeting ID] "
               "[--password-file FILE] [--script FILE] [--offer-udp all|ID,ID...] [--udp-address HOST:PORT] "
               "[--upload-port N] [--address-file FILE]\n",
               why);
  return 2;
}

// Whether the port named can be listened on (TCP, with SO_REUSEADDR as the server's own socket
// has it, and UDP), tried before the engine starts so that a refusal is the program's first line
// rather than one among the engine's log. True when the address is no IPv4 literal: the
// server's own start then decides. `why` says what refused.
bool PortFree(const std::string& bind, long port, std::string& why) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, bind.c_str(), &address.sin_addr) != 1) return true;
  for (const int type : {SOCK_STREAM, SOCK_DGRAM}) {
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd == -1) {
      why = std::strerror(errno);
      return false;
    }
    const int on = 1;
    if (type == SOCK_STREAM) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                    (type != SOCK_STREAM || listen(fd, 1) == 0);
    if (!ok && errno == EADDRINUSE) {
      why = "port in use (`ss -ltunp 'sport = :" + std::to_string(port) + "'` names its owner)";
    } else if (!ok) {
      why = std::string(type == SOCK_STREAM ? "TCP: " : "UDP: ") + std::strerror(errno);
    }
    close(fd);
    if (!ok) return false;
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

// The text in place at once (written beside, then renamed): a reader never sees half of it.
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    if (!(out << text) || !out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(part, path, error);
  return !error;
}

// "all" or a comma-separated list of global user IDs.
bool ParseUdpOffer(const std::string& text, bool& all, std::set<int64>& users) {
  if (text == "all") {
    all = true;
    return true;
  }
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    char* end = nullptr;
    const long long id = std::strtoll(item.c_str(), &end, 10);
    if (item.empty() || *end) return false;
    users.insert(id);
  }
  return !users.empty();
}

// "host:port" with a host and a port from 1 to 65535.
bool ValidHostPort(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* end = nullptr;
  const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
  return colon + 1 < text.size() && !*end && port >= 1 && port <= 65535;
}

// Released connections are deleted at their thread's next timer pass, and closing one may
// release another: every thread runs what it was given and its due timers, several times
// over, however slow the machine is, before the program ends.
// Whether another program holds the port on that address, for TCP or UDP: the listen failure
// itself does not say why, and a taken port is by far the commonest cause.
void SettleThreads() {
  std::vector<CThreadWrapper*> threads;
  CThreadManager::Instance()->GetNetworkThreadList(threads);
  for (int round = 0; round < 10; ++round) {
    for (CThreadWrapper* thread : threads) corvane_test::RunOn(thread, [] {});
    HeartBeat();
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string bind = "127.0.0.2", meeting, passwordFile, scriptFile, lodUnits;
  long port = 0;
  long uploadPort = -1;  // no upload node
  bool udpForAll = false;
  std::set<int64> udpUsers;
  std::string udpAddress, addressFile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage(("missing value of " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      port = std::strtol(value.c_str(), &end, 10);
      if (*end || port < 0 || port > 65535) return Usage("bad port");
    } else if (arg == "--bind") {
      bind = value;
    } else if (arg == "--meeting") {
      meeting = value;
    } else if (arg == "--password-file") {
      passwordFile = value;
    } else if (arg == "--script") {
      scriptFile = value;
    } else if (arg == "--upload-port") {
      char* end = nullptr;
      uploadPort = std::strtol(value.c_str(), &end, 10);
      if (*end || uploadPort < 0 || uploadPort > 65535) return Usage("bad upload port");
    } else if (arg == "--address-file") {
      addressFile = value;
    } else if (arg == "--lod-units") {
      lodUnits = value;
    } else if (arg == "--offer-udp") {
      if (!ParseUdpOffer(value, udpForAll, udpUsers)) return Usage("bad --offer-udp");
    } else if (arg == "--udp-address") {
      if (!ValidHostPort(value)) return Usage("bad --udp-address");
      udpAddress = value;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  corvane_test::MeetingScript script;
  if (!scriptFile.empty()) {
    std::string text, error;
    if (!ReadFile(scriptFile, text)) return Usage("cannot read the script");
    if (!script.Parse(text, error)) return Usage(("script " + error).c_str());
  }
  std::string password;
  if (!passwordFile.empty()) {
    std::string text;
    if (!ReadFile(passwordFile, text)) return Usage("cannot read the password file");
    password = text.substr(0, text.find('\n'));
  }

  if (port != 0) {
    std::string why;
    if (!PortFree(bind, port, why)) {
      std::fprintf(stderr, "cannot listen on %s:%ld: %s\n", bind.c_str(), port, why.c_str());
      return 1;
    }
  }
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  signal(SIGUSR1, OnBringForward);
  signal(SIGPIPE, SIG_IGN);
  CThreadManager::Instance();
  {
    auto logSink = [](const corvane_test::CTestConferenceServer::LogRecord& r) {
      std::fprintf(stderr, "%s\n", corvane_test::CTestConferenceServer::Text(r).c_str());
    };
    corvane_test::CTestConferenceServer server, second;
    corvane_test::MeetingHost host, secondHost;
    host.m_meetingId = meeting;
    host.m_password = password;
    host.m_udpForAll = udpForAll;
    host.m_udpUsers = udpUsers;
    host.m_udpAddress = udpAddress;
    host.Install(server);
    // The chat session's cache of earlier public messages.
    corvane_test::ChatCacheService chatCache;
    chatCache.Install(server, host);
    script.Apply(host, server);
    // The telephone service: dials, cancels and the lines that answer.
    corvane_test::PhoneGateway phone;
    phone.Install(server, host);
    script.Apply(phone);
    // The questions-and-answers session's root server: numbering and the history.
    corvane_test::QaRootService qaRoot;
    qaRoot.Install(server, host);
    // The media-file session's root server: confirmations and play positions.
    corvane_test::LodRootService lodRoot;
    lodRoot.m_exportDir = lodUnits;
    lodRoot.Install(server, host);
    // The document session's root server and the file-block store of its pages, when asked for.
    corvane_test::FileBlockStore fileBlocks;
    corvane_test::DocRootService docRoot;
    if (script.m_documents) {
      fileBlocks.Install(server);
      docRoot.Install(server, host);
    }
    server.m_logSink = logSink;
    script.m_onMove = [&]() -> corvane_test::MeetingHost* {
      secondHost.Install(second);
      second.m_log = server.m_log;
      second.m_logSink = logSink;
      if (second.Start(bind, 0) != 0) {
        std::fprintf(stderr, "cannot listen for the move on %s\n", bind.c_str());
        return nullptr;
      }
      host.MoveTo(secondHost, second.Address());
      std::printf("moved %s\n", second.Address().c_str());
      std::fflush(stdout);
      return &secondHost;
    };
    if (server.Start(bind, static_cast<uint16>(port)) != 0) {
      std::fprintf(stderr, "cannot listen on %s:%ld\n", bind.c_str(), port);
      return 1;
    }
    std::printf("listening %s\n", server.Address().c_str());
    std::fflush(stdout);
    // The upload node takes files of the meeting's present members only.
    corvane_test::UploadNode uploads;
    corvane_test::DocConversion conversion;
    char uploadFolder[] = "/tmp/corvane_uploads_XXXXXX";
    if (uploadPort >= 0) {
      if (!mkdtemp(uploadFolder)) {
        std::fprintf(stderr, "cannot make the upload folder\n");
        return 1;
      }
      uploads.m_folder = uploadFolder;
      // The joins carry no site the host could compare: the user and the meeting decide.
      uploads.m_isMember = [&host](int64_t, int64_t user, const std::string& meetingId) {
        if (meetingId != host.m_meetingId) return false;
        for (const auto& [node, member] : host.Members()) {
          if (member.joined && member.global == user) return true;
        }
        return false;
      };
      uploads.m_onStored = [&](const corvane_test::UploadNode::Stored& s) {
        std::fprintf(stderr, "upload stored %s as %s (%llu bytes)\n", s.name.c_str(), s.saveName.c_str(),
                     static_cast<unsigned long long>(s.size));
        const std::string ext = corvane_test::UploadNode::AcceptedExtension(s.saveName);
        conversion.Queue(s.path, ext, [&, s](const corvane_test::DocConversion::Result& r) {
          if (!r.ok || !script.m_documents) {
            std::fprintf(stderr, "upload %s not published: %s\n", s.name.c_str(),
                         r.ok ? "no document session" : r.why.c_str());
            return;
          }
          std::fprintf(stderr, "upload %s converted, %lld ms in the converters\n", s.name.c_str(),
                       static_cast<long long>(r.convertersMs));
          std::vector<corvane_test::DocRootService::PublishedPage> pages;
          for (const auto& p : r.pages) {
            pages.push_back({p.widthPt, p.heightPt,
                             swf_writer::SwfJpegPage(p.jpeg, p.widthPx, p.heightPx, p.widthPt, p.heightPt)});
          }
          const uint32 id = docRoot.Publish(s.name, static_cast<uint64_t>(s.user), r.docType, pages, fileBlocks);
          std::fprintf(stderr, "upload %s published as document %u, %zu pages\n", s.name.c_str(), id, pages.size());
        });
      };
      if (uploads.Start(bind, static_cast<uint16>(uploadPort)) != 0) {
        std::fprintf(stderr, "cannot listen for uploads on %s:%ld\n", bind.c_str(), uploadPort);
        return 1;
      }
      std::printf("upload %s\n", uploads.Address().c_str());
      std::fflush(stdout);
    }
    if (!addressFile.empty()) {
      std::string text = "conference=" + server.Address() + "\n";
      if (uploadPort >= 0) text += "upload=" + uploads.Address() + "\n";
      if (!WriteWhole(addressFile, text)) {
        std::fprintf(stderr, "cannot write the address file %s\n", addressFile.c_str());
        return 1;
      }
    }
    const auto start = std::chrono::steady_clock::now();
    int broughtForward = 0;
    while (!g_stop) {
      HeartBeat();
      const auto elapsed = std::chrono::steady_clock::now() - start;
      const int64_t elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
      if (g_bringForward != broughtForward && script.BringForward()) {
        ++broughtForward;
        script.Run(host, elapsedMs);
        std::printf("step %d\n", broughtForward);
        std::fflush(stdout);
      }
      script.Run(host, elapsedMs);
      phone.Run(elapsedMs);
      conversion.Deliver();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Listening ends first: a datagram of a member whose link is closing would otherwise open a
    // new link, which waits a minute for its handshake and outlives the program.
    for (corvane_test::CTestConferenceServer* s : {&server, &second}) s->Stop();
    for (corvane_test::CTestConferenceServer* s : {&server, &second}) s->DropAll();
    uploads.Stop();
    std::error_code ignored;
    if (uploadPort >= 0) std::filesystem::remove_all(uploadFolder, ignored);
    if (!addressFile.empty()) std::filesystem::remove(addressFile, ignored);
  }
  SettleThreads();
  return 0;
}
