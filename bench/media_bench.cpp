// The media kernels beside the libraries they wrap, on the same data in one run: colour
// conversion against a bare sws_scale (and libyuv's figure), resampling against a bare
// swr_convert, the x264 wrapper against bare x264 with the same settings, H.264 decoding with
// I420 packing against a bare FFmpeg decode that packs its pictures the same way, AAC encoding
// against a bare FFmpeg AAC encode of the same tone and AAC decoding against bare faad2.
// Real-time factors are reported as counters ("rtf").
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <neaacdec.h>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
#include <x264.h>
}

#include "bench/bench_support.h"
#include "engine/media/audio/uni_aac_codec.h"
#include "engine/base/log_wrapper.h"
#include "engine/media/kernel/audio_resample.h"
#include "engine/media/kernel/color_space_zoom.h"
#include "engine/media/kernel/video_codec.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Errors only: a negative level would read as the highest and let every record through.
void Quiet() { CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_ERROR); }

// Repeatable bytes without a random source. With seed 1, byte 0 is 11 and byte 1 is 18; since 1280
// * 7 is a multiple of 256, each block of 1280 bytes repeats the one before it raised by 3, so
// byte 1280 is 14.
Bytes Pattern(size_t n, int seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 7 + (i / 1280) * 3 + static_cast<size_t>(seed) * 11) & 0xFF);
  return b;
}

// A synthetic picture: n moves the luma ramp two pixels to the left per step, which gives an
// encoder motion to follow. The size is a full luma plane plus two quarter-size chroma planes, so
// w and h should be even.
Bytes I420(int w, int h, int n) {
  Bytes b(static_cast<size_t>(w * h * 3 / 2));
  // For w = 320 and n = 0, the pixel at x = 160, y = 33 is 100 + 1 = 101. Sums above 255 wrap in
  // the cast.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b[static_cast<size_t>(y * w + x)] = static_cast<unsigned char>((x + 2 * n) * 200 / w + (y % 32));
  // Both chroma planes are filled in one run, with values from 120 to 135 that step along with n.
  for (size_t i = static_cast<size_t>(w * h); i < b.size(); ++i) b[i] = static_cast<unsigned char>(120 + (i + static_cast<size_t>(n)) % 16);
  return b;
}

// ---- colour ----

struct ColourCase {
  int sw, sh;
  UCPixFmt from;
  // The FFmpeg name of the same format as from; sto pairs with to likewise. A row whose pairs
  // disagree would make the two benchmarks do different work.
  AVPixelFormat sfrom;
  // Bytes per pixel of a packed source; 0 marks planar I420, which SourceBytes sizes at one and a
  // half bytes per pixel.
  int bpp;
  int dw, dh;
  UCPixFmt to;
  AVPixelFormat sto;
};
// The benchmark argument indexes this table: row 0 converts and scales down, row 1 changes only
// the layout at the same size.
const ColourCase kColour[] = {
    {1280, 720, UCPIXFMT_BGRA, AV_PIX_FMT_BGRA, 4, 640, 480, UCPIXFMT_I420, AV_PIX_FMT_YUV420P},
    {320, 240, UCPIXFMT_I420, AV_PIX_FMT_YUV420P, 0, 320, 240, UCPIXFMT_YUYV, AV_PIX_FMT_YUYV422},
};

// Row 0 gives 1280 * 720 * 4 = 3686400 bytes, row 1 gives 320 * 240 * 3 / 2 = 115200.
size_t SourceBytes(const ColourCase& c) { return c.bpp ? static_cast<size_t>(c.sw * c.sh * c.bpp) : static_cast<size_t>(c.sw * c.sh * 3 / 2); }

