// Received conference messages: decoded once, dispatched by type to the conference's own
// handlers and otherwise by destination channel; the rooms and channels of the conference.
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "engine/pdu/mcu_status_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/thread/assert_as.h"

// Counts incoming packages, decodes them unless the status is CONF_NONE, and routes each message
// by its type number: answers and notices about the conference, its rooms and its channels go to
// their handlers, the rest to the callback registered for the destination channel. Rooms and
// channels live in two maps keyed by ID. A room enters its map only when the server's answer or
// notice arrives, while a channel is entered at once and confirmed later. Data for a channel not
// yet known can wait in a queue until CheckWaitData finds that channel.
void CArmConf::OnReceive(CDataPackage& pkg, uint8) {
  // A handler may lead to the release of the last outside reference, so this one keeps the
  // conference alive until the call returns.
  CSmartPointer<CArmConf> self(this);
  m_dwTotalRecv += pkg.GetPackageLength();
  CalBW(0, 0);
  if (m_status == CONF_NONE) return;
  CUcPduBase* raw = nullptr;
  int rv = CUcPduBase::DecodePdu(pkg, raw);
  CSmartPointer<CUcPduBase> pdu(raw);  // the first reference, also on a part-filled failure
  if (rv != 0 || !raw) {
    LOG_THIS_WARN("CConf::OnReceive, can't decode the data,rv =" << rv);
    return;
  }
  Dispatch(*raw);
}

void CArmConf::Dispatch(CUcPduBase& pdu) {
  switch (pdu.GetType()) {
    case 111:
      HandleJoinResponse(static_cast<CUcSvrJoinConfRspn&>(pdu));
      return;
    case 113:
      HandleLeaveConfirm(static_cast<CUcSvrLeaveConfRspn&>(pdu));
      return;
    case 115:
      HandleRoomCreateConfirm(static_cast<CUcSvrCreateRoomRspn&>(pdu));
      return;
    case 117:
      HandleRoomDestroyed(static_cast<CUcSvrDestoryRoomRspn&>(pdu));
      return;
    case 118:
      HandleConfClosed(static_cast<CUcSvrConfCloseNotify&>(pdu));
      return;
    case 120:
      HandleBindResponse(static_cast<CUcSvrBindDataChannRspn&>(pdu));
      return;
    case 124:
      HandleLeaveConfirmEx(static_cast<CUcSvrLeaveConfRspnEx&>(pdu));
      return;
    case 126:
      HandleTimeSync(static_cast<CUcSvrRealtimeStampSyncSet&>(pdu));
      return;
    case 130:
      HandleRoomCreateNotify(static_cast<CUcCreateRoomNotify&>(pdu));
      return;
    case 143:
      HandleReconnect(static_cast<CUcUserReconnectNotify&>(pdu));
      return;
    case 211:
      HandleRoomRegister(pdu);
      return;
    case 20211: {
      auto& rspn = static_cast<CUcSvrMcuJoinChannRspn&>(pdu);
      UC_ASSERT_AS(RV_SUCCEEDED(rspn.GetResult()), "RV_SUCCEEDED(pdu.GetResult())");
      ConfirmChannel(rspn.GetFirstId(), rspn.GetResult());
      return;
    }
    case 20213: {
      auto& rspn = static_cast<CUcSvrMcuLeaveChannRspn&>(pdu);
      UC_ASSERT_AS(RV_SUCCEEDED(rspn.GetReason()), "RV_SUCCEEDED(pdu.GetReason())");
      // The 1 marks the server's answer: the entry is erased only if an earlier RemoveChannel with
      // 0 flagged it as left.
      RemoveChannel(rspn.GetDstId(), 1);
      return;
    }
    case 20215:
      HandleBWReport(static_cast<CUcSvrMcuBWReport&>(pdu));
      return;
    default:
      HandleRoomData(pdu, 0);
      return;
  }
}

