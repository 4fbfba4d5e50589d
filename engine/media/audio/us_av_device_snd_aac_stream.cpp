// corvane: own unit (its file-local names are also those of another unit in its library)
// UsAvDeviceSndAac, the sound itself: the microphone's blocks encoded on the encode thread and
// sent, received RTP packets decoded into the play channels, and the play data each speaker
// channel asks for (a media file's sound paced against its pictures).
#include "engine/media/audio/us_av_device_snd_aac.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/media/audio/av_util.h"
#include "engine/media/audio/rtp_packet.h"
#include "engine/media/audio/lod_av_sync.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

const int kFailed = 10001;
const int kHeader = 12;

// Runs nothing: a barrier in the encode thread's queue.
class CEncodeBarrier : public IMsg {
 public:
  int OnMsgHandled() override { return 0; }
};

}  // namespace

int UsAvDeviceSndAac::OnRecord(int channelId, const void* data, int length, unsigned char channels,
                               unsigned int rate) {
  if (!data || length <= 0 || static_cast<unsigned int>(length) > kMaxBlock) return -1;
  if (!m_AACEncodeThread) {
    LOG_THIS_ERROR("NULL ==  m_AACEncodeThread !!!!!!!!!");
    return 0;
  }
  if (latency_probe::Active()) {
    std::lock_guard<std::mutex> guard(m_probeLock);
    m_probeBlocks.push_back(latency_probe::CurrentBlock());
  }
  CAACEncodeMsg* msg = new CAACEncodeMsg();
  msg->AssginData(channelId, data, length, channels, rate, this);
  m_AACEncodeThread->GetMsgQueue()->Post(msg, IMsgQueue::MP_NORMAL);
  return 0;
}

void UsAvDeviceSndAac::FlushEncoder() {
  if (m_AACEncodeThread) m_AACEncodeThread->GetMsgQueue()->Send(new CEncodeBarrier());
}

