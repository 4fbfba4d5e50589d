// The room's commands and notices beside registration: tokens, user data, publishing,
// recording, telephone invitations, silencing and room broadcasts.
#include <cstdio>
#include <cstdlib>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/util_api.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/arm_room.h"
#include "engine/pdu/room_app_pdu.h"
#include "engine/pdu/room_module_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/room_token_pdu.h"
#include "engine/thread/assert_as.h"

namespace {

// Marks a key whose value is a number written as decimal text. The int64 form of SetUserData puts
// it in front of the key and HandleUserData cuts it off again, so both have to use this one
// constant.
const char kUserDataPrefix[] = "roomuserdata_value_";
// sizeof counts the terminating zero, so one is taken off to get the number of characters to
// compare and cut.
constexpr size_t kUserDataPrefixLen = sizeof(kUserDataPrefix) - 1;

// The user ID a phone number stands for: its decimal digits after leading zeros (at most 63),
// other characters skipped; 0 when there is none.
int64 PhoneUserId(const std::string& phone) {
  // Zeros are dropped up to the first other character: "0086-10" gives the digits 8610, while
  // "000" leaves none and gives 0.
  size_t i = 0;
  while (i < phone.size() && phone[i] == '0') ++i;
  std::string digits;
  for (; i < phone.size() && digits.size() < 63; ++i)
    if (phone[i] >= '0' && phone[i] <= '9') digits += phone[i];
  // strtoll clamps to the largest int64 when the digits exceed it, so overlong numbers still give
  // a positive ID.
  return digits.empty() ? 0 : std::strtoll(digits.c_str(), nullptr, 10);
}

// The number shown for a caller without a name: four characters before the last four masked.
std::string MaskedPhone(const std::string& phone) {
  std::string name = phone;
  // Nine is the least length that leaves a character in front of the mask. For the ten characters
  // of "0123456789" the loop covers indexes 2 to 5 and gives "01****6789"; a number shorter than
  // nine comes back unmasked.
  if (name.size() >= 9)
    for (size_t i = name.size() - 8; i <= name.size() - 5; ++i) name[i] = '*';
  return name;
}

}  // namespace

// The return value tells how the sending went. The server's answer arrives later as message 255,
// which HandleAppMessage turns into OnTokenSetConfirm. With bClientOwner false the owner goes out
// as 0xFFFFFFFF instead of this user's ID.
int CArmRoom::SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) {
  CUcSvrRoomToken_Rqst rqst(m_dwUserID, m_dwRoomSvrID, bClientOwner ? m_dwUserID : 0xFFFFFFFF, name,
                            bSetOrRemove ? 1 : 0, desc);
  return SendPdu(rqst);
}

int CArmRoom::SetUserData(const std::string& key, const std::string& value) {
  CUcSvrRoomUserData_Rqst rqst(m_dwUserID, m_dwRoomSvrID, key, value);
  return SendPdu(rqst);
}

int CArmRoom::SetUserData(const std::string& key, int64 value) {
  // The longest 64-bit unsigned value has 20 digits, so 24 bytes hold it with its terminating
  // zero.
  char text[24];
  std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
  // The key "count" with the value 42 goes out as "roomuserdata_value_count" with the text "42".
  return SetUserData(kUserDataPrefix + key, std::string(text));
}

int CArmRoom::Publish(ActionType action, DWORD value) {
  CUcSvrRoomPublish_Rqst rqst(m_dwUserID, m_dwRoomID, action, value);
  return SendPdu(rqst);
}

int CArmRoom::Record(ActionType action, BOOL) {
  // NONE is refused before a request is built. The unnamed flag has no effect on what is sent.
  if (action == NONE) {
    UC_ASSERT_AS(false, "nType != NONE");
    return RV_ERROR_FAILURE;
  }
  CUcSvrRoomRecord_Rqst rqst(m_dwUserID, m_dwRoomID, action);
  return SendPdu(rqst);
}

// userId is both input and output: a nonzero value is used as given, and 0 is replaced by the ID
// derived from the number, which the caller then finds in its variable even if the sending fails.
int CArmRoom::InvitePhone(const std::string& phone, int64& userId, const std::string& name) {
  if (phone.empty()) {
    UC_ASSERT_AS(false, "!strPhoneNumber.empty()");
    return RV_ERROR_FAILURE;
  }
  if (userId == 0) userId = PhoneUserId(phone);
  // Still 0 here means that the number holds no digit other than zeros, so there is no ID to
  // invite under.
  if (userId == 0) {
    LOG_THIS_WARN("CArmRoom::InvitePhone,wrong userid=" << userId);
    return RV_ERROR_FAILURE;
  }
  CUcSvrRoomInviteTeleUser rqst(m_dwUserID, m_dwRoomSvrID, phone, userId, name.empty() ? MaskedPhone(phone) : name);
  return SendPdu(rqst);
}

