// The x264 encoder wrapper: baseline H.264 at constant quantiser 31, one thread, no
// look-ahead, no B-frames, so each picture comes out of the call that took it. CFFcodec
// (CreateFFCodec / DestoryFFCodec) carries a caller's stamp from a picture to its frame.
// One thread at a time; frames stay valid until the next encode call, the record until close.
#pragma once

#include <deque>

#include "engine/base/export.h"
#include "engine/media/kernel/h264_framing.h"
#include "engine/media/kernel/video_types.h"

// The key-frame interval x264 gets for a requested one.
int H264_KeyInterval(int keyint);
H264_Context* H264_Open(int width, int height, int keyint, int maxBitRate, int qp);
// picture: one I420 picture of the context's size (Y, then U, then V). The frame type.
int H264_EncodeFrame(H264_Context* ctx, unsigned char* picture, unsigned int len, unsigned char** out,
                     unsigned int* outLen);
void H264_ForceKey(H264_Context* ctx);
bool H264_GetAvgData(H264_Context* ctx, unsigned char** record, unsigned int* len);
void H264_Close(H264_Context* ctx);

class CFFcodecApi {
 public:
  virtual int Init(UcVideoCodecParam& param) = 0;
  virtual int ForceKey() = 0;
  virtual int EncodeFrame(unsigned char* picture, unsigned int len, int width, int height, unsigned char*& out,
                          unsigned int& outLen, unsigned int& stamp) = 0;
  virtual int GetAvgData(unsigned char*& record, unsigned int& len) = 0;
  virtual ~CFFcodecApi() = default;
};

class CFFcodec : public CFFcodecApi {
 public:
  CFFcodec();
  ~CFFcodec() override;
  CFFcodec(const CFFcodec&) = delete;
  CFFcodec& operator=(const CFFcodec&) = delete;

  int Init(UcVideoCodecParam& param) override;
  int ForceKey() override;
  int EncodeFrame(unsigned char* picture, unsigned int len, int width, int height, unsigned char*& out,
                  unsigned int& outLen, unsigned int& stamp) override;
  int GetAvgData(unsigned char*& record, unsigned int& len) override;

 private:
  H264_Context* m_pContext = nullptr;
  std::deque<unsigned int> m_stamps;
};

extern "C" {
CORVANE_EXPORT CFFcodec* CreateFFCodec();
CORVANE_EXPORT int DestoryFFCodec(CFFcodec* codec);
}
