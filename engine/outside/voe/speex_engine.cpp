#include "engine/outside/voe/speex_engine.h"

#include <speex/speex.h>
#include <speex/speex_jitter.h>
#include <speex/speex_preprocess.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/base/log_wrapper.h"

namespace voe {

namespace {

const int kHeader = 12;
const int kBlock = 4;
// The receive denoiser's frame: 10 ms. Its overlap-add delays what it passes by one frame, so
// a codec-sized 20 ms frame would put 20 ms on every received voice.
const int kRxDenoiseSamples = kSpeexRate / 100;
static_assert(kSpeexSubFrameStep % kRxDenoiseSamples == 0, "a sub-frame is whole denoiser frames");

uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

SpeexBits* Bits(void* p) { return static_cast<SpeexBits*>(p); }

SpeexPreprocessState* MakeRxDenoiser() {
  SpeexPreprocessState* denoiser = speex_preprocess_state_init(kRxDenoiseSamples, kSpeexRate);
  int denoise = 1;
  speex_preprocess_ctl(denoiser, SPEEX_PREPROCESS_SET_DENOISE, &denoise);
  return denoiser;
}

std::atomic<uint16_t> g_firstSequence{0};

}  // namespace

void CSpeexVoiceEngine::SetFirstSequence(uint16_t first) { g_firstSequence.store(first); }

CSpeexVoiceEngine::CSpeexVoiceEngine() : m_sequence(g_firstSequence.load()) {
  m_device.m_pSink = this;
  m_encoder = speex_encoder_init(&speex_wb_mode);
  int off = 0;
  int quality = kSpeexQuality;
  int complexity = 3;
  speex_encoder_ctl(m_encoder, SPEEX_SET_VBR, &off);
  speex_encoder_ctl(m_encoder, SPEEX_SET_QUALITY, &quality);
  speex_encoder_ctl(m_encoder, SPEEX_SET_COMPLEXITY, &complexity);
  m_bits = new SpeexBits;
  speex_bits_init(Bits(m_bits));
  m_captureResampler.Init(1, kDeviceRate, kSpeexRate);
  LOG_THIS_INFO("voe: Speex voice engine, wideband CBR quality " << kSpeexQuality);
}

CSpeexVoiceEngine::~CSpeexVoiceEngine() {
  // The device's threads end first: nothing calls back into what follows.
  for (int id = 0; id < kChannels; ++id) m_device.StopPlay(id);
  if (m_readerId >= 0) m_device.StopReader(m_readerId);
  for (Player& player : m_players) {
    std::lock_guard<std::mutex> guard(player.lock);
    if (player.jitter) jitter_buffer_destroy(player.jitter);
    if (player.decoder) speex_decoder_destroy(player.decoder);
    if (player.denoiser) speex_preprocess_state_destroy(player.denoiser);
  }
  speex_bits_destroy(Bits(m_bits));
  delete Bits(m_bits);
  speex_encoder_destroy(m_encoder);
}

void CSpeexVoiceEngine::SetSink(IVOE_EngineSink* pSink) { m_sink.store(pSink); }

int CSpeexVoiceEngine::SetLocalSSRC(unsigned int ssrc) {
  m_ssrc.store(ssrc);
  return 0;
}

int CSpeexVoiceEngine::CreateWriteChann(int& wChannId) {
  int id = -1;
  if (m_device.CreateWriteChann(id) != 0 || !PlayerOf(id)) return -1;
  Player& player = m_players[id];
  std::lock_guard<std::mutex> guard(player.lock);
  player.exists = true;
  MakeReceiveState(player);
  wChannId = id;
  return 0;
}

void CSpeexVoiceEngine::MakeReceiveState(Player& player) {
  if (player.jitter) jitter_buffer_destroy(player.jitter);
  if (player.decoder) speex_decoder_destroy(player.decoder);
  player.jitter = jitter_buffer_init(kSpeexSubFrameStep);
  player.decoder = speex_decoder_init(&speex_wb_mode);
  int on = 1;
  speex_decoder_ctl(player.decoder, SPEEX_SET_ENH, &on);
  player.resampler.Init(1, kSpeexRate, kDeviceRate);
  if (player.denoiser) {
    speex_preprocess_state_destroy(player.denoiser);
    player.denoiser = MakeRxDenoiser();
  }
}

int CSpeexVoiceEngine::DestroyWriteChann(int wChannId) {
  Player* player = PlayerOf(wChannId);
  if (!player || m_device.DestroyWriteChann(wChannId) != 0) return -1;
  std::lock_guard<std::mutex> guard(player->lock);
  if (player->jitter) jitter_buffer_destroy(player->jitter);
  if (player->decoder) speex_decoder_destroy(player->decoder);
  if (player->denoiser) speex_preprocess_state_destroy(player->denoiser);
  player->jitter = nullptr;
  player->decoder = nullptr;
  player->denoiser = nullptr;
  player->exists = player->playing = false;
  return 0;
}

int CSpeexVoiceEngine::CreateReaderChann(int& wChannId, enctype type, int channels, int sampleRate) {
  if (type != ENCTYPE_SPEEX || channels != 1 || sampleRate != kSpeexRate) return -1;
  int id = -1;
  if (m_device.CreateReaderChann(id) != 0) return -1;
  m_readerId = wChannId = id;
  return 0;
}

int CSpeexVoiceEngine::DestroyReaderChann(int wChannId) {
  if (wChannId != m_readerId || m_device.DestroyReaderChann(wChannId) != 0) return -1;
  m_readerId = -1;
  return 0;
}

int CSpeexVoiceEngine::StartReader(const int wChannId) {
  if (wChannId != m_readerId) return -1;
  if (m_device.Capturing()) return 0;
  // The capture thread is idle here: a new run starts with no partial packet.
  m_pcm16.clear();
  m_subFrames.clear();
  m_subFrameCount = 0;
  m_framesInBits = 0;
  m_peak = 0;
  speex_bits_reset(Bits(m_bits));
  m_captureResampler.Reset();
  m_probeClock.Reset();
  m_probePackets = 0;
  return m_device.StartReader(wChannId);
}

void CSpeexVoiceEngine::ResetPlayer(Player& player) {
  jitter_buffer_reset(player.jitter);
  speex_decoder_ctl(player.decoder, SPEEX_RESET_STATE, nullptr);
  player.resampler.Reset();
  player.pending.clear();
  player.l16.clear();
  player.streaming = false;
  player.concealed = 0;
  player.level.store(0);
  player.marks.Clear();
}

int CSpeexVoiceEngine::StartPlay(const int wChannId) {
  Player* player = PlayerOf(wChannId);
  if (!player) return -1;
  {
    std::lock_guard<std::mutex> guard(player->lock);
    if (!player->exists) return -1;
    if (!player->playing) ResetPlayer(*player);
    player->playing = true;
  }
  int rc = m_device.StartPlay(wChannId);
  if (rc != 0) {
    std::lock_guard<std::mutex> guard(player->lock);
    player->playing = false;
  }
  return rc;
}

int CSpeexVoiceEngine::FlashNetBuffer(int wChannId) {
  Player* player = PlayerOf(wChannId);
  if (!player) return -1;
  std::lock_guard<std::mutex> guard(player->lock);
  if (!player->exists) return -1;
  // Made anew rather than reset: a reset leaves some of the decoder's history (its pitch and
  // gain memory, the concealment's seed) and the jitter buffer's timing figures in place, and the
  // denoiser's noise estimate was the previous speaker's.
  MakeReceiveState(*player);
  ResetPlayer(*player);
  return 0;
}

int CSpeexVoiceEngine::StopPlay(const int wChannId) {
  Player* player = PlayerOf(wChannId);
  if (!player) return -1;
  int rc = m_device.StopPlay(wChannId);
  std::lock_guard<std::mutex> guard(player->lock);
  player->playing = false;
  player->level.store(0);
  return rc;
}

int CSpeexVoiceEngine::SetRxNs(int wChannId, unsigned char on) {
  Player* player = PlayerOf(wChannId);
  if (!player) return -1;
  std::lock_guard<std::mutex> guard(player->lock);
  if (!player->exists) return -1;
  if (on && !player->denoiser) {
    player->denoiser = MakeRxDenoiser();
  } else if (!on && player->denoiser) {
    speex_preprocess_state_destroy(player->denoiser);
    player->denoiser = nullptr;
  }
  return 0;
}

int CSpeexVoiceEngine::GetRxNs(int wChannId, unsigned char& on) {
  Player* player = PlayerOf(wChannId);
  if (!player) return -1;
  std::lock_guard<std::mutex> guard(player->lock);
  on = player->denoiser ? 1 : 0;
  return 0;
}

int CSpeexVoiceEngine::SetRxAgc(int wChannId, unsigned char on) {
  Player* player = PlayerOf(wChannId);
  if (!player) return -1;
  std::lock_guard<std::mutex> guard(player->lock);
  player->rxAgc = on != 0;
  return 0;
}

int CSpeexVoiceEngine::GetRxAgc(int wChannId, unsigned char& on) {
  Player* player = PlayerOf(wChannId);
  if (!player) return -1;
  std::lock_guard<std::mutex> guard(player->lock);
  on = player->rxAgc ? 1 : 0;
  return 0;
}

int CSpeexVoiceEngine::GetSpeechInputLevel(unsigned int& level) {
  level = m_inputLevel.load();
  return 0;
}

int CSpeexVoiceEngine::GetSpeechOutputLevel(int wChannId, unsigned int& level) {
  if (wChannId == -1) {
    level = 0;
    for (Player& player : m_players) level = std::max(level, player.level.load());
    return 0;
  }
  Player* player = PlayerOf(wChannId);
  if (!player) return -1;
  level = player->level.load();
  return 0;
}

void CSpeexVoiceEngine::PutSubFrame(Player& player, const uint8_t* data, unsigned int length, uint32_t timestamp) {
  if (length == 0 || length > kMaxSubFrame) return;
  JitterBufferPacket packet;
  packet.data = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
  packet.len = length;
  packet.timestamp = timestamp;
  packet.span = kSpeexSubFrameStep;
  packet.sequence = 0;
  packet.user_data = 0;
  jitter_buffer_put(player.jitter, &packet);
}

int CSpeexVoiceEngine::ReceivedRTPPacket(int wChannId, const void* data, unsigned int length) {
  Player* player = PlayerOf(wChannId);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!player || !p || length < kHeader || (p[0] >> 6) != 2) return -1;
  unsigned int header = kHeader + 4u * (p[0] & 0x0F);
  if (header > length) return -1;
  bool extension = (p[0] & 0x10) != 0;
  unsigned int type = p[1] & 0x7F;
  uint32_t timestamp = Be32(p + 4);
  std::lock_guard<std::mutex> guard(player->lock);
  if (!player->exists) return -1;
  if (!player->playing) return 0;
  if (type == static_cast<unsigned int>(kL16PayloadType)) {
    if (wChannId != kTestChannel) return -1;
    unsigned int samples = (length - header) / 2;
    for (unsigned int i = 0; i < samples; ++i) player->l16.push_back(static_cast<int16_t>(Be16(p + header + 2 * i)));
    // A feed faster than real time keeps the newest second.
    while (player->l16.size() > static_cast<size_t>(kSpeexRate)) player->l16.pop_front();
    return 0;
  }
  if (type != static_cast<unsigned int>(kSpeexPayloadType)) return -1;
  if (!extension) {
    PutSubFrame(*player, p + header, length - header, timestamp);
    return 0;
  }
  // A whole packet behind its first-audio-packet-length block: split it as the receive path would.
  if (wChannId != kTestChannel || header + kBlock > length) return -1;
  unsigned int audio = (Be32(p + header) >> 16) & 0xFFF;
  unsigned int body = header + kBlock;
  if (audio == 0 || audio > length - body || audio % kSpeexSubFramesPerPacket != 0) return -1;
  unsigned int size = audio / kSpeexSubFramesPerPacket;
  for (int k = 0; k < kSpeexSubFramesPerPacket; ++k)
    PutSubFrame(*player, p + body + k * size, size, timestamp + static_cast<uint32_t>(k * kSpeexSubFrameStep));
  return 0;
}

