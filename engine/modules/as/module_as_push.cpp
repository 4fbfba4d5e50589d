// Push mode: the application hands pictures (I420 or BGRA), parameter sets or single slices to
// AsPushModeData, which encodes or frames them and sends them at once, under m_encoderMutex.
#include "engine/base/log_wrapper.h"
#include "engine/base/relative_time_stamp.h"
#include "engine/modules/as/as_auto_lock.h"
#include "engine/modules/as/h264_for_as.h"
#include "engine/modules/as/module_as.h"

namespace {

// A new logging period every so often, so that a steady stream logs in detail once per period.
constexpr DWORD kLogPeriodMs = 10000;
constexpr DWORD kKeyPeriodMs = 9900;
constexpr DWORD kPushInfoFps = 15;
constexpr DWORD kRecordSize = 100;

// Fewest bytes a picture may have: four a pixel for BGRA, one and a half for I420, the other
// layout PushRaw receives. 1280x720 needs 3686400 or 1382400. Computed in 64 bits so that the
// product cannot overflow an int.
uint64_t RawSize(int fmtType, int width, int height) {
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  return fmtType == UCPIXFMT_BGRA ? pixels * 4 : pixels * 3 / 2;
}

}  // namespace

// Forgets the stream but leaves the encoder object alone: width 0 makes the next PushRaw renew it,
// and PushRawNewEncoder deletes the old one then. The data pointers are dropped without being
// freed.
void ModuleAs::ZeroEncoderYUV() {
  m_yuvWidth = m_yuvHeight = 0;
  m_yuvFirstFrame = 1;
  m_yuvAvcGot = m_yuvAvcSend = 0;
  m_yuvAvc = nullptr;
  m_yuvAvcLen = 0;
  m_yuvEncodeID = m_yuvLastKeyTick = 0;
  m_yuvEncIsKey = 0;
  m_yuvEncData = nullptr;
  m_yuvEncDataLen = m_yuvEncTimeStamp = 0;
}

void ModuleAs::AsPushModeEnable(bool on) {
  CAsAutoLock lock(&m_encoderMutex, 6);
  // Changed under the mutex, so the mode cannot switch in the middle of a push.
  m_bAsPushMode = on ? 1 : 0;
}

bool ModuleAs::AsPushModeData(void* data, int length, int fmtType, int width, int height, int fps, void*) {
  // Tested before the lock, so a client that is not sharing returns without waiting.
  if (!m_bAsOwner.load()) return false;
  CAsAutoLock lock(&m_encoderMutex, 7);
  if (!m_bRegistered) {
    LOG_THIS_INFO("ModuleAs::AsPushModeData Register not Ready !!!");
    return false;
  }
  if (!m_bAsPushMode.load()) {
    LOG_THIS_INFO("ModuleAs::AsPushModeData :AsPushModeEnable FALSE");
    return false;
  }
  if (!data || length <= 0) return false;
  const DWORD now = AsGetTimeStamp();
  bool newPeriod = false;
  // Unsigned subtraction survives a wrap of the counter: from 4294967290 to 5 it gives 11. A tick
  // of 0 means nothing was pushed yet.
  if (m_pushLastTick == 0 || now - m_pushLastTick > kLogPeriodMs) {
    m_pushLastTick = now;
    newPeriod = true;
  }
  const bool detail = newPeriod || m_yuvEncData || m_yuvFirstFrame;
  if (detail) LOG_THIS_INFO("ModuleAs::AsPushMode PushData, bNewSecond=1,fmtType=" << fmtType);
  BYTE* bytes = static_cast<BYTE*>(data);
  switch (fmtType) {
    case UCPIXFMT_BGRA:
    case UCPIXFMT_I420:
      return PushRaw(bytes, length, fmtType, width, height, fps, detail, now);
    case UCPIXFMT_H264_SPSPPS:
      return PushParameterSets(bytes, length, width, height);
    case UCPIXFMT_H264_KEY:
    case UCPIXFMT_H264_FRAME:
      return PushSlice(bytes, length, fmtType);
    default:
      LOG_THIS_INFO("ModuleAs::AsPushMode fmtType out range !!!");
      return false;
  }
}

