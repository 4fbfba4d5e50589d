// CUcAudioEngine: device lists, device notices, the microphone level test, the loopback test
// and the speaker test.
#include <cstring>

#include "engine/media/audio/av_util.h"
#include "engine/media/audio/uc_audio_engine.h"
#include "engine/base/log_wrapper.h"

namespace {
// Relays device arrivals and losses to the two sinks and runs three device tests on the meeting's
// own voice engine. A test switches the engine to the tested device, and its end switches back to
// the list's active one. The level timer reports for the microphone test; the 55 ms timer takes
// the loopback test from recording through playing to stopping, with SendPacket filling its queue;
// a worker feeds the speaker test from a file. m_nTestState ties them to the packet paths, which
// hold back meeting packets according to it.
const int kSpeakerTestSamples = 160;
const int kSpeakerTestBytes = 2 * kSpeakerTestSamples;
// A 12-octet RTP header and 160 two-octet samples: 332 octets.
const int kSpeakerTestPacket = 12 + kSpeakerTestBytes;
const int kTestChannel = voe::kTestChannel;
}  // namespace

void CUcAudioEngine::RefreshDevices() {
  LOG_THIS_INFO("CUcAudioEngine::RefreshDevices");
  if (!m_pVoeMgr) return;
  if (m_pSpeakerMgr) m_pSpeakerMgr->RefreshDevices();
  if (m_pMicMgr) m_pMicMgr->RefreshDevices();
}

int CUcAudioEngine::DeviceCount(BYTE kind) {
  if (!m_initialized) return 0;
  if (kind == 1) return m_pMicMgr->DeviceCount();
  if (kind == 2) return m_pSpeakerMgr->DeviceCount();
  return 0;
}

CDevice* CUcAudioEngine::Device(BYTE kind, int index) {
  if (NotInit()) return nullptr;
  if (kind == 1) return m_pMicMgr->Device(index);
  if (kind == 2) return m_pSpeakerMgr->Device(index);
  return nullptr;
}

// The enumerator works over m_pVoeMgr and is listed in m_enums until DeleteAudioEnum takes it out.
// Deleting one directly would leave a dangling pointer in that list.
CAudioDeviceEnum* CUcAudioEngine::CreateAudioEnum(BYTE kind, IDeviceNotify* notify) {
  if (!m_pVoeMgr) return nullptr;
  CAudioDeviceEnum* e = new CAudioDeviceEnum(notify, kind, m_pVoeMgr);
  m_enums.push_back(e);
  return e;
}

void CUcAudioEngine::DeleteAudioEnum(IAvDeviceEnum* e) {
  if (!e) return;
  m_enums.remove(static_cast<CAudioDeviceEnum*>(e));
  delete e;
}

CDevice* CUcAudioEngine::CreateDevice(unsigned char kind) { return new CAudioDevice(kind); }

void CUcAudioEngine::DeleteDevice(CDevice* device) { delete device; }

void CUcAudioEngine::OnDeviceAdd(CDevice* device, int count) {
  if (m_pDeviceSink) m_pDeviceSink->OnDeviceAdd(device, count);
  if (IAudioEngineSink* sink = Sink()) {
    if (device && device->Type() == 2)
      sink->OnSpeakerDeviceStatusNotify(0);
    else
      sink->OnMicDeviceStatusNotify(0);
  }
  LOG_THIS_INFO("CUcAudioEngine::OnDeviceAddNotice Count=" << count);
}

