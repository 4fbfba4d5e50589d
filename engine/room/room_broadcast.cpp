// The server's indications about the meeting as a whole (the broadcast message of praise,
// medals, gift envelopes and tips; configuration changes; the telephone service; the user
// count) and the public message this client sends to everyone.
#include <tinyxml.h>

#include "engine/base/log_wrapper.h"
#include "engine/room/room_impl.h"
#include "engine/room/room_xml.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr DATAFLAG kEmsFlag = 0x4001;
constexpr DATAFLAG kEmsBufferedFlag = 0x5001;

// Narrows to 32 bits, so 4000000000 becomes -294967296; callers that cast the result back to an
// unsigned 32-bit type get 4000000000 again.
int Int(const TiXmlElement* e, const char* name) {
  return static_cast<int>(XmlInt64(XmlAttribute(e, name)));
}

// Ids and counters are attributes, while the name is the text of a child element. The prefix
// selects one side's counters: "sender" reads senderremainnum, sendersendnum and senderrecvnum.
CPraiseUserInfo PraiseUser(const TiXmlElement* e, const char* id, const char* name, const char* prefix) {
  CPraiseUserInfo user;
  const std::string p(prefix);
  user.llUserId = XmlInt64(XmlAttribute(e, id));
  user.strUserName = XmlChildText(e, name);
  user.dwRemain = static_cast<DWORD>(Int(e, (p + "remainnum").c_str()));
  user.dwSent = static_cast<DWORD>(Int(e, (p + "sendnum").c_str()));
  user.dwReceived = static_cast<DWORD>(Int(e, (p + "recvnum").c_str()));
  return user;
}

}  // namespace

// Walks every top-level broadmessage element and reports what it holds, in a fixed order: praise
// first, then gifts, then tips, whatever their order in the XML. Gifts and tips are looked for
// under any message type. Text that fails to parse is logged and dropped as a whole, so no partial
// set of notifications goes out.
void RoomImpl::OnBroadMsgEx(const std::string& strMsgXML) {
  TiXmlDocument doc;
  std::string why;
  if (!ParseRoomXml(strMsgXML, doc, why)) {
    LOG_THIS_WARN("RoomImpl::OnBroadMsgEx: parse error (" << why << "), xml=" << strMsgXML);
    return;
  }
  LOG_THIS_INFO("RoomImpl::OnBroadMsgEx: xml=" << strMsgXML);
  for (const TiXmlElement* msg = doc.FirstChildElement("broadmessage"); msg;
       msg = msg->NextSiblingElement("broadmessage")) {
    const std::string type = XmlAttribute(msg, "type");
    if (type == "favour" || type == "medal") {
      // The type doubles as the name of the child element, so a message of type "medal" is read
      // from its medal child. One such child is taken, unlike gifts and tips, which may repeat.
      if (const TiXmlElement* praise = msg->FirstChildElement(type.c_str())) {
        const CPraiseUserInfo from = PraiseUser(praise, "userid", "username", "sender");
        const CPraiseUserInfo to = PraiseUser(praise, "touserid", "tousername", "receiver");
        // Praise goes to the room's own handler, while the gift and tip notices below go straight
        // to the facade.
        OnSendPraiseNotify(type, from.llUserId, to.llUserId, static_cast<unsigned>(Int(praise, "time")), from, to,
                           XmlChildText(praise, "comment"));
      }
    }
    for (const TiXmlElement* gift = msg->FirstChildElement("hongbao"); gift;
         gift = gift->NextSiblingElement("hongbao")) {
      const std::string kind = XmlAttribute(gift, "type");
      if (kind == "create") {
        CHongbaoInfo info;
        info.strId = XmlAttribute(gift, "id");
        info.llCreatorId = XmlInt64(XmlAttribute(gift, "userid"));
        info.strCreatorName = XmlChildText(gift, "username");
        info.nType = Int(gift, "hongbaotype");
        info.strComment = XmlChildText(gift, "comment");
        info.llTargetId = XmlInt64(XmlAttribute(gift, "touser"));
        info.strTargetName = XmlChildText(gift, "tousername");
        // Gift kinds other than "create" and "grab" produce no notification.
        m_facade.OnHongbaoComingNotify(info);
      } else if (kind == "grab") {
        CGrabInfo grab;
        grab.llUserId = XmlInt64(XmlAttribute(gift, "userid"));
        grab.strUserName = XmlChildText(gift, "username");
        // The unsigned cast keeps times past 2^31 - 1 positive when widened: 3000000000 stays as
        // it is instead of becoming -1294967296.
        grab.llTime = static_cast<unsigned>(Int(gift, "time"));
        grab.dwAmount = static_cast<DWORD>(Int(gift, "amount"));
        m_facade.OnHongbaoGrabbedNotify(XmlAttribute(gift, "id"), grab, Int(gift, "hongbaotype"));
      }
    }
    for (const TiXmlElement* tip = msg->FirstChildElement("tip"); tip; tip = tip->NextSiblingElement("tip")) {
      const int total = Int(tip, "total");
      CTipInfo info;
      info.llUserId = XmlInt64(XmlAttribute(tip, "userid"));
      info.strUserName = XmlChildText(tip, "username");
      info.dwTotal = static_cast<DWORD>(Int(tip, "amount"));
      // Each tip is reported twice, first in this short form and then in the extended one with
      // recipient, time, id and comment. A listener that handles both must not add the amount
      // twice.
      m_facade.OnTipComingNotify(info, total);
      CTipInfoEx ex;
      ex.llFromUserId = info.llUserId;
      ex.llToUserId = XmlInt64(XmlAttribute(tip, "touser"));
      ex.dwAmount = info.dwTotal;
      // Read as 64 bits directly, so it needs no detour through unsigned as the grab time does.
      ex.llTime = XmlInt64(XmlAttribute(tip, "time"));
      ex.strTipId = XmlAttribute(tip, "id");
      ex.strFromUserName = info.strUserName;
      ex.strToUserName = XmlChildText(tip, "tousername");
      ex.strComment = XmlChildText(tip, "comment");
      m_facade.OnTipComingNotifyEx(ex, total);
    }
  }
}