// Brings a stream up over several pushes. Normally the first makes the encoder, encodes its
// picture, fetches the parameter record and sends only that; the second sends the frame held from
// the first and skips its own picture; from the third on, each picture is encoded and sent at
// once. A failed encode, fetch or send returns false and is tried again at the next push, because
// its flag or pointer is left as it was.
bool ModuleAs::PushRaw(BYTE* data, int length, int fmtType, int width, int height, int fps, bool detail, DWORD now) {
  if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxSide) || height > static_cast<int>(kMaxSide) ||
      static_cast<uint64_t>(length) < RawSize(fmtType, width, height)) {
    LOG_THIS_WARN("ModuleAs::AsPushModeData picture refused: " << length << " bytes for " << width << "x" << height
                                                               << ", fmtType=" << fmtType);
    return false;
  }
  // The encoder reads one layout: a change of kind needs a new one, as a change of size does.
  bool renew = m_yuvWidth == 0 || m_yuvHeight == 0 || m_yuvWidth != width || m_yuvHeight != height ||
               m_yuvKind != fmtType;
  // From a width of 1280 up, a new frame rate can go to the running encoder: at 1920, a change
  // from 15 to 10 keeps it if ResetFps succeeds, while at 1024 a new one is made and the stream
  // starts over.
  if (!renew && fps != m_yuvFps)
    renew = !(width >= 1280 && m_yuvEncoder && m_yuvEncoder->Inited() && m_yuvEncoder->ResetFps(fps));
  m_yuvFps = fps;
  ++m_yuvFrameID;
  if (detail)
    LOG_THIS_INFO("ModuleAs::AsCapture____________FrameID(" << m_yuvFrameID << "), RelativeTimeStamp = " << now);
  if (renew && !PushRawNewEncoder(fmtType, width, height, detail)) return false;
  if (m_yuvFirstFrame) {
    m_yuvEncData = nullptr;
    m_yuvEncDataLen = 0;
    DWORD stamp = 0;
    if (!PushRawEncode(data, length, stamp)) {
      LOG_THIS_INFO("ModuleAs::YUV_ENCODER first encode failed [ERROR] FrameID(" << m_yuvFrameID << ")");
      return false;
    }
    if (detail) LOG_THIS_INFO("ModuleAs::YUV_ENCODER ---- first encode length = " << m_yuvEncDataLen << ", " << stamp);
    ++m_yuvEncodeID;
    m_yuvFirstFrame = 0;
    m_yuvLastKeyTick = stamp;
  }
  // Asked for after the first encode. On failure m_yuvAvcGot stays 0, and the next push asks again
  // without repeating that encode.
  if (!m_yuvAvcGot) {
    m_yuvAvc = nullptr;
    m_yuvAvcLen = 0;
    if (!m_yuvEncoder) LOG_THIS_INFO("ModuleAs::YUV_ENCODER getAVC failed hander=0 [ERROR]");
    if (!m_yuvEncoder || !m_yuvEncoder->GetAVC(m_yuvAvc, m_yuvAvcLen)) {
      LOG_THIS_INFO("ModuleAs::YUV_ENCODER getAVC failed [ERROR]");
      return false;
    }
    ++m_yuvEncodeID;
    LOG_THIS_INFO("ModuleAs::YUV_ENCODER ---- getAVC length = " << m_yuvAvcLen);
    m_yuvAvcGot = 1;
  }
  // Receivers need the record before the frames, so a pending one takes up this whole push. If
  // sending fails the pointer stays set and the next push tries the record again.
  if (m_yuvAvc && m_yuvAvcLen) return PushRawSendInfo();
  if (!m_yuvAvcSend) {
    LOG_THIS_INFO("ModuleAs::YUV_ENCODE SNED avc ERROR m_yuvAvcSend=" << static_cast<int>(m_yuvAvcSend));
    return false;
  }
  if (m_yuvEncData) {
    // A held frame at count 2 is the normal second push: one for the first encode, one for GetAVC.
    // From 3 on it means an earlier send failed, and the current picture gives way to the retry.
    if (m_yuvEncodeID >= 3)
      LOG_THIS_INFO("ModuleAs::YUV_ENCODER lost frame because previous frame send faild [ERROR] FrameID = "
                    << m_yuvFrameID);
  } else {
    DWORD stamp = 0;
    if (!PushRawEncode(data, length, stamp)) {
      LOG_THIS_INFO("ModuleAs::YUV_ENCODER encode failed [ERROR] FrameID(" << m_yuvFrameID << ") date lenth = "
                                                                           << length << ", data = "
                                                                           << static_cast<void*>(data));
      return false;
    }
    if (detail) LOG_THIS_INFO("ModuleAs::YUV_ENCODER ---- encode length = " << m_yuvEncDataLen);
    ++m_yuvEncodeID;
  }
  if (!PushRawSendFrame(detail)) return false;
  return PushRawKeyTimer(now);
}

