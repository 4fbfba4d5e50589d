/*
 * Drives one libx264 encoder per context and passes its NAL units to H264_write_nalu_flv.
 * H264_Open sets the encoder up and passes the stream headers through that function, so that
 * H264_GetAvgData can hand out the record. Each H264_EncodeFrame then resets the frame length,
 * passes on the picture's units and hands out the context's own frame buffer. CFFcodec owns one
 * context, replaces it on each Init and keeps a queue of stamps beside it; until an Init succeeds,
 * EncodeFrame returns 0 and GetAvgData returns 10001.
 */
#include "engine/media/kernel/ff_codec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <x264.h>
}

#include "engine/base/log_wrapper.h"

// Short requests are raised to 150 frames, and those that are zero, negative or above 300 become
// 300: 60 gives 150, 200 stays 200, 0 and 500 give 300. The result is thus never below the
// i_keyint_min that H264_Open sets.
int H264_KeyInterval(int keyint) {
  if (keyint >= 150 && keyint <= 300) return keyint;
  if (keyint >= 1 && keyint < 150) return 150;
  return 300;
}

H264_Context* H264_Open(int width, int height, int keyint, int maxBitRate, int qp) {
  LOG_INFO("H264_Open, WIDTH=" << width << ", height=" << height << ",iMaxBitRate=" << maxBitRate << ",iqp=" << qp);
  LOG_INFO("H264_Open, mac bitrate = 0");
  if (width <= 0 || height <= 0) return nullptr;
  // Zeroed memory lets H264_Close take a half-built context: a null frame or encoder is passed
  // over.
  auto* ctx = static_cast<H264_Context*>(calloc(1, sizeof(H264_Context)));
  if (!ctx) return nullptr;
  ctx->width = width;
  ctx->height = height;
  ctx->param = new x264_param_t;
  ctx->picture = new x264_picture_t;
  x264_param_t& p = *ctx->param;
  // The defaults fill the whole struct, so they come before every other setting. What is set after
  // the profile must stay within baseline, as i_bframe 0 does.
  x264_param_default(&p);
  x264_param_apply_profile(&p, "baseline");
  p.i_width = width;
  p.i_height = height;
  p.i_keyint_max = H264_KeyInterval(keyint);
  p.i_keyint_min = 150;
  p.i_fps_num = 20;
  p.i_fps_den = 1;
  p.i_csp = X264_CSP_I420;
  p.rc.i_rc_method = X264_RC_CQP;
  p.rc.i_qp_constant = 31;
  p.rc.i_lookahead = 0;
  // Neither may hold a picture back: each picture leaves in the call that took it.
  p.i_sync_lookahead = 0;
  p.b_vfr_input = 0;
  p.i_log_level = X264_LOG_NONE;
  p.i_frame_reference = 1;
  p.analyse.i_me_method = X264_ME_DIA;
  p.analyse.i_me_range = 15;
  p.i_bframe = 0;
  p.i_bframe_adaptive = 0;
  p.i_threads = 1;
  // Key frames do not repeat the parameter sets, which is why the headers are fetched once below.
  p.b_repeat_headers = 0;
  // No two-pass files: an open that fails (an odd size) would leak libx264's copies of their names.
  p.rc.psz_stat_out = nullptr;
  p.rc.psz_stat_in = nullptr;
  ctx->encoder = x264_encoder_open(&p);
  if (!ctx->encoder) {
    H264_Close(ctx);
    return nullptr;
  }
  // This allocates no planes: H264_EncodeFrame points them into the caller's buffer, so a plain
  // delete is enough in H264_Close.
  x264_picture_init(ctx->picture);
  ctx->picture->i_type = X264_TYPE_AUTO;
  ctx->picture->i_pts = 0;
  ctx->picture->img.i_csp = X264_CSP_I420;
  ctx->picture->img.i_plane = 3;
  ctx->picture->img.i_stride[0] = width;
  ctx->picture->img.i_stride[1] = width / 2;
  ctx->picture->img.i_stride[2] = width / 2;
  x264_nal_t* nals = nullptr;
  int count = 0;
  if (x264_encoder_headers(ctx->encoder, &nals, &count) < 0) {
    H264_Close(ctx);
    return nullptr;
  }
  VIDEO_FRAME_TYPE type = VIDEO_FRAME_NONE;
  // At most two units are taken, because x264 puts the SPS and PPS first, ahead of its SEI.
  for (int i = 0; i < count && i < 2; ++i) H264_write_nalu_flv(ctx, &type, nals[i].p_payload, nals[i].i_payload);
  return ctx;
}

