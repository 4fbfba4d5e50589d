// CH264Decoder: decodes the frames of one received H.264 stream with FFmpeg, from the
// stream's configuration record; hands pictures out as packed I420 (formats 12 and 16) or
// converted to another format; asked to (SetYuyvOut), an I420 decoder hands out pictures of even
// size as packed YUYV 4:2:2 instead, repacked straight from FFmpeg's planes in one pass, the bytes
// libyuv's I420ToYUY2 makes of the packed I420. SPSParser reads the picture size from the SPS. Made by
// CreateH264DeCodec, freed by DestoryH264DeCodec. One decoding thread; g_lckFfmpeg guards the
// opening. Records and frames come from the wire: their lengths are checked before use.
#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/media/kernel/color_space_zoom.h"

struct AVCodecContext;
struct CodecLibrary;
struct AVFrame;
struct AVPacket;
struct AVBufferPool;

class SPSParser {
 public:
  SPSParser(const unsigned char* data, int length) : m_pStart(data), m_pCur(data), m_pEnd(data + length),
                                                     m_nLeft(8), m_nLength(length) {}
  // The seq_parameter_set_id, -1 for a unit that does not start as expected or holds a value
  // out of the range the standard gives it, -2 for another NAL type; width and height of the
  // picture, the coded frame less its cropping window. Width and height are left as they
  // were unless the result is an id.
  int _parse_sps(int* width, int* height);
  unsigned int _bs_read(int n);
  void _bs_skip(int n);
  // An Exp-Golomb code; values past 32 bits read as UINT32_MAX.
  unsigned int _bs_read_ue();
  // False for a delta_scale outside -128..127.
  bool _scaling_list(int index, int size, int flag);
  // The whole macroblocks of the last SPS read, before cropping; 0 before one is read.
  int CodedWidth() const { return m_nCodedWidth; }
  int CodedHeight() const { return m_nCodedHeight; }
  // Its max_num_ref_frames.
  unsigned int RefFrames() const { return m_nRefFrames; }

 private:
  const unsigned char* m_pStart;
  const unsigned char* m_pCur;
  const unsigned char* m_pEnd;
  int m_nLeft;
  int m_nLength;
  int m_nCodedWidth = 0;
  int m_nCodedHeight = 0;
  unsigned int m_nRefFrames = 0;
};

// DecodeFrame's and Drain's answer when the decoder released no picture: a stream with B-frames
// holds pictures back until later frames come (or a drain), and a drained decoder has none left.
constexpr int kH264NoPictureYet = 1;

class IH264Decoder {
 public:
  virtual int Init(unsigned char* record, unsigned int len, int format, unsigned char flip) = 0;
  virtual int GetVideoSize(unsigned short& width, unsigned short& height) = 0;
  virtual int DecodeFrame(unsigned char* frame, unsigned int len, unsigned char key, unsigned char*& picture,
                          unsigned int& pictureLen, int& width, int& height, int& lineSize) = 0;
  virtual int DecodeFrame(unsigned char* frame, unsigned int len, unsigned char key, unsigned char*& picture,
                          unsigned int& pictureLen) = 0;
  // The pictures the decoder still holds at the end of a stream, one a call, in order; then
  // kH264NoPictureYet, and the next frame starts a new stream.
  virtual int Drain(unsigned char*& picture, unsigned int& pictureLen, int& width, int& height, int& lineSize) = 0;
  virtual ~IH264Decoder() = default;
};

class CH264Decoder : public IH264Decoder {
 public:
  CH264Decoder();
  ~CH264Decoder() override;
  CH264Decoder(const CH264Decoder&) = delete;
  CH264Decoder& operator=(const CH264Decoder&) = delete;

  // 0; 10001 for a missing record or one whose lengths do not add up within 100 bytes;
  // 10007 when FFmpeg does not open the decoder.
  int Init(unsigned char* record, unsigned int len, int format, unsigned char flip) override;
  int GetVideoSize(unsigned short& width, unsigned short& height) override;
  int DecodeFrame(unsigned char* frame, unsigned int len, unsigned char key, unsigned char*& picture,
                  unsigned int& pictureLen, int& width, int& height, int& lineSize) override;
  int DecodeFrame(unsigned char* frame, unsigned int len, unsigned char key, unsigned char*& picture,
                  unsigned int& pictureLen) override;
  int Drain(unsigned char*& picture, unsigned int& pictureLen, int& width, int& height, int& lineSize) override;

  // The most pixels a picture of the stream may have (FFmpeg's max_pixels), taken by the next
  // Init; 0 leaves FFmpeg's own limit. FFmpeg refuses a larger picture before it allocates it.
  void SetMaxPixels(int64_t pixels) { m_maxPixels = pixels; }
  // With the I420 format: pictures of even width and height come out as YUYV.
  void SetYuyvOut(bool yuyv) { m_bYuyvOut = yuyv; }
  // The format of the last picture handed out: the one Init asked for, or YUYV.
  int PictureFormat() const { return m_nPictureFormat; }

  int calculatevideosize();
  const unsigned char* ParameterSets() const { return m_avc; }
  unsigned int ParameterSetsLength() const { return m_dwAvcLen; }
  // The last packet handed to FFmpeg, for tests.
  unsigned int LastPacketLength() const { return m_nLastPacket; }

 private:
  int SetAvcData(unsigned char* record, unsigned int len);
  int ReInitCovert();
  void Release();
  // The picture FFmpeg just released, packed or converted as Init asked: 0, or 10001 / 10007.
  int HandOut(unsigned char*& picture, unsigned int& pictureLen, int& width, int& height, int& lineSize);

  const CodecLibrary* m_codec = nullptr;  // set by Init
  AVCodecContext* m_pCodecContext = nullptr;
  AVFrame* m_pFrame = nullptr;
  AVPacket* m_pPacket = nullptr;
  IColorSpaceZoom* m_ColorSpaceConvert = nullptr;
  unsigned short m_wVideoWidth = 0;
  unsigned short m_wVideoHeight = 0;
  int m_nFormat = -1;
  // Each frame's Annex B bytes go into a buffer of this pool, which FFmpeg then takes by
  // reference: without one it copies every packet into a buffer it allocates.
  unsigned int m_nInCapacity = 0;
  AVBufferPool* m_pInPool = nullptr;
  unsigned char m_avc[104] = {};
  unsigned int m_dwAvcLen = 0;
  unsigned char m_bFlip = 0;
  int m_iOriWidth = 0;
  int m_iOriHeigh = 0;
  unsigned char* m_pPicture = nullptr;
  unsigned int m_nPictureCapacity = 0;
  unsigned int m_nLastPacket = 0;
  bool m_bDraining = false;  // the end of the stream was sent; the next frame flushes first
  int64_t m_maxPixels = 0;
  bool m_bYuyvOut = false;
  int m_nPictureFormat = -1;
};

extern "C" {
CORVANE_EXPORT CH264Decoder* CreateH264DeCodec();
CORVANE_EXPORT int DestoryH264DeCodec(CH264Decoder* decoder);
}
