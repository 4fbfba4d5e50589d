// corvane: own unit (its file-local names are also those of another unit in its library)
// The watching side: stream information, frames and commands from the sharer; decoding on the
// decode thread; the pass-through of hardware-decode mode.
#include "engine/base/log_wrapper.h"
#include "engine/modules/as/as_auto_lock.h"
#include "engine/modules/as/as_decode_msg.h"
#include "engine/modules/as/h264_for_as.h"
#include "engine/modules/as/module_as.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

const char kSourceFile[] = "engine/modules/as/module_as";
const unsigned char kStartCode[4] = {0, 0, 0, 1};
// A PPS longer than this does not fit the working copy the start-code form is built from.
constexpr unsigned kMaxPps = 64;
// Room for both parameter sets and three start codes: SPS and PPS together may take 128 - 12 = 116
// bytes.
constexpr unsigned kMaxAnnexB = 128;

// Shared by all decode messages and incremented before use, so the first number given out is 1; a
// constructor argument of 0 asks for a new number.
std::atomic<int> g_sn{0};

CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::instance();
}

void Assertion(const char* function, int line, const char* expression) {
  CLogWrapper::WriteAssertion(function, line, kSourceFile, expression);
}

// Reads a big-endian length prefix: 00 00 01 02 gives 258. The caller must have checked that four
// bytes are there. Each byte is widened before its shift, so a high first byte does not land in a
// sign bit.
uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// ---- decode messages ----

AsDecodeMsg::AsDecodeMsg(Type type, ModuleAs* module, int sn)
    : m_MsgType(type), m_Sn(sn != 0 ? sn : ++g_sn), m_pModule(module) {}

// Gives back what the message was charged for, whether it was handled or thrown away. The sizes
// are read again here, so neither m_strData nor m_DecData may change length once counted. The
// picture counter is reached through the message's own pointer, not through the module.
AsDecodeMsg::~AsDecodeMsg() {
  if (m_counted && m_pModule) m_pModule->FrameLeftQueue(m_AsData.m_strData.size());
  if (m_pictureBacklog) *m_pictureBacklog -= m_DecData.size();
}

// Information, frames and quit run on the decode thread and go back into the module. A picture
// travels the other way: DecodeFrame posts it to the main thread, where it is handed to the
// application.
int AsDecodeMsg::OnMsgHandled() {
  switch (m_MsgType) {
    case kInfo:
      if (m_pModule) m_pModule->DecodeInfo(m_AsInfo, m_Sn);
      break;
    case kFrame:
      if (m_pModule) m_pModule->DecodeFrame(m_AsData, m_Sn);
      break;
    case kPicture: {
      // A picture decoded for a module that is gone by now is not delivered.
      ModuleAs* module = Singleton<ModuleAs>::existing();
      if (!module || module != m_pModule) break;
      // Held across the call to the application, so DecodeInfo on the decode thread and the record
      // copy in RecvInfo wait until that call returns.
      CLockObjT<CMutexWrapper> hold(module->m_decoderMutex);
      if (m_Sn < 1) {
        LOG_WARN("ModuleAs::AsDecodeMsg: mainthread, sn > _ResetSN, DecDataLen=" << m_DecData.size() << ", w="
                                                                              << m_Width << ", h=" << m_Height
                                                                              << ", sn=" << m_Sn);
        break;
      }
      Facade()->OnAsData(reinterpret_cast<unsigned char*>(m_DecData.data()),
                         static_cast<unsigned>(m_DecData.size()), m_Width, m_Height);
      break;
    }
    case kQuit:
      if (m_pModule) m_pModule->DecodeQuit(m_Sn);
      break;
  }
  return 0;
}

// ---- dispatch ----

