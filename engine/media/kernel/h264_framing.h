// The H.264 layouts the engine passes around: a frame of NAL units with 4-byte big-endian
// lengths, and the configuration record (AVCDecoderConfigurationRecord, one SPS, one PPS, at
// most 100 bytes). H264_write_nalu_flv builds both from the encoder's units;
// H264ConvMp4ToAnnexBByFrame rewrites a frame with start codes for the decoder. Lengths read
// from a frame are bounded by what remains of it.
#pragma once

#include <cstdint>

enum VIDEO_FRAME_TYPE { VIDEO_FRAME_NONE = 0, VIDEO_FRAME_KEY = 1, VIDEO_FRAME_KEY2 = 2, VIDEO_FRAME_OTHER = 3 };

struct x264_t;
struct x264_param_t;
struct x264_picture_t;

// One encoder's state; the assembly part comes first. Made by H264_Open, freed by H264_Close.
struct H264_Context {
  unsigned char record[100];
  int recordLength;
  unsigned char cSPSPPSFLAG;
  unsigned char* frame;
  unsigned int frameLength;
  unsigned int frameCapacity;
  unsigned char restart;
  int width;
  int height;
  x264_param_t* param;
  x264_t* encoder;
  x264_picture_t* picture;
};

// One unit with its 4-byte prefix (start code or length) and its NAL header at byte 4.
int H264_write_nalu_flv(H264_Context* ctx, VIDEO_FRAME_TYPE* type, unsigned char* unit, int len);
// Bytes written to out, at most outCap.
int H264ConvMp4ToAnnexBByFrame(const char* in, int inLen, char* out, int outCap);

void GetChar(unsigned char* buf, int& pos, unsigned short& value);
void GetChar(unsigned char* buf, int& pos, short& value);
void GetUI16(unsigned char* buf, int& pos, unsigned short& value);
void GetUI16(unsigned char* buf, int& pos, short& value);
void PutChar(unsigned char* buf, int& pos, unsigned int value);
void PutUI16(unsigned char* buf, int& pos, unsigned int value);
void PutData(unsigned char* buf, int& pos, unsigned char* data, int len);
bool CopyLine(void* dst, int dstLen, void* src, int srcLen, char fill);