void BM_Colour_Ours(benchmark::State& state) {
  Quiet();
  const ColourCase& c = kColour[state.range(0)];
  Bytes in = Pattern(SourceBytes(c), 1);
  IColorSpaceZoom* zoom = CreateColorSpaceZoom();
  // Sizes and formats are fixed once before the timing, so the loop measures conversion alone.
  zoom->Init(static_cast<WORD>(c.sw), static_cast<WORD>(c.sh), c.from, c.dw, c.dh, c.to, 0, 0);
  for (auto _ : state) {
    // ConvertColorSpace reports its result through out and len; the loop does not free that
    // buffer, and the converter is destroyed only after the last pass.
    LPBYTE out = nullptr;
    DWORD len = 0;
    zoom->ConvertColorSpace(in.data(), static_cast<DWORD>(in.size()), out, len);
    benchmark::DoNotOptimize(out);
  }
  DestoryColorSpaceZoom(zoom);
  state.SetItemsProcessed(state.iterations());
}

void BM_Colour_Peer(benchmark::State& state) {
  const ColourCase& c = kColour[state.range(0)];
  Bytes in = Pattern(SourceBytes(c), 1);
  // Four bytes per target pixel is more than either target needs: I420 takes one and a half, YUYV
  // two.
  Bytes out(static_cast<size_t>(c.dw * c.dh * 4 + 1024));
  SwsContext* sws = sws_getContext(c.sw, c.sh, c.sfrom, c.dw, c.dh, c.sto, SWS_BICUBIC, nullptr, nullptr, nullptr);
  uint8_t* sp[4];
  int sl[4];
  uint8_t* dp[4];
  int dl[4];
  // Only works out plane pointers and strides into the existing buffers; nothing is copied.
  // Alignment 1 means rows without padding, which matches how SourceBytes sizes the input.
  av_image_fill_arrays(sp, sl, in.data(), c.sfrom, c.sw, c.sh, 1);
  av_image_fill_arrays(dp, dl, out.data(), c.sto, c.dw, c.dh, 1);
  for (auto _ : state) benchmark::DoNotOptimize(sws_scale(sws, sp, sl, 0, c.sh, dp, dl));
  sws_freeContext(sws);
  state.SetItemsProcessed(state.iterations());
}