bool CSpeexVoiceEngine::Produce(Player& player) {
  int16_t pcm[kSpeexSubFrameStep];
  int count = 0;
  const int id = static_cast<int>(&player - m_players);
  int64_t key = -1;  // the packet whose first sub-frame this is, while a latency recorder watches
  if (!player.l16.empty()) {
    count = static_cast<int>(std::min(player.l16.size(), static_cast<size_t>(kSpeexSubFrameStep)));
    std::copy(player.l16.begin(), player.l16.begin() + count, pcm);
    player.l16.erase(player.l16.begin(), player.l16.begin() + count);
  } else {
    char bytes[kMaxSubFrame];
    JitterBufferPacket packet;
    packet.data = bytes;
    packet.len = sizeof bytes;
    spx_int32_t offset = 0;
    int rc = jitter_buffer_get(player.jitter, &packet, kSpeexSubFrameStep, &offset);
    jitter_buffer_tick(player.jitter);
    if (rc == JITTER_BUFFER_OK && latency_probe::Watched(id)) {
      key = latency_probe::Active()->Unalias(packet.timestamp);
      if (key >= 0) latency_probe::MarkOn(id, latency_probe::kJitterOut, static_cast<uint32_t>(key));
    }
    if (rc == JITTER_BUFFER_OK) {
      SpeexBits bits;
      speex_bits_init(&bits);
      speex_bits_read_from(&bits, bytes, static_cast<int>(packet.len));
      for (int f = 0; f < kSpeexFramesPerSubFrame; ++f) {
        // A frame the stream cannot give is concealed instead.
        if (speex_decode_int(player.decoder, &bits, pcm + f * kSpeexFrameSamples) != 0)
          speex_decode_int(player.decoder, nullptr, pcm + f * kSpeexFrameSamples);
      }
      speex_bits_destroy(&bits);
      if (key >= 0) latency_probe::MarkOn(id, latency_probe::kDecoded, static_cast<uint32_t>(key));
      player.streaming = true;
      player.concealed = 0;
    } else if (player.streaming && player.concealed < kMaxConcealed) {
      for (int f = 0; f < kSpeexFramesPerSubFrame; ++f)
        speex_decode_int(player.decoder, nullptr, pcm + f * kSpeexFrameSamples);
      ++player.concealed;
    } else {
      return false;
    }
    count = kSpeexSubFrameStep;
    if (player.denoiser)
      for (int at = 0; at + kRxDenoiseSamples <= count; at += kRxDenoiseSamples)
        speex_preprocess_run(player.denoiser, pcm + at);
  }
  player.level.store(static_cast<unsigned int>(LevelOfPeak(PeakOf(pcm, count))));
  std::vector<int16_t> mono;
  player.resampler.Process(pcm, count, mono);
  if (key >= 0) player.marks.Add(player.pending.size(), static_cast<uint32_t>(key));
  for (int16_t v : mono) {
    player.pending.push_back(v);
    player.pending.push_back(v);
  }
  return true;
}