void ModuleAs::processRecv(LONGLONG sender, const BYTE* data, DWORD len, BYTE key) {
  // The three bytes are the leading byte and the 16-bit type that PeekAsType needs.
  if (!data || len < 3) return;
  CDataPackage pkg(len, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, len);
  switch (PeekAsType(data, len)) {
    case PDU_TYPE_AS_INFO:
      RecvInfo(pkg);
      break;
    case PDU_TYPE_AS_DATA:
      // The mode is read for each frame, so it can change in mid-stream. Each path sets the
      // other's wait-for-key flag, which makes the path switched to start at a key frame instead
      // of at one whose references it has not seen.
      if (isAsHardwareDecode.load()) RecvFrameHardware(pkg, key);
      else RecvFrame(pkg, key);
      break;
    case PDU_TYPE_AS_CMD:
      RecvCmd(sender, pkg);
      break;
    default:
      break;
  }
}

void ModuleAs::RecvInfo(CDataPackage& pkg) {
  pdu_as_info info;
  info.decode(pkg);
  // The decoder takes the announced size: a side it cannot hold stops the stream until a usable
  // announcement comes.
  if (info.m_width == 0 || info.m_height == 0 || info.m_width > kMaxSide || info.m_height > kMaxSide) {
    LOG_THIS_WARN("ModuleAs::recieveAsCmd: PDU_TYPE_AS_INFO refused, w=" << info.m_width << ",h=" << info.m_height);
    // With the flag down RecvFrame refuses new frames, and DecodeFrame skips those already queued.
    m_bRemoteAsInfo = 0;
    return;
  }
  m_bRemoteAsInfo = 1;
  const bool hardware = isAsHardwareDecode.load() != 0;
  if (!hardware && !m_pDecodeThread) return;
  // Empties the staging list alone; messages already posted to the decode thread stay there.
  if (!hardware) DecodeMsgQueueClear();
  {
    // The record is also rewritten on the decode thread by DecodeInfo, hence the lock. The block
    // ends it before the application is called below.
    CLockObjT<CMutexWrapper> hold(m_decoderMutex);
    m_strAvgData = info.m_strAvc;
  }
  if (hardware) {
    ParseAVCConfigure(reinterpret_cast<const BYTE*>(info.m_strAvc.data()), static_cast<DWORD>(info.m_strAvc.size()));
    // In this mode the application gets the record as it came, with the announced size. The frames
    // that follow from RecvFrameHardware carry 0 x 0, so this call is where it learns the
    // dimensions.
    Facade()->OnAsData(reinterpret_cast<unsigned char*>(info.m_strAvc.data()),
                       static_cast<unsigned>(info.m_strAvc.size()), static_cast<int>(info.m_width),
                       static_cast<int>(info.m_height));
    // Hardware mode works without a decode thread. Where there is one, the information is queued
    // as well, so that software decoding has its record if the mode is switched back.
    if (!m_pDecodeThread) return;
  }
  auto* msg = new AsDecodeMsg(AsDecodeMsg::kInfo, this);
  msg->m_AsInfo = info;
  LOG_THIS_INFO("ModuleAs::recieveAsCmd: PDU_TYPE_AS_INFO, fps=" << static_cast<int>(info.m_fps) << ",w="
                                                                 << info.m_width << ",h=" << info.m_height);
  PostDecode(msg);
}

// Both limits are strict: a frame that would bring the waiting bytes to exactly kMaxPendingBytes
// is refused, and at most kMaxPendingFrames wait at once.
bool ModuleAs::FitsBacklog(size_t bytes) {
  return m_pendingFrames.load() < kMaxPendingFrames && m_pendingBytes.load() + bytes < kMaxPendingBytes;
}

// Called from the message's destructor, on whichever thread destroys it; the counterpart of the
// two additions in RecvFrame.
void ModuleAs::FrameLeftQueue(size_t bytes) {
  --m_pendingFrames;
  m_pendingBytes -= bytes;
}

