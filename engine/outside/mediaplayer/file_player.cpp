// The media-file player on libavformat, libavcodec, libswscale and libswresample.
#include "engine/outside/mediaplayer/file_player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "engine/outside/ffmpeg/codec_library.h"
#include "engine/outside/ffmpeg/format_library.h"

namespace {

// FFmpeg's decoders and demuxers: Open() fails unless both libraries are there, and nothing else
// reaches them before an Open() succeeds.
const CodecLibrary& Codec() { return *CodecLibrary::Get(); }
const FormatLibrary& Format() { return *FormatLibrary::Get(); }

std::atomic<double> g_speed{1.0};

// The one monotonic clock of the library, in milliseconds.
double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

constexpr int kMaxOutputSide = 4096;
constexpr int kBlockMs = 20;

// A file's own fields decide what a demuxer allocates: a WAV file of 123 bytes whose tag claimed
// 1.6 GB had that much zeroed while it opened. Nothing a playable file needs comes near this
// bound (a picture of kMaxOutputSide square is 64 MiB); past it the demuxer's allocation fails
// and the file is refused. libavutil keeps one bound for the whole process.
constexpr size_t kMaxAllocation = 256u * 1024 * 1024;

void BoundAllocations() {
  static std::once_flag once;
  std::call_once(once, [] { av_max_alloc(kMaxAllocation); });
}
// A video frame this far behind the clock is dropped, unless the last frame handed out is this
// far before it: a machine too slow to decode every frame in time still shows the video.
constexpr double kLateMs = 150;

class CFilePlayer final : public IFilePlayer {
 public:
  explicit CFilePlayer(UcFilePlayerSink* sink) : m_sink(sink) {}
  ~CFilePlayer() override {
    Stop();
    Close();
  }
  CFilePlayer(const CFilePlayer&) = delete;
  CFilePlayer& operator=(const CFilePlayer&) = delete;

  bool Open(const std::string& path) override;
  bool IsPlaying() override { return m_playing.load(); }
  int Seek(long long position) override;
  int Pause(bool pause) override;
  int Stop() override;
  int Start(int mode, void* output) override;
  int GetInfo(int index, _UcMultiMediafileInfo* info) override;

 private:
  enum class Wait { kGo, kStop, kSeek };

  void Close();
  bool OpenDecoder(AVMediaType type, int& index, AVCodecContext*& ctx);
  bool MakeResampler();
  void Run();
  // Worker: waits until the play clock reaches position ms; kSeek or kStop interrupt it.
  Wait WaitFor(double position);
  double ClockLocked() const;
  void DoSeek(long long target);
  bool Decode(AVCodecContext* ctx, const AVPacket* pkt, bool video);
  bool HandleVideo(AVFrame* frame);
  bool HandleAudio(AVFrame* frame);
  bool DeliverPcm(bool final);
  double FrameMs(const AVFrame* frame, AVRational timeBase) const;
  void Report(long long position);

  UcFilePlayerSink* m_sink = nullptr;
  std::string m_path;
  AVFormatContext* m_fmt = nullptr;
  AVCodecContext* m_vdec = nullptr;
  AVCodecContext* m_adec = nullptr;
  int m_vidx = -1;
  int m_aidx = -1;
  SwsContext* m_sws = nullptr;
  SwrContext* m_swr = nullptr;
  AVPacket* m_pkt = nullptr;
  AVFrame* m_frame = nullptr;
  _UcMultiMediafileInfo m_info;
  bool m_opened = false;
  bool m_broken = false;      // the file could not be read again: play ends at once
  AVRational m_vtb{1, 1000};  // the streams' time bases, kept should the demuxer be opened again
  AVRational m_atb{1, 1000};
  long long m_startUs = 0;  // the container's start time, subtracted from every stamp
  int m_outW = 0;
  int m_outH = 0;
  int m_outChannels = 0;
  std::vector<uint8_t> m_bgra;
  std::vector<uint8_t> m_pcm;    // converted PCM not yet handed out
  double m_pcmStartMs = 0;       // position of m_pcm's first sample
  std::vector<uint8_t> m_swrOut;
  double m_dropVideoBeforeMs = -1;  // after a seek: frames before the target are not shown
  double m_lastShownMs = -1;        // the last video frame handed out (-1: none since the start)
  double m_dropAudioBeforeMs = -1;
  long long m_lastReported = -1;