// The engine forgets a removed device before telling its sink. Status 4 means the device in use
// went, status 1 that none of its kind is left, so losing the only microphone while it is in use
// reports 4 and then 1. A null device counts as a microphone.
void CUcAudioEngine::OnDeviceRemove(CDevice* device, int count) {
  const bool speaker = device && device->Type() == 2;
  IAudioEngineSink* sink = Sink();
  if (speaker) {
    if (device == m_pCurSpeaker) {
      m_pCurSpeaker = nullptr;
      if (sink) sink->OnSpeakerDeviceStatusNotify(4);
    }
    if (device == m_pTestSpeaker) StopTestSpeaker();
  } else {
    if (device == m_pCurMic) {
      m_pCurMic = nullptr;
      if (sink) sink->OnMicDeviceStatusNotify(4);
    }
    if (device && device == m_pTestMic) StopTestMic();
  }
  if (m_pDeviceSink) m_pDeviceSink->OnDeviceRemove(device, count);
  // The count is the devices of the kind still there: only none left is "no device".
  if (sink && count <= 0) {
    if (speaker)
      sink->OnSpeakerDeviceStatusNotify(1);
    else
      sink->OnMicDeviceStatusNotify(1);
  }
  LOG_THIS_INFO("CUcAudioEngine::OnDeviceRemoveNotice Count=" << count);
}

BOOL CUcAudioEngine::TestMic(IDevice* mic, CWaveLevelIndication* indication) {
  LOG_THIS_INFO("CUcAudioEngine TestMic");
  if (!m_initialized) return FALSE;
  m_pTestMic = mic;
  if (!mic) return FALSE;
  if (SwitchMic(static_cast<CDevice*>(mic)) != 0) {
    // A test that did not start leaves no test microphone behind, and so no level reports.
    m_pTestMic = nullptr;
    SwitchMic(m_pMicMgr->ActiveDevice());
    return FALSE;
  }
  m_pMicIndication = indication;
  // The reader is started only if the meeting has not already done so; StopTestMic makes the same
  // check, so a test's end does not silence a running microphone.
  if (!m_bMicRunning) m_pVoeEngine->StartReader(m_iReaderChannId);
  m_nTestState.store(kMicTest);
  return TRUE;
}

BOOL CUcAudioEngine::StopTestMic() {
  LOG_THIS_INFO("CUcAudioEngine StopTestMic");
  if (!m_initialized) return FALSE;
  // The indication doubles as the mark of a running test: without one there is nothing to undo,
  // and the call succeeds.
  if (!m_pMicIndication) return TRUE;
  m_pMicIndication = nullptr;
  if (CDevice* active = m_pMicMgr->ActiveDevice()) SwitchMic(active);
  m_pTestMic = nullptr;
  if (!m_bMicRunning) m_pVoeEngine->StopReader(m_iReaderChannId);
  m_nTestState.store(kNoTest);
  return TRUE;
}

BOOL CUcAudioEngine::TestMicEx(IDevice* mic, IDevice* speaker, int durationMs, CWaveLevelIndication* indication) {
  LOG_THIS_INFO("CUcAudioEngine TestMic");
  if (!mic || !m_initialized) return FALSE;
  m_pTestMic = mic;
  if (SwitchMic(static_cast<CDevice*>(mic)) != 0) {
    m_pTestMic = nullptr;
    SwitchMic(m_pMicMgr->ActiveDevice());
    return FALSE;
  }
  m_pMicIndication = indication;
  m_pSpeakerIndication = indication;
  if (!m_bMicRunning) m_pVoeEngine->StartReader(m_iReaderChannId);
  m_nLoopDuration = durationMs;
  m_nLoopStart = static_cast<int>(CUtilFunction::GetTimeStamp());
  m_testTimer.Cancel();
  m_testTimer.Schedule(this, CTimeValueWrapper(0, 55000), 0);
  // From this store on, SendPacket queues microphone packets for playback instead of passing them
  // to the sink.
  m_nTestState.store(kLoopRecording);
  if (!speaker) return TRUE;
  m_pTestSpeaker = speaker;
  if (SwitchSpeaker(static_cast<CDevice*>(speaker)) == -1) {
    SwitchSpeaker(m_pSpeakerMgr->ActiveDevice());
    m_pSpeakerIndication = nullptr;
    m_pTestSpeaker = nullptr;
    return FALSE;
  }
  m_pVoeEngine->StartPlay(kTestChannel);
  return TRUE;
}

