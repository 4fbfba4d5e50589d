/*
 * Runs the life of a desktop sharing session: joins the "APPSHARE" channel, starts and ends the
 * local user's sharing, and packs outgoing commands, stream records and frames. Registration finds
 * the channel or asks for it; a later resource update then supplies its id. AsBegin announces the
 * sharing and either hands over to the application (push mode) or posts a capture message to the
 * encode thread, and AsEnd reverses this. Module and capture messages meet in AsEncodeShared,
 * whose own lock is taken after m_encoderMutex where both are held.
 */
#include "engine/modules/as/module_as.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/relative_time_stamp.h"
#include "engine/modules/as/as_auto_lock.h"
#include "engine/modules/as/as_decode_msg.h"
#include "engine/modules/as/as_encode_msg.h"
#include "engine/modules/as/h264_for_as.h"
#include "engine/modules/video/module_video.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

const char kAsChannelName[] = "APPSHARE";

CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::instance();
}

// Null when the manager cannot create the thread. The module is still built then, so AsBegin and
// the destructor test the pointers before use.
CThreadWrapper* MakeTaskThread() {
  CThreadWrapper* thread = nullptr;
  if (CThreadManager::Instance()->CreateTaskThread(thread, TRUE, CThreadManager::TF_JOINABLE, -1) != 0) return nullptr;
  return thread;
}

// Clears the caller's pointer, so a second call does nothing. The destructor has normally stopped
// the threads already, in which case Stop is skipped.
void EndThread(CThreadWrapper*& thread) {
  if (!thread) return;
  if (!thread->IsStopped()) thread->Stop(nullptr);
  thread->Join(1000);
  thread->Destory(0);
  thread = nullptr;
}

}  // namespace

std::atomic<BYTE> isAsHardwareDecode{0};

ModuleAs::ModuleAs() : m_encodeShared(std::make_shared<AsEncodeShared>()) {
  CAsAutoLock lock(&m_encoderMutex, 1);
  m_pEncodeThread = MakeTaskThread();
  m_pDecodeThread = MakeTaskThread();
  // A plain pointer back: the record is shared and may outlive the module, so the destructor nulls
  // this under the record's lock.
  m_encodeShared->module = this;
  m_encodeShared->encodeThread = m_pEncodeThread;
  if (Config* config = Singleton<Config>::existing()) config->SetAsSink(this);
  LOG_THIS_INFO("ModuleAs::ModuleAs encode thread=" << m_pEncodeThread << ", decode thread=" << m_pDecodeThread);
}

ModuleAs::~ModuleAs() {
  // Unhooked first, so that no configuration change is delivered to a module being torn down.
  if (Config* config = Singleton<Config>::existing()) config->SetAsSink(nullptr);
  AsEndEncoding();
  if (m_pDecodeThread && m_pDecodeThread->GetMsgQueue())
    m_pDecodeThread->GetMsgQueue()->Post(new AsDecodeMsg(AsDecodeMsg::kQuit, nullptr), IMsgQueue::MP_NORMAL);
  // Both threads are told to stop before either is joined, so they wind down side by side.
  if (m_pEncodeThread && !m_pEncodeThread->IsStopped()) m_pEncodeThread->Stop(nullptr);
  if (m_pDecodeThread && !m_pDecodeThread->IsStopped()) m_pDecodeThread->Stop(nullptr);
  if (m_pEncodeThread) m_pEncodeThread->Join(1000);
  if (m_pDecodeThread) m_pDecodeThread->Join(1000);
  // The encode thread is gone: a capture message waiting on its retry timer there will never be
  // handed back, and one still queued is dropped by the queue; neither may post to it again. A
  // send message waiting on its timer here (this thread's) would only end once that fires, which
  // a process ending now never sees: it ends now, with its pair.
  std::vector<AsEncodeMsg*> waiting;
  {
    // The lock covers the collecting; Abandon runs after its release, so whatever that does to the
    // live list cannot upset this loop.
    std::lock_guard<std::mutex> hold(m_encodeShared->lock);
    m_encodeShared->module = nullptr;
    m_encodeShared->encodeThread = nullptr;
    for (AsEncodeMsg* msg : m_encodeShared->live)
      if (msg->IsEncodingMsg() ? msg->m_TimerEnc.IsScheduled() : msg->m_TimerMain.IsScheduled()) waiting.push_back(msg);
  }
  for (AsEncodeMsg* msg : waiting) msg->Abandon();
  EndThread(m_pEncodeThread);
  EndThread(m_pDecodeThread);
  delete m_decoder;
  delete m_yuvEncoder;
  delete[] m_pDecodeBuf;
  m_DecodeMsgQueue.clear();
}

