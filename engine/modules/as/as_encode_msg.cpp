/*
 * Runs a capture, encode and send loop as two message objects that take turns. The encoding half
 * captures and encodes a picture on the encode thread, copies its state into its partner and posts
 * it; the main half offers the record and the frame to the module at the frame interval, then
 * hands the turn back the same way. So one picture is under way at a time, and both halves point
 * at the same encoded bytes. m_SendMode says which step is next, and m_Quiting climbs from 0 to 3
 * as a half ends and takes the other with it.
 */
#include "engine/modules/as/as_encode_msg.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/relative_time_stamp.h"
#include "engine/base/tick_count.h"
#include "engine/modules/as/h264_for_as.h"
#include "engine/modules/as/module_as.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

// Without a picture, or after a failed encode, the capture step tries again after this long.
constexpr long kRetryMs = 500;
// The shortest wait of a send whose interval has already passed.
constexpr DWORD kLateSendMs = 10;
// A send this long after the previous one asks for a key frame.
constexpr DWORD kKeyAfterSilenceMs = 100000;

CTimeValueWrapper Ms(DWORD ms) {
  return CTimeValueWrapper(static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000);
}

}  // namespace

// Frees the encoder if Finish has not already done so and nulled the pointer.
AsEncodePair::~AsEncodePair() {
  delete encoder;
}

// Both halves are linked and registered under the lock, but nothing is posted here: the caller
// gets the encoding half, which has the first step.
AsEncodeMsg* AsEncodeMsg::MakePair(const std::shared_ptr<AsEncodeShared>& shared, BYTE autoscale, int maxFps) {
  auto pair = std::make_shared<AsEncodePair>();
  auto* encoding = new AsEncodeMsg(shared, pair, autoscale, maxFps, 1);
  auto* main = new AsEncodeMsg(shared, pair, autoscale, maxFps, 0);
  std::lock_guard<std::mutex> hold(shared->lock);
  encoding->m_partner = main;
  main->m_partner = encoding;
  shared->encoding = encoding;
  shared->main = main;
  shared->live.insert(encoding);
  shared->live.insert(main);
  return encoding;
}

// A rate outside 1 to 15 becomes 3, so the interval is 333 ms. m_FrameInterval reads m_Fps, which
// has to be declared before it.
AsEncodeMsg::AsEncodeMsg(const std::shared_ptr<AsEncodeShared>& shared, const std::shared_ptr<AsEncodePair>& pair,
                         BYTE autoscale, int maxFps, BYTE isEncodingMsg)
    : m_bEncodingMsg(isEncodingMsg),
      m_Fps(maxFps >= 1 && maxFps <= 15 ? maxFps : 3),
      m_Autoscale(autoscale),
      m_FrameInterval(static_cast<DWORD>(1000 / m_Fps)),
      m_shared(shared),
      m_pair(pair) {}

AsEncodeMsg::~AsEncodeMsg() = default;

// Copies the work state, not the role, the partner or m_Quiting. The data pointers are copied, not
// the bytes, which have to last until the partner has sent them.
void AsEncodeMsg::Clone(const AsEncodeMsg& other) {
  m_SendMode = other.m_SendMode;
  m_AvcData = other.m_AvcData;
  m_AvcLen = other.m_AvcLen;
  m_EncData = other.m_EncData;
  m_EncLen = other.m_EncLen;
  m_TimeStamp = other.m_TimeStamp;
  m_IsKey = other.m_IsKey;
  m_Width = other.m_Width;
  m_Height = other.m_Height;
  m_RealWidth = other.m_RealWidth;
  m_RealHeight = other.m_RealHeight;
  m_LastSendTick = other.m_LastSendTick;
  m_Fps = other.m_Fps;
  m_Autoscale = other.m_Autoscale;
  m_FrameInterval = other.m_FrameInterval;
  m_ForceKey.store(other.m_ForceKey.load());
}

int AsEncodeMsg::OnMsgHandled() {
  m_handling = true;
  if (m_Quiting.load() > 0) {
    // Turns a requested quit (1) into 2, which OnDestory takes as the signal to finish.
    ++m_Quiting;
    return 0;
  }
  if (m_SendMode == 0) {
    Capture();
    return 0;
  }
  ModuleAs* module = m_shared->module;
  if (!module) {
    m_Quiting = 2;
    return 0;
  }
  PrepareSend(module);
  return 0;
}