  std::thread m_thread;
  std::atomic<bool> m_playing{false};
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_stop = false;
  bool m_paused = false;
  long long m_seekTarget = -1;
  double m_anchorMs = 0;    // clock position at m_anchorTime
  double m_anchorTime = 0;  // NowMs() when the clock was last set or released
};

bool CFilePlayer::OpenDecoder(AVMediaType type, int& index, AVCodecContext*& ctx) {
  index = Format().av_find_best_stream(m_fmt, type, -1, -1, nullptr, 0);
  if (index < 0) return false;
  AVStream* st = m_fmt->streams[index];
  // A cover picture in an audio file is no video.
  if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
    index = -1;
    return false;
  }
  const AVCodec* codec = Codec().avcodec_find_decoder(st->codecpar->codec_id);
  ctx = codec ? Codec().avcodec_alloc_context3(codec) : nullptr;
  if (ctx && Codec().avcodec_parameters_to_context(ctx, st->codecpar) >= 0) {
    ctx->pkt_timebase = st->time_base;
    // Slice threads only: frame threads hold frames back, and they would reach a paced clock late.
    ctx->thread_type = FF_THREAD_SLICE;
    ctx->thread_count = type == AVMEDIA_TYPE_VIDEO ? 0 : 1;
    if (Codec().avcodec_open2(ctx, codec, nullptr) == 0) return true;
  }
  Codec().avcodec_free_context(&ctx);
  index = -1;
  return false;
}

bool CFilePlayer::MakeResampler() {
  swr_free(&m_swr);
  AVChannelLayout in{};
  if (m_adec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || m_adec->ch_layout.nb_channels <= 0)
    av_channel_layout_default(&in, std::max(1, m_adec->ch_layout.nb_channels));
  else
    av_channel_layout_copy(&in, &m_adec->ch_layout);
  AVChannelLayout out{};
  av_channel_layout_default(&out, m_outChannels);
  int rc = swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, m_adec->sample_rate, &in, m_adec->sample_fmt,
                               m_adec->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  if (rc < 0 || swr_init(m_swr) < 0) {
    swr_free(&m_swr);
    return false;
  }
  return true;
}

bool CFilePlayer::Open(const std::string& path) {
  Stop();
  Close();
  m_path = path;
  if (!CodecLibrary::Get() || !FormatLibrary::Get()) return false;
  BoundAllocations();
  if (Format().avformat_open_input(&m_fmt, path.c_str(), nullptr, nullptr) != 0) return false;
  if (Format().avformat_find_stream_info(m_fmt, nullptr) < 0) {
    Close();
    return false;
  }
  bool video = OpenDecoder(AVMEDIA_TYPE_VIDEO, m_vidx, m_vdec);
  bool audio = OpenDecoder(AVMEDIA_TYPE_AUDIO, m_aidx, m_adec);
  if (audio && m_adec->sample_rate <= 0) {
    Codec().avcodec_free_context(&m_adec);
    m_aidx = -1;
    audio = false;
  }
  if (audio) {
    m_outChannels = std::min(2, std::max(1, m_adec->ch_layout.nb_channels));
    if (!MakeResampler()) {
      Codec().avcodec_free_context(&m_adec);
      m_aidx = -1;
      audio = false;
    }
  }
  if (!video && !audio) {
    Close();
    return false;
  }
  m_startUs = m_fmt->start_time != AV_NOPTS_VALUE ? m_fmt->start_time : 0;
  if (video) m_vtb = m_fmt->streams[m_vidx]->time_base;
  if (audio) m_atb = m_fmt->streams[m_aidx]->time_base;
  m_broken = false;
  m_info = _UcMultiMediafileInfo();
  m_info.m_strFile = path;
  m_info.bHaveVideo = video;
  m_info.bHaveAudio = audio;
  int64_t totalUs = m_fmt->duration > 0 ? m_fmt->duration : 0;
  if (totalUs == 0) {
    for (unsigned i = 0; i < m_fmt->nb_streams; ++i) {
      const AVStream* st = m_fmt->streams[i];
      if (st->duration > 0) totalUs = std::max(totalUs, av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q));
    }
  }
  m_info.m_llTotalTime = totalUs / 1000;
  if (video) {
    AVStream* st = m_fmt->streams[m_vidx];
    m_info.m_wVideoWidth = static_cast<uint16_t>(std::clamp(m_vdec->width, 0, 65535));
    m_info.m_wVideoHeight = static_cast<uint16_t>(std::clamp(m_vdec->height, 0, 65535));
    AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) m_info.m_iVideoFps = static_cast<int>(av_q2d(rate) + 0.5);
    AVRational sar = Format().av_guess_sample_aspect_ratio(m_fmt, st, nullptr);
    double aspect = m_vdec->height > 0 ? static_cast<double>(m_vdec->width) / m_vdec->height : 0;
    if (sar.num > 0 && sar.den > 0) aspect *= av_q2d(sar);
    m_info.m_iWide = aspect >= 1.5 ? 1 : 0;
  }
  if (audio) {
    m_info.m_iAudioSampleRate = m_adec->sample_rate;
    m_info.m_iAudioChannels = m_outChannels;
  }
  m_pkt = Codec().av_packet_alloc();
  m_frame = av_frame_alloc();
  m_opened = m_pkt && m_frame;
  if (!m_opened) Close();
  return m_opened;
}

