#include "tools/test_conference_server/file_block_store.h"

#include <algorithm>
#include <iterator>

#include "engine/pdu/session_cache_pdu.h"

namespace corvane_test {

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
    auto it = m_blocks.find({rq.GetFileHandle(), rq.GetBlockId()});
    if (!m_confirm || it == m_blocks.end() || !it->second.complete) return;
    CUcSvrSessSendCacheDataRspn answer(0, rq.GetUserId(), rq.GetFileHandle(), rq.GetBlockId(), 0);
    link.Send(answer);
  });
  server.On(1023, [this](CTestConferenceServer::Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrCancelCacheDataRqst&>(pdu);
    ++m_cancels;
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
    ++m_requests;
    CUcSvrRequestCacheDataRspnEx answer(0, rq.GetUserId(), rq.GetFileHandle(), rq.GetBlockId(), url->second);
    link.Send(answer);
  });
}

void FileBlockStore::Store(CTestConferenceServer::Link& link, CUcPduBase& pdu) {
  auto& piece = static_cast<CUcSvrSessSendCacheData&>(pdu);
  Block& b = m_blocks[{piece.GetFileHandle(), piece.GetBlockId()}];
  const std::string bytes = piece.GetData() ? piece.GetData()->FlattenPackage() : std::string();
  if (piece.GetOffset() == 0) {
    b = Block{};
    b.length = piece.GetBlockLength();
    b.owner = piece.GetUserId();
  } else if (b.complete || piece.GetOffset() != b.data.size() || piece.GetBlockLength() != b.length) {
    ++m_outOfOrderPieces;
    return;
  }
  b.data += bytes;
  if (b.data.size() < b.length) return;
  b.complete = true;
  if (!m_confirm) return;
  CUcSvrSessSendCacheDataRspn answer(0, b.owner, piece.GetFileHandle(), piece.GetBlockId(), 0);
  link.Send(answer);
}

void FileBlockStore::Answer(CTestConferenceServer::Link& link, uint32_t user, uint32_t file, uint32_t block,
                            uint32_t priority) {
  ++m_requests;
  auto it = m_blocks.find({file, block});
  if (it == m_blocks.end() || !it->second.complete) {
    CDataPackage none(0);
    CUcSvrRequestCacheDataRspn answer(0, user, file, block, 0, 0, none, 1, static_cast<CRPriority>(priority));
    link.Send(answer);
    return;
  }
  const std::string& data = it->second.data;
  uint32_t offset = 0;
  do {
    const uint32_t len = std::min<uint32_t>(m_pieceLen, static_cast<uint32_t>(data.size()) - offset);
    CDataPackage piece(len, data.data() + offset, CDataPackage::DONT_DELETE, len);
    CUcSvrRequestCacheDataRspn answer(0, user, file, block, offset, static_cast<uint32_t>(data.size()), piece, 0,
                                      static_cast<CRPriority>(priority));
    link.Send(answer);
    offset += len;
  } while (offset < data.size());
}

}  // namespace corvane_test
