// ChatCacheService: the chat session's (type 4) cache of earlier messages for the meeting tests,
// over a MeetingHost. It keeps the last 100 public chat messages (session data with the chat data
// bit 0x4000 on the session's default channel holding an "ems" document, from a member in its own
// name) and hands them to a member right after its chat registration is answered: one
// pdu_chat_prev_mess from the session's root server (so the member reads sender 0) to its session
// user, without the chat data bit. The record is written byte by byte here, independently of the
// engine's chat module: version 1, type 0x0103, a u16 count, then per entry a u32 sequence number
// and the message as a u16-length string.
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// test owns, after the host; both must outlive the server's use of it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class ChatCacheService {
 public:
  static constexpr uint16 kChatSession = 4;
  static constexpr size_t kKept = 100;
  static constexpr uint16 kCacheFlag = 1;

  void Install(CTestConferenceServer& server, MeetingHost& host);

  // The cache record of these messages (oldest first), numbered from first.
  static std::string Record(const std::deque<std::string>& messages, uint32_t first);

  const std::deque<std::string>& Kept() const { return m_kept; }
  uint32_t m_sent = 0;  // cache records handed out

 private:
  void Keep(CTestConferenceServer::Link& link, CUcPduBase& pdu);
  void SendCache(CTestConferenceServer::Link& link, CUcPduBase& pdu);

  CTestConferenceServer* m_server = nullptr;
  MeetingHost* m_host = nullptr;
  std::deque<std::string> m_kept;
  uint32_t m_dropped = 0;  // messages pushed out of the cache, for the entries' numbers
};

}  // namespace corvane_test
