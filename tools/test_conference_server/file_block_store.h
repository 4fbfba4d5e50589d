// The scripted peer's file-block store: keeps the blocks a client stores with 1022 pieces and
// confirms each complete one with 1027 (again on a query 1032), answers a block request 1024
// with the block in 1028 pieces and 1035 with a 1036 URL when the test named one for the block
// (else with pieces as for 1024), and drops a file on 1023. A test can hold back confirms,
// preload blocks, change the piece length, and read what arrived.
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// test owns; the store must outlive the server's use of it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class FileBlockStore {
 public:
  struct Block {
    std::string data;
    uint32_t length = 0;  // the block's total length, as its first piece gave it
    uint32_t owner = 0;   // the user id the pieces came with
    bool complete = false;
  };
  using Key = std::pair<uint32_t, uint32_t>;  // file handle, block id

  // Installs the handlers into server (replacing any of the same types).
  void Install(CTestConferenceServer& server);

  // A complete block the store answers requests for.
  void Put(uint32_t file, uint32_t block, const std::string& data);
  // Requests 1035 for this block are answered with the URL.
  void SetUrl(uint32_t file, uint32_t block, const std::string& url) { m_urls[{file, block}] = url; }

  bool m_confirm = true;         // confirm complete blocks (and queries)
  uint32_t m_pieceLen = 0x4000;  // length of the 1028 pieces sent
  std::map<Key, Block> m_blocks;
  std::map<Key, std::string> m_urls;
  int m_outOfOrderPieces = 0;  // 1022 pieces that did not continue their block
  int m_queries = 0;
  int m_requests = 0;
  int m_cancels = 0;

 private:
  void Store(CTestConferenceServer::Link& link, CUcPduBase& pdu);
  void Answer(CTestConferenceServer::Link& link, uint32_t user, uint32_t file, uint32_t block, uint32_t priority);
};

}  // namespace corvane_test