void BM_Colour_Libyuv(benchmark::State& state) {
  const ColourCase& c = kColour[state.range(0)];
  Bytes in = Pattern(SourceBytes(c), 1);
  // Holds the full-size I420 picture between the two steps of the BGRA case; the other case leaves
  // it untouched.
  Bytes full(static_cast<size_t>(c.sw * c.sh * 3 / 2));
  Bytes out(static_cast<size_t>(c.dw * c.dh * 4));
  for (auto _ : state) {
    // libyuv's ARGB is BGRA in memory order, so the bytes fit as they are. Converting and scaling
    // are separate calls here, and the scaler is bilinear while the swscale peer is bicubic, so
    // this figure is a reference point rather than an equal task.
    if (c.from == UCPIXFMT_BGRA) {
      // The U plane starts after the luma at w * h and the V plane a quarter of that later: for
      // 1280x720, at 921600 and 1152000.
      libyuv::ARGBToI420(in.data(), c.sw * 4, full.data(), c.sw, full.data() + c.sw * c.sh, c.sw / 2,
                         full.data() + c.sw * c.sh * 5 / 4, c.sw / 2, c.sw, c.sh);
      libyuv::I420Scale(full.data(), c.sw, full.data() + c.sw * c.sh, c.sw / 2, full.data() + c.sw * c.sh * 5 / 4,
                        c.sw / 2, c.sw, c.sh, out.data(), c.dw, out.data() + c.dw * c.dh, c.dw / 2,
                        out.data() + c.dw * c.dh * 5 / 4, c.dw / 2, c.dw, c.dh, libyuv::kFilterBilinear);
    } else {
      // YUY2 is libyuv's name for the YUYV byte order; a packed row takes two bytes per pixel.
      libyuv::I420ToYUY2(in.data(), c.sw, in.data() + c.sw * c.sh, c.sw / 2, in.data() + c.sw * c.sh * 5 / 4, c.sw / 2,
                         out.data(), c.dw * 2, c.dw, c.dh);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// ---- resampling: 20 ms blocks ----

const int kRates[][2] = {{48000, 44100}, {44100, 48000}, {44100, 16000}};

void BM_Resample_Ours(benchmark::State& state) {
  Quiet();
  int in = kRates[state.range(0)][0], out = kRates[state.range(0)][1];
  // A fiftieth of a second at 4 bytes per stereo 16-bit frame: 48000 Hz gives 960 frames or 3840
  // bytes, 44100 Hz gives 882 frames or 3528 bytes.
  Bytes block = Pattern(static_cast<size_t>(in / 50 * 4), 2);
  IAudioResample* r = CreateAudioResample();
  // The target format comes first and the source format second.
  r->Init(2, 1, out, 2, 1, in);
  for (auto _ : state) {
    unsigned char* o = nullptr;
    int len = 0;
    r->ReSample(block.data(), static_cast<int>(block.size()), o, len);
    benchmark::DoNotOptimize(o);
  }
  DestoryAudioResample(r);
  // The counter holds seconds of audio processed; rate and invert together turn it into time spent
  // per second of audio. 1000 passes are 20 s of audio, so 0.1 s of work reads as 0.005, and lower
  // is faster.
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.020,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Resample_Peer(benchmark::State& state) {
  int in = kRates[state.range(0)][0], out = kRates[state.range(0)][1];
  Bytes block = Pattern(static_cast<size_t>(in / 50 * 4), 2);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* swr = nullptr;
  swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, out, &stereo, AV_SAMPLE_FMT_S16, in, 0, nullptr);
  // The filter options take effect in swr_init, so they have to be set before it. A phase_shift of
  // 10 means 1024 filter phases.
  av_opt_set_int(swr, "filter_size", 16, 0);
  av_opt_set_int(swr, "phase_shift", 10, 0);
  av_opt_set_int(swr, "linear_interp", 0, 0);
  av_opt_set_double(swr, "cutoff", 0.8, 0);
  swr_init(swr);
  // About twice the expected output plus a reserve: at 44100 Hz 11152 bytes, room for 2788 frames
  // where about 882 are due. With too little room swresample would keep the rest inside and its
  // backlog would grow from pass to pass.
  Bytes target(static_cast<size_t>(out / 50 * 4 * 2 + 4096));
  for (auto _ : state) {
    const uint8_t* src[1] = {block.data()};
    uint8_t* dst[1] = {target.data()};
    // Both counts are frames per channel, not bytes, hence the division by 4.
    benchmark::DoNotOptimize(swr_convert(swr, dst, static_cast<int>(target.size() / 4), src, in / 50));
  }
  swr_free(&swr);
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.020,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- H.264 ----

const int kSizes[][2] = {{320, 240}, {640, 480}, {1280, 720}, {1440, 800}};

void BM_H264Encode_Ours(benchmark::State& state) {
  Quiet();
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  std::vector<Bytes> pics;
  // The pictures are drawn before the timing starts and then reused in turn, so the loop pays for
  // encoding only.
  for (int i = 0; i < 8; ++i) pics.push_back(I420(w, h, i));
  CFFcodec* codec = CreateFFCodec();
  UcVideoCodecParam p;
  p.cx = w;
  p.cy = h;
  codec->Init(p);
  size_t i = 0;
  for (auto _ : state) {
    unsigned char* out = nullptr;
    unsigned int len = 0;
    unsigned int stamp = 0;
    // After the eighth picture the sequence jumps back to the first, a motion of 14 pixels the
    // other way instead of the usual 2.
    Bytes& pic = pics[i++ % pics.size()];
    benchmark::DoNotOptimize(codec->EncodeFrame(pic.data(), static_cast<unsigned>(pic.size()), w, h, out, len, stamp));
  }
  DestoryFFCodec(codec);
  state.SetItemsProcessed(state.iterations());
}

void BM_H264Encode_Peer(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  std::vector<Bytes> pics;
  for (int i = 0; i < 8; ++i) pics.push_back(I420(w, h, i));
  x264_param_t p;
  x264_param_default(&p);
  // Baseline rules out B-frames and CABAC. The fields below are assigned after this call, so they
  // stand as written.
  x264_param_apply_profile(&p, "baseline");
  p.i_width = w;
  p.i_height = h;
  p.i_keyint_max = 300;
  p.i_keyint_min = 150;
  p.i_fps_num = 20;
  p.i_fps_den = 1;
  p.i_csp = X264_CSP_I420;
  // A constant quantiser keeps rate control from changing the work per frame.
  p.rc.i_rc_method = X264_RC_CQP;
  p.rc.i_qp_constant = 31;
  // With no lookahead, no B-frames and one thread, the encoder has no reason to hold pictures
  // back, so each call carries the cost of its own picture.
  p.rc.i_lookahead = 0;
  p.i_sync_lookahead = 0;
  p.b_vfr_input = 0;
  p.i_log_level = X264_LOG_NONE;
  p.i_frame_reference = 1;
  p.analyse.i_me_method = X264_ME_DIA;
  p.analyse.i_me_range = 15;
  p.i_bframe = 0;
  p.i_threads = 1;
  // Parameter sets are not repeated in front of key frames.
  p.b_repeat_headers = 0;
  x264_t* enc = x264_encoder_open(&p);
  x264_picture_t pic, out;
  // Only initialises the structure and allocates no planes: they point into the vectors below, so
  // there is no x264_picture_clean at the end.
  x264_picture_init(&pic);
  pic.img.i_csp = X264_CSP_I420;
  pic.img.i_plane = 3;
  pic.img.i_stride[0] = w;
  pic.img.i_stride[1] = pic.img.i_stride[2] = w / 2;
  size_t i = 0;
  for (auto _ : state) {
    Bytes& b = pics[i++ % pics.size()];
    // The three planes lie one after another: for 640x480, U begins at 307200 and V at 384000.
    pic.img.plane[0] = b.data();
    pic.img.plane[1] = b.data() + w * h;
    pic.img.plane[2] = b.data() + w * h * 5 / 4;
    // The NAL array belongs to the encoder and is not freed here.
    x264_nal_t* nals;
    int n;
    benchmark::DoNotOptimize(x264_encoder_encode(enc, &nals, &n, &pic, &out));
    // Timestamps have to rise from picture to picture even though the picture data repeats.
    ++pic.i_pts;
  }
  x264_encoder_close(enc);
  state.SetItemsProcessed(state.iterations());
}

// One encoded clip as both decode benchmarks take it: record holds the codec's parameter data, and
// types[k] belongs to frames[k], with 1 marking a key frame.
struct Encoded {
  Bytes record;
  std::vector<Bytes> frames;
  std::vector<int> types;
};

Encoded EncodeStream(int w, int h, int n) {
  Encoded e;
  CFFcodec* codec = CreateFFCodec();
  UcVideoCodecParam p;
  p.cx = w;
  p.cy = h;
  // Longer than the 30 pictures both callers ask for, so the interval itself calls for no second
  // key frame within the clip.
  p.m_iKeyInterval = 150;
  codec->Init(p);
  for (int i = 0; i < n; ++i) {
    Bytes pic = I420(w, h, i);
    unsigned char* out = nullptr;
    unsigned int len = 0;
    unsigned int stamp = 0;
    e.types.push_back(codec->EncodeFrame(pic.data(), static_cast<unsigned>(pic.size()), w, h, out, len, stamp));
    // Copies the frame out, so the clip outlives the codec destroyed below. An empty result is
    // stored too, which keeps frames and types at the same index.
    e.frames.emplace_back(out, out + len);
  }
  unsigned char* rec = nullptr;
  unsigned int recLen = 0;
  // Has to come before the codec is destroyed; the bytes are copied for the same reason as the
  // frames.
  codec->GetAvgData(rec, recLen);
  e.record.assign(rec, rec + recLen);
  DestoryFFCodec(codec);
  return e;
}

void BM_H264Decode_Ours(benchmark::State& state) {
  Quiet();
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  Encoded e = EncodeStream(w, h, 30);
  CH264Decoder* d = nullptr;
  size_t i = 0;
  for (auto _ : state) {
    // The clip is played in rounds of 30. Later frames refer to earlier ones, so each round starts
    // again at frame 0 with a new decoder, and the clock stands still while it is set up. Since i
    // starts at 0, the first pass creates the first decoder.
    if (i % e.frames.size() == 0) {
      state.PauseTiming();
      DestoryH264DeCodec(d);
      d = CreateH264DeCodec();
      d->Init(e.record.data(), static_cast<unsigned>(e.record.size()), UCPIXFMT_I420, 0);
      state.ResumeTiming();
    }
    size_t k = i++ % e.frames.size();
    unsigned char* pic = nullptr;
    unsigned int len = 0;
    // The key flag comes from the type the encoder returned for this very frame.
    benchmark::DoNotOptimize(d->DecodeFrame(e.frames[k].data(), static_cast<unsigned>(e.frames[k].size()),
                                            e.types[k] == 1, pic, len));
  }
  DestoryH264DeCodec(d);
  state.SetItemsProcessed(state.iterations());
}

void BM_H264Decode_Peer(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  Encoded e = EncodeStream(w, h, 30);
  // The same stream in start-code form, parameter sets in front of the key frame.
  std::vector<Bytes> packets;
  // The conversion is done before the timing, so the peer's loop does not pay for it.
  for (size_t k = 0; k < e.frames.size(); ++k) {
    // Zero-filled with room to spare, because FFmpeg's bitstream readers may look past the end of
    // a packet and expect zeros there.
    Bytes a(e.record.size() + e.frames[k].size() + 64 + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    int n = 0;
    // n is the number of bytes written so far, so the frame converted next lands right behind the
    // parameter sets, or at the start when there are none.
    if (e.types[k] == 1) n = H264ConvMp4ToAnnexBByFrame(reinterpret_cast<char*>(e.record.data()), static_cast<int>(e.record.size()),
                                                       reinterpret_cast<char*>(a.data()), static_cast<int>(a.size()));
    n += H264ConvMp4ToAnnexBByFrame(reinterpret_cast<char*>(e.frames[k].data()), static_cast<int>(e.frames[k].size()),
                                    reinterpret_cast<char*>(a.data() + n), static_cast<int>(e.frames[k].size()));
    // Cuts the buffer to the converted bytes plus the padding; the packet size set in the loop
    // leaves the padding out.
    a.resize(static_cast<size_t>(n) + AV_INPUT_BUFFER_PADDING_SIZE);
    packets.push_back(a);
  }
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* ctx = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  Bytes picture(static_cast<size_t>(w) * h * 3 / 2);
  size_t i = 0;
  for (auto _ : state) {
    // Starts over at each round just as the engine's benchmark does, with the clock stopped. On
    // the first pass ctx is null, which avcodec_free_context accepts.
    if (i % packets.size() == 0) {
      state.PauseTiming();
      avcodec_free_context(&ctx);
      ctx = avcodec_alloc_context3(codec);
      // One thread avoids frame threading, which would hold pictures back by several packets and
      // spread the work over cores.
      ctx->thread_count = 1;
      avcodec_open2(ctx, codec, nullptr);
      state.ResumeTiming();
    }
    Bytes& a = packets[i++ % packets.size()];
    // The packet only borrows the vector's bytes and holds no buffer reference, so freeing it at
    // the end leaves them alone.
    pkt->data = a.data();
    pkt->size = static_cast<int>(a.size() - AV_INPUT_BUFFER_PADDING_SIZE);
    avcodec_send_packet(ctx, pkt);
    // The picture packed into one I420 buffer, as ours hands it out.
    if (avcodec_receive_frame(ctx, frame) == 0)
      benchmark::DoNotOptimize(av_image_copy_to_buffer(picture.data(), static_cast<int>(picture.size()), frame->data,
                                                       frame->linesize, AV_PIX_FMT_YUV420P, frame->width,
                                                       frame->height, 1));
  }
  avcodec_free_context(&ctx);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  state.SetItemsProcessed(state.iterations());
}

// ---- AAC: one 46 ms frame (2048 samples of 44.1 kHz stereo) per iteration ----

std::vector<short> Tone() {
  // 16 blocks of 2048 stereo frames: 65536 samples or 131072 bytes, which the encode loops walk in
  // steps of 8192 bytes.
  std::vector<short> pcm(2048 * 2 * 16);
  // i / 2 is the frame number, so both channels share the square wave. The integer division flips
  // the sign about every 100 frames: frame 100 gives 0 and the low level, frame 101 gives 1 and
  // the high one. The sum is computed unsigned; the cast to short brings the wrapped low level
  // back, so i = 1 gives -8000 + 30 = -7970.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>(8000 * ((i / 2 * 440 / 44100) % 2 ? 1 : -1) + (i % 97) * 30);
  return pcm;
}

void BM_AacEncode_Ours(benchmark::State& state) {
  Quiet();
  std::vector<short> pcm = Tone();
  _UCAudioCodecInfo info;
  info.codecType = 106;
  info.sampleRate = 44100;
  info.channels = 2;
  info.bitrate = 48000;
  CUniAudioCodec* codec = CreateUniAudioCodec(info, UC_VOICE_ENCODE);
  size_t i = 0;
  for (auto _ : state) {
    unsigned char* out = nullptr;
    unsigned int len = 0;
    unsigned short a = 0;
    // One block is 2048 frames of 4 bytes, 8192 in all; the index wraps after 16 blocks, at the
    // end of the tone.
    codec->EncodeBuff(reinterpret_cast<unsigned char*>(pcm.data()) + (i++ % 16) * 8192, 8192, out, len, a, 0);
    benchmark::DoNotOptimize(out);
  }
  DestoryUniAudioCodec(codec);
  // Each pass stands for 2048 / 44100 s, about 46.4 ms of audio; the result is time spent per
  // second of audio, as with resampling.
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2048 / 44100.0,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AacEncode_Peer(benchmark::State& state) {
  // FFmpeg's AAC encoder fed 1024 planar float samples at 22.05 kHz, as ours feeds it: the same
  // tone, brought to the core rate before the timing (ours does that inside, as part of its cost).
  AVCodecContext* ctx = bench_support::OpenAacCoreEncoder();
  if (!ctx) {
    state.SkipWithError("FFmpeg's AAC encoder does not open");
    return;
  }
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  std::vector<short> pcm = Tone();
  const int frames = static_cast<int>(pcm.size() / 2);
  // Sized for the input frame count, about twice what halving the rate yields, so the whole tone
  // fits in one convert call.
  std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  SwrContext* swr = nullptr;
  swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLTP, 22050, &stereo, AV_SAMPLE_FMT_S16, 44100, 0, nullptr);
  swr_init(swr);
  uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(left.data()), reinterpret_cast<uint8_t*>(right.data())};
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(pcm.data())};
  // swr_convert returns frames per channel. 32768 input frames make at most about 16384, and some
  // may stay in the resampler; only whole blocks of 1024 count. The floor of 1 keeps the modulo in
  // the loop from dividing by zero.
  const int cores = std::max(1, swr_convert(swr, planes, frames, in, frames) / 1024);
  swr_free(&swr);
  AVFrame* frame = av_frame_alloc();
  // Sample count, format and layout must be set before av_frame_get_buffer, which sizes the planes
  // from them.
  frame->nb_samples = 1024;
  frame->format = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_copy(&frame->ch_layout, &stereo);
  av_frame_get_buffer(frame, 0);
  AVPacket* pkt = av_packet_alloc();
  int64_t pts = 0;
  size_t i = 0;
  for (auto _ : state) {
    const size_t at = (i++ % static_cast<size_t>(cores)) * 1024;
    // The encoder may still hold a reference to the last frame's buffer; this gives the frame a
    // buffer of its own before it is overwritten.
    av_frame_make_writable(frame);
    memcpy(frame->data[0], left.data() + at, 1024 * sizeof(float));
    memcpy(frame->data[1], right.data() + at, 1024 * sizeof(float));
    frame->pts = pts;
    // Advances by the samples sent, so timestamps go on rising when the tone starts over.
    pts += 1024;
    // A frame need not yield a packet at once, so the loop after it drains whatever is ready,
    // possibly nothing.
    avcodec_send_frame(ctx, frame);
    while (avcodec_receive_packet(ctx, pkt) == 0) av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  // 1024 samples at 22050 Hz last as long as 2048 at 44100 Hz, so this factor compares directly
  // with the engine's.
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2048 / 44100.0,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Encodes the tone once, outside the timing, as common input for both AAC decoders.
std::vector<Bytes> AacFrames() {
  std::vector<short> pcm = Tone();
  _UCAudioCodecInfo info;
  info.codecType = 106;
  info.sampleRate = 44100;
  info.channels = 2;
  info.bitrate = 48000;
  CUniAudioCodec* codec = CreateUniAudioCodec(info, UC_VOICE_ENCODE);
  std::vector<Bytes> frames;
  for (int k = 0; k < 16; ++k) {
    unsigned char* out = nullptr;
    unsigned int len = 0;
    unsigned short a = 0;
    codec->EncodeBuff(reinterpret_cast<unsigned char*>(pcm.data()) + k * 8192, 8192, out, len, a, 0);
    // A block that yields no output is left out, so there can be fewer than 16 frames. The decode
    // loops take their index modulo frames.size() and need at least one.
    if (len) frames.emplace_back(out, out + len);
  }
  DestoryUniAudioCodec(codec);
  return frames;
}

void BM_AacDecode_Ours(benchmark::State& state) {
  Quiet();
  std::vector<Bytes> frames = AacFrames();
  _UCAudioCodecInfo info;
  // Codec type, rate and channels repeat what AacFrames encoded with; change them together.
  info.codecType = 106;
  info.sampleRate = 44100;
  info.channels = 2;
  CUniAudioCodec* codec = CreateUniAudioCodec(info, UC_VOICE_DECODE);
  size_t i = 0;
  for (auto _ : state) {
    // The frames go round without a new decoder, unlike the H.264 benchmarks, so decoder state
    // carries over from the last frame to the first.
    Bytes& f = frames[i++ % frames.size()];
    unsigned char* out = nullptr;
    unsigned int len = 0;
    unsigned short a = 0, b = 0;
    codec->DecodeBuff(f.data(), static_cast<unsigned>(f.size()), out, len, a, b);
    benchmark::DoNotOptimize(out);
  }
  DestoryUniAudioCodec(codec);
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2048 / 44100.0,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AacDecode_Peer(benchmark::State& state) {
  std::vector<Bytes> frames = AacFrames();
  NeAACDecHandle h = NeAACDecOpen();
  unsigned long rate = 0;
  unsigned char channels = 0;
  // Takes rate and channel count from the start of the first frame; the loop then decodes from
  // frame 0 as well.
  NeAACDecInit(h, frames[0].data(), static_cast<unsigned long>(frames[0].size()), &rate, &channels);
  size_t i = 0;
  for (auto _ : state) {
    Bytes& f = frames[i++ % frames.size()];
    NeAACDecFrameInfo info;
    // The samples returned live in faad2's own buffer and are not freed here.
    benchmark::DoNotOptimize(NeAACDecDecode(h, &info, f.data(), static_cast<unsigned long>(f.size())));
  }
  NeAACDecClose(h);
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2048 / 44100.0,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// DenseRange includes both ends and must match the table it indexes: 0 to 1 covers the two rows of
// kColour. A row added there is not run until the range grows.
BENCHMARK(BM_Colour_Ours)->DenseRange(0, 1);
BENCHMARK(BM_Colour_Peer)->DenseRange(0, 1);
BENCHMARK(BM_Colour_Libyuv)->DenseRange(0, 1);
BENCHMARK(BM_Resample_Ours)->DenseRange(0, 2);
BENCHMARK(BM_Resample_Peer)->DenseRange(0, 2);
BENCHMARK(BM_H264Encode_Ours)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_H264Encode_Peer)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// Decoding stops at index 2, 1280x720; the 1440x800 size is run for encoding only.
BENCHMARK(BM_H264Decode_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_H264Decode_Peer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AacEncode_Ours);
BENCHMARK(BM_AacEncode_Peer);
BENCHMARK(BM_AacDecode_Ours);
BENCHMARK(BM_AacDecode_Peer);
BENCHMARK_MAIN();