int CSpeexVoiceEngine::OnNeedPlayData(int channelId, void*& data, unsigned int& length, unsigned char& channels,
                                      unsigned int& rate) {
  Player* player = PlayerOf(channelId);
  if (!player) return -1;
  std::lock_guard<std::mutex> guard(player->lock);
  if (!player->playing) return -1;
  while (player->pending.size() < static_cast<size_t>(kBlockSamples))
    if (!Produce(*player)) break;
  if (player->pending.empty()) {
    player->level.store(0);
    return -1;
  }
  size_t take = std::min(player->pending.size(), static_cast<size_t>(kBlockSamples));
  memset(player->out, 0, sizeof player->out);
  std::copy(player->pending.begin(), player->pending.begin() + static_cast<long>(take), player->out);
  player->pending.erase(player->pending.begin(), player->pending.begin() + static_cast<long>(take));
  if (latency_probe::Watched(channelId)) player->marks.Take(take, channelId);
  data = player->out;
  length = kBlockBytes;
  channels = kDeviceChannels;
  rate = kDeviceRate;
  return 0;
}

int CSpeexVoiceEngine::OnRecord(int, const void* data, int length, unsigned char channels, unsigned int rate) {
  if (!data || channels != kDeviceChannels || rate != static_cast<unsigned int>(kDeviceRate) || length <= 0)
    return -1;
  const int16_t* pcm = static_cast<const int16_t*>(data);
  int frames = length / (2 * kDeviceChannels);
  int16_t mono[kBlockFrames * 4];
  frames = std::min(frames, static_cast<int>(sizeof mono / sizeof mono[0]));
  for (int i = 0; i < frames; ++i) mono[i] = static_cast<int16_t>((pcm[2 * i] + pcm[2 * i + 1]) / 2);
  const size_t before = m_pcm16.size();
  m_captureResampler.Process(mono, frames, m_pcm16);
  if (latency_probe::Active()) {
    m_probeBlock = latency_probe::CurrentBlock();
    m_probeResampled = latency_probe::NowNs();
    m_probeClock.Add(m_probeBlock.captured, static_cast<int64_t>(m_pcm16.size() - before));
  }
  size_t used = 0;
  while (m_pcm16.size() - used >= static_cast<size_t>(kSpeexFrameSamples)) {
    Encode(m_pcm16.data() + used, kSpeexFrameSamples);
    used += kSpeexFrameSamples;
  }
  m_pcm16.erase(m_pcm16.begin(), m_pcm16.begin() + static_cast<long>(used));
  return 0;
}