// ---- session ----

void ModuleAs::OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* block) {
  ModuleBase::OnRegisterConfirm(result, resources, count, block);
  LOG_THIS_INFO("ModuleAs::OnRegisterConfirm, isReady = " << IsReady() << ", server failover = "
                                                          << static_cast<int>(m_bServerFailover));
  if (IsReady()) {
    CSimpleResource channel;
    m_AsChannel = m_resMgr.QueryChannel(kAsChannelName, channel) ? channel.m_dwValue : 0;
    if (m_AsChannel) {
      if (!m_resMgr.JoinChannel(m_AsChannel)) LOG_THIS_WARN("ModuleAs.OnRegisterConfirm: JoinAsChannel fail!");
    } else {
      // The channel does not exist yet, so this client asks for it. m_AsChannel stays 0 until
      // OnUpdateResource finds the new entry and joins it.
      CUpdateResource create;
      create.m_dwUpdateType = UT_ADD;
      create.m_resource.m_strDesc = kAsChannelName;
      if (!m_pSession || m_pSession->UpdateResource(1, &create) != 0)
        LOG_THIS_WARN("ModuleAs.OnRegisterConfirm: CreateAsChannel fail!");
    }
  }
  Facade()->OnAsJoinConfirm(IsReady() ? 1 : 0);
  m_bRegistered = 1;
}

void ModuleAs::OnUnRegister(int reason) {
  m_bRegistered = 0;
  ModuleBase::OnUnRegister(reason);
  m_bAsOwner = 0;
}

// Any update, not just one about this channel, repeats the lookup and the join; the id falls back
// to 0 when the channel is gone.
void ModuleAs::OnUpdateResource(DWORD count, CUpdateResource* updates) {
  ModuleBase::OnUpdateResource(count, updates);
  CSimpleResource channel;
  m_AsChannel = m_resMgr.QueryChannel(kAsChannelName, channel) ? channel.m_dwValue : 0;
  if (m_AsChannel) {
    const BOOL joined = m_resMgr.JoinChannel(m_AsChannel);
    LOG_THIS_INFO("ModuleAs::OnUpdateResource: join m_AsChannel = " << m_AsChannel << (joined ? "OK" : "fail"));
  }
}

void ModuleAs::OnUnicast(DATAFLAG flag, LONGLONG sender, const BYTE* data, DWORD len) {
  // The low byte of the flag alone decides: 0x0104 counts as key, 0x0005 does not.
  processRecv(sender, data, len, (flag & 0xFF) == 4 ? 1 : 0);
}

void ModuleAs::OnBroadcast(DATAFLAG flag, LONGLONG sender, DWORD, const BYTE* data, DWORD len) {
  processRecv(sender, data, len, (flag & 0xFF) == 4 ? 1 : 0);
}

void ModuleAs::OnSessionNotify(DWORD code, void*) {
  if (code == 0) Facade()->AsForceKey();
}

// ---- configuration ----

void ModuleAs::SetFeature(void* record) {
  if (record) SetFeature(*static_cast<const AsFeature*>(record));
}

void ModuleAs::SetFeature(const AsFeature& feature) {
  m_feature = feature;
  CorvaneImpl* facade = Facade();
  facade->SettingSet("as.enable.doublestream", m_feature.doubleStream);
  facade->SettingSet("as.auto.scale", m_feature.autoScale);
  facade->SettingSet("as.max.fps", m_feature.maxFps);
  facade->SettingSet("as.enable.compsition", m_feature.composition);
  facade->SettingSet("as.compsition.fps", m_feature.compositionFps);
}

// ---- sending commands ----