int UsAvDeviceSndAac::DoEncodeData(int channelId, const void* data, int length, unsigned char channels,
                                   unsigned int rate) {
  CLockObjT<CMutexWrapper> guard(m_encodeLock);
  if (!data || length <= 0 || static_cast<unsigned int>(length) > kMaxBlock) return -1;
  int slot = FindSlot(channelId);
  if (slot < 0) return -1;
  latency_probe::Recorder* probe = latency_probe::Active();
  latency_probe::BlockTimes block;
  const int64_t reached = probe ? latency_probe::NowNs() : 0;
  if (probe) {
    std::lock_guard<std::mutex> guard(m_probeLock);
    if (!m_probeBlocks.empty()) {
      block = m_probeBlocks.front();
      m_probeBlocks.pop_front();
    }
  }
  if (!m_bCaptureFormat || channels != m_nCaptureChannels || rate != m_nCaptureRate) {
    m_bCaptureFormat = true;
    m_nCaptureChannels = channels;
    m_nCaptureRate = rate;
    m_pCaptureResample->Init(m_codecInfo.channels, 2, m_codecInfo.sampleRate, channels, 2, static_cast<int>(rate));
  }
  _UCPacketData record;
  if (static_cast<int>(rate) == m_codecInfo.sampleRate && channels == m_codecInfo.channels) {
    record.data.assign(static_cast<const char*>(data), static_cast<size_t>(length));
  } else {
    memcpy(m_encodeScratch, data, static_cast<size_t>(length));
    unsigned char* out = nullptr;
    int outLength = 0;
    if (m_pCaptureResample->ReSample(m_encodeScratch, length, out, outLength) == 0 && out && outLength > 0)
      record.data.assign(reinterpret_cast<char*>(out), static_cast<size_t>(outLength));
    else
      record.data.assign(reinterpret_cast<char*>(m_encodeScratch), static_cast<size_t>(length));
  }
  const int64_t resampled = probe ? latency_probe::NowNs() : 0;
  if (probe && m_codecInfo.channels > 0)
    m_probeClock.Add(block.captured, static_cast<int64_t>(record.data.size() / (2u * m_codecInfo.channels)));
  m_channels[slot].OnRecvPacket(record);
  _UCPacketData frame;
  unsigned short level = 0;
  if (m_channels[0].GetPacket(frame, level) != 0) return 0;
  m_inputLevel.store(level);
  if (probe) {
    // A frame is 2048 samples at 44.1 kHz; the decoder's first frame holds the encoder's
    // priming, so packet p plays input frame p - 1.
    const int64_t samples = 2048, first = (m_probePackets - 1) * samples;
    if (m_probePackets > 0) {
      latency_probe::MarkAt(latency_probe::kFirstCaptured, frame.recvsn, m_probeClock.Captured(first));
      latency_probe::MarkAt(latency_probe::kFramed, frame.recvsn, m_probeClock.Captured(first + samples - 1));
    }
    latency_probe::MarkAt(latency_probe::kCaptured, frame.recvsn, block.captured);
    latency_probe::MarkAt(latency_probe::kProcessed, frame.recvsn, block.processed);
    latency_probe::MarkAt(latency_probe::kEncodeThread, frame.recvsn, reached);
    latency_probe::MarkAt(latency_probe::kResampled, frame.recvsn, resampled);
  }
  ++m_probePackets;
  const unsigned int n = static_cast<unsigned int>(frame.data.size());
  if (n > kMaxFrame) {
    LOG_THIS_ERROR("UsAvDeviceSndAac::DoEncodeData, an encoded frame of " << n << " bytes is dropped");
    return 0;
  }
  unsigned char buffer[1024] = {};
  CRTPPacket packet(buffer, static_cast<int>(n) + kHeader + 4, 1);
  packet.set_payload_size(0);
  packet.set_version(2);
  packet.set_timestamp(frame.recvtm);
  packet.set_sync_source(m_dwLocalSSRC.load());
  packet.set_sequence_number(static_cast<unsigned short>(frame.recvsn));
  packet.set_payload_type(frame.packetpayload);
  unsigned int frameLevel = level == 0 ? 1 : level;
  packet.set_first_audio_packet_len(n * 65536 + frameLevel);
  memcpy(buffer + packet.get_header_size(), frame.data.data(), n);
  packet.set_payload_size(static_cast<int>(n));
  if (probe) latency_probe::Mark(latency_probe::kSent, frame.recvsn);
  if (IVOE_EngineSink* sink = Sink()) sink->SendPacket(m_channels[0].GetChannelId(), buffer, packet.get_packet_size());
  return 0;
}

int UsAvDeviceSndAac::ReceivedRTPPacket(int wChannId, const void* data, unsigned int length) {
  int slot = FindSlot(wChannId);
  if (slot < 0) return kFailed;
  if (!m_channels[slot].m_bActived.load()) return 0;
  if (!data || length < static_cast<unsigned int>(kHeader) || length > 65536) return -1;
  unsigned char* bytes = static_cast<unsigned char*>(const_cast<void*>(data));
  CRTPPacket received(bytes, static_cast<int>(length), 1);
  const int header = received.get_header_size();
  if (header < kHeader || header > static_cast<int>(length)) return -1;
  const unsigned int arrived = length - static_cast<unsigned int>(header);
  unsigned int payload;
  if (received.get_extension_flag()) {
    // Bits 16 to 27 of the block; its top four bits carry the sender's source key.
    payload = (received.get_first_audio_packet_len() >> 16) & 0xFFF;
    if (payload == 1) payload = 0;
  } else {
    payload = length - kHeader;
  }
  if (payload > arrived || payload > kMaxReceived) return -1;
  unsigned char buffer[1024] = {};
  memcpy(buffer, bytes, kHeader);
  CRTPPacket plain(buffer, kHeader + static_cast<int>(payload), 1);
  plain.set_extension_flag(false);
  plain.set_sequence_number(received.get_sequence_number());
  plain.set_timestamp(received.get_timestamp());
  memcpy(buffer + kHeader, bytes + header, payload);
  plain.set_payload_size(static_cast<int>(payload));
  _UCPacketData record;
  record.data.assign(reinterpret_cast<char*>(buffer), kHeader + payload);
  record.recvsn = received.get_sequence_number();
  record.recvtm = received.get_timestamp();
  record.packetpayload = received.get_payload_type();
  CUcAvSndChann& channel = m_channels[slot];
  unsigned int ssrc = received.get_sync_source();
  // The channel keeps the SSRC as the int it was given.
  if (static_cast<int>(ssrc) != channel.GetSsrc()) channel.SetssrcId(static_cast<int>(ssrc));
  // Voice reaches this point in the version-3 framing, whose block the audio engine has taken
  // off; a packet that still carries its block came as the server frames a shared media
  // file's sound, whose standing backlog the channel drains.
  channel.SetDrainBacklog(received.get_extension_flag());
  channel.OnRecvPacket(record);
  return 0;
}

