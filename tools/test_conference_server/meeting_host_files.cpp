// The meeting host's file blocks, file handles and session user IDs (see meeting_host.h).
#include <algorithm>

#include "engine/pdu/session_cache_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "tools/test_conference_server/meeting_host.h"

namespace corvane_test {

namespace {

// Handles a member may take at once.
constexpr uint32 kMaxHandles = 1024;

}  // namespace

// Sends the 1027 that tells a file's owner that the whole block is held; the closing 0 is its
// result. It goes to the command link, as file answers carry no media flag.
void MeetingHost::Confirm(const Member& member, uint16 type, uint32 user, uint32 file, uint32 block) {
  CUcSvrSessSendCacheDataRspn answer(SessionSvrId(type), user, file, block, 0);
  SendTo(member, Encode(answer));
}

// Answers with the URL only when the request asked for one and the test set one for this file and
// block; otherwise it sends the stored bytes. For that second path the block must already be
// stored whole, which both callers make sure of.
void MeetingHost::AnswerBlock(const Member& member, uint16 type, uint32 user, uint32 file, uint32 block,
                              uint32 priority, bool url) {
  auto address = m_urls.find({file, block});
  if (url && address != m_urls.end()) {
    CUcSvrRequestCacheDataRspnEx answer(SessionSvrId(type), user, file, block, address->second);
    SendTo(member, Encode(answer));
    return;
  }
  // The subscripts would create an empty file and block if either were missing, and a file made
  // that way would have no real owner, so this line relies on the caller's check.
  const FileBlockStore::Block& stored = m_files[{type, file}].blocks[block];
  for (const std::string& bytes : BlockAnswers(SessionSvrId(type), user, file, block, priority, &stored.data,
                                               m_pieceLen))
    SendTo(member, bytes);
}

void MeetingHost::DropWaits(uint32 node, const FileKey* key) {
  for (auto it = m_waiting.begin(); it != m_waiting.end();) {
    if (!key || it->first == *key) {
      auto& waits = it->second;
      waits.erase(std::remove_if(waits.begin(), waits.end(), [&](const Wait& w) { return w.node == node; }),
                  waits.end());
    }
    // A list left empty is erased, so a key in m_waiting means that somebody waits; erase hands
    // back the next iterator, which keeps the loop valid.
    it = it->second.empty() ? m_waiting.erase(it) : std::next(it);
  }
}

// Adds one piece to its block. Nothing is answered until the block is complete; then the owner
// gets its confirmation first and the waiting members get the block.
void MeetingHost::StorePiece(Link& link, CUcPduBase& pdu) {
  auto& piece = static_cast<CUcSvrSessSendCacheData&>(pdu);
  uint16 type = 0;
  Member* member = InSession(link, piece.GetUserId(), type, 1022);
  if (!member) return;
  // The session type is part of the key, so the same handle in two sessions names two files.
  const FileKey key{type, piece.GetFileHandle()};
  File& file = m_files[key];
  // No blocks means the entry was made just now by the subscript above, so the sender becomes the
  // owner.
  if (file.blocks.empty()) file.owner = member->node;
  // A file has one owner: only it stores its blocks.
  if (file.owner != member->node) return Refuse(link, 1022);
  FileBlockStore::Block& block = file.blocks[piece.GetBlockId()];
  const std::string bytes = piece.GetData() ? piece.GetData()->FlattenPackage() : std::string();
  if (!block.Add(piece.GetOffset(), piece.GetBlockLength(), bytes)) {
    // A refused first piece must leave no trace: an empty block or file kept here would count as
    // stored and bind the file to this sender. A block that already holds data stays.
    if (block.data.empty() && !block.complete) file.blocks.erase(piece.GetBlockId());
    if (file.blocks.empty()) m_files.erase(key);
    return Refuse(link, 1022);
  }
  // This is the session user ID, while the file's owner is a node; the ownership checks compare
  // the node.
  block.owner = piece.GetUserId();
  if (!block.complete) return;
  Confirm(*member, type, piece.GetUserId(), piece.GetFileHandle(), piece.GetBlockId());
  // Those who asked before the block was there get it now.
  auto waiting = m_waiting.find(key);
  if (waiting == m_waiting.end()) return;
  // The served requests are copied out and taken off the list before anything is sent, so the
  // sending loop does not depend on iterators into m_waiting.
  std::vector<Wait> served;
  auto& waits = waiting->second;
  for (auto it = waits.begin(); it != waits.end();) {
    if (it->block == piece.GetBlockId()) {
      served.push_back(*it);
      it = waits.erase(it);
    } else {
      ++it;
    }
  }
  if (waits.empty()) m_waiting.erase(waiting);
  for (const Wait& w : served)
    if (const Member* asker = ByNode(w.node))
      AnswerBlock(*asker, type, w.user, piece.GetFileHandle(), piece.GetBlockId(), w.priority, w.url);
}

// Serves 1024 and 1035 alike: answers at once when the block is whole or a URL applies, else
// queues the request, even for a file that nobody has begun to store.
void MeetingHost::RequestBlock(Link& link, uint32 first, uint32 file, uint32 block, uint32 priority, bool url,
                               uint16 what) {
  uint16 type = 0;
  Member* member = InSession(link, first, type, what);
  if (!member) return;
  auto stored = m_files.find({type, file});
  // A block with only some of its pieces counts as missing here, so its asker waits for the last
  // piece.
  const bool whole = stored != m_files.end() && stored->second.blocks.count(block) &&
                     stored->second.blocks.at(block).complete;
  if (whole || (url && m_urls.count({file, block})))
    return AnswerBlock(*member, type, first, file, block, priority, url);
  auto& waits = m_waiting[{type, file}];
  // The earlier entry stands as it was, with its own priority and URL choice.
  for (const Wait& w : waits)
    if (w.node == member->node && w.block == block) return;  // asked again: once is enough
  waits.push_back(Wait{member->node, first, block, priority, url});
}

void MeetingHost::InstallFiles(CTestConferenceServer& server) {
  server.On(1022, [this](Link& link, CUcPduBase& pdu) { StorePiece(link, pdu); });
  server.On(1024, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRequestCacheDataRqst&>(pdu);
    RequestBlock(link, rq.GetUserId(), rq.GetFileHandle(), rq.GetBlockId(), rq.GetPriority(), false, 1024);
  });
  server.On(1035, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRequestCacheDataRqstEx&>(pdu);
    RequestBlock(link, rq.GetUserId(), rq.GetFileHandle(), rq.GetBlockId(), rq.GetPriority(), true, 1035);
  });
  server.On(1025, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrCancelRequestCacheDataRqst&>(pdu);
    uint16 type = 0;
    if (Member* member = InSession(link, rq.GetUserId(), type, 1025)) {
      const FileKey key{type, rq.GetFileHandle()};
      DropWaits(member->node, &key);
    }
  });
  server.On(1023, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrCancelCacheDataRqst&>(pdu);
    uint16 type = 0;
    Member* member = InSession(link, rq.GetUserId(), type, 1023);
    if (!member) return;
    auto file = m_files.find({type, rq.GetFileHandle()});
    if (file == m_files.end()) return;
    if (file->second.owner != member->node) return Refuse(link, 1023);
    m_files.erase(file);
    // Members waiting for blocks of the cancelled file are dropped from the list and sent nothing.
    m_waiting.erase({type, rq.GetFileHandle()});
  });
  server.On(1032, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrCacheDataQueryRqst&>(pdu);
    uint16 type = 0;
    Member* member = InSession(link, rq.GetUserId(), type, 1032);
    if (!member) return;
    auto file = m_files.find({type, rq.GetFileHandle()});
    // A query about a block that is unknown, incomplete or another member's gets no answer;
    // silence means not confirmed.
    if (file == m_files.end() || file->second.owner != member->node) return;
    auto block = file->second.blocks.find(rq.GetBlockId());
    if (block != file->second.blocks.end() && block->second.complete)
      Confirm(*member, type, rq.GetUserId(), rq.GetFileHandle(), rq.GetBlockId());
  });
  server.On(1020, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSessAFHandleRqst&>(pdu);
    uint16 type = 0;
    Member* member = InSession(link, rq.GetFirstId(), type, 1020);
    if (!member) return;
    // A request for 0 handles gets 1, and one for 5000 gets 1024.
    const uint32 count = std::clamp<uint32>(rq.GetHandleNum(), 1, kMaxHandles);
    // The answer carries the first handle and the count, so it is built before the counter moves.
    // From 0x1000, a request for 16 gets 0x1000 to 0x100F and the next one starts at 0x1010. One
    // counter serves all sessions.
    CUcSvrSessAFHandleRspn answer(SessionSvrId(type), rq.GetFirstId(), m_nextFileHandle, count);
    m_nextFileHandle += count;
    SendTo(*member, Encode(answer));
  });
  server.On(1018, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrQueryUserIdRqst&>(pdu);
    uint16 type = 0;
    Member* member = InSession(link, rq.GetFirstId(), type, 1018);
    if (!member) return;
    // The session user of the member named, or 0 when it is not in the session.
    const Member* named = ByNode(rq.GetQueryId());
    // For node 0x400100 in session type 3 this gives 0x400100 + 0x15 + 3 = 0x400118.
    const uint32 found = named && named->sessions.count(type) ? SessionUser(named->node, type) : 0;
    CUcSvrQueryUserIdRspn answer(SessionSvrId(type), rq.GetFirstId(), rq.GetQueryId(), found);
    SendTo(*member, Encode(answer));
  });
}

}  // namespace corvane_test
