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
#include <vector>

#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class FileBlockStore {
 public:
  struct Block {
    std::string data;
    uint32_t length = 0;  // the block's total length, as its first piece gave it
    uint32_t owner = 0;   // the user id the pieces came with
    bool complete = false;

    // The largest block kept: a first piece that announces more is refused.
    static constexpr uint32_t kMaxLength = 64u << 20;
    // A piece at offset 0 begins the block again; a later one must continue it with the same
    // total length and stay within it. False, and the block unchanged, for any other piece.
    bool Add(uint32_t offset, uint32_t total, const std::string& bytes);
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

// The answers 1028 that carry a block's data to user (from first), cut into pieces of at most
// pieceLen bytes; for a block that is not there (data null), one answer without data.
std::vector<std::string> BlockAnswers(uint32_t first, uint32_t user, uint32_t file, uint32_t block,
                                      uint32_t priority, const std::string* data, uint32_t pieceLen);

}  // namespace corvane_test
