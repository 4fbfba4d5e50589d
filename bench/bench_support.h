// What several benchmarks share: CPU clocks of the process and of its finished children, the
// engine made quiet, and FFmpeg's AAC encoder set up as the AAC path sets it up. Header-only.
#pragma once

#include <sys/resource.h>

#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "engine/base/log_wrapper.h"
#include "engine/thread/thread_manager.h"

namespace bench_support {

inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// User and system time of the children waited for so far.
inline double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The engine's threads exist and its log keeps only errors, off the measurement.
inline void QuietEngine() {
  CThreadManager::Instance();
  CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_ERROR);
}

// FFmpeg's AAC encoder as the AAC path opens it: 22.05 kHz stereo planar float, 48 kbit/s, with
// the given extra flags; null when it does not open. Freed with avcodec_free_context.
inline AVCodecContext* OpenAacCoreEncoder(int flags = 0) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!ctx) return nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  av_channel_layout_copy(&ctx->ch_layout, &stereo);
  ctx->sample_rate = 22050;
  ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
  ctx->bit_rate = 48000;
  ctx->profile = FF_PROFILE_AAC_LOW;
  ctx->thread_count = 1;
  ctx->flags |= flags;
  if (avcodec_open2(ctx, codec, nullptr) < 0) avcodec_free_context(&ctx);
  return ctx;
}

// A frame of the encoder's input (as OpenAacCoreEncoder takes it), with its buffer; null when it
// cannot be made. Freed with av_frame_free.
inline AVFrame* AllocAacCoreFrame(int samples = 1024) {
  AVFrame* frame = av_frame_alloc();
  if (!frame) return nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  frame->nb_samples = samples;
  frame->format = AV_SAMPLE_FMT_FLTP;
  frame->sample_rate = 22050;
  av_channel_layout_copy(&frame->ch_layout, &stereo);
  if (av_frame_get_buffer(frame, 0) < 0) av_frame_free(&frame);
  return frame;
}

}  // namespace bench_support
