// CUtilFunction: the engines' millisecond clocks and a display-size helper. CColorSpaceZoomEx:
// the converter the capture fan-out and the receive path use for every frame: it is made again
// only when a conversion value changes, and passes frames through when switched off. Made by
// CreateColorSpaceEx and freed by DeleteColorSpaceEx (C functions); one owner thread.
#pragma once

#include "engine/base/engine_types.h"
#include "engine/media/kernel/color_space_zoom.h"

class CUtilFunction {
 public:
  // get_tick_count: milliseconds, 32 bits, wrapping.
  static DWORD GetTimeStamp();
  // Milliseconds since the engine's time root.
  static DWORD GetRelativeTimeStamp();
  // The largest box of the ratio with even sides inside maxWidth x maxHeight.
  static void CaculateDisplaySize(float ratio, int maxWidth, int maxHeight, int& width, int& height);
};

class IColorSpaceZoomEx {
 public:
  virtual ~IColorSpaceZoomEx() = default;
  virtual int InitIfNeed(WORD srcWidth, WORD srcHeight, UCPixFmt srcFormat, int dstWidth, int dstHeight,
                         UCPixFmt dstFormat, BOOL flip, BOOL reserved) = 0;
  virtual int ConvertColorSpace(unsigned char* in, unsigned int inLen, unsigned char*& out, unsigned int& outLen) = 0;
};

class CColorSpaceZoomEx : public IColorSpaceZoomEx {
 public:
  CColorSpaceZoomEx();
  ~CColorSpaceZoomEx() override;
  CColorSpaceZoomEx(const CColorSpaceZoomEx&) = delete;
  CColorSpaceZoomEx& operator=(const CColorSpaceZoomEx&) = delete;

  int InitIfNeed(WORD srcWidth, WORD srcHeight, UCPixFmt srcFormat, int dstWidth, int dstHeight, UCPixFmt dstFormat,
                 BOOL flip, BOOL reserved) override;
  int ConvertColorSpace(unsigned char* in, unsigned int inLen, unsigned char*& out, unsigned int& outLen) override;

  bool IsEnabled() const { return m_bEnable != 0; }
  IColorSpaceZoom* GetConverter() const { return m_pColorSpaceZoom; }

  // Where converters come from: the exported factory pair by default; tests may give one
  // that fails.
  static IColorSpaceZoom* (*s_create)();

 private:
  IColorSpaceZoom* m_pColorSpaceZoom = nullptr;
  WORD m_wSrcWidth = 0;
  WORD m_wSrcHeight = 0;
  UCPixFmt m_srcFormat = static_cast<UCPixFmt>(0);
  int m_nDstWidth = 0;
  int m_nDstHeight = 0;
  UCPixFmt m_dstFormat = static_cast<UCPixFmt>(0);
  BOOL m_bFlip = 0;
  BOOL m_bReserved = 0;
  BYTE m_bEnable = 1;
};

extern "C" {
IColorSpaceZoomEx* CreateColorSpaceEx();
void DeleteColorSpaceEx(void* zoom);
}
