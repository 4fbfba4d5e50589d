// Small services of the room: the room token (held through the server's token, shown to every
// member in resource 30), the data centre, the rates, role changes, telephone dial-outs and the
// server-side conversion of documents; and two notices passed to the application.
#include "engine/base/log_wrapper.h"
#include "engine/room/room_impl.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr unsigned short kRoomTokenKey = 30;
// The server's token behind resource 30: one holder at a time; a grab of a token another holds
// and a release by anyone but the holder are refused.
const char kRoomTokenName[] = "room.token";
constexpr uint32 kOptSendRate = 3;
constexpr uint32 kOptRecvRate = 4;

}  // namespace

LONGLONG RoomImpl::DetectToken() {
  LONGLONG value = 0;
  m_resourceMgr._getKV(kRoomTokenKey, value);
  return value;
}

BOOL RoomImpl::GetToken(LONGLONG type) {
  LOG_THIS_INFO("RoomImpl::GetToken: type=" << type);
  if (!m_pIMeeting) return FALSE;
  // The resource changes once the server has given the token to this client.
  return m_pIMeeting->SetToken(kRoomTokenName, 1, std::to_string(type), 1) == 0 ? TRUE : FALSE;
}

BOOL RoomImpl::ReleaseToken() {
  if (DetectToken() == 0) return TRUE;
  LOG_THIS_INFO("RoomImpl::ReleaseToken");
  if (!m_pIMeeting) return FALSE;
  return m_pIMeeting->SetToken(kRoomTokenName, 0, std::string(), 1) == 0 ? TRUE : FALSE;
}

void RoomImpl::OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) {
  LOG_THIS_INFO("RoomImpl::OnTokenSetConfirm: result=" << result << ", name=" << name << ", desc=" << desc
                                                       << ", set=" << static_cast<int>(set));
  if (name != kRoomTokenName) return;
  if (result != 0) {
    LOG_THIS_WARN("RoomImpl::OnTokenSetConfirm: the room token is held by another, result=" << result);
    return;
  }
  m_resourceMgr._setKV(kRoomTokenKey, set ? ParseKeyValue64(desc) : LONGLONG{0}, MyUserInfo()->llUserID, m_pIMeeting);
}

BOOL RoomImpl::GetCurrentIDC(std::string& idc) {
  if (m_pIMeeting) m_pIMeeting->GetCurrentISPNet(idc);
  return TRUE;
}

BOOL RoomImpl::SetCurrentIDC(const std::string& idc) {
  m_strCurrentIDC = idc;
  return m_pIMeeting && m_pIMeeting->SetISPNet(idc) == 0 ? TRUE : FALSE;
}

void RoomImpl::QueryBandwidth(DWORD& send, DWORD& recv) {
  if (!m_pIMeeting) return;
  m_pIMeeting->GetOpt(kOptSendRate, &send);
  m_pIMeeting->GetOpt(kOptRecvRate, &recv);
}

BOOL RoomImpl::SwitchRole(LONGLONG userId, DWORD role) {
  if (!QueryUserById(userId) || !m_pIMeeting) return FALSE;
  return m_pIMeeting->SetUserRole(static_cast<UserRole>(role), userId) == 0 ? TRUE : FALSE;
}

BOOL RoomImpl::CallPhone(const std::string& number) {
  LOG_THIS_INFO("RoomImpl::CallPhone: number=" << number);
  return m_pIMeeting && m_pIMeeting->InvitePhone(number, 0, "") == 0 ? TRUE : FALSE;
}

BOOL RoomImpl::CancelCallPhone(const std::string& number) {
  LOG_THIS_INFO("RoomImpl::CancelCallPhone: number=" << number);
  return m_pIMeeting && m_pIMeeting->CancelPhone(number) == 0 ? TRUE : FALSE;
}

BOOL RoomImpl::UploadDocument(const std::string& file, int kind, const std::string& param) {
  if (!m_pUploadService) {
    // Made on the first request; one that cannot be made is asked for again next time.
    if (!m_pIMeeting) return FALSE;
    m_pUploadService =
        m_pIMeeting->CreateUploadService(Singleton<Config>::instance()->m_strUploadCtrlServerUrl, this);
    if (!m_pUploadService) return FALSE;
  }
  return m_pUploadService->Upload(file, kind, 1, param) == 0 ? TRUE : FALSE;
}

BOOL RoomImpl::RemoteProcessDocument(const std::string& file, const std::string& param) {
  return UploadDocument(file, 1, param);
}

BOOL RoomImpl::RemoteProcessDocument(const std::string& file, const std::string& param, int mode) {
  return UploadDocument(file, mode == 1 ? 0x4001 : 1, param);
}

void RoomImpl::OnUploadStatus(const std::string& file, int status, int percent) {
  LOG_THIS_INFO("RoomImpl::OnUploadStatus: file=" << file << ", status=" << status << ", percent=" << percent);
}

void RoomImpl::OnNetStatus(BYTE quality, BOOL) {
  m_facade.OnNetworkReport(quality);
}

void RoomImpl::whenLotteryNotify(unsigned char type, const std::string& users) {
  m_facade.OnLottery(type, users);
}

void RoomImpl::ReleaseServices() {
  m_pHongBao = nullptr;
  // Its uploads report to this room: the service goes first.
  if (m_pUploadService && m_pIMeeting) m_pIMeeting->DestroyUploadService(m_pUploadService);
  m_pUploadService = nullptr;
  if (m_pWebAccess) DestroyWebAccess(m_pWebAccess);
  m_pWebAccess = nullptr;
  m_pDocSession = nullptr;
}
