// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/modules/video/video_engine.h"

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/media/video/multimedia_manager.h"
#include "engine/modules/video/module_video.h"
#include "engine/modules/video/video_device_operate4_mobile.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr int kNoEngine = 10001;
constexpr auto kOverlayOption = static_cast<VIDEO_OPT_TYPE>(9);

CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::existing();
}

// Turns the engine's convention (0 is success) into the module's BOOL, so a nonzero code such as
// 10001 becomes FALSE.
BOOL Ok(int rv) {
  return rv == 0 ? TRUE : FALSE;
}

}  // namespace

CVideoEngine::CVideoEngine(ModuleVideo* module) : m_pModuleVideo(module) {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::CVideoEngine m_pVideoEngine=" << static_cast<void*>(m_pVideoEngine));
}

CVideoEngine::~CVideoEngine() {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::~CVideoEngine m_pVideoEngine=" << static_cast<void*>(m_pVideoEngine));
  // Set before the engine is touched: a camera status raised while capture stops must not be
  // passed to the module, which owns this object.
  m_bDestructing = 1;
  // Needs the engine pointer, so it has to come before DeleteVideoEngine; afterwards it would
  // return without unbinding anything.
  UnbindAllRender();
  if (IVideoEngine* engine = m_pVideoEngine) {
    engine->StopCapture();
    engine->DestoryVideoEnum();
    DeleteVideoEngine(engine);
    m_pVideoEngine = nullptr;
  }
  // Last, because the engine's decode threads call the renders: they may be freed only once no
  // engine can reach them.
  ClearAllRender();
}

BOOL CVideoEngine::Init(long long myUserID) {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::Init, user id = " << myUserID);
  // An engine left by an earlier call is reused, also when that call's initialisation failed.
  if (!m_pVideoEngine) m_pVideoEngine = CreateVideoEngine();
  if (!m_pVideoEngine) return FALSE;
  int gpu = 0;
  CorvaneImpl* facade = Facade();
  // The GPU stays off unless the setting is found and nonzero; a missing facade counts as off. The
  // option is set before the engine's own Init.
  if (!facade || !facade->SettingQuery("video.gpu.enable", gpu) || gpu == 0) DisableGPUEngine(1);
  if (m_pVideoEngine->Init(this, myUserID) != 0) return FALSE;
  UnbindAllRender();
  return TRUE;
}

void CVideoEngine::SetSrcId(unsigned int srcId) {
  if (m_pVideoEngine) m_pVideoEngine->SetSrcId(srcId);
}

int CVideoEngine::SetLogoImage(const std::string& path) {
  if (!m_pVideoEngine) return kNoEngine;
  // SetOption gets a pointer it could write through, so it is given a copy and the caller's string
  // stays const. Like the other option values here, the copy lives only until this method returns.
  std::string copy = path;
  return m_pVideoEngine->SetOption(AV_ENGINE_VIDEO_LOGO_IMAGE, &copy);
}

BOOL CVideoEngine::SetAutoFps(unsigned char autoFps) {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::SetAutoFps, bAutoFps = " << static_cast<int>(autoFps));
  if (!m_pVideoEngine) return FALSE;
  return Ok(m_pVideoEngine->SetOption(AV_ENGINE_VIDEO_AUTO_ADJUST, &autoFps));
}

// Gives the engine's code, not a BOOL: 0 means the option was accepted, the reverse of SetAutoFps.
int CVideoEngine::DisableGPUEngine(unsigned char disable) {
  if (!m_pVideoEngine) return kNoEngine;
  return m_pVideoEngine->SetOption(AV_ENGINE_VIDEO_OBS_DISABLE, &disable);
}

int CVideoEngine::SetVideoHardwareEncode(unsigned char on) {
  if (!m_pVideoEngine) return kNoEngine;
  return m_pVideoEngine->SetOption(AV_ENGINE_VIDEO_HARD_DECODER, &on);
}

unsigned char CVideoEngine::GetAsVideoOverlay() {
  // Stays 0 when there is no engine, so the overlay then reads as off.
  unsigned char on = 0;
  if (m_pVideoEngine) m_pVideoEngine->GetOption(kOverlayOption, &on);
  return on;
}

int CVideoEngine::SetAsVideoOverlay(unsigned char on) {
  if (!m_pVideoEngine) return kNoEngine;
  return m_pVideoEngine->SetOption(kOverlayOption, &on);
}

unsigned char CVideoEngine::ForceKeyFrame(unsigned char flag) {
  if (!m_pVideoEngine) return 0;
  // Only the low byte survives the cast: an engine code of -1 reaches the caller as 255.
  return static_cast<unsigned char>(m_pVideoEngine->ForceKeyFrame(flag) & 0xFF);
}