void CSpeexVoiceEngine::Encode(const int16_t* frame, size_t count) {
  int16_t copy[kSpeexFrameSamples];
  std::copy(frame, frame + count, copy);
  int peak = PeakOf(copy, static_cast<int>(count));
  m_peak = std::max(m_peak, peak);
  m_inputLevel.store(static_cast<unsigned int>(LevelOfPeak(peak)));
  speex_encode_int(m_encoder, copy, Bits(m_bits));
  if (++m_framesInBits < kSpeexFramesPerSubFrame) return;
  speex_bits_insert_terminator(Bits(m_bits));
  int bytes = speex_bits_nbytes(Bits(m_bits));
  size_t at = m_subFrames.size();
  m_subFrames.resize(at + static_cast<size_t>(bytes));
  speex_bits_write(Bits(m_bits), reinterpret_cast<char*>(m_subFrames.data() + at), bytes);
  speex_bits_reset(Bits(m_bits));
  m_framesInBits = 0;
  if (++m_subFrameCount == kSpeexSubFramesPerPacket) SendSubFrames();
}

void CSpeexVoiceEngine::SendSubFrames() {
  std::vector<uint8_t> packet(static_cast<size_t>(kHeader + kBlock) + m_subFrames.size());
  packet[0] = 0x80 | 0x10;  // version 2, X: the block follows
  packet[1] = static_cast<uint8_t>(kSpeexPayloadType);
  packet[2] = static_cast<uint8_t>(m_sequence >> 8);
  packet[3] = static_cast<uint8_t>(m_sequence);
  Put32(&packet[4], m_timestamp);
  Put32(&packet[8], m_ssrc.load());
  Put32(&packet[12], (static_cast<uint32_t>(m_subFrames.size()) << 16) | static_cast<uint32_t>(LevelOfPeak(m_peak)));
  std::copy(m_subFrames.begin(), m_subFrames.end(), packet.begin() + kHeader + kBlock);
  if (latency_probe::Active()) {
    // The packet's samples, counted from the reader's start; the resampler's short lag aside.
    const int64_t samples = kSpeexSubFrameStep * kSpeexSubFramesPerPacket;
    const int64_t first = m_probePackets * samples;
    latency_probe::MarkAt(latency_probe::kFirstCaptured, m_sequence, m_probeClock.Captured(first));
    latency_probe::MarkAt(latency_probe::kFramed, m_sequence, m_probeClock.Captured(first + samples - 1));
    latency_probe::MarkAt(latency_probe::kCaptured, m_sequence, m_probeBlock.captured);
    latency_probe::MarkAt(latency_probe::kProcessed, m_sequence, m_probeBlock.processed);
    latency_probe::MarkAt(latency_probe::kResampled, m_sequence, m_probeResampled);
    latency_probe::Mark(latency_probe::kSent, m_sequence);
  }
  ++m_probePackets;
  ++m_sequence;
  m_timestamp += static_cast<uint32_t>(kSpeexSubFrameStep * kSpeexSubFramesPerPacket);
  m_subFrames.clear();
  m_subFrameCount = 0;
  m_peak = 0;
  if (IVOE_EngineSink* sink = m_sink.load())
    sink->SendPacket(m_readerId, packet.data(), static_cast<int>(packet.size()));
}

}  // namespace voe

IVOE_Engine* CreateVOEAudioEngine() {
  const VoeFactoryMakers makers = voe::CurrentFactoryMakers();
  if (makers.createEngine) return makers.createEngine();
  return new voe::CSpeexVoiceEngine();
}

void DestroyVOEAudioEngine(void* engine) {
  if (!engine) return;
  const VoeFactoryMakers makers = voe::CurrentFactoryMakers();
  if (makers.destroyEngine) return makers.destroyEngine(engine);
  delete static_cast<voe::CSpeexVoiceEngine*>(static_cast<IVOE_Engine*>(engine));
}