void CArmConf::HandleRoomRegister(CUcPduBase& pdu) {
  auto& rspn = static_cast<CUcSvrRegisterRoomRspn&>(pdu);
  auto it = m_rooms.find(rspn.GetRoomId());
  if (it == m_rooms.end()) {
    LOG_THIS_WARN("CConf::HandleRoomRegister, can't find the room, id=" << rspn.GetRoomId());
    return;
  }
  // The extra reference keeps the room alive even if its map entry goes during the call.
  CSmartPointer<CArmRoom> room = it->second;
  room->HandleRegisterConfirm(rspn);
}

void CArmConf::OnChannelData(CUcPduBase& pdu) {
  LOG_THIS_WARN("CConf::OnChannelData,WARONG PDU=" << pdu.GetType());
}

int CArmConf::HandleRoomData(CUcPduBase& pdu, uint8 bFromBuffer) {
  if (m_status > CONF_OPEN) return 0;
  // Session media goes through the jitter buffer first while it is on; it comes back here.
  int rv = 0;
  // When the switch takes the message, rv carries its result and the channel lookup is skipped.
  // bFromBuffer tells it which messages have already been through the buffer.
  if (m_avSwitch.Take(pdu, bFromBuffer, rv)) return rv;
  auto it = m_channels.find(pdu.GetDstId());
  if (it != m_channels.end()) {
    // A channel registered without a callback swallows its data and still counts as found.
    if (it->second.pCallback) it->second.pCallback->OnChannelData(pdu);
    return 0;
  }
  if (m_timerWaitData.IsScheduled()) {
    // The queue holds its own reference, since the one in OnReceive ends with that call.
    m_waitData.push_back(CSmartPointer<CUcPduBase>(&pdu));
    return 0;
  }
  LOG_THIS_WARN("CConf::HandleRoomData, can't find the channel, id=" << pdu.GetDstId() << ", type=" << pdu.GetType());
  return RV_ERROR_NOT_FOUND;
}

// Goes through the queue once, in arrival order, and delivers what now has a channel; the rest
// keeps its place for a later pass.
void CArmConf::CheckWaitData() {
  CSmartPointer<CArmConf> self(this);
  for (auto it = m_waitData.begin(); it != m_waitData.end();) {
    CSmartPointer<CUcPduBase> pdu = *it;
    auto channel = m_channels.find(pdu->GetDstId());
    if (channel == m_channels.end()) {
      ++it;
      continue;
    }
    // The message leaves the queue before its callback runs, so it is not delivered twice; the
    // local pointer keeps it alive meanwhile.
    it = m_waitData.erase(it);
    if (channel->second.pCallback) channel->second.pCallback->OnChannelData(*pdu);
  }
}

// ---- rooms ----

int CArmConf::CreateRoom(uint32 resNum, const CUCResource* res) {
  // This overload only asks the server. The room object is made by the other CreateRoom, once
  // HandleRoomCreateConfirm sees result 0.
  if (CheckStatus(CONF_OPEN) != 0) {
    UC_ASSERT_AS(false, "RV_SUCCEEDED(CheckStatus(CONF_OPEN))");
    return RV_ERROR_WRONG_STATE;
  }
  CResourceMgr copy(res, resNum);
  CUcSvrCreateRoomRqst rqst(m_nodeID, m_dwRootSvrID, m_nodeID, static_cast<uint16>(copy.Count()), copy.Data());
  return SendPdu(rqst, ARM_KIND_CMD);
}

int CArmConf::CloseRoom(uint32 roomId) {
  // The room stays in the map after the request; HandleRoomDestroyed closes and erases it when the
  // answer comes.
  if (m_rooms.find(roomId) == m_rooms.end()) return RV_ERROR_NOT_FOUND;
  if (!m_net) return RV_ERROR_WRONG_STATE;
  CUcSvrDestoryRoomRqst rqst(m_nodeID, m_dwRootSvrID, m_nodeID, roomId, 0);
  return SendPdu(rqst, ARM_KIND_CMD);
}

int CArmConf::AttachRoom(uint32 roomId, IUCRoom*& room) {
  auto it = m_rooms.find(roomId);
  if (it == m_rooms.end()) return RV_ERROR_NOT_FOUND;
  room = it->second.Get();
  // The caller receives its own reference and has to release it.
  room->AddReference();
  return 0;
}

