// IColorSpaceZoom: converts and scales pictures between the engine's pixel formats. Made by
// CreateColorSpaceZoom (a CUcVideoColorZoomWrapper, which picks a converter on every Init: the
// table-driven I420 to RGB 5:6:5 one at unchanged size, else the swscale one, bicubic, which
// hands I420 to YUYV at unchanged size to libyuv's repacking) and
// freed by DestoryColorSpaceZoom. One owner thread; results point into the converter's own
// buffer, valid until its next conversion, Init or destruction.
#pragma once

#include <cstdint>

#include "engine/base/engine_types.h"
#include "engine/base/export.h"
#include "engine/media/kernel/video_types.h"

typedef unsigned char* LPBYTE;

struct SwsContext;

// A picture by its planes: four plane pointers, four line sizes (negative walks bottom-up).
struct ucvideoframe {
  uint8_t* data[4] = {nullptr, nullptr, nullptr, nullptr};
  int linesize[4] = {0, 0, 0, 0};
};

class IColorSpaceZoom {
 public:
  // 0, or 10001 for a format the converters do not support or a scaler swscale refuses.
  virtual int Init(WORD srcWidth, WORD srcHeight, UCPixFmt srcFormat, int dstWidth, int dstHeight,
                   UCPixFmt dstFormat, BOOL flip, BOOL bReserved) = 0;
  virtual int CleanBuffer() = 0;
  virtual int ConvertColorSpace(ucvideoframe in, ucvideoframe*& out) = 0;
  virtual int ConvertColorSpace(ucvideoframe in, LPBYTE& out, DWORD& outLen) = 0;
  // in holds inLen bytes of one picture; shorter than a source picture is 10001.
  virtual int ConvertColorSpace(LPBYTE in, DWORD inLen, LPBYTE& out, DWORD& outLen) = 0;
  virtual int Swscale(ucvideoframe in, ucvideoframe*& out) = 0;

 protected:
  ~IColorSpaceZoom() = default;
};

class CUcVideoColorZoom : public IColorSpaceZoom {
 public:
  CUcVideoColorZoom();
  virtual ~CUcVideoColorZoom();
  CUcVideoColorZoom(const CUcVideoColorZoom&) = delete;
  CUcVideoColorZoom& operator=(const CUcVideoColorZoom&) = delete;

  int Init(WORD srcWidth, WORD srcHeight, UCPixFmt srcFormat, int dstWidth, int dstHeight, UCPixFmt dstFormat,
           BOOL flip, BOOL bReserved) override;
  int CleanBuffer() override { return 0; }
  int ConvertColorSpace(ucvideoframe in, ucvideoframe*& out) override;
  int ConvertColorSpace(ucvideoframe in, LPBYTE& out, DWORD& outLen) override;
  int ConvertColorSpace(LPBYTE in, DWORD inLen, LPBYTE& out, DWORD& outLen) override;
  int Swscale(ucvideoframe in, ucvideoframe*& out) override;

  // The FFmpeg pixel format of a code as input and as output; -1 when not supported.
  static int InputFormat(int code);
  static int OutputFormat(int code);
  // Whether the last Init chose libyuv's repacking (I420 or YV12 to YUYV at one size).
  bool RepacksYuyv() const { return m_bRepackYuyv; }

 private:
  void Flip(ucvideoframe& in) const;
  int Scale(ucvideoframe& in);
  int RepackYuyv(const ucvideoframe& in);

  SwsContext* m_pSwscale = nullptr;
  int m_dstPixelFormat = -1;
  int m_srcPixelFormat = -1;
  WORD m_wSrcWidth = 0;
  WORD m_wSrcHeight = 0;
  WORD m_wDstWidth = 0;
  WORD m_wDstHeight = 0;
  unsigned char* m_pOutBuffer = nullptr;
  int m_iOutSize = 0;
  ucvideoframe m_outPicture;
  BOOL m_bFlip = 0;
  WORD m_wSrcChromaRows = 0;
  unsigned char* m_pSrcCopy = nullptr;
  DWORD m_dwSrcCopySize = 0;
  int m_iSrcSize = 0;  // bytes of one source picture
  int m_nSrcPlanes = 0;
  bool m_bRepackYuyv = false;
};