// Queues a frame for software decoding. It needs a decode thread, an accepted announcement and,
// after a gap, a key frame, since a later frame refers to pictures that were dropped.
void ModuleAs::RecvFrame(CDataPackage& pkg, BYTE key) {
  if (!m_pDecodeThread || !m_bRemoteAsInfo.load() || (!key && m_bSoftWaitKey.load())) return;
  auto* msg = new AsDecodeMsg(AsDecodeMsg::kFrame, this);
  msg->m_AsData.decode(pkg);
  const size_t bytes = msg->m_AsData.m_strData.size();
  if (!FitsBacklog(bytes)) {
    // Decoding falls behind: drop until the next key frame rather than queue without end.
    LOG_THIS_WARN("ModuleAs::processRecv: PDU_TYPE_AS_DATA, decoding queue full, frame dropped, count = "
                  << m_pendingFrames.load() << ", bytes = " << m_pendingBytes.load());
    m_bSoftWaitKey = 1;
    // m_counted is still false, so the destructor leaves the backlog counters alone.
    delete msg;
    return;
  }
  m_bSoftWaitKey = 0;
  // The hardware path does not see this frame, so it must begin at a key frame if the mode
  // changes.
  m_bHardWaitKey = 1;
  IMsgQueue* queue = m_pDecodeThread->GetMsgQueue();
  const DWORD pending = queue ? queue->GetPendingCount() : 0;
  if (pending > 5)
    LOG_THIS_WARN("ModuleAs::processRecv: PDU_TYPE_AS_DATA, decoding queue pending !!! count = " << pending);
  // Counted before posting: the decode thread may handle and destroy the message at once, and its
  // destructor would then subtract what had not been added yet.
  ++m_pendingFrames;
  m_pendingBytes += bytes;
  msg->m_counted = true;
  PostDecode(msg);
}

// Takes the message over in every case: it is either queued or, without a queue, passed to
// OnDestory. Callers must not touch it afterwards.
void ModuleAs::PostDecode(IMsg* msg) {
  IMsgQueue* queue = m_pDecodeThread ? m_pDecodeThread->GetMsgQueue() : nullptr;
  if (!queue) {
    msg->OnDestory();
    return;
  }
  queue->Post(msg, IMsgQueue::MP_NORMAL);
}

// Turns a length-prefixed frame into start-code form on the receiving thread, without decoding. Of
// several units in the payload only the last is handed on; a key frame gets the SPS and PPS from
// m_AnnexBConfig in front of it.
void ModuleAs::RecvFrameHardware(CDataPackage& pkg, BYTE key) {
  pdu_as_data frame;
  frame.decode(pkg);
  m_bSoftWaitKey = 1;
  if (!key && m_bHardWaitKey) return;
  m_bHardWaitKey = 0;
  // Empty when the information arrived in software mode, where RecvInfo does not parse the record.
  // It is then built from the stored record, copied under the lock so that parsing runs outside
  // it.
  if (m_AnnexBConfig.empty()) {
    std::string record;
    {
      CLockObjT<CMutexWrapper> hold(m_decoderMutex);
      record = m_strAvgData;
    }
    ParseAVCConfigure(reinterpret_cast<const BYTE*>(record.data()), static_cast<DWORD>(record.size()));
    if (m_AnnexBConfig.empty()) return;
  }
  const auto* payload = reinterpret_cast<const unsigned char*>(frame.m_strData.data());
  const uint64_t len = frame.m_strData.size();
  if (len < 4) return;  // not even one length prefix
  uint64_t pos = 0;
  // A first prefix that claims more than what follows is not taken as a length. With 10 bytes and
  // a prefix of 7, only 6 remain, so all 10 are passed on behind the start code.
  if (Be32(payload) > len - 4) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "dwAVCLen <= dwEncodedLen -4");
    pos = len;  // the whole payload, unchanged
  } else {
    // Steps from prefix to prefix until the last unit. With 20 bytes and a first prefix of 5, pos
    // moves to 9; the prefix there says 7, and 7 + 4 reaches the remaining 11, so the unit is the
    // 7 bytes from 13 on.
    for (;;) {
      if (len - pos < 5) {
        Assertion(__PRETTY_FUNCTION__, __LINE__, "dwEncodedLen>4");
        return;  // the last unit has no byte behind its prefix
      }
      const uint64_t unit = Be32(payload + pos);
      // Also true for a prefix that runs past the end: the unit is then cut at the end of the
      // payload. The step below is therefore taken only when it stays inside the payload, and the
      // 64-bit sum cannot wrap.
      if (unit + 4 >= len - pos) break;
      pos += 4 + unit;
    }
  }
  // pos equals len only as the mark set above for an unchanged payload; leaving the loop by its
  // break keeps at least five bytes behind pos.
  const unsigned char* unit = pos == len ? payload : payload + pos + 4;
  const uint64_t unitLen = pos == len ? len : len - pos - 4;
  const uint64_t need = (key ? m_AnnexBConfig.size() : sizeof(kStartCode)) + unitLen;
  // Sized for the prefix plus the whole payload, which covers both forms. The buffer is kept
  // between frames and replaced only when a larger one is needed.
  const uint64_t capacity = m_AnnexBConfig.size() + len;
  if (!m_pDecodeBuf || m_DecodeBufSize < capacity) {
    delete[] m_pDecodeBuf;
    m_pDecodeBuf = new BYTE[capacity]();
    m_DecodeBufSize = static_cast<DWORD>(capacity);
  }
  if (need > m_DecodeBufSize) return;
  DWORD written = 0;
  if (key) {
    memcpy(m_pDecodeBuf, m_AnnexBConfig.data(), m_AnnexBConfig.size());
    written = static_cast<DWORD>(m_AnnexBConfig.size());
  } else {
    memcpy(m_pDecodeBuf, kStartCode, sizeof(kStartCode));
    written = sizeof(kStartCode);
  }
  memcpy(m_pDecodeBuf + written, unit, unitLen);
  written += static_cast<DWORD>(unitLen);
  // The bytes lie in the module's own buffer, which the next frame overwrites.
  Facade()->OnAsData(m_pDecodeBuf, written, 0, 0);
}