int CArmConf::CreateRoom(uint32 roomId, uint32 a, uint32 b, const CUCResource* res, uint32 resNum) {
  // An ID already in the map is refused, so a repeated notice cannot replace a live room.
  if (m_rooms.find(roomId) != m_rooms.end()) return RV_ERROR_WRONG_STATE;
  m_rooms[roomId] = new CArmRoom(roomId, a, b, resNum, res, this, m_dwRootSvrID);
  return 0;
}

// Returns a plain pointer without adding a reference, or null when the default room is not in the
// map.
CArmRoom* CArmConf::GetDefaultRoom() {
  auto it = m_rooms.find(m_dwDefRoomID);
  return it == m_rooms.end() ? nullptr : it->second.Get();
}

// An unknown room leaves locked as the caller set it.
void CArmConf::RemoveAroom(uint32 roomId, uint8& locked) {
  auto it = m_rooms.find(roomId);
  if (it == m_rooms.end()) return;
  locked = it->second->IsLocked();
  m_rooms.erase(it);
}

void CArmConf::CloseRooms(int reason) {
  m_channels.clear();
  std::map<uint32, CSmartPointer<CArmRoom>> rooms;
  // The map is emptied before any room is notified, so a room that calls back into RemoveAroom
  // finds nothing and cannot disturb the loop. The default room's lock state is therefore saved in
  // the loop itself.
  rooms.swap(m_rooms);
  for (auto& room : rooms) {  // ascending IDs
    if (room.first == m_dwDefRoomID) m_bDefRoomLocked = room.second->IsLocked();
    room.second->CloseNotify(reason, 1);
  }
}

void CArmConf::HandleRoomCreateConfirm(CUcSvrCreateRoomRspn& pdu) {
  if (pdu.GetResult() != 0)
    LOG_THIS_WARN("CConf::HandleRoomCreatConfirm, can't create the room, result=" << pdu.GetResult());
  else
    CreateRoom(pdu.GetRoomId(), pdu.GetRootRoomId(), pdu.GetRoomNodeId(), pdu.GetRes(), pdu.GetResNum());
  if (m_pSink)
    m_pSink->OnRoomCreateConfirm(pdu.GetResult(), static_cast<uint16>(pdu.GetRoomId()), pdu.GetResNum(),
                                 pdu.GetRes());
}

void CArmConf::HandleRoomCreateNotify(CUcCreateRoomNotify& pdu) {
  for (uint16 i = 0; pdu.GetRooms() && i < pdu.GetRoomNum(); ++i) {
    CRoomInfo& info = pdu.GetRooms()[i];
    const CUCResource* res = info.GetResources();
    const uint32 count = info.GetResourceCount();
    // Only rooms newly added here are announced to the sink; one that is already known is passed
    // over.
    if (CreateRoom(info.m_dwRoomId, info.m_dwRootRoomId, info.m_dwRoomNodeId, res, count) == 0 && m_pSink)
      m_pSink->OnRoomCreateIndication(info.m_dwRoomNodeId, info.m_dwRoomId, count, res);
  }
}

void CArmConf::HandleRoomDestroyed(CUcSvrDestoryRoomRspn& pdu) {
  auto it = m_rooms.find(pdu.GetRoomId());
  if (it == m_rooms.end()) return;
  CSmartPointer<CArmRoom> room = it->second;
  room->CloseNotify(pdu.GetResult(), 1);
  m_rooms.erase(it);
  if (!m_pSink) return;
  // The node that asked for the closing gets a confirmation, the other nodes an indication naming
  // who closed it.
  if (pdu.GetClosingNodeId() == m_nodeID)
    m_pSink->OnRoomCloseConfirm(pdu.GetRoomId(), pdu.GetResult());
  else
    m_pSink->OnRoomCloseIndication(static_cast<uint16>(pdu.GetRoomId()), pdu.GetResult(), pdu.GetClosingNodeId());
}

// ---- channels ----