bool ModuleAs::BroadcastCmd(uint8 command) {
  pdu_as_cmd pdu(command);
  CDataPackage pkg(8);
  if (!pdu.encode(pkg)) return false;
  return Broadcast(m_defChan4All, kAsCmdFlag, pkg, FALSE) == 0;
}

bool ModuleAs::BroadcastInfo(const std::string& record, uint32 width, uint32 height, uint8 fps) {
  pdu_as_info pdu(record, width, height, fps, 24);
  CDataPackage pkg(pdu.PackageSize());
  if (!pdu.encode(pkg)) {
    LOG_THIS_INFO("ModuleAs::YUV_ENCODER, PACKAGE error pdu.GetLength()=" << pdu.PackageSize());
    return false;
  }
  return Broadcast(m_AsChannel, kAsInfoFlag, pkg, FALSE) == 0;
}

bool ModuleAs::BroadcastFrame(const BYTE* data, DWORD len, BYTE key, DWORD stamp) {
  // Built from pointer and length, so zero bytes inside the frame survive and the caller's buffer
  // is copied. The key mark goes into the pdu and also picks the flag.
  pdu_as_data pdu(std::string(reinterpret_cast<const char*>(data), len), key, stamp);
  CDataPackage pkg(pdu.PackageSize());
  if (!pdu.encode(pkg)) return false;
  return Broadcast(m_AsChannel, key ? kAsKeyFrameFlag : kAsFrameFlag, pkg, FALSE) == 0;
}

bool ModuleAs::SendAsData(CDataPackage& package, DATAFLAG flag) {
  return Broadcast(m_AsChannel, flag, package, FALSE) == 0;
}

DWORD ModuleAs::AsGetTimeStamp() const {
  return CRelativeTimeStamp::Instance()->GetRelativeTimeStamp();
}

bool ModuleAs::AsBegin(BYTE flag) {
  UserMgr* users = Singleton<UserMgr>::instance();
  Config* config = Singleton<Config>::instance();
  LOG_THIS_INFO("ModuleAs::AsBegin() config id = " << config->m_initParam.llUserId
                                                   << ", usermgr id = " << users->m_myInfo.llUserID);
  // Announced before anything changes: if the command cannot be sent, this client does not become
  // owner.
  if (!BroadcastCmd(flag ? AS_CMD_BEGIN_FLAG : AS_CMD_BEGIN)) return false;
  // A repeated begin while already sharing sends the command and the event again but starts no
  // second capture loop.
  if (!m_bAsOwner.load()) {
    m_bAsOwner = 1;
    CAsAutoLock lock(&m_encoderMutex, 3);
    // Sets the size to 0, so the first pushed picture gets a new encoder even if it matches the
    // last sharing.
    ZeroEncoderYUV();
    LOG_THIS_INFO("ModuleAs AsBegin");
    LOG_THIS_INFO("ModuleAs         m_feature.EnableComposition = " << static_cast<int>(m_feature.composition));
    LOG_THIS_INFO("ModuleAs         m_feature.CompositionFps = " << m_feature.compositionFps);
    LOG_THIS_INFO("ModuleAs         m_feature.MaxFps = " << m_feature.maxFps);
    LOG_THIS_INFO("ModuleAs         m_feature.Autoscale = " << static_cast<int>(m_feature.autoScale));
    if (m_bAsPushMode.load()) {
      LOG_THIS_INFO("ModuleAs::AsPushMode Begin");
      // The time stamp doubles as a token: it is cast to pointer size, is not an address, and goes
      // to the force-key and end callbacks as well.
      m_PushModeTimeStamp = AsGetTimeStamp();
      if (!Facade()->OnAsPushModeBegin(reinterpret_cast<void*>(static_cast<uintptr_t>(m_PushModeTimeStamp)))) {
        LOG_THIS_INFO("ModuleAs::AsPushMode Begin Faild !!!");
        return false;
      }
    } else if (m_pEncodeThread && m_pEncodeThread->GetMsgQueue()) {
      AsEncodeMsg* encoding = AsEncodeMsg::MakePair(m_encodeShared, m_feature.autoScale, m_feature.maxFps);
      m_pEncodeThread->GetMsgQueue()->Post(encoding, IMsgQueue::MP_NORMAL);
    }
  }
  Facade()->OnAsBegin(users->m_myInfo.llUserID);
  return true;
}