// Builds m_AnnexBConfig from an AVC configuration record, using its first SPS and first PPS. The
// SPS length is in bytes 6 and 7. With an SPS of 20 and a PPS of 4, the PPS length is in bytes 29
// and 30, the PPS starts at 31, the record needs 35 bytes and the result has 4 + 20 + 4 + 4 + 4 =
// 36.
void ModuleAs::ParseAVCConfigure(const BYTE* rec, DWORD len) {
  if (!rec || len <= 8) return Assertion(__PRETTY_FUNCTION__, __LINE__, "dwLen>8");
  const unsigned sps = (unsigned{rec[6]} << 8) | rec[7];
  if (sps == 0) return Assertion(__PRETTY_FUNCTION__, __LINE__, "nSPSLen>0");
  if (len <= sps + 8) return Assertion(__PRETTY_FUNCTION__, __LINE__, "dwLen>(nSPSLen+8)");
  if (sps >= 128) return Assertion(__PRETTY_FUNCTION__, __LINE__, "nSPSLen<128");
  const unsigned ppsPos = sps + 11;
  // Makes sure the two bytes of the PPS length exist before they are read.
  if (len < ppsPos) return Assertion(__PRETTY_FUNCTION__, __LINE__, "dwLen >= nPos+nPPS");
  const unsigned pps = (unsigned{rec[sps + 9]} << 8) | rec[sps + 10];
  if (len < ppsPos + pps) return Assertion(__PRETTY_FUNCTION__, __LINE__, "dwLen >= nPos+nPPS");
  if (pps > kMaxPps) return Assertion(__PRETTY_FUNCTION__, __LINE__, "nPPSLen<=64");
  // A refusal from here on leaves the configuration empty, which RecvFrameHardware takes as not
  // built and tries again.
  m_AnnexBConfig.clear();
  if (sps + 4 >= kMaxAnnexB) return Assertion(__PRETTY_FUNCTION__, __LINE__, "nPos<128");
  // An SPS of 100 bytes leaves room for a PPS of 16 (exactly 128); one of 17 is refused.
  if (sps + pps + 12 > kMaxAnnexB) return Assertion(__PRETTY_FUNCTION__, __LINE__, "nPos <= 128");
  std::string form;
  form.append(reinterpret_cast<const char*>(kStartCode), 4);
  form.append(reinterpret_cast<const char*>(rec + 8), sps);
  form.append(reinterpret_cast<const char*>(kStartCode), 4);
  form.append(reinterpret_cast<const char*>(rec + ppsPos), pps);
  // This last start code belongs to the picture unit that RecvFrameHardware appends directly
  // behind it on key frames.
  form.append(reinterpret_cast<const char*>(kStartCode), 4);
  m_AnnexBConfig = form;
}