int CArmConf::CreateChannel(uint32 userId, uint32 channelId, IChannelCallback* cb, uint8 bSvr) {
  auto it = m_channels.find(channelId);
  if (it == m_channels.end()) {
    CSubChannelInfo info;
    info.dwUserID = userId;
    // A server channel waits for message 20211 to confirm it, while a local one counts as
    // confirmed from the start.
    info.bConfirmed = !bSvr;
    info.bSvr = bSvr;
    info.pCallback = cb;
    m_channels[channelId] = info;
    return 0;
  }
  CSubChannelInfo& info = it->second;
  info.pCallback = cb;
  info.bConfirmed = !bSvr;
  // A second join on the same side, with no leave pending, reports RV_ERROR_FOUND, although the
  // new callback has already taken over.
  if (!info.bLeft && info.bSvr == bSvr) return RV_ERROR_FOUND;
  info.bSvr = bSvr;
  // Joining again before the server has answered a leave withdraws that leave: when the answer
  // arrives, RemoveChannel finds bLeft at 0, logs a warning and keeps the entry.
  info.bLeft = 0;
  return 0;
}

int CArmConf::JoinChannel(uint32 userId, uint32 channelId, const std::string& description, CUcID id,
                          IChannelCallback* cb, uint8 bSvr) {
  if (m_status < CONF_JOINED || m_status > CONF_OPEN) return 0;
  LOG_THIS_INFO("CConf::JoinChannel, user=" << userId << ", channel=" << channelId << ", desc=" << description
                                            << ", id=" << id << ", svr=" << static_cast<int>(bSvr));
  int rv = CreateChannel(userId, channelId, cb, bSvr);
  // RV_ERROR_FOUND from CreateChannel stops here, so the server is not asked twice for the same
  // channel.
  if (bSvr && rv == 0 && m_net) {
    CUcSvrMcuJoinChannRqst rqst(userId, channelId);
    return SendPdu(rqst, ARM_KIND_CMD);
  }
  return rv;
}

int CArmConf::ConfirmChannel(uint32 channelId, int result) {
  auto it = m_channels.find(channelId);
  if (it == m_channels.end()) return RV_ERROR_NOT_FOUND;
  // A repeated answer changes nothing, and neither does one for a local channel, even if it
  // carries an error.
  if (it->second.bConfirmed) return 0;
  if (result != 0)
    m_channels.erase(it);
  else
    it->second.bConfirmed = 1;
  return 0;
}

// Removal of a server channel takes two steps: with bConfirmed 0 the entry is only flagged, and
// with 1 a flagged entry is erased.
int CArmConf::RemoveChannel(uint32 channelId, uint8 bConfirmed) {
  auto it = m_channels.find(channelId);
  if (it == m_channels.end()) return RV_ERROR_NOT_FOUND;
  if (!bConfirmed) {
    it->second.bLeft = 1;
    return 0;
  }
  if (it->second.bLeft) {
    m_channels.erase(it);
    return 0;
  }
  LOG_THIS_WARN("CConf::RemoveChannel, channel state is wrong, dwChannel=" << channelId);
  return 0;
}

int CArmConf::LeaveChannel(uint32 userId, uint32 channelId, uint8 bSvr, uint8 bRemove) {
  if (bRemove && RemoveChannel(channelId, 0) != 0) return 0;
  if (bSvr && m_net) {
    CUcSvrMcuLeaveChannRqst rqst(userId, channelId, 0);
    SendPdu(rqst, ARM_KIND_CMD);
  }
  return 0;
}

int CArmConf::LeaveAllChannel(uint32 userId) {
  for (auto it = m_channels.begin(); it != m_channels.end();) {
    if (it->second.dwUserID != userId) {
      ++it;
      continue;
    }
    const uint32 channelId = it->first;
    const uint8 bSvr = it->second.bSvr;
    // The ID and side are copied first because erasing destroys the entry. LeaveChannel then gets
    // bRemove 0: with 1 it would fail to find the channel and return without telling the server.
    it = m_channels.erase(it);
    LeaveChannel(userId, channelId, bSvr, 0);
  }
  return 0;
}
