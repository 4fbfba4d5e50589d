// DocRootService: the root server of the document session (type 3) for the meeting tests, over a
// MeetingHost. Session data addressed to the session's root server is answered here, the rest
// goes on to the host: a handle request (517 with handle 0) gets a handle of its own back to the
// asker; a whiteboard request (519, or 520 when no whiteboard was made yet) becomes a document
// record of one page (id 1, 800x600) owned by the asker, on the session channel to every member;
// a save request (515 code 4) is answered with success (515 code 5) on the session channel. The
// records are written byte by byte here, independently of the engine's encoders.
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// test owns, after the host; both must outlive the server's use of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/test_conference_server/file_block_store.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/root_session_sender.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class DocRootService {
 public:
  static constexpr uint16 kDocSession = 3;

  void Install(CTestConferenceServer& server, MeetingHost& host);

  // A converted upload (doc_root_publish.cpp): a document record owned by the uploader with one
  // page record per page (page IDs are positions), sent to every member, after each page's bytes
  // went into the store as a server-owned block (file: the document ID, block: the page ID).
  // Returns the document ID.
  struct PublishedPage {
    uint32 widthPt = 0;
    uint32 heightPt = 0;
    std::string bytes;
  };
  uint32 Publish(const std::string& name, uint64_t owner, uint32 docType, const std::vector<PublishedPage>& pages,
                 FileBlockStore& store);

  uint32 m_nextHandle = 1000;           // the next handle granted or given to a whiteboard
  std::vector<std::string> m_requests;  // "apply", "wb <name>", "wbonce <name>", "save <doc>"

 private:
  void Answer(const MeetingHost::Member& asker, uint32 askerUser, const std::string& record);
  void ToSession(const std::string& record);

  MeetingHost* m_host = nullptr;
  bool m_haveBoard = false;
  RootSessionSender m_sender{kDocSession};
};

}  // namespace corvane_test