void AsEncodeMsg::Capture() {
  CorvaneImpl* facade = Singleton<CorvaneImpl>::existing();
  std::string picture;
  int width = 0;
  int height = 0;
  // The size check needs three bytes a pixel, 921600 for 640 by 480, multiplied in 64 bits.
  bool got = m_pair->captureRunning.load() && facade && facade->OnAsCaptureData(picture, width, height);
  // A picture shorter than its size says counts as none: the encoder would read past it.
  if (got && (width <= 0 || height <= 0 || width > 8192 || height > 8192 ||
              picture.size() < static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3)) {
    LOG_THIS_WARN("ModuleAs::AsEncodeMsg picture too short: " << picture.size() << " bytes for " << width << "x"
                                                              << height);
    got = false;
  }
  if (got) {
    H264_ENCODER*& encoder = m_pair->encoder;
    // A size change replaces the encoder. m_Width and m_Height come back with each Clone, so they
    // still describe it.
    if (!encoder || width != m_Width || height != m_Height) {
      delete encoder;
      m_Width = width;
      m_Height = height;
      int fps = facade->OnAsQueryFps();
      if (fps < 1) fps = m_Fps;
      m_FrameInterval = static_cast<DWORD>(1000 / fps);
      encoder = new H264_ENCODER(VIDEO_CODEC_ENCODER, static_cast<unsigned char>(fps), width, height, m_Autoscale);
      m_RealWidth = encoder->CodedWidth();
      m_RealHeight = encoder->CodedHeight();
      LOG_THIS_INFO("ModuleAs::AsEncodeMsg pdu_as_info Get, RealWidth=" << m_RealWidth
                                                                        << ", RealHeight=" << m_RealHeight);
      // A new encoder has a new record, fetched after its first successful encode.
      m_pair->sendAvcInfo = 0;
    }
    m_IsKey = 0;
    if (m_ForceKey.exchange(0)) encoder->NewKeyframe();
    unsigned int stamp = CRelativeTimeStamp::Instance()->GetRelativeTimeStamp();
    LOG_THIS_INFO("ModuleAs::AsEncodeMsg  Relative TimeStamp = " << stamp << " m_Quiting = " << m_Quiting.load());
    // Checked again because a quit can arrive during the capture; returning without a post ends
    // the loop.
    if (m_Quiting.load() > 0) {
      ++m_Quiting;
      return;
    }
    if (encoder->encode(m_EncData, m_EncLen, reinterpret_cast<unsigned char*>(picture.data()),
                        static_cast<unsigned int>(picture.size()), m_IsKey, stamp)) {
      m_TimeStamp = stamp;
      if (!m_pair->sendAvcInfo.load()) {
        encoder->GetAVC(m_AvcData, m_AvcLen);
        m_pair->sendAvcInfo = 1;
      }
      m_SendMode = 1;
      LOG_THIS_INFO("ModuleAs::AsEncodeMsg::OnMsgHandled, _Encoder->encode, Quiting = "
                    << m_Quiting.load() << ", SendMode = " << static_cast<int>(m_SendMode)
                    << ", encode TimeStamp = " << m_TimeStamp << ", _IsSendAvcInfo = "
                    << static_cast<int>(m_pair->sendAvcInfo.load()) << ", m_AvcLen = " << m_AvcLen);
      // From the post on, the main thread may clone back into this half, so nothing may follow.
      PassToPartner();
      return;
    }
    LOG_THIS_INFO("ModuleAs::AsEncodeMsg::OnMsgHandled, First frame Encode Failed, _IsSendAvcInfo = "
                  << static_cast<int>(m_pair->sendAvcInfo.load()));
  } else {
    LOG_THIS_WARN("ModuleAs::AsEncodeMsg OnAsCaptureData error _IsCaptureRuning = "
                  << static_cast<int>(m_pair->captureRunning.load()));
  }
  m_TimerEnc.Schedule(this, Ms(kRetryMs), 1);
  LOG_THIS_INFO("ModuleAs::AsEncodeMsg::OnMsgHandled, exit, Quiting = " << m_Quiting.load());
}

void AsEncodeMsg::PrepareSend(ModuleAs* module) {
  if (m_AvcData && m_AvcLen) {
    const std::string record(reinterpret_cast<const char*>(m_AvcData), m_AvcLen);
    LOG_THIS_INFO("ModuleAs::AsEncodeMsg pdu_as_info " << m_AvcLen << " bytes, RealWidth=" << m_RealWidth
                                                       << ", RealHeight=" << m_RealHeight << ", Fps=" << m_Fps);
    // m_SendMode is still 1, so a refused record comes back here with the message; once accepted
    // it is cleared and goes out once.
    if (!module->BroadcastInfo(record, static_cast<uint32>(m_RealWidth), static_cast<uint32>(m_RealHeight),
                               static_cast<uint8>(m_Fps))) {
      Post(this, false);  // offered again before the picture
      return;
    }
    m_AvcData = nullptr;
    m_AvcLen = 0;
  }
  const DWORD elapsed = get_tick_count() - m_LastSendTick;
  // With interval 333, 100 ms elapsed leaves 233, and 400 ms gives the late wait of 10.
  const DWORD wait = elapsed <= m_FrameInterval ? m_FrameInterval - elapsed : kLateSendMs;
  m_TimerMain.Schedule(this, Ms(wait), 1);
}