// ---- commands ----

bool ModuleAs::MayEndMyShare(LONGLONG sender) const {
  if (sender == 0) return true;  // the server
  // A sender missing from the user list is refused.
  const UserInfo* user = Singleton<UserMgr>::instance()->QueryUserById(sender);
  // Either of the two low role bits is enough: role 6 passes through bit 2, role 4 does not.
  return user && (user->dwRole & 3) != 0;
}

void ModuleAs::RecvCmd(LONGLONG sender, CDataPackage& pkg) {
  pdu_as_cmd cmd;
  if (!cmd.decode(pkg)) return;
  UserMgr* users = Singleton<UserMgr>::instance();
  switch (cmd.m_cmd) {
    case AS_CMD_BEGIN:
    case AS_CMD_BEGIN_FLAG: {
      const LONGLONG configId = Singleton<Config>::instance()->m_initParam.llUserId;
      LOG_THIS_INFO("ModuleAs::recieveAsCmd: AS_CMD_BEGIN, AsOwner = " << sender << ", myID = " << configId);
      // Has to come before the owner is worked out, which reads this id. A configured id of 0
      // keeps the one already known.
      if (configId != 0) users->m_myInfo.llUserID = configId;
      LOG_THIS_INFO("ModuleAs::recieveAsCmd: AS_CMD_BEGIN, UserMgr id = " << users->m_myInfo.llUserID);
      // The side that shares reports its own id, whoever sent the command. Otherwise it is the
      // sender, with -1 standing in for sender 0.
      const LONGLONG owner = m_bAsOwner.load() ? users->m_myInfo.llUserID : sender != 0 ? sender : -1;
      LOG_THIS_INFO("ModuleAs::recieveAsCmd: AS_CMD_BEGIN, llAsOwner = " << owner);
      Facade()->OnAsBegin(owner);
      break;
    }
    case AS_CMD_END:
      LOG_THIS_INFO("ModuleAs::recieveAsCmd: AS_CMD_END");
      Facade()->OnAsEnd();
      // Frames still in the decode queue are skipped from now on. The decoder itself stays until
      // new information or a quit message removes it.
      m_bRemoteAsInfo = 0;
      DecodeMsgQueueClear();
      break;
    case AS_CMD_NOTIFY_END: {
      LOG_THIS_INFO("ModuleAs::recieveAsCmd: AS_CMD_NOTIFY_END");
      if (!m_bAsOwner.load()) break;
      if (!MayEndMyShare(sender)) {
        LOG_THIS_WARN("ModuleAs::recieveAsCmd: AS_CMD_NOTIFY_END from sender=" << sender
                                                                               << " ignored: not a host or presenter");
        break;
      }
      m_bAsOwner = 0;
      // Held to the end of the case, so encoding is stopped, the end broadcast and the application
      // told under one lock.
      CAsAutoLock lock(&m_encoderMutex, 2);
      AsEndEncoding();
      BroadcastCmd(AS_CMD_END);
      Facade()->OnAsEnd();
      break;
    }
    default:
      break;
  }
}

// ---- the staging list ----

void ModuleAs::DecodeMsgQueuePush(IMsg* msg, bool flag) {
  LOG_THIS_INFO("ModuleAs::DecodeMsgQueuePush count = " << m_DecodeMsgQueue.size());
  m_DecodeMsgQueue.emplace_back(msg, flag);
}

void ModuleAs::DecodeMsgQueuePop() {
  LOG_THIS_INFO("ModuleAs::DecodeMsgQueuePop count = " << m_DecodeMsgQueue.size());
  // Posts in the order of pushing, whatever the stored flag says. PostDecode takes each message
  // over, so the list is left with pointers it must not use again.
  for (auto& item : m_DecodeMsgQueue) PostDecode(item.first);
  m_DecodeMsgQueue.clear();
}