bool ModuleAs::PushRawNewEncoder(int fmtType, int width, int height, bool) {
  delete m_yuvEncoder;
  m_yuvEncoder = nullptr;
  // Has to run before the new size is stored, because it sets width and height to 0. It also drops
  // the pointers the deleted encoder handed out.
  ZeroEncoderYUV();
  m_yuvWidth = width;
  m_yuvHeight = height;
  m_yuvKind = fmtType;
  LOG_THIS_INFO("ModuleAs::YUV_ENCODER >>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>");
  // I420 pictures are encoded as they are; BGRA ones are converted first.
  m_yuvEncoder = new H264_ENCODER(VIDEO_CODEC_ENCODER, static_cast<unsigned char>(m_yuvFps), width, height, 0,
                                  fmtType == UCPIXFMT_I420 ? 1 : 0,
                                  fmtType == UCPIXFMT_I420 ? UCPIXFMT_BGR24 : UCPIXFMT_BGRA);
  LOG_THIS_INFO("ModuleAs::YUV_ENCODER init fps = " << m_yuvFps << ", Width = " << width << ", Height = " << height
                                                    << " PIX_FMT = " << fmtType);
  return true;
}

bool ModuleAs::PushRawEncode(BYTE* data, int length, DWORD& stamp) {
  // Cleared first, so a failed encode cannot leave an old frame to be sent.
  m_yuvEncData = nullptr;
  m_yuvEncDataLen = 0;
  if (!m_yuvEncoder) {
    LOG_THIS_INFO("ModuleAs::YUV_ENCODER encode hander=0 [ERROR]m_yuvEncData=" << static_cast<void*>(m_yuvEncData));
    return false;
  }
  unsigned int t = AsGetTimeStamp();
  stamp = t;
  m_yuvEncTimeStamp = t;
  if (!m_yuvEncoder->encode(m_yuvEncData, m_yuvEncDataLen, data, static_cast<unsigned>(length), m_yuvEncIsKey, t)) {
    m_yuvEncData = nullptr;
    m_yuvEncDataLen = 0;
    return false;
  }
  return true;
}

bool ModuleAs::PushRawSendInfo() {
  const std::string record(reinterpret_cast<const char*>(m_yuvAvc), m_yuvAvcLen);
  LOG_THIS_INFO("ModuleAs::YUV_ENCODER pdu_as_info " << m_yuvAvcLen << " bytes, Width=" << m_yuvWidth
                                                     << ", Height=" << m_yuvHeight << ", Fps=" << m_yuvFps);
  if (!BroadcastInfo(record, static_cast<uint32>(m_yuvWidth), static_cast<uint32>(m_yuvHeight),
                     static_cast<uint8>(m_yuvFps))) {
    LOG_THIS_INFO("ModuleAs::YUV_ENCODER send AVC failed [ERROR]");
    return false;
  }
  LOG_THIS_INFO("ModuleAs::YUV_ENCODER ---- sendAVC length = " << m_yuvAvcLen);
  // Cleared only after success: a set m_yuvAvc is what makes PushRaw call this method again.
  m_yuvAvc = nullptr;
  m_yuvAvcLen = 0;
  m_yuvAvcSend = 1;
  return true;
}

bool ModuleAs::PushRawSendFrame(bool detail) {
  // An encode that succeeded without giving bytes leaves nothing to send, and the push still
  // counts as good.
  if (!m_yuvEncData || !m_yuvEncDataLen) return true;
  if (!BroadcastFrame(m_yuvEncData, m_yuvEncDataLen, m_yuvEncIsKey, m_yuvEncTimeStamp)) {
    LOG_THIS_INFO("ModuleAs::YUV_ENCODER sendData failed [ERROR]");
    return false;
  }
  if (detail)
    LOG_THIS_INFO("ModuleAs::YUV_ENCODER ---- sendData length = " << m_yuvEncDataLen << ", SendTimeStamp = "
                                                                  << m_yuvEncTimeStamp << ", iskey = "
                                                                  << static_cast<int>(m_yuvEncIsKey) << ", FrameID("
                                                                  << m_yuvFrameID << "), EncodeID(" << m_yuvEncodeID
                                                                  << ")");
  // After a failed send these lines are not reached: the frame stays and goes out at the next push
  // with its original time stamp.
  m_yuvEncData = nullptr;
  m_yuvEncDataLen = 0;
  m_yuvEncIsKey = 0;
  return true;
}