void RoomImpl::OnBroadConfig(const std::string& strMsgXML, BOOL updateAfter) {
  LOG_THIS_INFO("RoomImpl::OnBroadConfig: updateAfter=" << static_cast<int>(updateAfter) << ", xml=" << strMsgXML);
  // The XML is handed on unparsed; the shared Config object does the reading and also receives
  // updateAfter unchanged.
  Singleton<Config>::instance()->OnConfigUpdate(strMsgXML, updateAfter);
}

void RoomImpl::OnTelSysStatus(BOOL bCanCall) {
  LOG_THIS_INFO("RoomImpl::OnTelSysStatus: canCall=" << static_cast<int>(bCanCall));
  m_facade.OnRoomPhoneServiceStatus(bCanCall);
}

void RoomImpl::OnTelCallStatus(const std::string& strPhoneNum, int status, int nCallStatus) {
  LOG_THIS_INFO("RoomImpl::OnTelCallStatus: number=" << strPhoneNum << ", status=" << status
                                                     << ", callStatus=" << nCallStatus);
  // Neither status code is interpreted here; a new code reaches the facade without a change in
  // this method.
  m_facade.OnRoomPhoneCallingStatus(strPhoneNum, status, nCallStatus);
}

void RoomImpl::OnUserNum(DWORD dwUserNum) {
  LOG_THIS_INFO("RoomImpl::OnUserNum: count=" << dwUserNum);
  m_facade.OnUserNum(dwUserNum);
}

// The server's answers about room tokens are the token's own business (room_services.cpp);
// web-service questions are not the room's.
void RoomImpl::OnTokenSetIndication(int64, const std::string&, const std::string&, BOOL) {}

BOOL RoomImpl::BroadcastMessage(const std::string& text, BYTE buffer) {
  auto* ems = new TiXmlElement("ems");
  ems->SetAttribute("type", "publicMsg");
  ems->SetAttribute("sender", Singleton<Config>::instance()->m_myRoster.m_strUserName);
  ems->SetAttribute("time", WallClockSeconds());
  // LinkEndChild passes ownership of the text node to ems, so it must not be deleted separately.
  ems->LinkEndChild(new TiXmlText(text));
  // Any nonzero buffer selects 0x5001, which differs from 0x4001 in the bit 0x1000 alone. The
  // meeting's 0 for success is turned into TRUE here.
  return SendToAll(buffer ? kEmsBufferedFlag : kEmsFlag, PrintXml(ems, true), TRUE) == 0 ? TRUE : FALSE;
}

int RoomImpl::SendToAll(DATAFLAG flag, const std::string& bytes, BOOL mark) {
  // With no meeting joined or nothing to send, the result is -1, which BroadcastMessage reports as
  // FALSE.
  if (!m_pIMeeting || bytes.empty()) return -1;
  return m_pIMeeting->Multicast(m_dwAllChannel, flag, reinterpret_cast<const BYTE*>(bytes.data()),
                                static_cast<DWORD>(bytes.size()), mark);
}

int RoomImpl::SendToUser(LONGLONG userId, DATAFLAG flag, const std::string& bytes) {
  // Same guard and same -1 as SendToAll, but the message is addressed by user id instead of the
  // all-users channel and carries no mark.
  if (!m_pIMeeting || bytes.empty()) return -1;
  return m_pIMeeting->Unicast(userId, flag, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size()));
}