void ModuleAs::DecodeMsgQueueClear() {
  LOG_THIS_INFO("ModuleAs::DecodeMsgQueueClear count = " << m_DecodeMsgQueue.size());
  m_DecodeMsgQueue.clear();
}

// ---- decode thread ----

void ModuleAs::DecodeInfo(const pdu_as_info& info, int sn) {
  CLockObjT<CMutexWrapper> hold(m_decoderMutex);
  m_strAvgData.clear();
  // Only the old decoder goes here; DecodeFrame creates the new one when the first frame arrives.
  delete m_decoder;
  m_decoder = nullptr;
  // New information is what lifts a refusal made by DecodeFrame.
  m_decRefused = false;
  m_decWidth = info.m_width;
  m_decHeight = info.m_height;
  LOG_THIS_INFO("ModuleAs::AsDecodeMsg:[decode] FOR PC, w=" << m_decWidth << ", h=" << m_decHeight << ", sn=" << sn);
  m_strAvgData = info.m_strAvc;
  // A second copy for the decode thread: DecodeFrame reads this one without the lock, while
  // m_strAvgData is shared with the receiving side.
  m_decRecord = info.m_strAvc;
  LOG_THIS_INFO("ModuleAs::AsDecodeMsg:[decode] avc, w=" << m_decWidth << ", h=" << m_decHeight << ", sn=" << sn);
}

