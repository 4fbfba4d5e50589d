/*
 * Collects uploaded blocks piece by piece and serves them again by file handle and block ID.
 * Uploads pass through Store into Block::Add, and Put enters a finished block directly; both fill
 * m_blocks, from which requests are answered. Only a complete block is confirmed or sent, so a
 * half-uploaded one looks absent to a requester.
 */
#include "tools/test_conference_server/file_block_store.h"

#include <algorithm>
#include <iterator>

#include "engine/pdu/session_cache_pdu.h"

namespace corvane_test {

// Replaces the data of a block already there but leaves its owner; a new entry has owner 0.
void FileBlockStore::Put(uint32_t file, uint32_t block, const std::string& data) {
  Block& b = m_blocks[{file, block}];
  b.data = data;
  b.length = static_cast<uint32_t>(data.size());
  b.complete = true;
}

void FileBlockStore::Install(CTestConferenceServer& server) {
  server.On(1022, [this](CTestConferenceServer::Link& link, CUcPduBase& pdu) { Store(link, pdu); });
  server.On(1032, [this](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrCacheDataQueryRqst&>(pdu);
    ++m_queries;
    // An unknown or incomplete block gets no reply at all, though the query is still counted.
    auto it = m_blocks.find({rq.GetFileHandle(), rq.GetBlockId()});
    if (!m_confirm || it == m_blocks.end() || !it->second.complete) return;
    CUcSvrSessSendCacheDataRspn answer(0, rq.GetUserId(), rq.GetFileHandle(), rq.GetBlockId(), 0);
    link.Send(answer);
  });
  server.On(1023, [this](CTestConferenceServer::Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrCancelCacheDataRqst&>(pdu);
    ++m_cancels;
    // The key begins with the file handle, so this drops every block of the file. URLs set for the
    // file stay.
    for (auto it = m_blocks.begin(); it != m_blocks.end();)
      it = it->first.first == rq.GetFileHandle() ? m_blocks.erase(it) : std::next(it);
  });
  server.On(1024, [this](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRequestCacheDataRqst&>(pdu);
    Answer(link, rq.GetUserId(), rq.GetFileHandle(), rq.GetBlockId(), rq.GetPriority());
  });
  server.On(1035, [this](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRequestCacheDataRqstEx&>(pdu);
    auto url = m_urls.find({rq.GetFileHandle(), rq.GetBlockId()});
    if (url == m_urls.end()) {
      Answer(link, rq.GetUserId(), rq.GetFileHandle(), rq.GetBlockId(), rq.GetPriority());
      return;
    }
    // Counted here because this path does not go through Answer, which counts its own requests.
    ++m_requests;
    CUcSvrRequestCacheDataRspnEx answer(0, rq.GetUserId(), rq.GetFileHandle(), rq.GetBlockId(), url->second);
    link.Send(answer);
  });
}

// With a total of 10, six bytes at offset 0 and then four at offset 6 complete the block. A total
// of 0 is complete at once. Since data never grows past length, the subtraction in the bounds
// check cannot wrap.
bool FileBlockStore::Block::Add(uint32_t offset, uint32_t total, const std::string& bytes) {
  if (offset == 0) {
    if (total > kMaxLength || bytes.size() > total) return false;
    *this = Block{};
    length = total;
  } else if (complete || offset != data.size() || total != length || bytes.size() > length - data.size()) {
    return false;
  }
  data += bytes;
  complete = data.size() == length;
  return true;
}

std::vector<std::string> BlockAnswers(uint32_t first, uint32_t user, uint32_t file, uint32_t block,
                                      uint32_t priority, const std::string* data, uint32_t pieceLen) {
  std::vector<std::string> out;
  auto encode = [&](CUcSvrRequestCacheDataRspn& answer) {
    CDataPackage pkg(static_cast<unsigned>(answer.GetLength()));
    if (answer.Encode(pkg) == 0) out.push_back(pkg.FlattenPackage());
  };
  if (!data) {
    CDataPackage none(0);
    CUcSvrRequestCacheDataRspn answer(first, user, file, block, 0, 0, none, 1, static_cast<CRPriority>(priority));
    encode(answer);
    return out;
  }
  // A length of 0 would never advance the offset and the loop would not end.
  if (pieceLen == 0) pieceLen = 1;
  uint32_t offset = 0;
  // The body runs at least once, so an empty block still gets one answer, with result 0 unlike the
  // missing block's 1. At 16384 bytes a piece, 40000 bytes go out as 16384, 16384 and 7232.
  do {
    const uint32_t len = std::min<uint32_t>(pieceLen, static_cast<uint32_t>(data->size()) - offset);
    CDataPackage piece(len, data->data() + offset, CDataPackage::DONT_DELETE, len);
    CUcSvrRequestCacheDataRspn answer(first, user, file, block, offset, static_cast<uint32_t>(data->size()), piece,
                                      0, static_cast<CRPriority>(priority));
    encode(answer);
    offset += len;
  } while (offset < data->size());
  return out;
}

void FileBlockStore::Store(CTestConferenceServer::Link& link, CUcPduBase& pdu) {
  auto& piece = static_cast<CUcSvrSessSendCacheData&>(pdu);
  // This creates the entry even if the piece is then refused; it stays incomplete and so counts as
  // absent.
  Block& b = m_blocks[{piece.GetFileHandle(), piece.GetBlockId()}];
  const std::string bytes = piece.GetData() ? piece.GetData()->FlattenPackage() : std::string();
  if (!b.Add(piece.GetOffset(), piece.GetBlockLength(), bytes)) {
    ++m_outOfOrderPieces;
    return;
  }
  // Set after Add, because a piece at offset 0 resets the whole block, its owner included.
  if (piece.GetOffset() == 0) b.owner = piece.GetUserId();
  if (!b.complete) return;
  if (!m_confirm) return;
  CUcSvrSessSendCacheDataRspn answer(0, b.owner, piece.GetFileHandle(), piece.GetBlockId(), 0);
  link.Send(answer);
}

void FileBlockStore::Answer(CTestConferenceServer::Link& link, uint32_t user, uint32_t file, uint32_t block,
                            uint32_t priority) {
  ++m_requests;
  auto it = m_blocks.find({file, block});
  const bool whole = it != m_blocks.end() && it->second.complete;
  for (const std::string& bytes : BlockAnswers(0, user, file, block, priority, whole ? &it->second.data : nullptr,
                                               m_pieceLen))
    link.SendBytes(bytes);
}

}  // namespace corvane_test