int CArmRoom::CancelPhone(const std::string& phone) {
  if (phone.empty()) {
    UC_ASSERT_AS(false, "!strPhoneNumber.empty()");
    return RV_ERROR_FAILURE;
  }
  CUcSvrRoomCancelInviteTeleUser rqst(m_dwUserID, m_dwRootRoomId, phone, 0);
  return SendPdu(rqst);
}

// The request goes to m_dwChannelAll, which HandleRegisterConfirm takes from the room's resources,
// so the room has to be registered first.
int CArmRoom::Shutup(DWORD userId, DWORD value) {
  CUcSvrRoomShutUp_rqst rqst(m_dwUserID, m_dwChannelAll, userId, value);
  return SendPdu(rqst);
}

// Uses m_pSink without a test, so callers check it beforehand. A prefixed key reaches the sink as
// a number under its bare name: "roomuserdata_value_count" with "42" becomes "count" and 42. Other
// keys are passed on as text.
void CArmRoom::HandleUserData(const std::string& key, const std::string& value) {
  if (key.compare(0, kUserDataPrefixLen, kUserDataPrefix) == 0)
    m_pSink->OnSetUserData(key.substr(kUserDataPrefixLen), static_cast<int64>(std::strtoll(value.c_str(), nullptr, 10)));
  else
    m_pSink->OnSetUserData(key, value);
}

void CArmRoom::HandleRoomBroadMsg(const std::string& text) {
  // A helper sink takes the broadcast for itself: the room's sink doesn't hear of it and the log
  // line at the end is skipped.
  if (m_pHelperSink) {
    m_pHelperSink->OnRoomBroadMsg(text);
    return;
  }
  if (m_pSink) {
    unsigned int pos = 0;
    std::string element;
    // The element is read just to choose the callback. In both cases the sink receives the whole
    // text, not the element's content.
    CUtilAPI::XMLGetElement(text, pos, "broadmessage", element, 1);
    if (!element.empty())
      m_pSink->OnBroadMsgEx(text);
    else
      m_pSink->OnBroadConfig(text);
  }
  LOG_THIS_INFO("CArmRoom::HandleRoomBroadMsg data " << text);
}

// One room-helper sink hears of the request queues and the helper's broadcasts; a manager that
// already holds queues is announced to it at once.
int CArmRoom::GetRoomHelper(IRoomHelperSink* pSink, IRoomHelper*& helper) {
  // Cleared before the check, so a caller that is refused because a helper sink is already set
  // gets null and not an old pointer.
  helper = nullptr;
  if (m_pHelperSink) return RV_ERROR_WRONG_STATE;
  m_pHelperSink = pSink;
  // This reference belongs to the helper pointer handed out, so its holder has to release it.
  AddReference();
  helper = this;
  m_queues.TellHelperSink(pSink);
  return 0;
}

void CArmRoom::HandleRoomModuleData(CUcPduBase& pdu) {
  auto& carrier = static_cast<CUcRoomAppDataBase&>(pdu);
  if (!carrier.GetData()) return;
  // Decoding runs on a duplicate, which leaves the carrier's own package alone; the duplicate is
  // destroyed whether or not decoding succeeds.
  CDataPackage* body = carrier.GetData()->DuplicatePackage();
  CUcRoomModulePduBase* raw = nullptr;
  int rv = CUcRoomModulePduBase::DecodePdu(*body, raw);
  body->DestroyPackage();
  // The smart pointer takes the decoded message before the result is checked, so the early return
  // releases it too.
  CSmartPointer<CUcRoomModulePduBase> message(raw);
  if (rv != 0 || !raw) return;
  // Type 110 is the broadcast and is handled here, with an empty text when it carries no data.
  // Other types go to the request queues.
  if (raw->GetType() == 110) {
    auto& broad = static_cast<CUcRoomModuleBroadmsgNotify&>(*raw);
    HandleRoomBroadMsg(broad.GetData() ? broad.GetData()->FlattenPackage() : std::string());
    return;
  }
  m_queues.OnRoomModule(*raw, m_pHelperSink);
}

