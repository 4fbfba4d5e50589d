/*
 * Supplies time stamps, fits a picture into a display area and wraps a colour space converter that
 * is rebuilt when its parameters change. InitIfNeed has to run before ConvertColorSpace, as it
 * creates the converter and sets the flag that chooses between converting and handing the input
 * straight back.
 */
#include "engine/media/audio/av_util.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/relative_time_stamp.h"
#include "engine/base/tick_count.h"

DWORD CUtilFunction::GetTimeStamp() { return get_tick_count(); }

DWORD CUtilFunction::GetRelativeTimeStamp() {
  return static_cast<DWORD>(CRelativeTimeStamp::Instance()->GetRelativeTimeStamp());
}

// Tries the full width first and falls back to the full height if the result is too tall, rounding
// both down to even numbers. At 16:9, 640 by 480 gives 640 by 360, while 640 by 300 gives 532 by
// 300. A ratio of zero or less returns the whole area.
void CUtilFunction::CaculateDisplaySize(float ratio, int maxWidth, int maxHeight, int& width, int& height) {
  width = maxWidth;
  height = maxHeight;
  if (ratio <= 0) return;
  // Single precision on purpose: 640 / (16 / 9.f) is 360 here and just under it in double.
  float quotient = static_cast<float>(maxWidth) / ratio;
  height = static_cast<int>(quotient);
  if (width % 2) width -= 1;
  if (height % 2) height -= 1;
  if (height > maxHeight) {
    height = maxHeight;
    float product = static_cast<float>(maxHeight) * ratio;
    width = static_cast<int>(product);
    if (width % 2) width -= 1;
    if (height % 2) height -= 1;
  }
}

IColorSpaceZoom* (*CColorSpaceZoomEx::s_create)() = &CreateColorSpaceZoom;

CColorSpaceZoomEx::CColorSpaceZoomEx() { LOG_THIS_INFO("CColorSpaceZoomEx::CColorSpaceZoomEx()"); }

CColorSpaceZoomEx::~CColorSpaceZoomEx() { DestoryColorSpaceZoom(m_pColorSpaceZoom); }

// Cheap to call for each picture: with unchanged parameters and a live converter it returns at
// once.
int CColorSpaceZoomEx::InitIfNeed(WORD srcWidth, WORD srcHeight, UCPixFmt srcFormat, int dstWidth, int dstHeight,
                                  UCPixFmt dstFormat, BOOL flip, BOOL reserved) {
  bool same = srcWidth == m_wSrcWidth && srcHeight == m_wSrcHeight && srcFormat == m_srcFormat &&
              dstWidth == m_nDstWidth && dstHeight == m_nDstHeight && dstFormat == m_dstFormat && flip == m_bFlip &&
              reserved == m_bReserved;
  if (same && m_pColorSpaceZoom) return 0;
  if (!same) {
    DestoryColorSpaceZoom(m_pColorSpaceZoom);
    m_pColorSpaceZoom = nullptr;
    m_wSrcWidth = srcWidth;
    m_wSrcHeight = srcHeight;
    m_srcFormat = srcFormat;
    m_nDstWidth = dstWidth;
    m_nDstHeight = dstHeight;
    m_dstFormat = dstFormat;
    m_bFlip = flip;
    m_bReserved = reserved;
  }
  m_pColorSpaceZoom = s_create();
  if (!m_pColorSpaceZoom) {
    LOG_THIS_ERROR("CColorSpaceZoomEx::InitIfNeed,m_pColorSpaceZoom==NULL");
    return 10001;
  }
  if (!same) {
    m_bEnable = 1;
    return m_pColorSpaceZoom->Init(srcWidth, srcHeight, srcFormat, dstWidth, dstHeight, dstFormat, flip, reserved);
  }
  m_bEnable = 0;
  return 0;
}

int CColorSpaceZoomEx::ConvertColorSpace(unsigned char* in, unsigned int inLen, unsigned char*& out,
                                         unsigned int& outLen) {
  // In this case out is the caller's own input buffer, not a copy.
  if (!m_bEnable) {
    out = in;
    outLen = inLen;
    return 0;
  }
  if (!m_pColorSpaceZoom) return 10001;
  LPBYTE result = nullptr;
  DWORD length = 0;
  int rv = m_pColorSpaceZoom->ConvertColorSpace(in, inLen, result, length);
  // On failure out and outLen keep the values the caller gave them.
  if (rv == 0) {
    out = result;
    outLen = length;
  }
  return rv;
}

IColorSpaceZoomEx* CreateColorSpaceEx() { return new CColorSpaceZoomEx(); }

// The cast back from void* adjusts nothing, so zoom must be the very IColorSpaceZoomEx pointer
// that CreateColorSpaceEx returned.
void DeleteColorSpaceEx(void* zoom) { delete static_cast<IColorSpaceZoomEx*>(zoom); }