void AsEncodeMsg::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_TimerEnc) {
    Post(this, true);
    return;
  }
  ModuleAs* module = m_shared->module;
  if (!module) {
    m_Quiting = 2;
    // No queue calls OnDestory after a timer, so the half ends itself here; Finish deletes it.
    Finish();
    return;
  }
  Send(module);
}

void AsEncodeMsg::Send(ModuleAs* module) {
  if (m_EncData && m_EncLen) {
    if (!module->BroadcastFrame(m_EncData, m_EncLen, m_IsKey, m_TimeStamp)) {
      Post(this, false);  // the next preparation schedules it again
      return;
    }
    m_EncData = nullptr;
    m_EncLen = 0;
    m_TimeStamp = 0;
    const DWORD now = get_tick_count();
    LOG_THIS_INFO("ModuleAs::AsEncodeMsg::OnTimer: SendAsData ok, diff = " << now - m_LastSendTick
                                                                           << ", FrameInterval = " << m_FrameInterval);
    if (now - m_LastSendTick > kKeyAfterSilenceMs) {
      LOG_THIS_WARN("ModuleAs::AsEncodeMsg::OnTimer: SendAsData ok, lastTime > 100s, NextForcekey");
      // Reaches the encoding half through Clone and is used at its next capture.
      m_ForceKey = 1;
    }
    m_LastSendTick = now;
  }
  m_SendMode = 0;
  PassToPartner();
}

void AsEncodeMsg::PassToPartner() {
  AsEncodeMsg* partner = nullptr;
  {
    // Finish on the other thread can clear the link, so it is read under the lock.
    std::lock_guard<std::mutex> hold(m_shared->lock);
    partner = m_partner;
  }
  if (!partner) {
    // In parentheses: the record's stream would otherwise take the flag and drop the text.
    LOG_THIS_WARN((m_bEncodingMsg ? "ModuleAs::AsEncodeMsg TimerEnc _EncodingMsg=0 error"
                                  : "ModuleAs::AsEncodeMsg TimerMain _EncodingMsg=0 error"));
    return;
  }
  partner->Clone(*this);
  Post(partner, partner->m_bEncodingMsg != 0);
}

// May delete msg: with no queue to take it, Abandon finishes it at once. Callers must not touch
// msg afterwards, even when it is this.
void AsEncodeMsg::Post(AsEncodeMsg* msg, bool toEncodeThread) {
  CThreadWrapper* thread = nullptr;
  if (toEncodeThread) {
    std::lock_guard<std::mutex> hold(m_shared->lock);
    thread = m_shared->encodeThread;
  } else if (CThreadManager* manager = CThreadManager::Existing()) {
    thread = manager->GetMainThread();
  }
  IMsgQueue* queue = thread ? thread->GetMsgQueue() : nullptr;
  if (!queue) {
    msg->Abandon();
    return;
  }
  queue->Post(msg, IMsgQueue::MP_NORMAL);  // a stopped queue hands it straight to OnDestory
}

void AsEncodeMsg::OnDestory() {
  // A message the queue drops without handling it (its thread stopped) ends like a quit.
  const bool handled = m_handling.exchange(false);
  if (!handled) m_Quiting = 2;
  // A half that is still running stays alive, because the same object is posted again each round.
  if (m_Quiting.load() != 2) return;
  Finish();
}

void AsEncodeMsg::Abandon() {
  m_Quiting = 2;
  Finish();
}

void AsEncodeMsg::Finish() {
  LOG_THIS_WARN("OnDestory 000 m_Quiting = " << m_Quiting.load());
  m_Quiting = 3;
  if (m_TimerEnc.IsScheduled()) m_TimerEnc.Cancel();
  if (m_TimerMain.IsScheduled()) m_TimerMain.Cancel();
  // The encoder serves the encoding half, so a main half that ends first leaves it in place.
  if (m_bEncodingMsg && m_pair->encoder) {
    LOG_THIS_WARN("OnDestory 555");
    delete m_pair->encoder;
    m_pair->encoder = nullptr;
    LOG_THIS_WARN("OnDestory 666");
  }
  AsEncodeMsg* partner = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_shared->lock);
    if (m_shared->encoding == this) m_shared->encoding = nullptr;
    if (m_shared->main == this) m_shared->main = nullptr;
    m_shared->live.erase(this);
    partner = m_partner;
    if (partner) {
      // Cut so the partner cannot post or copy into this half once it is deleted.
      partner->m_partner = nullptr;
      // One half ending ends the pair.
      int running = 0;
      // Only 0 becomes 1, so a partner already further on its way out is not set back.
      partner->m_Quiting.compare_exchange_strong(running, 1);
    }
  }
  if (partner) {
    LOG_THIS_WARN("OnDestory 444");
    partner->Clone(*this);
    // A partner at 1 moves to 2 when it handles this and then finishes in turn; its own link is
    // already null, so the chain ends there.
    Post(partner, partner->m_bEncodingMsg != 0);
  }
  LOG_THIS_WARN("OnDestory 333");
  delete this;
}