bool ModuleAs::PushRawKeyTimer(DWORD now) {
  // At 15 fps a key frame is requested once more than 9885 ms (9900 - 15) have passed. A request
  // from AsForceKey does not move the tick, so the regular one keeps its schedule.
  if (now - m_yuvLastKeyTick > kKeyPeriodMs - static_cast<DWORD>(m_yuvFps)) {
    m_yuvLastKeyTick = now;
    m_yuvForceKey = 1;
  }
  if (!m_yuvForceKey) return true;
  LOG_THIS_INFO("ModuleAs::YUV_ENCODER NewKeyframe : " << now);
  if (!m_yuvEncoder) {
    LOG_THIS_INFO("ModuleAs::YUV_ENCODER NewKeyframe [ERROR] null encoder");
    LOG_THIS_INFO("ModuleAs::YUV_ENCODER NewKeyframe [ERROR]");
  } else if (!m_yuvEncoder->NewKeyframe()) {
    LOG_THIS_INFO("ModuleAs::YUV_ENCODER NewKeyframe [ERROR]");
  }
  // Cleared even if the encoder refused. The picture has already gone out, so the push still
  // succeeds, and the timer asks again in the next period.
  m_yuvForceKey = 0;
  return true;
}

bool ModuleAs::PushParameterSets(BYTE* data, int length, int width, int height) {
  // Looks for the second four-byte start code, beginning at 4 to pass over the first. With a
  // 10-byte SPS it sits at 14, so the SPS call gets 14 bytes and the PPS call the rest. All that
  // follows the split is taken as one unit.
  int split = length;
  for (int i = 4; i + 4 <= length; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1) {
      split = i;
      break;
    }
  }
  VIDEO_FRAME_TYPE type = VIDEO_FRAME_NONE;
  // Zeroed so that success can be read from it below: write_nalu_flv returns false for an SPS even
  // when it stored it, so its results here only drive the logging.
  m_pushAvcConfigLen = 0;
  if (!write_nalu_flv(type, data, split))
    LOG_THIS_INFO("ModuleAs::AsPushModeData write_nalu_flv: dwOutKeyFrame = " << type << " pSPS = "
                                                                             << static_cast<void*>(data)
                                                                             << " dwSPSlen = " << split);
  if (split < length && !write_nalu_flv(type, data + split, length - split))
    LOG_THIS_INFO("ModuleAs::AsPushModeData write_nalu_flv: dwOutKeyFrame = " << type << " pSPS = "
                                                                             << static_cast<void*>(data + split)
                                                                             << " dwSPSlen = " << length - split);
  if (m_pushAvcConfigLen == 0) {
    LOG_THIS_WARN("ModuleAs::AsPushModeData parameter sets refused: no SPS followed by a PPS that fit the record");
    return false;
  }
  const std::string record(reinterpret_cast<const char*>(m_pushAvcConfig), m_pushAvcConfigLen);
  LOG_THIS_INFO("ModuleAs::PUSH_ENCODER pdu_as_info " << m_pushAvcConfigLen << " bytes, Width=" << width
                                                      << ", Height=" << height << ", Fps=" << kPushInfoFps);
  pdu_as_info pdu(record, static_cast<uint32>(width), static_cast<uint32>(height), kPushInfoFps, 24);
  CDataPackage pkg(pdu.PackageSize());
  if (!pdu.encode(pkg)) {
    LOG_THIS_INFO("ModuleAs::YUV_ENCODER, PACKAGE error pdu.GetLength()=" << pdu.PackageSize());
    return false;
  }
  if (Broadcast(m_AsChannel, kAsInfoFlag, pkg, FALSE) != 0) {
    LOG_THIS_INFO("ModuleAs::PUSH_ENCODER send AVC failed [ERROR]");
    return false;
  }
  LOG_THIS_INFO("ModuleAs::PUSH_ENCODER ---- sendAVC length = " << length);
  return true;
}