bool ModuleAs::AsEnd() {
  // Someone else's sharing is not ended here, only asked to end; the result is true whether or not
  // the request went out.
  if (!m_bAsOwner.load()) {
    LOG_THIS_INFO("ModuleAs::AsEnd: owner is not mine!");
    BroadcastCmd(AS_CMD_NOTIFY_END);
    return true;
  }
  LOG_THIS_INFO("ModuleAs::AsEnd: owner is mine.");
  // Dropped before waiting for the mutex, so new AsPushModeData calls are turned away while one in
  // progress finishes.
  m_bAsOwner = 0;
  CAsAutoLock lock(&m_encoderMutex, 4);
  if (m_bAsPushMode.load()) {
    LOG_THIS_INFO("ModuleAs::AsPushMode End");
    const DWORD stamp = m_PushModeTimeStamp;
    m_PushModeTimeStamp = 0;
    if (!Facade()->OnAsPushModeEnd(reinterpret_cast<void*>(static_cast<uintptr_t>(stamp)))) {
      LOG_THIS_INFO("ModuleAs::AsPushMode End Faild !!!");
      return false;
    }
  } else {
    AsEndEncoding();
  }
  BroadcastCmd(AS_CMD_END);
  Facade()->OnAsEnd();
  return true;
}

// In capture mode this only signals: the messages are flagged and forgotten, not deleted, and
// EncodeLoopAlive tells when they are gone. In push mode there is no loop to signal, and the
// encoder is deleted at once.
void ModuleAs::AsEndEncoding() {
  LOG_THIS_INFO("ModuleAs::AsEndEncoding m_bAsPushMode = " << static_cast<int>(m_bAsPushMode.load()));
  if (m_bAsPushMode.load()) {
    delete m_yuvEncoder;
    m_yuvEncoder = nullptr;
    return;
  }
  std::lock_guard<std::mutex> hold(m_encodeShared->lock);
  for (AsEncodeMsg* msg : {m_encodeShared->encoding, m_encodeShared->main}) {
    if (!msg) continue;
    int running = 0;
    // Moves 0 to 1 and leaves any other state as it is, so a message further along is not set
    // back.
    msg->m_Quiting.compare_exchange_strong(running, 1);
    // In parentheses: the record's stream would otherwise take the flag and drop the text.
    LOG_THIS_INFO((msg->IsEncodingMsg() ? "ModuleAs::AsEnd, quit _EncodingMsg" : "ModuleAs::AsEnd, quit _MainMsg"));
  }
  m_encodeShared->encoding = nullptr;
  m_encodeShared->main = nullptr;
}

// In push mode the application is asked first and m_yuvForceKey is raised only if it agrees;
// PushRawKeyTimer passes the request on after a later raw picture has been sent. In capture mode
// both messages are flagged.
void ModuleAs::AsForceKey() {
  CAsAutoLock lock(&m_encoderMutex, 5);
  if (m_bAsPushMode.load()) {
    LOG_THIS_INFO("ModuleAs::AsPushMode ForceKey");
    if (Facade()->OnAsPushModeForceKey(reinterpret_cast<void*>(static_cast<uintptr_t>(m_PushModeTimeStamp))))
      m_yuvForceKey = 1;
    else
      LOG_THIS_INFO("ModuleAs::AsPushMode ForceKey Faild !!!");
    return;
  }
  std::lock_guard<std::mutex> hold(m_encodeShared->lock);
  if (m_encodeShared->encoding) m_encodeShared->encoding->m_ForceKey = 1;
  if (m_encodeShared->main) m_encodeShared->main->m_ForceKey = 1;
}

bool ModuleAs::EncodeLoopAlive() const {
  std::lock_guard<std::mutex> hold(m_encodeShared->lock);
  // Looks at live, not at encoding and main, which AsEndEncoding clears while their messages may
  // still be running.
  return !m_encodeShared->live.empty();
}

void set_as_hardware_decode(unsigned char on) {
  isAsHardwareDecode = on;
  if (ModuleVideo* video = Singleton<ModuleVideo>::existing()) video->SetVideoHardwareEncode(on);
}