// Returns true for each type it knows, even when there is no sink to tell, and false for the rest,
// so that OnChannelData can report an unknown message. The type number decides the cast, so a case
// and its class must stay paired.
bool CArmRoom::HandleAppMessage(CUcPduBase& pdu) {
  // Sinks may drop their references to the room during a callback; this one keeps it alive until
  // the method returns.
  CSmartPointer<CArmRoom> self(this);
  switch (pdu.GetType()) {
    case 226: {
      auto& d = static_cast<CUcSvrRoomappData&>(pdu);
      if (!m_pSink) return true;
      // The callback takes a reference, so a message without data is given an empty package in
      // place of a null pointer.
      CDataPackage empty(0);
      m_pSink->OnReceiveData(d.GetDstId(), d.GetFirstId(), d.GetDataFlag(), d.GetData() ? *d.GetData() : empty);
      return true;
    }
    case 240: {
      auto& n = static_cast<CUcSvrRoomShutUp_Notify&>(pdu);
      if (m_pHelperSink) m_pHelperSink->OnShutup(n.GetFirstId(), n.GetUserId());
      return true;
    }
    case 251: {
      auto& r = static_cast<CUcSvrRoomPublish_Rspn&>(pdu);
      if (m_pSink) m_pSink->OnPublish(r.GetActionType(), r.GetHandlerId());
      return true;
    }
    case 253: {
      auto& r = static_cast<CUcSvrRoomRecord_Rspn&>(pdu);
      // The answer to STOP isn't reported here. The end of a recording is told by message 260,
      // which also brings the address.
      if (m_pSink && r.GetActionType() != STOP) m_pSink->OnRecord(r.GetActionType(), r.GetHandlerId());
      return true;
    }
    case 255: {
      auto& r = static_cast<CUcSvrRoomToken_Rspn&>(pdu);
      if (!m_pSink) return true;
      // This user's own request is confirmed with its result, failures included. A change by
      // another user is announced only if it succeeded.
      if (r.GetUserId() == m_dwUserID)
        m_pSink->OnTokenSetConfirm(r.GetResult(), r.GetName(), r.GetDesc(), r.IsSet());
      else if (r.GetResult() == 0)
        m_pSink->OnTokenSetIndication(r.GetUserId(), r.GetName(), r.GetDesc(), r.IsSet());
      return true;
    }
    case 256: {
      auto& l = static_cast<CUcSvrRoomTokenListNotify&>(pdu);
      // The sink is tested for each entry, since a callback may remove it in the middle of the
      // list.
      for (const CTokenInfo* t : l.GetList())
        if (m_pSink && t) m_pSink->OnTokenSetIndication(t->m_dwOwner, t->m_strName, t->m_strDesc, t->m_bFlag);
      return true;
    }
    case 258: {
      auto& r = static_cast<CUcSvrRoomUserData_Rspn&>(pdu);
      if (!m_pSink) {
        LOG_THIS_WARN("HandleUserDataConfirm, error m_pSink is NULL");
        return true;
      }
      HandleUserData(r.GetKey(), r.GetValue());
      return true;
    }
    case 259: {
      auto& l = static_cast<CUcSvrRoomUserDataListNotify&>(pdu);
      if (!m_pSink) {
        LOG_THIS_WARN("CArmRoom::HandleUserDataIndication, sink is NULL");
        return true;
      }
      for (const CUserDataInfo* d : l.GetList())
        if (d && m_pSink) HandleUserData(d->m_strKey, d->m_strValue);
      return true;
    }
    case 260: {
      auto& s = static_cast<CUcSvrRoomRecord_Status&>(pdu);
      // This message is accepted for STOP alone; another action is asserted on and dropped, though
      // it still counts as handled.
      if (s.GetActionType() != STOP) {
        UC_ASSERT_AS(false, "pdu.GetActionType() == STOP");
        return true;
      }
      const std::string& url = s.GetAddress();
      std::string id;
      // The ID reported with the recording is the hexadecimal MD5 of its address, so the same
      // address gives the same ID.
      CUtilAPI::HexMD5(reinterpret_cast<const BYTE*>(url.data()), static_cast<DWORD>(url.size()), id);
      LOG_THIS_INFO("CArmRoom::HandleRecordStatus, url=" << url << ", id=" << id);
      if (m_pSink) m_pSink->OnRecordStop(url, id);
      return true;
    }
    case 311: {
      auto& n = static_cast<CUcSvrRoomTeleStatusNotify&>(pdu);
      if (m_pSink) m_pSink->OnTelSysStatus(n.GetStatus() == 0);
      return true;
    }
    case 312: {
      auto& n = static_cast<CUcSvrRoomTeleCallFailver&>(pdu);
      LOG_THIS_INFO("CArmRoom::HandleTelStatus,id=" << n.GetPhoneNumber() << ", reason=" << n.GetStatus());
      if (m_pSink) m_pSink->OnTelCallStatus(n.GetPhoneNumber(), n.GetStatus(), n.GetCallStatus());
      return true;
    }
    case 3010:
      HandleRoomModuleData(pdu);
      return true;
    default:
      return false;
  }
}
