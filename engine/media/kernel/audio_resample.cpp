#include "engine/media/kernel/audio_resample.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "engine/base/log_wrapper.h"
#include "engine/media/kernel/ffmpeg_log.h"

namespace {
const int kFailed = 10001;
}

CUcAudioConvert::~CUcAudioConvert() {
  swr_free(&m_pResampleCtx);
  av_freep(&m_pOutBuf);
}

int CUcAudioConvert::Init(int outChannels, int outFormat, int outRate, int inChannels, int inFormat, int inRate) {
  if (outChannels < 0 || outFormat < 0 || outRate < 0 || inChannels < 0 || inFormat < 0 || inRate < 0) return kFailed;
  swr_free(&m_pResampleCtx);
  RouteFfmpegLog();
  AVChannelLayout outLayout;
  AVChannelLayout inLayout;
  av_channel_layout_default(&outLayout, outChannels);
  av_channel_layout_default(&inLayout, inChannels);
  SwrContext* ctx = nullptr;
  int rc = swr_alloc_set_opts2(&ctx, &outLayout, AV_SAMPLE_FMT_S16, outRate, &inLayout, AV_SAMPLE_FMT_S16, inRate, 0,
                               nullptr);
  av_channel_layout_uninit(&outLayout);
  av_channel_layout_uninit(&inLayout);
  if (rc >= 0 && ctx) {
    av_opt_set_int(ctx, "filter_size", 16, 0);
    av_opt_set_int(ctx, "phase_shift", 10, 0);
    av_opt_set_int(ctx, "linear_interp", 0, 0);
    av_opt_set_double(ctx, "cutoff", 0.8, 0);
    // swresample spreads one channel over two at -3 dB each; a mono source is heard at its own
    // level on both sides, as copying it does.
    if (inChannels == 1 && outChannels == 2) av_opt_set_double(ctx, "rematrix_volume", M_SQRT2, 0);
    if (swr_init(ctx) < 0) swr_free(&ctx);
  } else {
    swr_free(&ctx);
  }
  m_pResampleCtx = ctx;
  m_nOutSampleFormat = m_nInSampleFormat = AV_SAMPLE_FMT_S16;
  m_nOutChannels = outChannels;
  m_nOutRate = outRate;
  m_nInChannels = inChannels;
  m_nInRate = inRate;
  LOG_THIS_INFO("CUcAudioConvert::Init " << static_cast<void*>(ctx) << " in chann = " << inChannels
                                         << " sample rate = " << inRate << " out chann = " << outChannels);
  return ctx ? 0 : kFailed;
}

int CUcAudioConvert::ReSample(unsigned char* in, int inLen, unsigned char*& out, int& outLen) {
  if (inLen <= 0 || !in) return kFailed;
  if (!m_pResampleCtx) return kFailed;
  const int64_t frame = 2 * static_cast<int64_t>(m_nInChannels);
  const int64_t samples = (inLen + frame - 1) / frame;
  int64_t need = ((samples * m_nOutRate + m_nInRate) / m_nInRate) * 2 + 10000;
  // The rule above is sized for one or two output channels; more get room of their own.
  const int64_t outFrame = 2 * static_cast<int64_t>(m_nOutChannels);
  const int64_t delayed = swr_get_out_samples(m_pResampleCtx, static_cast<int>(inLen / frame));
  need = std::max(need, delayed * outFrame);
  if (!m_pOutBuf || m_nOutBufSize < need || m_nOutBufSize < static_cast<unsigned int>(inLen)) {
    av_freep(&m_pOutBuf);
    m_nOutBufSize = 0;
    int64_t size = std::max<int64_t>(need, inLen) * 4;
    if (size > INT32_MAX) return kFailed;
    av_fast_malloc(&m_pOutBuf, &m_nOutBufSize, static_cast<size_t>(size));
    if (!m_pOutBuf) return kFailed;
  }
  const uint8_t* source[1] = {in};
  uint8_t* target[1] = {m_pOutBuf};
  int converted = swr_convert(m_pResampleCtx, target, static_cast<int>(m_nOutBufSize / outFrame), source,
                              static_cast<int>(inLen / frame));
  outLen = converted > 0 ? static_cast<int>(converted * outFrame) : 0;
  out = m_pOutBuf;
  return outLen > 0 ? 0 : kFailed;
}

IAudioResample* CreateAudioResample() { return new CUcAudioConvert(); }

int DestoryAudioResample(IAudioResample* resample) {
  delete resample;
  return 0;
}