BOOL CVideoEngine::StartCapture(int width, int height, int fps, int bitCount, int qp) {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::StartCapture, width = " << width << ", height = " << height
                                                                  << ", fps = " << fps << ", bitCount = " << bitCount
                                                                  << ", qp = " << qp);
  if (!m_pVideoEngine) return FALSE;
  // The request's fields in order: width, height, -1, 0, bit count, QP mode, 0, 0, frame rate.
  VideoCaptureParam request;
  request.Width = width;
  request.Height = height;
  request.PixFmt = -1;
  request.Stride = 0;
  request.BitCount = bitCount;
  request.QpType = qp == 1 ? 2 : 3;
  request.Reserved1 = 0;
  request.Reserved2 = 0;
  request.Fps = fps;
  return Ok(m_pVideoEngine->StartCapture(request));
}

// The user id is only logged; the engine is told to stop capture without naming a user.
BOOL CVideoEngine::StopCapture(long long userID) {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::StopCapture, user id = " << userID);
  if (!m_pVideoEngine) return FALSE;
  return Ok(m_pVideoEngine->StopCapture());
}

BOOL CVideoEngine::PauseCapture(unsigned char pause) {
  if (!m_pVideoEngine) return FALSE;
  return Ok(m_pVideoEngine->PauseCapture(pause));
}

BOOL CVideoEngine::StartRender(long long userID) {
  if (!m_pVideoEngine) {
    LOG_THIS_INFO("ModuleVideo.CVideoEngine::StartRender, m_pVideoEngine = NULL, return FALSE");
    return FALSE;
  }
  // An idle render is reused before a new one is made. With renders for users 5 and 0, starting
  // user 7 takes the second and the count stays 2; with 5 and 8 a third is appended.
  CVideoRender* render = GetUnusedRender(userID);
  if (!render) {
    render = new CVideoRender;
    m_vecVideoRender.push_back(render);
  }
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::StartRender, llUserID = " << userID
                                                                    << ", pRender = " << static_cast<void*>(render));
  // The id goes in before the bind, so the render already knows its user when the engine can first
  // call it.
  render->SetUserID(userID);
  return Ok(m_pVideoEngine->BindRender(userID, render, FALSE));
}

BOOL CVideoEngine::StopRender(long long userID) {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::StopRender, user id = " << userID);
  if (!m_pVideoEngine) {
    LOG_THIS_INFO("ModuleVideo.CVideoEngine::StopRender, m_pVideoEngine = NULL, return FALSE");
    return FALSE;
  }
  // When the engine refuses, the render keeps its user id and so does not become available to
  // someone else while it may still be bound.
  if (m_pVideoEngine->UnbindRender(userID) != 0) return FALSE;
  if (CVideoRender* render = FindRenderByUserID(userID)) {
    // 0 marks the render idle for GetUnusedRender. It is not deleted here but stays in the list
    // for the next user.
    render->SetUserID(0);
    LOG_THIS_INFO("ModuleVideo.CVideoEngine::StopRender, user id = " << userID
                                                                    << ", pRender = " << static_cast<void*>(render));
  }
  return TRUE;
}

CVideoRender* CVideoEngine::GetUnusedRender(long long userID) const {
  for (CVideoRender* r : m_vecVideoRender)
    if (r->UserID() == userID || r->UserID() == 0) return r;
  return nullptr;
}

// Idle renders carry the id 0, so a search for user 0 finds one of those, if there is one.
CVideoRender* CVideoEngine::FindRenderByUserID(long long userID) const {
  for (CVideoRender* r : m_vecVideoRender)
    if (r->UserID() == userID) return r;
  return nullptr;
}

void CVideoEngine::UnbindAllRender() {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::UnbindAllRender, m_pVideoEngine=" << static_cast<void*>(m_pVideoEngine));
  if (!m_pVideoEngine) return;
  // The ids are not reset, so these renders still count as taken in GetUnusedRender; StopRender is
  // what frees one.
  for (CVideoRender* r : m_vecVideoRender) m_pVideoEngine->UnbindRender(r->UserID());
}

// Frees the renders without telling the engine, so they must be unbound, or the engine gone,
// before this is called.
void CVideoEngine::ClearAllRender() {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::ClearAllRender, m_vecVideoRender.size =" << m_vecVideoRender.size());
  while (!m_vecVideoRender.empty()) {
    delete m_vecVideoRender.back();
    m_vecVideoRender.pop_back();
  }
}

BOOL CVideoEngine::BindRenderWnd(int index, void* window) {
  if (!m_pVideoEngine) return FALSE;
  return Ok(m_pVideoEngine->BindRenderWnd(index, window));
}

BOOL CVideoEngine::OnRecvVideoData(unsigned short type, long long userID, CDataPackage& package) {
  if (!m_pVideoEngine) return FALSE;
  // Bit 8 only decides the log line; the type goes on whole. A type of 9 is logged, a type of 1 is
  // not, and both reach the engine.
  if (type & 8) LOG_THIS_INFO("ModuleVideo.CVideoEngine::OnRecvVideoData, recv avg data packet");
  return Ok(m_pVideoEngine->VideoData(type, userID, package));
}