class CUcVideoColorZoom420To565 final : public IColorSpaceZoom {
 public:
  CUcVideoColorZoom420To565();
  ~CUcVideoColorZoom420To565();
  CUcVideoColorZoom420To565(const CUcVideoColorZoom420To565&) = delete;
  CUcVideoColorZoom420To565& operator=(const CUcVideoColorZoom420To565&) = delete;

  int Init(WORD srcWidth, WORD srcHeight, UCPixFmt srcFormat, int dstWidth, int dstHeight, UCPixFmt dstFormat,
           BOOL flip, BOOL bReserved) override;
  int CleanBuffer() override { return 0; }
  int ConvertColorSpace(ucvideoframe in, ucvideoframe*& out) override;
  int ConvertColorSpace(ucvideoframe in, LPBYTE& out, DWORD& outLen) override;
  int ConvertColorSpace(LPBYTE in, DWORD inLen, LPBYTE& out, DWORD& outLen) override;
  int Swscale(ucvideoframe, ucvideoframe*&) override { return 10001; }

  // The tables, for tests: chroma tables at 0..255, pack tables at -256..511.
  int BlueFromCb(int i) const { return m_pUB[i]; }
  int GreenFromCb(int i) const { return m_pUG[i]; }
  int GreenFromCr(int i) const { return m_pVG[i]; }
  int RedFromCr(int i) const { return m_pVR[i]; }
  int RedPack(int v) const { return m_pR[v]; }
  int GreenPack(int v) const { return m_pG[v]; }
  int BluePack(int v) const { return m_pB[v]; }

 private:
  void BuildTables();
  void Convert(const uint8_t* y, const uint8_t* u, const uint8_t* v, int yPitch, int cPitch);

  int m_ub[256] = {};
  int m_ug[256] = {};
  int m_vg[256] = {};
  int m_vr[256] = {};
  int* m_pUB = m_ub;
  int* m_pUG = m_ug;
  int* m_pVG = m_vg;
  int* m_pVR = m_vr;
  int m_nBuilt = 0;
  int m_r[768] = {};
  int m_g[768] = {};
  int m_b[768] = {};
  int* m_pR = m_r + 256;
  int* m_pG = m_g + 256;
  int* m_pB = m_b + 256;
  unsigned char* m_pBuffer = nullptr;
  int m_iBufferSize = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  bool m_bReady = false;
};

class CUcVideoColorZoomWrapper : public IColorSpaceZoom {
 public:
  CUcVideoColorZoomWrapper();
  virtual ~CUcVideoColorZoomWrapper();
  CUcVideoColorZoomWrapper(const CUcVideoColorZoomWrapper&) = delete;
  CUcVideoColorZoomWrapper& operator=(const CUcVideoColorZoomWrapper&) = delete;

  int Init(WORD srcWidth, WORD srcHeight, UCPixFmt srcFormat, int dstWidth, int dstHeight, UCPixFmt dstFormat,
           BOOL flip, BOOL bReserved) override;
  int CleanBuffer() override;
  int ConvertColorSpace(ucvideoframe in, ucvideoframe*& out) override;
  int ConvertColorSpace(ucvideoframe in, LPBYTE& out, DWORD& outLen) override;
  int ConvertColorSpace(LPBYTE in, DWORD inLen, LPBYTE& out, DWORD& outLen) override;
  int Swscale(ucvideoframe in, ucvideoframe*& out) override;

  bool IsNormal() const { return m_bNormal != 0; }

 private:
  void Release();

  IColorSpaceZoom* m_pColorSpace = nullptr;
  BYTE m_bNormal = 0;
};

// Writes a 24-bit picture as "<name>.bmp": a 54-byte header and the bytes as they are.
// -1 when the file cannot be made or the name is longer than 123 characters.
int bmp_write(unsigned char* data, int width, int height, char* name);

extern "C" {
CORVANE_EXPORT IColorSpaceZoom* CreateColorSpaceZoom();
// Null is ignored; 0.
CORVANE_EXPORT int DestoryColorSpaceZoom(IColorSpaceZoom* zoom);
}