// Only asks for the end: the devices are given back at the next 55 ms tick, in OnTestTimer, and
// OnTestMicStop tells when that is done. In other states the call changes nothing.
BOOL CUcAudioEngine::StopTestMicEx() {
  int state = m_nTestState.load();
  if (state == kLoopRecording || state == kLoopPlaying) m_nTestState.store(kLoopStopping);
  return TRUE;
}

void CUcAudioEngine::FreeLoopbackQueue() {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  for (CDataPackage* p : m_loopQueue) p->DestroyPackage();
  m_loopQueue.clear();
}

void CUcAudioEngine::OnTestTimer() {
  switch (m_nTestState.load()) {
    case kLoopRecording:
      // The unsigned difference stays right when the tick count wraps. With a duration of 3000 ms
      // and ticks exactly 55 ms apart, the 54th (2970 ms) goes on recording and the 55th (3025 ms)
      // starts playback.
      if (static_cast<int>(CUtilFunction::GetTimeStamp() - static_cast<DWORD>(m_nLoopStart)) > m_nLoopDuration) {
        m_nTestState.store(kLoopPlaying);
        if (m_pMicIndication) {
          m_pMicIndication->OnMicLevelIndication(0);
          m_pMicIndication = nullptr;
        }
      }
      break;
    case kLoopPlaying: {
      CDataPackage* packet = nullptr;
      bool more;
      {
        // The lock covers just the queue, which SendPacket fills on another thread; feeding the
        // voice engine happens outside it. One packet is played per tick, and an empty queue leads
        // straight to stopping.
        CLockObjT<CMutexWrapper> guard(m_mutex);
        if (!m_loopQueue.empty()) {
          packet = m_loopQueue.front();
          m_loopQueue.pop_front();
        }
        more = !m_loopQueue.empty();
      }
      if (packet) {
        std::string flat = packet->FlattenPackage();
        m_pVoeEngine->ReceivedRTPPacket(kTestChannel, flat.data(), static_cast<unsigned int>(flat.size()));
        packet->DestroyPackage();
      }
      if (!more) m_nTestState.store(kLoopStopping);
      break;
    }
    case kLoopStopping: {
      if (CDevice* active = m_pMicMgr->ActiveDevice()) SwitchMic(active);
      m_pTestMic = nullptr;
      if (!m_bMicRunning) m_pVoeEngine->StopReader(m_iReaderChannId);
      if (m_pMicIndication) {
        m_pMicIndication->OnMicLevelIndication(0);
        m_pMicIndication = nullptr;
      }
      m_testTimer.Cancel();
      m_pVoeEngine->StopPlay(kTestChannel);
      if (CDevice* active = m_pSpeakerMgr->ActiveDevice()) SwitchSpeaker(active);
      if (m_pSpeakerIndication) {
        m_pSpeakerIndication->OnMicLevelIndication(0);
        m_pSpeakerIndication = nullptr;
      }
      m_pTestSpeaker = nullptr;
      // The state is idle before the event goes out, so OnTestMicStop finds the test over. Packets
      // may still be queued when StopTestMicEx cut the test short; they are freed last.
      m_nTestState.store(kNoTest);
      if (m_pTestEvent) m_pTestEvent->OnTestMicStop();
      FreeLoopbackQueue();
      break;
    }
    default:
      break;
  }
}