// Creates the decoder on demand, checks the claimed sizes before decoding, settles the stream's
// size and posts the picture to the main thread. A failure at any stage drops this frame, with a
// warning for most causes.
void ModuleAs::DecodeFrame(const pdu_as_data& frame, int sn) {
  if (!m_bRemoteAsInfo.load()) return;
  if (m_decRefused) {
    LOG_THIS_WARN("ModuleAs::AsDecodeMsg: frame dropped: the stream's SPS claims more than the announced w="
                  << m_decWidth << ", h=" << m_decHeight << " or the largest level, sn=" << sn);
    return;
  }
  if (!m_decoder) {
    LOG_THIS_WARN("ModuleAs::AsDecodeMsg Error: _Decoder==0");
    if (!m_decRecord.empty()) {
      LOG_THIS_INFO("ModuleAs::Module->m_strAvgData = " << m_decRecord.size()
                                                        << " bytes, Module->m_strAvgData.length()=" << m_decRecord.size());
      m_decoder = new H264_DECODER(VIDEO_CODEC_DECODER, 5, static_cast<int>(m_decWidth), static_cast<int>(m_decHeight), 0);
      m_decoder->SetAVC(reinterpret_cast<unsigned char*>(m_decRecord.data()), static_cast<unsigned>(m_decRecord.size()));
      // The record's SPS sizes FFmpeg's pictures: one that claims more than the announced size
      // (or the level allows) stops the stream until new information comes.
      H264_DECODER::Claim claim;
      if (!m_decoder->ParameterSetsFit(claim)) {
        LOG_THIS_WARN("ModuleAs::AsDecodeMsg: frame dropped: the stream's SPS claims w="
                      << claim.width << ", h=" << claim.height << ", refs=" << claim.references
                      << ", above the announced w=" << m_decWidth << ", h=" << m_decHeight
                      << " or the largest level, sn=" << sn);
        delete m_decoder;
        m_decoder = nullptr;
        // Remembered so that later frames are dropped at the top instead of building and refusing
        // a decoder each time.
        m_decRefused = true;
        return;
      }
      m_firstFrameDecode = 1;
      unsigned short w = 0, h = 0;
      m_decoder->GetRealVideoSize(w, h);
      // The SPS's size where it reads one (within the announced size, as checked).
      if (w != 0 && h != 0 && (w != m_decWidth || h != m_decHeight)) {
        m_decWidth = w;
        m_decHeight = h;
      }
    }
    if (!m_decoder) {
      LOG_THIS_WARN("ModuleAs::AsDecodeMsg Error: _Decoder==0");
      return;
    }
  }
  unsigned char* out = nullptr;
  unsigned int outLen = 0;
  // The decoder wants writable bytes, while the frame belongs to the message, whose destructor
  // still needs its length.
  std::string payload = frame.m_strData;
  auto* bytes = reinterpret_cast<unsigned char*>(payload.data());
  const auto length = static_cast<unsigned>(payload.size());
  // An SPS in the frame itself is held to the same bounds.
  H264_DECODER::Claim claim;
  // Unlike a refused record, this costs one frame: the decoder and the stream go on.
  if (!m_decoder->FrameFits(bytes, length, claim)) {
    LOG_THIS_WARN("ModuleAs::AsDecodeMsg: frame dropped: its SPS claims w="
                  << claim.width << ", h=" << claim.height << ", refs=" << claim.references << ", above the announced w="
                  << m_decoder->MaxWidth() << ", h=" << m_decoder->MaxHeight() << " or the largest level, sn=" << sn);
    return;
  }
  int width = 0, height = 0;
  if (payload.empty() || !m_decoder->decode(out, outLen, bytes, length, frame.m_key, width, height)) {
    LOG_THIS_WARN("ModuleAs::AsDecodeMsg: decode, failed! sn=" << sn);
    return;
  }
  // Repeated after each decoded picture until the decoder reports a usable size, and done before
  // the comparison below so that the picture is measured against the real size, not the announced
  // one.
  if (m_firstFrameDecode) {
    unsigned short w = 0, h = 0;
    if (m_decoder->GetRealVideoSize(w, h) && w != 0 && h != 0) {
      m_firstFrameDecode = 0;
      m_decWidth = w;
      m_decHeight = h;
      LOG_THIS_INFO("ModuleAs::AsDecodeMsg:decode size changed w = " << w << ", h = " << h);
    }
  }
  // The application is told the stream's size with the picture: a picture of another size
  // is not handed on.
  if (width != static_cast<int>(m_decWidth) || height != static_cast<int>(m_decHeight)) {
    LOG_THIS_WARN("ModuleAs::AsDecodeMsg: frame dropped: its picture is w=" << width << ", h=" << height
                                                                            << ", not the stream's w=" << m_decWidth
                                                                            << ", h=" << m_decHeight << ", sn=" << sn);
    return;
  }
  // A main thread that falls behind a large stream skips pictures; the decoder goes on.
  const uint64_t waiting = m_pictureBacklog->load();
  // With nothing waiting, a picture passes even if it alone exceeds the limit; otherwise a stream
  // of such pictures would never be shown.
  if (waiting != 0 && waiting + outLen > kMaxPendingPictureBytes) {
    LOG_THIS_WARN("ModuleAs::AsDecodeMsg: picture dropped: " << waiting
                                                             << " bytes of pictures wait for the main thread, sn=" << sn);
    return;
  }
  auto* picture = new AsDecodeMsg(AsDecodeMsg::kPicture, this, sn);
  picture->m_Width = static_cast<int>(m_decWidth);
  picture->m_Height = static_cast<int>(m_decHeight);
  if (out && outLen) picture->m_DecData.assign(reinterpret_cast<const char*>(out), outLen);
  *m_pictureBacklog += picture->m_DecData.size();
  // Set once the bytes are added and before the message can be destroyed, so the destructor
  // subtracts them in the delete below as well as after delivery.
  picture->m_pictureBacklog = m_pictureBacklog;
  CThreadManager* manager = CThreadManager::Existing();
  CThreadWrapper* main = manager ? manager->GetMainThread() : nullptr;
  IMsgQueue* queue = main ? main->GetMsgQueue() : nullptr;
  if (!queue) {
    delete picture;
    return;
  }
  queue->Post(picture, IMsgQueue::MP_NORMAL);
}

// Runs on the decode thread, where frames are decoded, so no decode call is under way. The record
// is kept: a frame handled later would create a decoder again.
void ModuleAs::DecodeQuit(int sn) {
  if (!m_decoder) return;
  delete m_decoder;
  m_decoder = nullptr;
  LOG_THIS_INFO("ModuleAs::AsDecodeMsg:[decode] Exit, Cleanup decoder!" << sn);
}
