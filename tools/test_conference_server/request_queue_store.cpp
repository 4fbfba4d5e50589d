/*
 * Turns decoded room-module messages into changes of in-memory queues and into the answers a
 * client expects. Receive unpacks the 3010 body, Handle picks a function by message type, and that
 * function adds a line to m_requests before it sends anything. Once queues exist, a change to
 * their entries or current entry is followed by Publish, with AutoSelect run first where a vacancy
 * may be filled. Direct answers go to the sender, while notices and publications go to
 * m_channelAll.
 */
#include "tools/test_conference_server/request_queue_store.h"

#include <algorithm>

#include "engine/base/result_codes.h"

namespace corvane_test {
namespace {

std::string N(int64_t v) {
  return std::to_string(v);
}

// User 7 with parameter 0, ID 0-1, text hi and type 2 gives u7:p0:0-1:hi:t2. For a new entry the
// ID shown is the one the client sent, because the store assigns its own only after logging.
std::string Text(const CSequenceData& e) {
  return "u" + N(e.m_dwUserId) + ":p" + N(e.m_nParam) + ":" + e.m_strId + ":" + e.m_strText + ":t" +
         N(static_cast<uint32>(e.m_nType));
}

// Entries of type 1 stand outside the limits: they are neither refused for them nor counted
// against other entries.
bool Counts(const CSequenceData& e) {
  return static_cast<uint32>(e.m_nType) != 1;
}

}  // namespace

void RequestQueueStore::Install(CTestConferenceServer& server, uint32 channelAll) {
  m_server = &server;
  m_channelAll = channelAll;
  // The carrier's first ID serves as the sender, and so becomes the destination of the direct
  // answers.
  server.On(3010, [this](CTestConferenceServer::Link&, CUcPduBase& pdu) {
    auto& carrier = static_cast<CUcRoomAppDataBase&>(pdu);
    Receive(carrier.GetFirstId(), carrier);
  });
}

int RequestQueueStore::Receive(uint32 sender, CUcRoomAppDataBase& carrier) {
  CUcRoomModulePduBase* raw = nullptr;
  int rv = carrier.GetData() ? CUcRoomModulePduBase::DecodePdu(*carrier.GetData(), raw) : RV_ERROR_FAILURE;
  CSmartPointer<CUcRoomModulePduBase> module(raw);
  if (rv != 0 || !module) {
    // A decoder that reports 0 but yields no module still counts as a failure, so a 0 from Receive
    // means that Handle ran. It does not mean that the request was granted.
    rv = rv ? rv : RV_ERROR_FAILURE;
    m_requests.push_back("undecodable " + N(rv));
    return rv;
  }
  Handle(sender, *module);
  return 0;
}

int RequestQueueStore::Announce(uint32 dst) {
  if (m_queues.empty()) return -1;
  std::vector<CSequenceInfo> infos;
  // The copied settings are all that a latecomer gets here; entries reach it through a 30 request
  // or the next publication.
  for (const Queue& q : m_queues) infos.push_back(q.info);
  CUcRoomModuleCreateSequencenotify notify(static_cast<int>(infos.size()), infos.data());
  return Send(notify, dst);
}

// The index comes straight from the client, so callers must test for null. The pointer refers into
// m_queues and stops being valid when CreateQueues rebuilds that vector.
RequestQueueStore::Queue* RequestQueueStore::At(int index) {
  return index >= 0 && index < static_cast<int>(m_queues.size()) ? &m_queues[static_cast<size_t>(index)] : nullptr;
}

// Moves the head entry rather than copying it: with no current entry, entries 0-1 and 0-2 become
// current 0-1 and entries 0-2. The chosen entry thus no longer counts towards the queue's limits.
void RequestQueueStore::AutoSelect(Queue& q) {
  if (q.paused || !q.current.empty() || q.entries.empty()) return;
  q.current.push_back(q.entries.front());
  q.entries.erase(q.entries.begin());
}

void RequestQueueStore::Publish(int index) {
  Queue* q = At(index);
  if (!q) return;
  // These pointers refer to the queue's own elements, so the queue must not change until Send has
  // encoded the publication. The count passed below leaves out the current entry, which travels
  // separately.
  std::vector<CSequenceData*> entries;
  for (CSequenceData& e : q->entries) entries.push_back(&e);
  CSequenceData* current = q->current.empty() ? nullptr : &q->current.front();
  CUcRoomModuleSequencePublish publish(index, entries, current, static_cast<int>(entries.size()),
                                       current ? current->m_dwUserId : 0);
  Send(publish, m_channelAll);
}

void RequestQueueStore::Handle(uint32 sender, CUcRoomModulePduBase& pdu) {
  const std::string head = N(pdu.GetType()) + " " + N(sender);
  // The functions downcast with static_cast on the strength of this number alone. A type routed to
  // the wrong function would be read as a different class.
  switch (pdu.GetType()) {
    case 11:
      return CreateQueues(head, pdu);
    case 30:
      return RegisterQueue(head, sender, pdu);
    case 34:
      return RequestEntry(head, sender, pdu);
    case 35:
    case 45:
      return CancelOrMoveFirst(head, pdu);
    case 36:
    case 38:
    case 39:
      return ClearPauseOrResume(head, sender, pdu);
    case 37:
      return CancelUsersEntries(head, pdu);
    case 40:
    case 46:
      return SelectCurrent(head, pdu);
    case 41:
      return UnselectCurrent(head, pdu);
    case 51:
      return ConfirmRemoval(head, pdu);
    default:
      m_requests.push_back(head + " unexpected");
      return;
  }
}

// The host creates the queues, announced to all.
void RequestQueueStore::CreateQueues(const std::string& head, CUcRoomModulePduBase& pdu) {
  auto& rq = static_cast<CUcRoomModuleCreateSequenceRqst&>(pdu);
  std::string text = head + " n=" + N(rq.GetCount());
  // A repeated creation discards the earlier queues together with their entries, and ID numbering
  // starts again at 1.
  m_queues.clear();
  for (int i = 0; i < rq.GetCount(); ++i) {
    const CSequenceInfo& info = rq.GetSettings()[i];
    text += " " + N(info.m_nMaxSequenceNum) + "/" + N(info.m_nMaxSequencePerUser);
    m_queues.push_back(Queue{info, {}, {}, false, 1});
  }
  m_requests.push_back(text);
  CUcRoomModuleCreateSequencenotify notify(rq.GetCount(), rq.GetSettings());
  Send(notify, m_channelAll);
}

// A member asks for a queue's entries.
void RequestQueueStore::RegisterQueue(const std::string& head, uint32 sender, CUcRoomModulePduBase& pdu) {
  auto& rq = static_cast<CUcRoomModultRegisterSequenceRqst&>(pdu);
  m_requests.push_back(head + " idx=" + N(rq.GetSequenceIndex()) + " user=" + N(rq.GetUserId()));
  Queue* q = At(rq.GetSequenceIndex());
  std::vector<CSequenceData*> entries;
  CSequenceData* current = nullptr;
  if (q) {
    for (CSequenceData& e : q->entries) entries.push_back(&e);
    current = q->current.empty() ? nullptr : &q->current.front();
  }
  // An index out of range still gets an answer, with the failure code, no entries and no current
  // entry.
  CUcRoomModuleRegisterSequenceRspn answer(rq.GetSequenceIndex(), q ? 0 : RV_ERROR_FAILURE, entries, current, 1);
  Send(answer, sender);
}

// An entry asked for oneself or for another user, within the queue's limits.
void RequestQueueStore::RequestEntry(const std::string& head, uint32 sender, CUcRoomModulePduBase& pdu) {
  auto& rq = static_cast<CUcRoomModuleReqestforotherSequencerqst&>(pdu);
  const int index = rq.GetSequenceIndex();
  CSequenceData entry = rq.GetEntry();
  m_requests.push_back(head + " idx=" + N(index) + " by=" + N(rq.GetRequesterId()) +
                       " first=" + N(rq.GetForceFirst()) + " " + Text(entry));
  Queue* q = At(index);
  int result = q ? 0 : RV_ERROR_FAILURE;
  // Forced requests and type 1 entries skip both limits.
  if (q && Counts(entry) && !rq.GetForceFirst()) {
    auto counted = std::count_if(q->entries.begin(), q->entries.end(), Counts);
    auto own = std::count_if(q->entries.begin(), q->entries.end(), [&](const CSequenceData& e) {
      return Counts(e) && e.m_dwUserId == entry.m_dwUserId;
    });
    // The counts are taken before insertion. With a maximum of 3, the third counted entry finds 2
    // and is accepted, and the fourth finds 3 and is refused. The current entry is not in entries,
    // so its user may queue again up to the full personal limit.
    if (counted >= q->info.m_nMaxSequenceNum || own >= q->info.m_nMaxSequencePerUser) result = RV_ERROR_FAILURE;
  }
  CUcRoomModuleRequestSequencerspn answer(index, result);
  Send(answer, sender);
  if (result != 0) return;
  // Replaces the client's ID with the store's own: queue 2 with nextId 5 gives 2-5. Refused
  // requests have returned by now and use up no number.
  entry.m_strId = N(index) + "-" + N(q->nextId++);
  // A forced entry goes ahead of the waiting ones but does not displace the current entry.
  if (rq.GetForceFirst())
    q->entries.insert(q->entries.begin(), entry);
  else
    q->entries.push_back(entry);
  if (entry.m_dwUserId != rq.GetRequesterId()) {
    CUcRoomModuleRequestforOtherSequenceRspn notice(index, rq.GetRequesterId(), entry, 0);
    Send(notice, m_channelAll);
  }
  // Choosing before publishing lets an entry added to an idle queue appear as current in its first
  // publication.
  AutoSelect(*q);
  Publish(index);
}

// An entry cancelled (35) or moved to the head (45).
void RequestQueueStore::CancelOrMoveFirst(const std::string& head, CUcRoomModulePduBase& pdu) {
  // Types 35 and 45 are separate classes with like-named accessors, so the type must decide the
  // cast before either is read.
  const int index = pdu.GetType() == 35 ? static_cast<CUcRoomModulecancelSequencerqst&>(pdu).GetSequenceIndex()
                                        : static_cast<CUcRoomModuleSetSequenceFirst&>(pdu).GetSequenceIndex();
  const std::string id = pdu.GetType() == 35 ? static_cast<CUcRoomModulecancelSequencerqst&>(pdu).GetText()
                                             : static_cast<CUcRoomModuleSetSequenceFirst&>(pdu).GetText();
  m_requests.push_back(head + " idx=" + N(index) + " id=" + id);
  Queue* q = At(index);
  if (!q) return;
  auto it = std::find_if(q->entries.begin(), q->entries.end(),
                         [&](const CSequenceData& e) { return e.m_strId == id; });
  if (pdu.GetType() == 35) {
    if (it != q->entries.end()) q->entries.erase(it);
    // The ID may belong to the current entry, which is kept apart from the waiting ones.
    // Cancelling current 0-1 while 0-2 waits makes 0-2 current, unless the choice is paused.
    if (!q->current.empty() && q->current.front().m_strId == id) q->current.clear();
    AutoSelect(*q);
  } else if (it != q->entries.end()) {
    // Rotating from the start through this one element brings it to the head and keeps the others
    // in order: a, b, c with c chosen becomes c, a, b.
    std::rotate(q->entries.begin(), it, it + 1);
    CUcRoomModuleSetSequencefirstNotify notice(index, 1, id);
    Send(notice, m_channelAll);
  }
  // Reached for an unknown ID too, so the client gets the unchanged queue.
  Publish(index);
}

// A queue cleared (36), its automatic choice paused (38) or resumed (39).
void RequestQueueStore::ClearPauseOrResume(const std::string& head, uint32 sender, CUcRoomModulePduBase& pdu) {
  const int index = pdu.GetType() == 36   ? static_cast<CUcRoomModulecancelallsequencerqst&>(pdu).GetSequenceIndex()
                    : pdu.GetType() == 38 ? static_cast<CUcRoomModulepauseautoselectrqst&>(pdu).GetSequenceIndex()
                                          : static_cast<CUcRoomModuleresumeautoselectrqst&>(pdu).GetSequenceIndex();
  m_requests.push_back(head + " idx=" + N(index));
  Queue* q = At(index);
  if (!q) return;
  if (pdu.GetType() == 36) {
    // Only waiting entries go; the current one stays.
    q->entries.clear();
  } else if (pdu.GetType() == 38) {
    q->paused = true;
    CUcRoomModulepauseautoselectrspn answer(index);
    Send(answer, sender);
    // Pausing alters neither the entries nor the current one, so nothing is published.
    return;
  } else {
    q->paused = false;
    CUcRoomModuleresumeautoselectrspn answer(index);
    Send(answer, sender);
    AutoSelect(*q);
  }
  Publish(index);
}

// One user's entries cancelled.
void RequestQueueStore::CancelUsersEntries(const std::string& head, CUcRoomModulePduBase& pdu) {
  auto& rq = static_cast<CUcRoomModulecancelothersequencerqst&>(pdu);
  const int index = rq.GetSequenceIndex();
  m_requests.push_back(head + " idx=" + N(index) + " user=" + N(rq.GetUserId()));
  Queue* q = At(index);
  if (!q) return;
  // The copies keep the removed entries available for the notice after they are erased from the
  // queue. The user's current entry is left alone, so no vacancy arises for AutoSelect.
  std::vector<CSequenceData> removed;
  for (auto it = q->entries.begin(); it != q->entries.end();) {
    if (it->m_dwUserId == rq.GetUserId()) {
      removed.push_back(*it);
      it = q->entries.erase(it);
    } else {
      ++it;
    }
  }
  // With nothing removed the notice still goes out, with count 0 and a null pointer, as front must
  // not be called on an empty vector.
  CUcRoomModuleCancelOtherSequenceRspn notice(index, static_cast<unsigned>(removed.size()),
                                              removed.empty() ? nullptr : &removed.front());
  Send(notice, m_channelAll);
  Publish(index);
}

// An entry chosen as the current one (40), or a new entry made current (46).
void RequestQueueStore::SelectCurrent(const std::string& head, CUcRoomModulePduBase& pdu) {
  int index = 0;
  Queue* q = nullptr;
  std::vector<CSequenceData> chosen;
  if (pdu.GetType() == 40) {
    auto& rq = static_cast<CUcRoomModulemanualselectrqst&>(pdu);
    index = rq.GetSequenceIndex();
    m_requests.push_back(head + " idx=" + N(index) + " user=" + N(rq.GetUserId()) + " id=" + rq.GetText());
    q = At(index);
    if (!q) return;
    auto it = std::find_if(q->entries.begin(), q->entries.end(),
                           [&](const CSequenceData& e) { return e.m_strId == rq.GetText(); });
    // An unknown ID leaves the queue as it was and sends nothing.
    if (it == q->entries.end()) return;
    chosen.push_back(*it);
    q->entries.erase(it);
  } else {
    auto& rq = static_cast<CUcRoomModulemanualselectcurrentrqstex&>(pdu);
    index = rq.GetSequenceIndex();
    m_requests.push_back(head + " idx=" + N(index) + " " + Text(rq.GetEntry()));
    q = At(index);
    if (!q) return;
    chosen.push_back(rq.GetEntry());
    // The supplied entry takes its ID from the same counter as queued ones, so the two kinds
    // cannot share an ID.
    chosen.front().m_strId = N(index) + "-" + N(q->nextId++);
  }
  // Overwrites any previous current entry, which does not return to the waiting ones. A pause does
  // not prevent this choice by hand.
  q->current = chosen;
  CUcRoomModulecurrentselectrspn answer(index, &q->current.front());
  Send(answer, m_channelAll);
  Publish(index);
}

// The current entry removed.
void RequestQueueStore::UnselectCurrent(const std::string& head, CUcRoomModulePduBase& pdu) {
  auto& rq = static_cast<CUcRoomModulemanualunselectcurrentrqst&>(pdu);
  const int index = rq.GetSequenceIndex();
  m_requests.push_back(head + " idx=" + N(index) + " user=" + N(rq.GetUserId()));
  Queue* q = At(index);
  if (!q || q->current.empty()) return;
  // Copied first, because the notice needs the entry after current is cleared.
  CSequenceData removed = q->current.front();
  q->current.clear();
  CUcRoomModulecurrentremoverqst notice(index, &removed);
  Send(notice, m_channelAll);
  // The place is published as empty, since AutoSelect is not run here. A later accepted 34, a 35
  // or a 39 can fill it.
  Publish(index);
}

// The removed entry's user confirms.
void RequestQueueStore::ConfirmRemoval(const std::string& head, CUcRoomModulePduBase& pdu) {
  // The confirmation is only logged: the entry already left the queue when the 41 was handled.
  auto& rq = static_cast<CUcRoomModulecurrentremoveconfirm&>(pdu);
  m_requests.push_back(head + " idx=" + N(rq.GetSequenceIndex()) +
                       (rq.GetEntry() ? " " + Text(*rq.GetEntry()) : std::string(" none")));
}

}  // namespace corvane_test
