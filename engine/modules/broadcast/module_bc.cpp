/*
 * Sends lottery commands over the broadcast session and turns what arrives there into room events
 * or facade messages. Unicasts and broadcasts share one path: ReceiveData splits them by flag into
 * XML texts and binary lottery records. A lottery record has to pass checks of type, command range
 * and sender role before NotifyLottery hands it to the room.
 */
#include "engine/modules/broadcast/module_bc.h"

#include <tinyxml.h>

#include "engine/base/log_wrapper.h"
#include "engine/modules/broadcast/bc_pdu.h"
#include "engine/room/room_impl.h"
#include "engine/room/room_xml.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr DATAFLAG kXmlFlag = 0x4000;

}  // namespace

void ModuleBC::OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* fileBlock) {
  // The base goes first, so the line logged below shows the state after the confirmation.
  ModuleBase::OnRegisterConfirm(result, resources, count, fileBlock);
  LOG_THIS_INFO("ModuleBC::OnRegisterConfirm, isReady = " << IsReady() << ", server failover = " << m_bServerFailover);
}

void ModuleBC::OnUnicast(DATAFLAG flag, LONGLONG senderId, const BYTE* data, DWORD length) {
  ReceiveData(flag, senderId, data, length);
}

void ModuleBC::OnBroadcast(DATAFLAG flag, LONGLONG senderId, DWORD, const BYTE* data, DWORD length) {
  ReceiveData(flag, senderId, data, length);
}

BOOL ModuleBC::Lottery(int type, const std::string& userList) {
  LOG_THIS_INFO("ModuleBC::Lottery, type=" << type << ", userList=" << userList);
  // The winner list goes out only with a result; type 7 with a list becomes command 3 with an
  // empty one.
  pdu_bc_lottery pdu(type == 2 ? 2 : type == 1 ? 1 : 3, type == 2 ? userList : std::string());
  // The record needs 6 bytes besides the list: 3 of header, 1 of command, 2 of length. The 8
  // covers them.
  CDataPackage pkg(static_cast<unsigned>(pdu.m_strUserList.size() + 8));
  if (!pdu.encode(pkg)) return FALSE;
  return Broadcast(m_defChan4All, 1, pkg, FALSE) == 0 ? TRUE : FALSE;
}

void ModuleBC::ReceiveData(DATAFLAG flag, LONGLONG senderId, const BYTE* data, DWORD length) {
  if (!data) return;
  if (flag & kXmlFlag) {
    ReceiveXml(std::string(reinterpret_cast<const char*>(data), length));
    return;
  }
  ReceiveLottery(senderId, data, length);
}

void ModuleBC::ReceiveXml(const std::string& text) {
  TiXmlDocument doc;
  if (!ParseRoomXml(text, doc)) return;
  const TiXmlElement* ems = doc.FirstChildElement("ems");
  if (!ems) return;
  const std::string type = XmlAttribute(ems, "type");
  if (type == "publicMsg") {
    const char* body = ems->GetText();
    // GetText returns null for an element without text, which is passed on as an empty message.
    Singleton<CorvaneImpl>::instance()->OnRoomBroadcastMsg(body ? body : "");
  } else if (type == "feedback") {
    LOG_THIS_WARN("ModuleBC::ReceiveData: " << type << ", value=" << XmlInt64(XmlAttribute(ems, "value"))
                                            << "   ---------  deprecated  ----------");
  }
}

void ModuleBC::ReceiveLottery(LONGLONG senderId, const BYTE* data, DWORD length) {
  // The type is little-endian behind the version byte: 06 then 0A gives 0x0A06. The length test
  // comes first because bytes 1 and 2 are read here.
  if (length < 3 || (data[1] | (data[2] << 8)) != PDU_TYPE_BC_LOTTERY) return;
  CDataPackage pkg(length, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, length);
  pdu_bc_lottery pdu;
  pdu.decode(pkg);
  LOG_THIS_INFO("ModuleBC::ReceiveData: PDU_TYPE_BC_LOTTERY, cmd=" << pdu.m_command << ", data=" << pdu.m_strUserList
                                                                    << "  -------- (for compatible) deprecated ---------");
  if (pdu.m_command < 1 || pdu.m_command > 3) return;
  // Sender 0 skips the role lookup. Others need one of the low three role bits: role 4 gives 4 & 7
  // = 4 and passes, role 8 gives 0 and is refused.
  if (senderId != 0) {
    const UserInfo* user = Singleton<UserMgr>::instance()->QueryUserById(senderId);
    if (!user || (user->dwRole & 7) == 0) {
      LOG_THIS_WARN("ModuleBC::ReceiveData: refused lottery command " << pdu.m_command << " from sender=" << senderId
                                                                      << ": not a host, presenter or panelist");
      return;
    }
  }
  // A list that came with a start or a cancel is dropped here, as Lottery does when sending.
  NotifyLottery(pdu.m_command, pdu.m_command == 2 ? pdu.m_strUserList : std::string());
}

void ModuleBC::NotifyLottery(unsigned char type, const std::string& userList) {
  if (m_pRoom) m_pRoom->whenLotteryNotify(type, userList);
}
