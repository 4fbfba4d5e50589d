/*
 * Translates client calls on numbered request queues into room-module messages, and the server's
 * messages into sink events. Outgoing calls mostly pass Check, then SendPdu encodes the message
 * and SendData wraps it for the room to send. Incoming messages enter at OnReceive, which also
 * recounts the queue entries that Request and RequestForOther hold against the limits. Init has to
 * supply the queue settings before an index is accepted, and without a room nothing is sent.
 */
#include "engine/conference/sequence_mgr.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/assert_as.h"

namespace {

// Entries of type 1 do not count towards the limits, which matches the exemption for type 1 in
// Request and RequestForOther.
bool Counts(const CSequenceData& entry) {
  return static_cast<uint32>(entry.m_nType) != 1;
}

}  // namespace

CSequenceMgr::CSequenceMgr(ISequenceRoom* pRoom) : m_pRoom(pRoom) {}

CSequenceMgr::~CSequenceMgr() = default;

// The first call with records fixes the number of queues. A later one may only replace their
// settings, and the counts gathered so far stay. Null or empty input changes nothing and still
// answers 0.
int CSequenceMgr::Init(const CSequenceInfo* infos, int count) {
  if (count <= 0 || !infos) return 0;
  if (m_nNum == 0) {
    m_nNum = count;
    m_infos.assign(infos, infos + count);
    m_nRequestNum.assign(static_cast<size_t>(count), 0);
    m_nTotalNum.assign(static_cast<size_t>(count), 0);
    return 0;
  }
  // The count vectors were sized by the first call, so another number of queues is refused.
  if (count != m_nNum) {
    UC_ASSERT_AS(false, "m_nNum == nNum");
    return RV_ERROR_FAILURE;
  }
  m_infos.assign(infos, infos + count);
  return 0;
}

// 0 stands for no room, so a caller that compares user IDs must check the room itself.
uint32 CSequenceMgr::UserID() const {
  return m_pRoom ? m_pRoom->GetSequenceUserID() : 0;
}

// Guards the calls that use nIndex: a missing room is reported before a bad index, and both
// assert. Callers return its non-zero result unchanged.
int CSequenceMgr::Check(int nIndex) const {
  if (!m_pRoom) {
    UC_ASSERT_AS(false, "m_pRoom");
    return RV_ERROR_WRONG_STATE;
  }
  if (!InRange(nIndex)) {
    UC_ASSERT_AS(false, "nIndex<m_nNum");
    return RV_ERROR_INVALID_ARG;
  }
  return 0;
}

// Tests the room again because not every caller has been through Check, as with the ManualSelect
// that takes a user.
int CSequenceMgr::SendData(CDataPackage& data) {
  if (!m_pRoom) return RV_ERROR_WRONG_STATE;
  CUcRoomAppDataBase carrier(m_pRoom->GetSequenceUserID(), m_pRoom->GetSequenceRoomSvrID(), data);
  CDataPackage pkg(static_cast<unsigned>(carrier.GetLength()));
  int rv = carrier.Encode(pkg);
  if (rv != 0) return rv;
  return m_pRoom->SendSequenceData(pkg, 1);
}

// A message that fails to encode is logged and its error returned; nothing is sent then.
template <class P>
int CSequenceMgr::SendPdu(const P& pdu) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
  int rv = pdu.Encode(pkg);
  if (rv != 0) {
    LOG_THIS_ERROR("CSequenceMgr::SendPdu, can't encode type=" << pdu.GetType() << ", rv=" << rv);
    return rv;
  }
  return SendData(pkg);
}

// Fills only the four fields a request knows; the others keep their defaults.
CSequenceData CSequenceMgr::Entry(DWORD userId, SequenceType type, const std::string& desc, int param) {
  CSequenceData entry;
  entry.m_nType = type;
  entry.m_dwUserId = userId;
  entry.m_strText = desc;
  entry.m_nParam = param;
  return entry;
}