BOOL CVideoEngine::SetVideoParam(long long userID, int width, int height, int fps, int qpType) {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::SetVideoParam, user id = " << userID << ", wid = " << width
                                                                     << ", hei = " << height << ", fps = " << fps
                                                                     << ", nQpType = " << qpType);
  if (!m_pVideoEngine) return FALSE;
  VideoUserParam record;
  record.UserId = userID;
  // Read first for two reasons: the old size is needed for the event below, and record fields not
  // overwritten here go back to the engine as the query left them.
  m_pVideoEngine->GetOption(AV_ENGINE_VIDEO_CODEC_PARAM_QUERY, &record);
  const int oldWidth = record.Width;
  const int oldHeight = record.Height;
  record.Width = width;
  record.Height = height;
  record.Fps = fps;
  record.QpType = qpType;
  if (m_pVideoEngine->SetOption(AV_ENGINE_VIDEO_CODEC_PARAM_SET, &record) != 0) return FALSE;
  // Reported only after the engine took the new values, so a refused change sends no event. The
  // event is also sent when the size is the same and only the rate or QP type differs.
  if (CorvaneImpl* facade = Facade()) facade->OnVideoLayersSizeChanged(oldWidth, oldHeight, width, height);
  return TRUE;
}

BOOL CVideoEngine::GetVideoParam(long long userID, int& width, int& height, int& fps, int& qpType) {
  if (!m_pVideoEngine) return FALSE;
  VideoUserParam record;
  record.UserId = userID;
  // The four results are written only after a successful query; on failure the caller's variables
  // keep their values.
  if (m_pVideoEngine->GetOption(AV_ENGINE_VIDEO_CODEC_PARAM_QUERY, &record) != 0) return FALSE;
  width = record.Width;
  height = record.Height;
  fps = record.Fps;
  qpType = record.QpType;
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::GetVideoParam, user id = " << userID << ", wid = " << width
                                                                     << ", hei = " << height << ", fps = " << fps
                                                                     << ", nQpType = " << qpType);
  return TRUE;
}

int CVideoEngine::OnSendPacket(unsigned short type, const CDataPackage& package) {
  // A dropped packet returns 0, without the module being asked to send anything.
  if (!m_bBroadcastEnable) return 0;
  // The channel is asked for with every packet, so a newly assigned one applies from the next
  // packet on. The engine's packet type goes out as the broadcast flag, and the package is
  // flattened into one string first.
  return m_pModuleVideo->Broadcast(m_pModuleVideo->MyVideoChannel(), type, package.FlattenPackage(), 0);
}

void CVideoEngine::OnVideoCameraDeviceStatus(unsigned short status) {
  LOG_THIS_INFO("ModuleVideo.CVideoEngine::OnVideoCameraDeviceStatus: wStatus=" << status << ", m_bDestructing="
                                                                               << static_cast<int>(m_bDestructing));
  if (!m_bDestructing) m_pModuleVideo->OnVideoCameraDeviceStatus(status);
}

// The engine gives the object back through DeleteVideoEnum. The notify argument is ignored, so
// this enumerator reports no device changes through it.
IAvDeviceEnum* CVideoEngine::CreateVideoEnum(IDeviceNotify*) {
  return new CAvDeviceEnum4Mobile;
}

VideoDeviceOperate* CVideoEngine::CreateDevieOperate() {
  return new CVideoDeviceOperate4Mobile;
}

// Counterpart of CreateDevieOperate: the object was made with new there and is freed here through
// its base class, whose destructor is virtual.
void CVideoEngine::DeleteDevieOperate(VideoDeviceOperate* operate) {
  delete operate;
}

void CVideoEngine::DeleteVideoEnum(IAvDeviceEnum* e) {
  LOG_THIS_INFO("CVideoEngine::DeleteVideoEnum pEnum=" << static_cast<void*>(e));
  delete e;
}

void CVideoEngine::OnSaveDefVideoDeviceName(std::string name) {
  if (CorvaneImpl* facade = Facade()) facade->SettingSet("save.video.def.name", name);
}

// Reads the key that OnSaveDefVideoDeviceName writes, so the two must stay the same. Without a
// facade, name keeps what the engine passed in.
void CVideoEngine::OnReadDefVideoDeviceName(std::string& name) {
  if (CorvaneImpl* facade = Facade()) facade->SettingQuery("save.video.def.name", name);
}

// Goes to the module rather than straight to the settings, with 0 as the fourth argument.
void CVideoEngine::OnSaveVideoParam(int width, int height, int fps) {
  m_pModuleVideo->SetCurrentVideoParam(width, height, fps, 0);
}

// Here the engine chooses the key, unlike the device name's fixed one; value is left alone when
// there is no facade.
void CVideoEngine::OnReadDefVideoDeviceParam(std::string& key, int& value) {
  if (CorvaneImpl* facade = Facade()) facade->SettingQuery(key, value);
}