BOOL CUcAudioEngine::TestSpeaker(IDevice* speaker, const char* path, CWaveLevelIndication* indication) {
  LOG_THIS_INFO("CUcAudioEngine TestSpeaker");
  if (NotInit()) return FALSE;
  if (!speaker || !path || m_pSpeakerTestTask) return FALSE;
  if (m_pTestFile) fclose(m_pTestFile);
  // Read only: a sound file without write permission plays too.
  m_pTestFile = fopen(path, "rb");
  if (!m_pTestFile) return FALSE;
  fseek(m_pTestFile, 0, SEEK_END);
  long size = ftell(m_pTestFile);
  // The worker reads whole blocks and starts over at the end, so the file must hold at least one
  // block of 320 octets.
  if (size < kSpeakerTestBytes) {
    fclose(m_pTestFile);
    m_pTestFile = nullptr;
    return FALSE;
  }
  rewind(m_pTestFile);
  m_pSpeakerIndication = indication;
  m_pTestSpeaker = speaker;
  if (SwitchSpeaker(static_cast<CDevice*>(speaker)) == -1) {
    SwitchSpeaker(m_pSpeakerMgr->ActiveDevice());
    m_pSpeakerIndication = nullptr;
    m_pTestSpeaker = nullptr;
    fclose(m_pTestFile);
    m_pTestFile = nullptr;
    return FALSE;
  }
  m_pVoeEngine->StartPlay(kTestChannel);
  m_nTestState.store(kSpeakerTest);
  // Made last, because OnThreadRun needs the open file and the playing test channel.
  m_pSpeakerTestTask = new CUCLnxThreadTaskImpl(this, 0);
  return TRUE;
}

bool CUcAudioEngine::OnThreadRun(int id, CTimeValueWrapper& wait) {
  if (id != 0) return true;
  unsigned char pcm[kSpeakerTestBytes];
  if (!m_pTestFile) return false;
  size_t got = fread(pcm, 1, sizeof pcm, m_pTestFile);
  // A tail shorter than a block is skipped and the file starts again: of 1000 octets, three blocks
  // (960) are played and the last 40 are not.
  if (got < sizeof pcm) {
    rewind(m_pTestFile);
    got = fread(pcm, 1, sizeof pcm, m_pTestFile);
    if (got < sizeof pcm) return false;
  }
  // No source key maps to this slot, so StartStream never resets its clock, and sequence and time
  // stamp run on from one speaker test to the next.
  PlayChannel& slot = m_pPlayChannel[kTestSlot];
  unsigned char packet[kSpeakerTestPacket] = {};
  packet[0] = 0x80;
  packet[1] = 0x80 | 108;
  packet[2] = static_cast<unsigned char>(slot.sequence >> 8);
  packet[3] = static_cast<unsigned char>(slot.sequence);
  for (int i = 0; i < 4; ++i) packet[4 + i] = static_cast<unsigned char>(slot.timestamp >> (24 - 8 * i));
  for (int i = 0; i < kSpeakerTestSamples; ++i) {
    // Swaps each sample's octets into network order: 34 12 in the file is sent as 12 34.
    packet[12 + 2 * i] = pcm[2 * i + 1];
    packet[13 + 2 * i] = pcm[2 * i];
  }
  slot.sequence = static_cast<WORD>(slot.sequence + 1);
  slot.timestamp += kSpeakerTestSamples;
  m_pVoeEngine->ReceivedRTPPacket(kTestChannel, packet, kSpeakerTestPacket);
  wait = CTimeValueWrapper(0, 9500);
  return true;
}

BOOL CUcAudioEngine::StopTestSpeaker() {
  LOG_THIS_INFO("CUcAudioEngine StopTestSpeaker");
  if (!m_initialized || !m_pSpeakerTestTask) return FALSE;
  // The worker goes first, since it reads the file and feeds the channel that are closed below.
  delete m_pSpeakerTestTask;
  m_pSpeakerTestTask = nullptr;
  m_pVoeEngine->StopPlay(kTestChannel);
  if (CDevice* active = m_pSpeakerMgr->ActiveDevice()) SwitchSpeaker(active);
  m_pSpeakerIndication = nullptr;
  m_pTestSpeaker = nullptr;
  m_pTestMic = nullptr;
  if (m_pTestFile) fclose(m_pTestFile);
  m_pTestFile = nullptr;
  m_nTestState.store(kNoTest);
  return TRUE;
}