// Counts the entries that matter for the limits, skipping null ones. For user 5 and the entries
// (user 5, type 0), (user 5, type 1), (user 9, type 0), the total is 2 and own becomes 1. A null
// own is allowed.
int CSequenceMgr::Counted(const std::vector<CSequenceData*>& entries, uint32 userId, int* own) {
  int total = 0;
  int mine = 0;
  for (const CSequenceData* e : entries) {
    if (!e || !Counts(*e)) continue;
    ++total;
    if (e->m_dwUserId == userId) ++mine;
  }
  if (own) *own = mine;
  return total;
}

// The answer arrives later as message 31, which brings the queue's entries.
int CSequenceMgr::Register(int nIndex) {
  if (int rv = Check(nIndex)) return rv;
  return SendPdu(CUcRoomModultRegisterSequenceRqst(nIndex, UserID()));
}

int CSequenceMgr::Request(int nIndex, SequenceType type, const std::string& desc, BOOL bForceFirst, int param) {
  if (int rv = Check(nIndex)) return rv;
  const CSequenceInfo& info = m_infos[nIndex];
  // Refused locally once either limit is reached: with 1 allowed per user and 1 already queued, a
  // second request fails, unless it is forced to the front or has type 1. Sending does not raise
  // the counts; they change when the server's lists arrive.
  if (static_cast<uint32>(type) != 1 && !bForceFirst &&
      (m_nRequestNum[nIndex] >= info.m_nMaxSequencePerUser || m_nTotalNum[nIndex] >= info.m_nMaxSequenceNum)) {
    LOG_THIS_WARN("CSequenceMgr::Request, Error, bForceFirst "
                  << unsigned(bForceFirst) << ", request=" << m_nRequestNum[nIndex] << ", total=" << m_nTotalNum[nIndex]
                  << ", perUser=" << info.m_nMaxSequencePerUser << ", max=" << info.m_nMaxSequenceNum
                  << ", type=" << static_cast<uint32>(type));
    return RV_ERROR_FAILURE;
  }
  // The same message as in RequestForOther, with the own user both as sender and as owner of the
  // entry.
  CUcRoomModuleReqestforotherSequencerqst rqst(nIndex, UserID(), Entry(UserID(), type, desc, param),
                                               bForceFirst ? 1 : 0);
  return SendPdu(rqst);
}

int CSequenceMgr::RequestForOther(int nIndex, DWORD userId, SequenceType type, const std::string& desc,
                                  BOOL bForceFirst, int param) {
  if (int rv = Check(nIndex)) return rv;
  // Only the queue's total is tested, because m_nRequestNum holds the own user's requests and says
  // nothing about another user's.
  if (static_cast<uint32>(type) != 1 && !bForceFirst && m_nTotalNum[nIndex] >= m_infos[nIndex].m_nMaxSequenceNum)
    return RV_ERROR_FAILURE;
  // The sender stays the own user; the entry names the user it is for.
  CUcRoomModuleReqestforotherSequencerqst rqst(nIndex, UserID(), Entry(userId, type, desc, param),
                                               bForceFirst ? 1 : 0);
  return SendPdu(rqst);
}

int CSequenceMgr::SetFirst(int nIndex, const std::string& id) {
  if (int rv = Check(nIndex)) return rv;
  return SendPdu(CUcRoomModuleSetSequenceFirst(nIndex, id));
}

int CSequenceMgr::Cancel(int nIndex, const std::string& id) {
  if (int rv = Check(nIndex)) return rv;
  return SendPdu(CUcRoomModulecancelSequencerqst(nIndex, id));
}

int CSequenceMgr::CancelAll(int nIndex) {
  if (int rv = Check(nIndex)) return rv;
  return SendPdu(CUcRoomModulecancelallsequencerqst(nIndex));
}

