// LodRootService: the root server of the media-file session (type 20) for the meeting tests,
// over a MeetingHost. The media-on-demand messages the media-file kernels send to the session's
// root server are answered here: a local file's description (2020) with a play confirmation
// (2010, result 0, with its total time, loop count and start time stamp), a play, skip or stop
// request (2022) with its confirmation (2010 for a play, 2006 for a skip or a stop, carrying the
// request's time), to every member of the session; play positions (2007) go to every member as
// they came; the owner's encoded units (2021) are counted and kept. Everything else goes on to the
// host's relay. The messages are read and written with the engine's media-on-demand codecs.
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// test owns, after the host; both must outlive the server's use of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class LodRootService {
 public:
  static constexpr uint16 kLodSession = 20;

  void Install(CTestConferenceServer& server, MeetingHost& host);

  std::vector<std::string> m_requests;  // "file <url>", "play|skip|stop <url> <time>"
  std::vector<std::string> m_units;     // the 2021 messages as they came
  size_t m_positions = 0;               // 2007 messages relayed

 private:
  void Answer(const std::string& message);
  void ToSession(const std::string& bytes);

  CTestConferenceServer* m_server = nullptr;
  MeetingHost* m_host = nullptr;
};

}  // namespace corvane_test