void UsAvDeviceSndAac::RepayDryTime(int channelId, unsigned int block, size_t concealed, bool more) {
  std::string& pending = m_pending[channelId];
  const size_t frame = static_cast<size_t>(m_codecInfo.channels) * 2;
  size_t spare = pending.size() > block ? pending.size() - block : 0;
  // Cutting the one frame held when nothing waits behind it runs the channel dry again, as long
  // as the cut, and owes that once more: frames that came late (not lost) at their own pace
  // then played a block each in every frame's time, for good. Their lateness is kept as delay.
  if (!more) spare = std::min(spare, concealed);
  size_t drop = std::min(m_dryBytes[channelId], spare);
  drop -= drop % frame;
  pending.erase(0, drop);
  m_dryBytes[channelId] = more ? m_dryBytes[channelId] - drop : 0;
}

void UsAvDeviceSndAac::NoteFileSound(int slot, size_t decodedBytes, size_t pendingBytes) {
  uint32_t stamp = 0;
  size_t lead = 0;
  if (!m_channels[slot].LastOutStamp(stamp, lead) || lead >= decodedBytes) return;
  const double bytesPerMs = 2.0 * m_codecInfo.channels * m_codecInfo.sampleRate / 1000;
  if (bytesPerMs <= 0) return;
  const size_t unit = decodedBytes - lead;
  // The block handed out now is heard now, and the unit's first sample after what is before it.
  const size_t before = pendingBytes > unit ? pendingBytes - unit : 0;
  const uint32_t now = CUtilFunction::GetTimeStamp();
  const uint32_t heard = now + static_cast<uint32_t>(before / bytesPerMs);
  // The owner stamps a unit when it leaves the encoder, at the start of the 20 ms block that
  // completed the frame just handed in (10 ms early on average). The encoder hands out its first
  // unit on its second frame, and a unit plays the content of the frame before its own and the
  // encoder's 1024 samples of priming: its first sample is the owner's content of three frames
  // and 1024 samples before the stamp's frame end.
  const double frameMs = static_cast<double>(unit) / bytesPerMs;
  const double primingMs = 1024.0 * 1000 / m_codecInfo.sampleRate;
  const uint32_t framing =
      static_cast<uint32_t>((2 + kEncoderLookahead) * frameMs + primingMs + 0.5) - kOwnerBlockMs / 2;
  CLodAvSync& sync = CLodAvSync::Instance();
  sync.NoteSound(stamp - framing, heard, now);
  if (m_bSyncLogged && static_cast<int32_t>(now - m_syncLogAt) < 0) return;
  m_bSyncLogged = true;
  m_syncLogAt = now + kSyncLogMs;
  const CLodAvSync::Figures f = sync.Snapshot();
  // The two offsets share the unknown difference of the owner's clock and this one: their
  // difference is how much longer the sound's path is than the pictures' up to their arrival.
  LOG_THIS_INFO("UsAvDeviceSndAac: the media file's sound is heard "
                << static_cast<int32_t>(f.soundOffset) << " ms after its owner time "
                << "(jitter queue " << m_channels[slot].QueuedUnits() << " units, "
                << static_cast<int>(before / bytesPerMs) << " ms pending); its pictures first looked at "
                << (f.picture ? static_cast<int32_t>(f.pictureOffset) : 0) << " ms after theirs, held "
                << f.pictureHeld << " ms");
}