void CFilePlayer::Close() {
  m_opened = false;
  sws_freeContext(m_sws);
  m_sws = nullptr;
  swr_free(&m_swr);
  // Never opened, nothing of the two libraries is held, and they are not opened to free it.
  if (m_vdec) Codec().avcodec_free_context(&m_vdec);
  if (m_adec) Codec().avcodec_free_context(&m_adec);
  if (m_fmt) Format().avformat_close_input(&m_fmt);
  if (m_pkt) Codec().av_packet_free(&m_pkt);
  av_frame_free(&m_frame);
  m_vidx = m_aidx = -1;
  m_pcm.clear();
}

int CFilePlayer::GetInfo(int index, _UcMultiMediafileInfo* info) {
  if (index != 0 || !info || !m_opened) return 10001;
  *info = m_info;
  return 0;
}

int CFilePlayer::Start(int /*mode*/, void* output) {
  if (!m_opened) return 10001;
  if (m_thread.joinable()) return 0;
  int w = 0, h = 0;
  if (output) {
    const int32_t* record = static_cast<const int32_t*>(output);
    w = record[0];
    h = record[1];
  }
  // A size the caller did not give or cannot mean: the file's own.
  if (w <= 0 || h <= 0 || w > kMaxOutputSide || h > kMaxOutputSide) {
    w = m_info.m_wVideoWidth;
    h = m_info.m_wVideoHeight;
  }
  m_outW = w;
  m_outH = h;
  if (m_info.bHaveVideo) m_bgra.assign(static_cast<size_t>(w) * h * 4, 0);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = false;
    m_paused = false;
    m_anchorMs = m_lastReported > 0 ? static_cast<double>(m_lastReported) : 0;
    m_anchorTime = NowMs();
  }
  m_playing = true;
  m_thread = std::thread(&CFilePlayer::Run, this);
  return 0;
}

int CFilePlayer::Stop() {
  if (m_thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_cv.notify_all();
    m_thread.join();
  }
  m_playing = false;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_stop = false;
  m_paused = false;
  m_seekTarget = -1;
  // The next Start plays from the beginning.
  if (m_opened) DoSeek(0);
  m_dropVideoBeforeMs = m_dropAudioBeforeMs = -1;
  m_lastShownMs = -1;
  m_lastReported = -1;
  return 0;
}

int CFilePlayer::Pause(bool pause) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (pause == m_paused) return 0;
  double now = NowMs();
  if (pause) m_anchorMs = ClockLocked();
  m_anchorTime = now;
  m_paused = pause;
  m_cv.notify_all();
  return 0;
}

int CFilePlayer::Seek(long long position) {
  if (!m_opened) return 10001;
  position = std::clamp<long long>(position, 0, std::max<long long>(0, m_info.m_llTotalTime));
  std::lock_guard<std::mutex> lock(m_mutex);
  m_seekTarget = position;
  m_cv.notify_all();
  return 0;
}

double CFilePlayer::ClockLocked() const {
  if (m_paused) return m_anchorMs;
  double speed = g_speed.load();
  return m_anchorMs + (NowMs() - m_anchorTime) * speed;
}