int CSequenceMgr::CancelOneUser(int nIndex, DWORD userId) {
  if (int rv = Check(nIndex)) return rv;
  // A user ID of 0 means the own user.
  return SendPdu(CUcRoomModulecancelothersequencerqst(nIndex, userId ? userId : UserID()));
}

int CSequenceMgr::PauseAutoSelect(int nIndex) {
  if (int rv = Check(nIndex)) return rv;
  return SendPdu(CUcRoomModulepauseautoselectrqst(nIndex));
}

int CSequenceMgr::ResumeAutoSelect(int nIndex) {
  if (int rv = Check(nIndex)) return rv;
  return SendPdu(CUcRoomModuleresumeautoselectrqst(nIndex));
}

int CSequenceMgr::ManualSelect(int nIndex, const std::string& id) {
  if (int rv = Check(nIndex)) return rv;
  return SendPdu(CUcRoomModulemanualselectrqst(nIndex, UserID(), id));
}

int CSequenceMgr::ManualSelect(int nIndex, DWORD userId, SequenceType type, const std::string& desc, int param) {
  // Sent as asked: the server judges the index.
  CUcRoomModulemanualselectcurrentrqstex rqst(nIndex, Entry(userId ? userId : UserID(), type, desc, param));
  return SendPdu(rqst);
}

int CSequenceMgr::ManualUnselectCurrent(int nIndex) {
  if (int rv = Check(nIndex)) return rv;
  return SendPdu(CUcRoomModulemanualunselectcurrentrqst(nIndex, UserID()));
}

// Changes the local settings only and sends nothing. The new limits apply from the next request,
// and a later Init overwrites them. No room is needed here.
int CSequenceMgr::UpdateSequenceInfo(int nIndex, CSequenceInfo& info) {
  if (!InRange(nIndex)) {
    UC_ASSERT_AS(false, "nIndex <m_nNum");
    return RV_ERROR_FAILURE;
  }
  m_infos[nIndex] = info;
  return 0;
}