int UsAvDeviceSndAac::OnNeedPlayData(int channelId, void*& data, unsigned int& length, unsigned char& channels,
                                     unsigned int& rate) {
  rate = static_cast<unsigned int>(m_iDeviceSampleRate.load());
  channels = 2;
  if (channelId < 0 || channelId >= kSlots) return -1;
  const unsigned int block = static_cast<unsigned int>(m_codecInfo.channels * m_codecInfo.sampleRate / 50);
  if (block == 0 || block > kScratch) return -1;
  std::lock_guard<std::mutex> guard(m_playLocks[channelId]);
  std::string& pending = m_pending[channelId];
  if (pending.size() < block) {
    int slot = FindSlot(channelId);
    if (slot < 0) return -1;
    _UCPacketData decoded;
    unsigned short level = 0;
    const bool watched = latency_probe::Watched(channelId);
    if (watched) latency_probe::t_decoded = -1;
    size_t concealed = 0;
    if (m_channels[slot].GetPacket(decoded, level, &concealed) == 0 && !decoded.data.empty()) {
      // Only a stream's start goes behind the silence (the decoder's first frames garble
      // without it); after a short dry spell the time already played in silence is owed.
      if (!m_bPrimed[channelId]) {
        pending.append(static_cast<size_t>(kStartBlocks) * block, '\0');
        m_bPrimed[channelId] = true;
      }
      pending.append(decoded.data);
      m_levels[channelId].store(level);
      const size_t held = pending.size();
      RepayDryTime(channelId, block, concealed, m_channels[slot].QueuedUnits() > 0);
      if (watched) {
        m_probeMarks[channelId].Take(held - pending.size(), channelId);
        if (latency_probe::t_decoded >= 0)
          m_probeMarks[channelId].Add(pending.size() - std::min(pending.size(), decoded.data.size()),
                                      static_cast<uint32_t>(latency_probe::t_decoded));
      }
      if (m_channels[slot].DrainsBacklog()) NoteFileSound(slot, decoded.data.size(), pending.size());
    }
  }
  unsigned char* scratch = m_playScratch[channelId];
  size_t take = std::min<size_t>(pending.size(), block);
  // Silence played once the stream has started is time the frames that come later have lost:
  // what the concealment puts in front of them (the lost frames' stand-ins) is dropped for it.
  // A spell longer than the concealment covers starts the stream again.
  if (m_bPrimed[channelId]) {
    m_dryBytes[channelId] += block - take;
    if (m_dryBytes[channelId] > kMaxDryBlocks * block) {
      m_dryBytes[channelId] = 0;
      m_bPrimed[channelId] = false;
    }
  }
  if (pending.empty()) return -1;
  memcpy(scratch, pending.data(), take);
  memset(scratch + take, 0, block - take);
  pending.erase(0, take);
  if (latency_probe::Watched(channelId)) m_probeMarks[channelId].Take(take, channelId);
  if (rate == static_cast<unsigned int>(m_codecInfo.sampleRate) && m_codecInfo.channels == 2) {
    data = scratch;
    length = block;
    return 0;
  }
  unsigned char* out = nullptr;
  int outLength = 0;
  if (m_pPlayResample[channelId]->ReSample(scratch, static_cast<int>(block), out, outLength) != 0) return -1;
  data = out;
  length = static_cast<unsigned int>(outLength);
  return 0;
}