CFilePlayer::Wait CFilePlayer::WaitFor(double position) {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    if (m_stop) return Wait::kStop;
    if (m_seekTarget >= 0) return Wait::kSeek;
    double speed = g_speed.load();
    if (m_paused) {
      m_cv.wait(lock);
      continue;
    }
    if (speed <= 0) return Wait::kGo;
    double ahead = position - ClockLocked();
    if (ahead <= 0) return Wait::kGo;
    m_cv.wait_for(lock, std::chrono::microseconds(static_cast<long long>(ahead / speed * 1000) + 1));
  }
}

// Worker (or the owner once the worker has ended), under m_mutex.
void CFilePlayer::DoSeek(long long target) {
  long long ts = target * 1000 + m_startUs;
  if (!m_fmt || Format().avformat_seek_file(m_fmt, -1, INT64_MIN, ts, ts, 0) < 0) {
    // A file without an index (a cut-off tail) may refuse to seek and leave the demuxer at its
    // end: read it again from the start, and the frames before the target are dropped.
    Format().avformat_close_input(&m_fmt);
    if (Format().avformat_open_input(&m_fmt, m_path.c_str(), nullptr, nullptr) != 0 ||
        Format().avformat_find_stream_info(m_fmt, nullptr) < 0 ||
        (m_vidx >= 0 && m_vidx >= static_cast<int>(m_fmt->nb_streams)) ||
        (m_aidx >= 0 && m_aidx >= static_cast<int>(m_fmt->nb_streams))) {
      Format().avformat_close_input(&m_fmt);
    }
  }
  m_broken = m_fmt == nullptr;
  if (m_vdec) Codec().avcodec_flush_buffers(m_vdec);
  if (m_adec) {
    Codec().avcodec_flush_buffers(m_adec);
    MakeResampler();
  }
  m_pcm.clear();
  m_dropVideoBeforeMs = m_dropAudioBeforeMs = static_cast<double>(target);
  m_lastShownMs = -1;
  m_anchorMs = static_cast<double>(target);
  m_anchorTime = NowMs();
  m_lastReported = target;
}

double CFilePlayer::FrameMs(const AVFrame* frame, AVRational timeBase) const {
  int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  if (pts == AV_NOPTS_VALUE) return -1;
  return static_cast<double>(av_rescale_q(pts, timeBase, AVRational{1, 1000000}) - m_startUs) / 1000.0;
}

void CFilePlayer::Report(long long position) {
  // Positions only rise, and stay below the total until the end.
  long long top = std::max<long long>(0, m_info.m_llTotalTime - 1);
  position = std::min(position, top);
  if (position <= m_lastReported) return;
  m_lastReported = position;
  m_sink->OnFilePlayPostion(position, false, m_path);
}

bool CFilePlayer::HandleVideo(AVFrame* frame) {
  double t = FrameMs(frame, m_vtb);
  if (t < 0) t = m_lastReported > 0 ? static_cast<double>(m_lastReported) : 0;
  if (m_dropVideoBeforeMs >= 0 && t + 0.5 < m_dropVideoBeforeMs) return true;
  Wait w = WaitFor(t);
  if (w != Wait::kGo) return false;
  double speed = g_speed.load();
  if (speed > 0) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool recent = m_lastShownMs >= 0 && t - m_lastShownMs < kLateMs;
    if (ClockLocked() - t > kLateMs && recent) return true;
    m_lastShownMs = t;
  }
  m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), m_outW,
                               m_outH, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!m_sws) return true;
  uint8_t* dst[4] = {m_bgra.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {m_outW * 4, 0, 0, 0};
  sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
  m_dropVideoBeforeMs = -1;
  m_sink->OnDataIndation(m_bgra.data(), static_cast<unsigned int>(m_bgra.size()), false,
                         static_cast<unsigned int>(t));
  Report(static_cast<long long>(t));
  return true;
}

