// CUcH264codec: the one object the video paths encode and decode H.264 through, made by
// CreateH264Codec (0 encoder, 1 decoder) and freed by DestoryH264Codec. An encoder converts
// pictures of another format or size to I420 and encodes them with the x264 wrapper; a decoder
// is set up from each configuration record (SetAvgData). One thread at a time.
#pragma once

#include "engine/base/export.h"
#include "engine/media/kernel/color_space_zoom.h"
#include "engine/media/kernel/ff_codec.h"
#include "engine/media/kernel/h264_decoder.h"

enum VIDEO_CODEC_TYPE { VIDEO_CODEC_ENCODER = 0, VIDEO_CODEC_DECODER = 1 };
enum VIDEO_CODEC_OPT_TYPE { VIDEO_CODEC_OPT_BANDWIDTH_ADJUST = 0 };

struct _video_image_t;

class CUcH264codec {
 public:
  virtual int Init(UcVideoCodecParam& param) = 0;
  virtual int Init(UcVideoCodecParam& param, int srcw, int srch) = 0;
  virtual int ChangeSourceSize(int srcw, int srch) = 0;
  virtual int ForceKey() = 0;
  virtual int EncodeFrame(unsigned char* data, unsigned int length, int width, int height, unsigned char*& out,
                          unsigned int& outLength, unsigned int& time) = 0;
  virtual int EncodeFrame(_video_image_t& image, unsigned char*& out, unsigned int& outLength, unsigned int& time) = 0;
  // 0 with a picture; kH264NoPictureYet when the decoder holds it back (B-frames), no failure.
  virtual int DecodeFrame(unsigned char* data, unsigned int length, int& width, int& height, unsigned char*& picture,
                          unsigned int& size, unsigned char isKey) = 0;
  virtual int DecodeFrame(unsigned char* data, unsigned int length, int& width, int& height, int& lineSize,
                          unsigned char*& picture, unsigned int& size, unsigned char isKey) = 0;
  virtual int DecodeFrame(unsigned char* data, unsigned int length, _video_image_t& image, unsigned char isKey) = 0;
  // A decoder's pictures still held at the end of a stream, one a call (IH264Decoder::Drain):
  // 0 with a picture, kH264NoPictureYet once none is left.
  virtual int DrainFrame(int& width, int& height, unsigned char*& picture, unsigned int& size) = 0;
  virtual int SetAvgData(unsigned char* data, unsigned int length) = 0;
  virtual int SetFps(int) = 0;
  virtual int GetFps() = 0;
  virtual int SetQP(int) = 0;
  virtual int GetQP() = 0;
  virtual int SetBitRate(int) = 0;
  virtual int GetBitRate() = 0;
  virtual int GetAvgData(unsigned char*& data, unsigned int& length) = 0;
  virtual int SetOption(VIDEO_CODEC_OPT_TYPE option, void* value) = 0;
  virtual int GetVideoInfo(unsigned short& width, unsigned short& height) = 0;
  virtual ~CUcH264codec() = default;
};

class CUcVideoCodec : public CUcH264codec {
 public:
  explicit CUcVideoCodec(VIDEO_CODEC_TYPE type);
  ~CUcVideoCodec() override;
  CUcVideoCodec(const CUcVideoCodec&) = delete;
  CUcVideoCodec& operator=(const CUcVideoCodec&) = delete;

  // 10008 for a picture size that is not positive, a side above 8192 or a buffer past 2^31 - 1.
  int Init(UcVideoCodecParam& param) override;
  int Init(UcVideoCodecParam& param, int srcw, int srch) override;
  int ChangeSourceSize(int srcw, int srch) override;
  int ForceKey() override;
  int EncodeFrame(unsigned char* data, unsigned int length, int width, int height, unsigned char*& out,
                  unsigned int& outLength, unsigned int& time) override;
  int EncodeFrame(_video_image_t&, unsigned char*&, unsigned int&, unsigned int&) override { return 0; }
  int DecodeFrame(unsigned char* data, unsigned int length, int& width, int& height, unsigned char*& picture,
                  unsigned int& size, unsigned char isKey) override;
  int DecodeFrame(unsigned char* data, unsigned int length, int& width, int& height, int& lineSize,
                  unsigned char*& picture, unsigned int& size, unsigned char isKey) override;
  int DecodeFrame(unsigned char*, unsigned int, _video_image_t&, unsigned char) override { return 10001; }
  int DrainFrame(int& width, int& height, unsigned char*& picture, unsigned int& size) override;
  int SetAvgData(unsigned char* data, unsigned int length) override;
  int SetFps(int) override { return 0; }
  int GetFps() override { return 0; }
  int SetQP(int) override { return 0; }
  int GetQP() override { return 0; }
  int SetBitRate(int) override { return 0; }
  int GetBitRate() override;
  int GetAvgData(unsigned char*& data, unsigned int& length) override;
  int SetOption(VIDEO_CODEC_OPT_TYPE option, void* value) override;
  int GetVideoInfo(unsigned short& width, unsigned short& height) override;

  // A decoder's bound on the pictures of every stream SetAvgData opens from now on
  // (CH264Decoder::SetMaxPixels); 0, the default, leaves FFmpeg's own.
  void SetMaxPixels(int64_t pixels) { m_maxPixels = pixels; }
  // A decoder's pictures of even size come out as YUYV for every stream from now on
  // (CH264Decoder::SetYuyvOut); PictureFormat is the last one's format, the output format before any.
  void SetYuyvOut(bool yuyv) { m_bYuyvOut = yuyv; }
  int PictureFormat() const;

  IColorSpaceZoom* Converter() const { return m_pColorSpaceZoom; }
  CH264Decoder* Decoder() const { return m_pH264Decoder; }
  CFFcodec* Encoder() const { return m_pffcodec; }

 private:
  void MakeConverter(int srcw, int srch);

  UcVideoCodecParam m_codec_param;
  int m_nWidth = 0;
  int m_nHeight = 0;
  VIDEO_CODEC_TYPE m_type;
  CFFcodec* m_pffcodec = nullptr;
  CH264Decoder* m_pH264Decoder = nullptr;
  IColorSpaceZoom* m_pColorSpaceZoom = nullptr;
  int m_srcFormat = 0;
  int64_t m_maxPixels = 0;
  bool m_bYuyvOut = false;
};

extern "C" {
CORVANE_EXPORT CUcH264codec* CreateH264Codec(VIDEO_CODEC_TYPE type);
CORVANE_EXPORT int DestoryH264Codec(CUcH264codec* codec);
}