int H264_EncodeFrame(H264_Context* ctx, unsigned char* picture, unsigned int, unsigned char** out,
                     unsigned int* outLen) {
  if (!ctx || !ctx->encoder || !picture) return 0;
  VIDEO_FRAME_TYPE type = VIDEO_FRAME_NONE;
  const size_t area = static_cast<size_t>(ctx->width) * ctx->height;
  // I420: Y, then U at W*H, then V at W*H*5/4.
  ctx->picture->img.plane[0] = picture;
  // For 640x480 the area is 307200, so U starts at 307200 and V at 384000.
  ctx->picture->img.plane[1] = picture + area;
  ctx->picture->img.plane[2] = picture + area + area / 4;
  x264_nal_t* nals = nullptr;
  int count = 0;
  x264_picture_t output;
  int bytes = x264_encoder_encode(ctx->encoder, &nals, &count, ctx->picture, &output);
  // The count grows whatever the encoder returned, so no two pictures share a pts.
  ctx->picture->i_pts += 1;
  // Zero bytes leave out and outLen as they were; an error, below zero, hands out the buffer with
  // length 0.
  if (bytes == 0) {
    printf("first frame\r\n");
  } else {
    ctx->frameLength = 0;
    if (bytes > 0)
      for (int i = 0; i < count; ++i) H264_write_nalu_flv(ctx, &type, nals[i].p_payload, nals[i].i_payload);
    if (out) *out = ctx->frame;
    if (outLen) *outLen = ctx->frameLength;
    ctx->restart = 1;
  }
  // A forced key frame holds for one call only; x264 chooses the type again afterwards.
  ctx->picture->i_type = X264_TYPE_AUTO;
  return type;
}

void H264_ForceKey(H264_Context* ctx) {
  if (ctx && ctx->encoder) ctx->picture->i_type = X264_TYPE_IDR;
}

bool H264_GetAvgData(H264_Context* ctx, unsigned char** record, unsigned int* len) {
  // Both low bits must be set: 3 passes, 1 or 2 alone does not.
  if (!ctx || (ctx->cSPSPPSFLAG & 3) != 3) return false;
  if (record) *record = ctx->record;
  if (len) *len = static_cast<unsigned int>(ctx->recordLength);
  return true;
}

void H264_Close(H264_Context* ctx) {
  if (!ctx) return;
  delete[] ctx->frame;
  if (ctx->encoder) x264_encoder_close(ctx->encoder);
  delete ctx->param;
  delete ctx->picture;
  free(ctx);
}

CFFcodec::CFFcodec() { LOG_THIS_INFO("CFFcodec::CFFcodec"); }

CFFcodec::~CFFcodec() {
  LOG_THIS_INFO("CFFcodec::~CFFcodec");
  H264_Close(m_pContext);
  m_pContext = nullptr;
  m_stamps.clear();
  LOG_THIS_INFO("CFFcodec::~CFFcodec");
}

int CFFcodec::Init(UcVideoCodecParam& param) {
  LOG_THIS_INFO("CFFcodec::Init cx " << param.cx << " cy " << param.cy << " qp = " << param.m_iQP
                                     << ",bitrate=" << param.bitrate);
  // Pointers to the old context's frame and record end here. H264_Close accepts null, so the first
  // Init and one after a failure take the same path.
  H264_Close(m_pContext);
  m_pContext = H264_Open(param.cx, param.cy, param.m_iKeyInterval, param.bitrate, param.m_iQP);
  return m_pContext ? 0 : 10001;
}

int CFFcodec::ForceKey() {
  H264_ForceKey(m_pContext);
  return 0;
}

int CFFcodec::EncodeFrame(unsigned char* picture, unsigned int len, int, int, unsigned char*& out,
                          unsigned int& outLen, unsigned int& stamp) {
  if (!m_pContext) return 0;
  // The queue is first in, first out, which fits an encoder without B-frames: frames leave in the
  // order their pictures came.
  m_stamps.push_back(stamp);
  int type = H264_EncodeFrame(m_pContext, picture, len, &out, &outLen);
  if (outLen != 0 && out && !m_stamps.empty()) {
    stamp = m_stamps.front();
    m_stamps.pop_front();
  }
  return type;
}

int CFFcodec::GetAvgData(unsigned char*& record, unsigned int& len) {
  LOG_THIS_INFO("CFFcodec::GetAvgData");
  if (!m_pContext) return 10001;
  LOG_THIS_INFO("CFFcodec::GetAvgData cSPSPPSFLAG = " << static_cast<int>(m_pContext->cSPSPPSFLAG));
  return H264_GetAvgData(m_pContext, &record, &len) ? 0 : 10001;
}

CFFcodec* CreateFFCodec() { return new CFFcodec(); }

int DestoryFFCodec(CFFcodec* codec) {
  delete codec;
  return 0;
}