bool CFilePlayer::HandleAudio(AVFrame* frame) {
  double t = FrameMs(frame, m_atb);
  int rate = m_adec->sample_rate;
  int skip = 0;
  if (t >= 0 && m_dropAudioBeforeMs >= 0 && t < m_dropAudioBeforeMs) {
    skip = static_cast<int>((m_dropAudioBeforeMs - t) * rate / 1000.0);
    if (skip >= frame->nb_samples) return true;
  }
  int frameBytes = 2 * m_outChannels;
  int room = swr_get_out_samples(m_swr, frame->nb_samples);
  if (room <= 0) return true;
  m_swrOut.resize(static_cast<size_t>(room) * frameBytes);
  uint8_t* out = m_swrOut.data();
  int got = swr_convert(m_swr, &out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (got <= 0) return true;
  int from = std::min(skip, got);
  if (m_pcm.empty()) m_pcmStartMs = t >= 0 ? t + from * 1000.0 / rate : m_pcmStartMs;
  m_pcm.insert(m_pcm.end(), m_swrOut.begin() + from * frameBytes, m_swrOut.begin() + static_cast<long>(got) * frameBytes);
  m_dropAudioBeforeMs = -1;
  return DeliverPcm(false);
}

bool CFilePlayer::DeliverPcm(bool final) {
  int rate = m_adec->sample_rate;
  size_t frameBytes = 2 * static_cast<size_t>(m_outChannels);
  // 20 ms, a whole number of 4-byte units.
  size_t block = (static_cast<size_t>(rate) * kBlockMs / 1000 * frameBytes) & ~static_cast<size_t>(3);
  if (block == 0) block = 4;
  size_t done = 0;
  bool going = true;
  while (m_pcm.size() - done >= block || (final && m_pcm.size() - done >= 4)) {
    size_t len = std::min(block, (m_pcm.size() - done) & ~static_cast<size_t>(3));
    double t = m_pcmStartMs + static_cast<double>(done / frameBytes) * 1000.0 / rate;
    if (WaitFor(t) != Wait::kGo) {
      going = false;
      break;
    }
    m_sink->OnDataIndation(m_pcm.data() + done, static_cast<unsigned int>(len / 4), true, static_cast<unsigned int>(t));
    done += len;
    Report(static_cast<long long>(t));
  }
  m_pcmStartMs += static_cast<double>(done / frameBytes) * 1000.0 / rate;
  m_pcm.erase(m_pcm.begin(), m_pcm.begin() + static_cast<long>(done));
  return going;
}

bool CFilePlayer::Decode(AVCodecContext* ctx, const AVPacket* pkt, bool video) {
  if (Codec().avcodec_send_packet(ctx, pkt) < 0 && pkt) return true;  // a broken packet: go on
  for (;;) {
    int rc = Codec().avcodec_receive_frame(ctx, m_frame);
    if (rc < 0) return true;
    bool going = video ? HandleVideo(m_frame) : HandleAudio(m_frame);
    av_frame_unref(m_frame);
    if (!going) return false;
  }
}

void CFilePlayer::Run() {
  bool ended = false;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (m_stop) return;
      if (m_seekTarget >= 0) {
        DoSeek(m_seekTarget);
        m_seekTarget = -1;
        ended = false;
      }
    }
    if (ended) {
      // Stay until a stop, or a seek plays on.
      std::unique_lock<std::mutex> lock(m_mutex);
      m_cv.wait(lock, [this] { return m_stop || m_seekTarget >= 0; });
      continue;
    }
    int rc = m_broken ? AVERROR_EOF : Format().av_read_frame(m_fmt, m_pkt);
    if (rc < 0) {
      // End of the file (or of what can be read of it): drain the decoders, the last PCM, and
      // report the total once the clock gets there.
      if (m_vdec && !Decode(m_vdec, nullptr, true)) continue;
      if (m_adec && !Decode(m_adec, nullptr, false)) continue;
      if (m_adec && !DeliverPcm(true)) continue;
      if (WaitFor(static_cast<double>(m_info.m_llTotalTime)) != Wait::kGo) continue;
      m_lastReported = m_info.m_llTotalTime;
      m_sink->OnFilePlayPostion(m_info.m_llTotalTime, true, m_path);
      ended = true;
      if (m_vdec) Codec().avcodec_flush_buffers(m_vdec);
      if (m_adec) Codec().avcodec_flush_buffers(m_adec);
      continue;
    }
    if (m_pkt->stream_index == m_vidx)
      Decode(m_vdec, m_pkt, true);
    else if (m_pkt->stream_index == m_aidx)
      Decode(m_adec, m_pkt, false);
    Codec().av_packet_unref(m_pkt);
  }
}

}  // namespace

IFilePlayer* CreatePlayer(UcFilePlayerSink* sink) { return sink ? new CFilePlayer(sink) : nullptr; }

void DestoryPlayer(IFilePlayer* player) { delete player; }

void SetFilePlayerSpeed(double factor) { g_speed.store(factor); }
double GetFilePlayerSpeed() { return g_speed.load(); }
