// The sharing paths' H.264 coders over the codec object (CreateH264Codec): h264_coderbase makes
// and initialises the codec with the sharing defaults (key-frame interval 180, QP 20, YUYV out),
// and, with autoscale on and a picture at least 1920 wide, a down-scaler to three quarters of
// each side lowered to a multiple of 32. H264_ENCODER encodes one picture, H264_DECODER decodes
// one frame.
//
// Input layouts: 24-bit BGR rows bottom-up by default (the pulled desktop); I420 when the i420
// switch is on; BGRA (top-down) when the pixel format is UCPIXFMT_BGRA, which the coder turns
// into I420 itself so that the codec reads it unflipped.
//
// Threads: one at a time (the thread that owns the coder in the sharing module); no lock.
// Ownership: the coder owns the codec and the scaler; the bytes its calls hand out stay the
// codec's (or the scaler's) until the coder's next call.
#pragma once

#include <vector>

#include "engine/media/kernel/video_codec.h"

class h264_coderbase {
 public:
  h264_coderbase(VIDEO_CODEC_TYPE type, unsigned char fps, int width, int height, unsigned char autoscale,
                 unsigned char i420 = 0, UCPixFmt format = UCPIXFMT_BGR24);
  virtual ~h264_coderbase();
  h264_coderbase(const h264_coderbase&) = delete;
  h264_coderbase& operator=(const h264_coderbase&) = delete;

  // Only a coder whose QP is 21 re-initialises at a new rate; the ones made here refuse.
  bool ResetFps(int fps);
  bool ResetBPP(int format);
  bool GetAVC(unsigned char*& data, unsigned int& len);
  bool SetAVC(unsigned char* data, unsigned int len);
  bool GetRealVideoSize(unsigned short& width, unsigned short& height);
  UcVideoCodecParam* GetParam() { return &m_init; }

  int CodedWidth() const { return m_iCodedWidth; }
  int CodedHeight() const { return m_iCodedHeight; }
  bool Inited() const { return m_bInited != 0; }
  bool HasScaler() const { return m_pScaler != nullptr; }

  // The coded size of a captured size: three quarters lowered to a multiple of 32 from 1920
  // wide on with autoscale, else unchanged.
  static void CodedSize(int width, int height, bool autoscale, int& codedWidth, int& codedHeight);

 protected:
  CUcH264codec* m_pEncoder = nullptr;
  IColorSpaceZoom* m_pScaler = nullptr;
  int m_iCodedWidth = 0;
  int m_iCodedHeight = 0;
  unsigned char m_bInited = 0;
  UcVideoCodecParam m_init;
  // What the codec is initialised with: m_init, but I420 in when the coder converts itself.
  UcVideoCodecParam m_codecParam;
};

class H264_ENCODER : public h264_coderbase {
 public:
  using h264_coderbase::h264_coderbase;
  // True when the codec made a frame; isKey 1 for a key frame. timeStamp is not changed.
  virtual bool encode(unsigned char*& out, unsigned int& outLen, unsigned char* in, unsigned int inLen,
                      unsigned char& isKey, unsigned int& timeStamp);
  bool NewKeyframe();
};

// A decoder holds its streams to the size it was made for, since a sender's parameter sets may
// claim any size: FFmpeg refuses pictures of more pixels than that size takes (whole
// macroblocks, FFmpeg's line alignment), and ParameterSetsFit and FrameFits find an SPS that
// claims more before FFmpeg reads it, or more than H.264's largest level allows a picture and
// the pictures kept for reference (FFmpeg keeps what the SPS asks for).
class H264_DECODER : public h264_coderbase {
 public:
  H264_DECODER(VIDEO_CODEC_TYPE type, unsigned char fps, int width, int height, unsigned char autoscale,
               unsigned char i420 = 0, UCPixFmt format = UCPIXFMT_BGR24);
  // True when the codec decoded the frame into out (YUYV).
  virtual bool decode(unsigned char*& out, unsigned int& outLen, unsigned char* in, unsigned int inLen,
                      unsigned char key);
  // The same, with the decoded picture's width and height.
  bool decode(unsigned char*& out, unsigned int& outLen, unsigned char* in, unsigned int inLen, unsigned char key,
              int& width, int& height);
  // What an SPS claims: its picture and its max_num_ref_frames.
  struct Claim {
    int width = 0;
    int height = 0;
    unsigned int references = 0;
  };
  // Whether every SPS the decoder would read claims no more than its size and the level allows:
  // the parameter sets of the record SetAVC gave (sent before each key frame), or a frame in the
  // start-code form the decoder makes of it. When not, claim is the first such SPS's.
  bool ParameterSetsFit(Claim& claim) const;
  bool FrameFits(const unsigned char* frame, unsigned int len, Claim& claim);
  int MaxWidth() const { return m_maxWidth; }
  int MaxHeight() const { return m_maxHeight; }

 private:
  int m_maxWidth = 0;
  int m_maxHeight = 0;
  std::vector<unsigned char> m_annexB;  // FrameFits' copy of a frame in start-code form
};