// Handles one server message: the type selects the class, the index is checked, counts are updated
// and the sink, if there is one, is told. A null message or a bad index gives a failure; types not
// listed are ignored with 0.
int CSequenceMgr::OnReceive(CUcRoomModulePduBase* pdu) {
  if (!pdu) {
    UC_ASSERT_AS(false, "pdu");
    return RV_ERROR_FAILURE;
  }
  // The index comes with the message and is used as a vector subscript below, so each case tests
  // it before touching the counts or the sink.
  auto checked = [this](int nIndex, const char* text) {
    if (InRange(nIndex)) return true;
    UC_ASSERT_AS(false, text);
    return false;
  };
  constexpr const char* kIndex = "pdu->GetSequenceIndex()<m_nNum";
  constexpr const char* kFlag = "pdu->GetIndexFlag()<m_nNum";
  switch (pdu->GetType()) {
    case 31: {
      auto* p = static_cast<CUcRoomModuleRegisterSequenceRspn*>(pdu);
      int n = p->GetSequenceIndex();
      if (!checked(n, kIndex)) return RV_ERROR_FAILURE;
      // A failed registration leaves the old total in place, but the sink still hears the result.
      if (p->GetResult() == 0) m_nTotalNum[n] = Counted(p->GetEntries(), UserID(), nullptr);
      if (m_pSink) {
        // Copies pointers, not entries: the sink sees the message's own records.
        std::list<CSequenceData*> entries(p->GetEntries().begin(), p->GetEntries().end());
        m_pSink->OnRegisterResponse(n, p->GetResult(), entries, p->GetCurrent(), p->GetFlag());
      }
      return 0;
    }
    case 32: {
      auto* p = static_cast<CUcRoomModuleSequencePublish*>(pdu);
      int n = p->GetSequenceIndex();
      if (!checked(n, kIndex)) return RV_ERROR_FAILURE;
      // Both counts are set before the sink runs, so a request made from inside its callbacks is
      // judged by the new numbers.
      m_nTotalNum[n] = Counted(p->GetEntries(), UserID(), &m_nRequestNum[n]);
      if (m_pSink) {
        // The current entry is announced before the list that goes with it.
        m_pSink->OnCurrentSelect(n, p->GetCurrent(), p->GetValue(), p->GetUserId());
        std::list<CSequenceData*> entries(p->GetEntries().begin(), p->GetEntries().end());
        m_pSink->OnSequenceList(n, entries);
      }
      return 0;
    }
    case 33: {
      auto* p = static_cast<CUcRoomModuleRequestSequencerspn*>(pdu);
      if (!checked(p->GetSequenceIndex(), kIndex)) return RV_ERROR_FAILURE;
      if (m_pSink) m_pSink->OnRequestResponse(p->GetSequenceIndex(), p->GetResult());
      return 0;
    }
    case 42: {
      int n = static_cast<CUcRoomModulepauseautoselectrspn*>(pdu)->GetSequenceIndex();
      if (!checked(n, kIndex)) return RV_ERROR_FAILURE;
      if (m_pSink) m_pSink->OnPauseAutoSelect(n);
      return 0;
    }
    case 43: {
      int n = static_cast<CUcRoomModuleresumeautoselectrspn*>(pdu)->GetSequenceIndex();
      if (!checked(n, kIndex)) return RV_ERROR_FAILURE;
      if (m_pSink) m_pSink->OnResumeAutoSelect(n);
      return 0;
    }
    case 44: {
      auto* p = static_cast<CUcRoomModulecurrentselectrspn*>(pdu);
      if (!checked(p->GetSequenceIndex(), kIndex)) return RV_ERROR_FAILURE;
      // The same event as for 32, with 0 for the value and the user.
      if (m_pSink) m_pSink->OnCurrentSelect(p->GetSequenceIndex(), p->GetEntry(), 0, 0);
      return 0;
    }
    case 50: {
      auto* p = static_cast<CUcRoomModulecurrentremoverqst*>(pdu);
      int n = p->GetSequenceIndex();
      if (!checked(n, kIndex)) return RV_ERROR_FAILURE;
      CSequenceData* entry = p->GetEntry();
      // Only the owner of the removed entry confirms. The room test matters because UserID() is 0
      // without a room and would match an entry of user 0.
      if (entry && m_pRoom && entry->m_dwUserId == UserID()) {
        CUcRoomModulecurrentremoveconfirm confirm(n, entry);
        // The confirmation's result is not passed on; the sink hears of the removal either way.
        SendPdu(confirm);
      }
      // A null entry tells the sink that nothing is selected now.
      if (m_pSink) m_pSink->OnCurrentSelect(n, nullptr, 0, 0);
      return 0;
    }
    case 52: {
      // From here on the messages carry their queue number in GetIndexFlag, which gets the same
      // range check.
      auto* p = static_cast<CUcRoomModuleSetSequencefirstNotify*>(pdu);
      if (!checked(p->GetIndexFlag(), kFlag)) return RV_ERROR_FAILURE;
      if (m_pSink) m_pSink->OnSetFirstNotify(p->GetIndexFlag(), p->GetValue(), p->GetText());
      return 0;
    }
    case 53: {
      auto* p = static_cast<CUcRoomModuleRequestforOtherSequenceRspn*>(pdu);
      if (!checked(p->GetIndexFlag(), kFlag)) return RV_ERROR_FAILURE;
      if (m_pSink) m_pSink->OnRequestForOtherNotify(p->GetIndexFlag(), p->GetValue(), p->GetEntry());
      return 0;
    }
    case 54: {
      auto* p = static_cast<CUcRoomModuleCancelOtherSequenceRspn*>(pdu);
      if (!checked(p->GetIndexFlag(), kFlag)) return RV_ERROR_FAILURE;
      if (m_pSink) m_pSink->OnCancelOtherNotify(p->GetIndexFlag(), p->GetValue(), p->GetEntry());
      return 0;
    }
    default:
      return 0;
  }
}
