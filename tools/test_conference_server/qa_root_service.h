// QaRootService: the root server of the questions-and-answers session (type 5) for the meeting
// tests, over a MeetingHost. A question (0x501) sent to the session's root server gets the next
// serial number (from 1) and goes to every member of the session on its channel; a report of the
// highest serial a client holds (0x509) is answered to that client with the history (0x508): the
// numbered questions above that serial and the answers, publications and commands on them that
// hosts, presenters and panelists sent over the session's channel since, in order,
// zlib-compressed. Everything else goes on to
// the host's relay. The messages are read and written byte by byte here, independently of the
// engine's codecs.
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// test owns, after the host; both must outlive the server's use of it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/root_session_sender.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class QaRootService {
 public:
  static constexpr uint16 kQaSession = 5;

  void Install(CTestConferenceServer& server, MeetingHost& host);

  // The root server's work without the links: a question numbered (empty when the bytes are no
  // question), a message seen on the channel, and the 0x508 for a client holding up to maxSerial.
  std::string Number(const std::string& question);
  void Seen(const std::string& message);
  std::string History(uint32_t maxSerial) const;

  std::vector<std::string> m_requests;  // "question <serial>", "report <serial>"

 private:
  MeetingHost* m_host = nullptr;
  RootSessionSender m_sender{kQaSession};
  uint32_t m_nextSerial = 1;
  std::vector<std::pair<uint32_t, std::string>> m_log;  // the serial each message is about
};

}  // namespace corvane_test