bool ModuleAs::PushSlice(BYTE* data, int length, int fmtType) {
  VIDEO_FRAME_TYPE type = VIDEO_FRAME_NONE;
  // The fifth byte is the NAL header, its low five bits the type: 0x65 gives 5, 0x41 gives 1.
  // Testing it before the call keeps parameter sets from overwriting the stored record through
  // this path.
  const int nal = length >= 5 ? (data[4] & 0x1F) : 0;
  if ((nal != 1 && nal != 5) || !write_nalu_flv(type, data, length)) {
    m_pushFrameLen = 0;
    LOG_THIS_ERROR("ModuleAs::AsPushModeData can not packet failed [ERROR]");
    return false;
  }
  const BYTE key = fmtType == UCPIXFMT_H264_KEY ? 1 : 0;
  const DWORD stamp = AsGetTimeStamp();
  // m_pushFrame points into the caller's buffer, so the frame has to be sent before this call
  // returns.
  if (!BroadcastFrame(m_pushFrame, m_pushFrameLen, key, stamp)) {
    LOG_THIS_INFO("ModuleAs::PUSH_ENCODER sendData failed [ERROR]");
    return false;
  }
  LOG_THIS_INFO("ModuleAs::PUSH_ENCODER ---- sendData length = " << m_pushFrameLen << ", SendTimeStamp = " << stamp);
  return true;
}

// Prepares one unit that begins with a four-byte start code. A slice is reframed in place and left
// in m_pushFrame; an SPS and then a PPS are gathered in m_pushAvcConfig. True means a slice or a
// whole record is ready, so a stored SPS alone gives false.
bool ModuleAs::write_nalu_flv(VIDEO_FRAME_TYPE& type, BYTE* nal, int length) {
  if (!nal || length < 5) {
    m_pushFrameLen = 0;
    return false;
  }
  const int unit = nal[4] & 0x1F;
  const DWORD body = static_cast<DWORD>(length - 4);
  if (unit == 1 || unit == 5) {
    m_pushFrame = nal;
    m_pushFrameLen = static_cast<DWORD>(length);
    type = unit == 1 ? VIDEO_FRAME_OTHER : VIDEO_FRAME_KEY;
    // The start code gives way to the body length, high byte first: 1004 bytes in all make 1000,
    // written 00 00 03 E8. This changes the caller's buffer.
    nal[0] = static_cast<BYTE>(body >> 24);
    nal[1] = static_cast<BYTE>(body >> 16);
    nal[2] = static_cast<BYTE>(body >> 8);
    nal[3] = static_cast<BYTE>(body);
    return true;
  }
  if (unit == 7) {
    // The record holds 100 bytes: the SPS must leave room for the PPS's three header bytes.
    m_pushAvcWritePos = 0;
    // Eight bytes are needed because nal[7] is read below. The largest SPS that fits has 89: 8 +
    // 89 + 3 = 100.
    if (length < 8 || 8 + body + 3 > kRecordSize) {
      LOG_THIS_WARN("ModuleAs::write_nalu_flv SPS of " << body << " bytes does not fit the record");
      return false;
    }
    // The H.264 decoder configuration record: version 1, then profile, compatibility and level
    // from the SPS. 0xFF says unit lengths take four bytes, matching the prefix written for
    // slices; 0xE1 says one SPS follows, after its two-byte length.
    m_pushAvcConfig[0] = 1;
    m_pushAvcConfig[1] = nal[5];
    m_pushAvcConfig[2] = nal[6];
    m_pushAvcConfig[3] = nal[7];
    m_pushAvcConfig[4] = 0xFF;
    m_pushAvcConfig[5] = 0xE1;
    m_pushAvcConfig[6] = static_cast<BYTE>(body >> 8);
    m_pushAvcConfig[7] = static_cast<BYTE>(body);
    memcpy(m_pushAvcConfig + 8, nal + 4, body);
    m_pushAvcWritePos = 8 + body;
    return false;
  }
  if (unit == 8) {
    // Only right behind an SPS, and only when SPS and PPS together fit.
    if (m_pushAvcWritePos == 0 || m_pushAvcWritePos + 3 + body > kRecordSize) {
      LOG_THIS_WARN("ModuleAs::write_nalu_flv PPS of " << body << " bytes refused: "
                                                       << (m_pushAvcWritePos == 0 ? "no SPS before it" : "too long"));
      m_pushAvcWritePos = 0;
      return false;
    }
    BYTE* at = m_pushAvcConfig + m_pushAvcWritePos;
    // One PPS follows, after its two-byte length. An SPS of 20 and a PPS of 4 bytes make a record
    // of 28 + 3 + 4 = 35.
    at[0] = 1;
    at[1] = static_cast<BYTE>(body >> 8);
    at[2] = static_cast<BYTE>(body);
    memcpy(at + 3, nal + 4, body);
    m_pushAvcConfigLen = m_pushAvcWritePos + 3 + body;
    // Back to 0, so another PPS is refused until a new SPS has been stored.
    m_pushAvcWritePos = 0;
    return true;
  }
  m_pushFrameLen = 0;
  return false;
}
