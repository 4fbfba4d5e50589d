// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/media/kernel/color_space_zoom.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <libyuv/convert_from.h>

#include "engine/base/log_wrapper.h"
#include "engine/media/kernel/ffmpeg_log.h"

namespace {

// The 5:6:5 converter's Swscale in the header returns this value as a literal, so the two have to
// change together.
const int kFailed = 10001;

// Holds every packed RGB code that InputFormat accepts. One added there but not here would go to
// YUV without the exact rounding that ScalerFlags asks for.
bool PackedRgb(UCPixFmt code) {
  return code == UCPIXFMT_BGR24 || code == UCPIXFMT_RGB24 || code == UCPIXFMT_RGBA || code == UCPIXFMT_BGRA ||
         code == UCPIXFMT_BGR555;
}

// Packed RGB into YUV is rounded exactly: otherwise swscale takes a same-size BGR24 shortcut
// that truncates every sample and takes each chroma sample from one pixel of its four, which
// shifted the sent colours by up to 1.5 levels and tinted black green.
int ScalerFlags(UCPixFmt from, UCPixFmt to) {
  const bool toYuv = to == UCPIXFMT_YUYV || to == UCPIXFMT_I420 || to == UCPIXFMT_YV12;
  return SWS_BICUBIC | (PackedRgb(from) && toYuv ? SWS_ACCURATE_RND : 0);
}

}  // namespace

int CUcVideoColorZoom::InputFormat(int code) {
  switch (code) {
    case UCPIXFMT_BGR24: return AV_PIX_FMT_BGR24;
    case UCPIXFMT_RGBA: return AV_PIX_FMT_RGBA;
    case UCPIXFMT_BGRA: return AV_PIX_FMT_BGRA;
    case UCPIXFMT_BGR555: return AV_PIX_FMT_BGR555LE;
    case UCPIXFMT_YUYV: return AV_PIX_FMT_YUYV422;
    case UCPIXFMT_UYVY: return AV_PIX_FMT_UYVY422;
    case UCPIXFMT_YUV411P: return AV_PIX_FMT_YUV411P;
    case UCPIXFMT_I420:
    case UCPIXFMT_YV12: return AV_PIX_FMT_YUV420P;  // read alike: the chroma planes are not reordered
    case UCPIXFMT_NV21: return AV_PIX_FMT_NV21;
    case UCPIXFMT_NV12: return AV_PIX_FMT_NV12;
    case UCPIXFMT_RGB24: return AV_PIX_FMT_RGB24;
    default: return -1;
  }
}

// Not the mirror of InputFormat: UYVY, NV12, NV21, BGRA, BGR555 and 4:1:1 can be read but not
// produced, and RGB565 can be produced but not read.
int CUcVideoColorZoom::OutputFormat(int code) {
  switch (code) {
    case UCPIXFMT_BGR24: return AV_PIX_FMT_BGR24;
    case UCPIXFMT_RGBA: return AV_PIX_FMT_RGBA;
    case UCPIXFMT_RGB565: return AV_PIX_FMT_RGB565BE;
    case UCPIXFMT_YUYV: return AV_PIX_FMT_YUYV422;
    case UCPIXFMT_I420:
    case UCPIXFMT_YV12: return AV_PIX_FMT_YUV420P;
    case UCPIXFMT_RGB24: return AV_PIX_FMT_RGB24;
    default: return -1;
  }
}

CUcVideoColorZoom::CUcVideoColorZoom() { LOG_THIS_INFO("CUcVideoColorZoom::CUcVideoColorZoom"); }

CUcVideoColorZoom::~CUcVideoColorZoom() {
  LOG_THIS_INFO("CUcVideoColorZoom::~CUcVideoColorZoom");
  sws_freeContext(m_pSwscale);
  delete[] m_pOutBuffer;
  delete[] m_pSrcCopy;
}

// The old scaler is freed and nulled before a new one is tried, so after a failed Init the
// conversions return 10001 instead of working with stale sizes.
int CUcVideoColorZoom::Init(WORD srcWidth, WORD srcHeight, UCPixFmt srcFormat, int dstWidth, int dstHeight,
                            UCPixFmt dstFormat, BOOL flip, BOOL) {
  m_wSrcWidth = srcWidth;
  m_wSrcHeight = srcHeight;
  m_wDstWidth = static_cast<WORD>(dstWidth);
  m_wDstHeight = static_cast<WORD>(dstHeight);
  m_bFlip = flip;
  delete[] m_pOutBuffer;
  // Four bytes a pixel fits the widest output, RGBA; narrower formats leave the tail unused. 640
  // by 480 gives 1228800 bytes plus the 1024 spare.
  m_pOutBuffer = new unsigned char[static_cast<size_t>(m_wDstWidth) * m_wDstHeight * 4 + 1024];
  sws_freeContext(m_pSwscale);
  m_pSwscale = nullptr;
  // A non-null m_pSrcCopy is also a switch: it makes the byte-buffer conversion copy its input
  // first. Init does not free it for formats that ask for none, so a scratch from an earlier Init
  // stays in use, perhaps too small for the new picture; that conversion grows it when needed.
  auto newScratch = [this] {
    delete[] m_pSrcCopy;
    m_dwSrcCopySize = static_cast<DWORD>(m_wSrcWidth) * m_wSrcHeight * 4 + 1024;
    m_pSrcCopy = new unsigned char[m_dwSrcCopySize];
  };
  RouteFfmpegLog();
  m_srcPixelFormat = InputFormat(srcFormat);
  m_dstPixelFormat = OutputFormat(dstFormat);
  int rv = kFailed;
  if (m_srcPixelFormat >= 0 && m_dstPixelFormat >= 0) {
    // Only Flip uses the chroma row count. The 4:2:0 formats have half the luma rows, rounded up,
    // so 5 luma rows have 3 chroma rows; 4:1:1 thins chroma across the row only and keeps the full
    // height.
    if (srcFormat == UCPIXFMT_I420 || srcFormat == UCPIXFMT_YV12 || srcFormat == UCPIXFMT_NV21 ||
        srcFormat == UCPIXFMT_NV12)
      m_wSrcChromaRows = static_cast<WORD>((m_wSrcHeight + 1) / 2);
    else if (srcFormat == UCPIXFMT_YUV411P)
      m_wSrcChromaRows = m_wSrcHeight;
    if (srcFormat == UCPIXFMT_BGR24 || srcFormat == UCPIXFMT_NV12 || srcFormat == UCPIXFMT_RGB24) newScratch();
    if (dstFormat == UCPIXFMT_BGR24 || dstFormat == UCPIXFMT_RGB24) newScratch();
    AVPixelFormat dst = static_cast<AVPixelFormat>(m_dstPixelFormat);
    AVPixelFormat src = static_cast<AVPixelFormat>(m_srcPixelFormat);
    uint8_t* planes[4];
    int lines[4];
    // Points the output planes into m_pOutBuffer. Alignment 1 means rows without padding: a BGR24
    // row of 101 pixels takes 303 bytes.
    if (av_image_fill_arrays(planes, lines, m_pOutBuffer, dst, m_wDstWidth, m_wDstHeight, 1) >= 0) {
      for (int i = 0; i < 4; ++i) {
        m_outPicture.data[i] = planes[i];
        m_outPicture.linesize[i] = lines[i];
      }
      // Both byte orders of 5:6:5 take two bytes a pixel, so the size holds for either.
      m_iOutSize = av_image_get_buffer_size(dst == AV_PIX_FMT_RGB565BE ? AV_PIX_FMT_RGB565LE : dst, m_wDstWidth,
                                            m_wDstHeight, 1);
      m_iSrcSize = av_image_get_buffer_size(src, m_wSrcWidth, m_wSrcHeight, 1);
      m_nSrcPlanes = av_pix_fmt_count_planes(src);
      if (m_iOutSize > 0 && m_iSrcSize > 0)
        m_pSwscale = sws_getContext(m_wSrcWidth, m_wSrcHeight, src, m_wDstWidth, m_wDstHeight, dst,
                                    ScalerFlags(srcFormat, dstFormat), nullptr, nullptr, nullptr);
      // The scaler is made even when RepackYuyv will do the work, because the conversions take a
      // non-null m_pSwscale as the sign of a successful Init.
      if (m_pSwscale) rv = 0;
    }
  }
  // I420 to YUYV at one size is a repacking: libyuv does it at a twentieth of the cost of
  // swscale's bicubic path, whose chroma filtering rang on sharp edges.
  m_bRepackYuyv = rv == 0 && (srcFormat == UCPIXFMT_I420 || srcFormat == UCPIXFMT_YV12) &&
                  dstFormat == UCPIXFMT_YUYV && m_wSrcWidth == m_wDstWidth && m_wSrcHeight == m_wDstHeight;
  LOG_THIS_INFO("CUcVideoColorZoom::Init m_wSrcWidth " << m_wSrcWidth << " m_wSrcHeight " << m_wSrcHeight
                                                       << " m_srcPixelFormat = " << m_srcPixelFormat
                                                       << " m_wDstWidth = " << m_wDstWidth << " m_wDstHeight "
                                                       << m_wDstHeight << " m_dstPixelFormat " << m_dstPixelFormat
                                                       << " rv " << rv << ",m_pSwscale="
                                                       << static_cast<void*>(m_pSwscale) << ",outColur="
                                                       << static_cast<int>(dstFormat)
                                                       << ",inColor=" << static_cast<int>(srcFormat));
  return rv;
}

// Turns the picture over without copying a byte: each plane starts at its last row and gets a
// negative line size. With 480 rows of 640 bytes, data[0] moves on by 306560 and the line size
// becomes -640. Only the frame struct changes, which the conversions hold by value, so the
// caller's pointers stay as they were.
void CUcVideoColorZoom::Flip(ucvideoframe& in) const {
  if (!m_bFlip) return;
  if (in.data[0]) {
    in.data[0] += static_cast<ptrdiff_t>(in.linesize[0]) * (m_wSrcHeight - 1);
    in.linesize[0] = -in.linesize[0];
  }
  // Packed formats have one plane and skip this loop, so a chroma row count left by an earlier
  // Init is not read for them.
  for (int i = 1; i < m_nSrcPlanes && i < 4; ++i) {
    if (!in.data[i]) continue;
    in.data[i] += static_cast<ptrdiff_t>(in.linesize[i]) * (m_wSrcChromaRows - 1);
    in.linesize[i] = -in.linesize[i];
  }
}

// Each chroma row serves the two luma rows it lies between, as swscale's unscaled converter
// packs them.
int CUcVideoColorZoom::RepackYuyv(const ucvideoframe& in) {
  // libyuv reports success as 0, which the frame overload would take for a failure, so success
  // becomes the row count that sws_scale would give.
  return libyuv::I420ToYUY2(in.data[0], in.linesize[0], in.data[1], in.linesize[1], in.data[2], in.linesize[2],
                            m_outPicture.data[0], m_outPicture.linesize[0], m_wDstWidth, m_wDstHeight) == 0
             ? m_wDstHeight
             : -1;
}

// Both paths give the rows written, or a negative value on failure. Call it once per frame struct:
// Flip edits the struct, and a second call would turn the picture back.
int CUcVideoColorZoom::Scale(ucvideoframe& in) {
  Flip(in);
  if (m_bRepackYuyv) return RepackYuyv(in);
  return sws_scale(m_pSwscale, in.data, in.linesize, 0, m_wSrcHeight, m_outPicture.data, m_outPicture.linesize);
}

// The caller supplies the frame that out points to. It receives plane pointers into m_pOutBuffer,
// not a copy of the pixels, so the next conversion overwrites what it shows.
int CUcVideoColorZoom::ConvertColorSpace(ucvideoframe in, ucvideoframe*& out) {
  if (!m_pSwscale) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, "app/unvideocodec/ffmpegapi/UcVideoColorSpace",
                                "m_pSwscale");
    return kFailed;
  }
  if (!out) return kFailed;
  if (Scale(in) <= 0) return kFailed;
  *out = m_outPicture;
  return 0;
}

int CUcVideoColorZoom::Swscale(ucvideoframe in, ucvideoframe*& out) { return ConvertColorSpace(in, out); }

int CUcVideoColorZoom::ConvertColorSpace(ucvideoframe in, LPBYTE& out, DWORD& outLen) {
  if (!m_pSwscale) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, "app/unvideocodec/ffmpegapi/UcVideoColorSpace",
                                "m_pSwscale");
    return kFailed;
  }
  // No supported input format has a fourth plane, so whatever the caller left in that slot is
  // dropped.
  in.data[3] = nullptr;
  in.linesize[3] = 0;
  if (Scale(in) < 0) return kFailed;
  out = m_pOutBuffer;
  outLen = static_cast<DWORD>(m_iOutSize);
  return 0;
}

int CUcVideoColorZoom::ConvertColorSpace(LPBYTE in, DWORD inLen, LPBYTE& out, DWORD& outLen) {
  if (!m_pSwscale) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, "app/unvideocodec/ffmpegapi/UcVideoColorSpace",
                                "m_pSwscale");
    return kFailed;
  }
  // Shorter than one source picture would have the scaler read past the caller's buffer.
  if (!in || inLen < static_cast<DWORD>(m_iSrcSize)) return kFailed;
  const uint8_t* source = in;
  if (m_pSrcCopy) {
    // inLen may be more than one picture. All of it is copied, though the planes set below cover
    // only the first m_iSrcSize bytes, so the scratch has to fit inLen and not just the picture.
    if (m_dwSrcCopySize < inLen) {
      delete[] m_pSrcCopy;
      m_pSrcCopy = new unsigned char[inLen];
      m_dwSrcCopySize = inLen;
    }
    memcpy(m_pSrcCopy, in, inLen);
    source = m_pSrcCopy;
  }
  uint8_t* planes[4];
  int lines[4];
  // The input must be packed with no row padding, planes one after another; a caller with padded
  // rows needs the overload that takes line sizes.
  if (av_image_fill_arrays(planes, lines, source, static_cast<AVPixelFormat>(m_srcPixelFormat), m_wSrcWidth,
                           m_wSrcHeight, 1) < 0)
    return kFailed;
  ucvideoframe picture;
  for (int i = 0; i < 4; ++i) {
    picture.data[i] = planes[i];
    picture.linesize[i] = lines[i];
  }
  if (Scale(picture) < 0) return kFailed;
  out = m_pOutBuffer;
  outLen = static_cast<DWORD>(m_iOutSize);
  return 0;
}

CUcVideoColorZoom420To565::CUcVideoColorZoom420To565() { BuildTables(); }

CUcVideoColorZoom420To565::~CUcVideoColorZoom420To565() {
  delete[] m_pBuffer;
  LOG_THIS_INFO("CUcVideoColorZoomWrapper ~~~~CUcVideoColorZoom420To565");
}

// Fills the tables that let Convert work with lookups and integer sums. The chroma tables are
// centred on 128, which adds nothing, and the casts cut toward zero: Cb 255 adds 127 * 1.772 = 225
// to blue, and Cb 0 takes 226 away.
void CUcVideoColorZoom420To565::BuildTables() {
  if (m_nBuilt > 0) return;
  ++m_nBuilt;
  for (int i = 0; i < 256; ++i) {
    int c = i - 128;
    m_pUB[i] = static_cast<int>(c * 1.772);
    m_pUG[i] = static_cast<int>(c * 0.34414);
    m_pVG[i] = static_cast<int>(c * 0.71414);
    m_pVR[i] = static_cast<int>(c * 1.402);
  }
  // The pack tables clamp as well as shift, so Convert needs no range checks. Their pointers sit
  // 256 entries into the arrays, which makes negative indexes valid. Blue has the widest reach,
  // from 0 - 226 = -226 to 255 + 225 = 480, inside -256..511; a larger chroma factor would have to
  // be checked against these bounds.
  for (int v = -256; v < 512; ++v) {
    m_pR[v] = v < 0 ? 0 : v > 255 ? 0xF800 : (v & 0xF8) << 8;
    m_pG[v] = v < 0 ? 0 : v > 255 ? 0x07E0 : (v & 0xFC) << 3;
    m_pB[v] = v < 0 ? 0 : v > 255 ? 0x1F : v >> 3;
  }
}

// Only the source size sets up this converter; the target size is just logged, as the output has
// the source's size. m_bReady stays false on a refused size, and the conversions then fail.
int CUcVideoColorZoom420To565::Init(WORD srcWidth, WORD srcHeight, UCPixFmt, int dstWidth, int dstHeight, UCPixFmt,
                                    BOOL, BOOL) {
  LOG_THIS_INFO("CUcVideoColorZoomWrapper CUcVideoColorZoom420To565 srcw " << srcWidth << " srch " << srcHeight
                                                                           << " outw " << dstWidth << " outh "
                                                                           << dstHeight << " m_iBufferSize "
                                                                           << m_iBufferSize);
  m_nWidth = srcWidth;
  m_nHeight = srcHeight;
  m_bReady = false;
  // Computed in 64 bits, since two 16-bit sides times 5 can overflow an int. The limit allows
  // 5400000 pixels: 1920 by 1080 gives 10368000 and passes, 3840 by 2160 gives 41472000 and is
  // refused.
  int64_t size = static_cast<int64_t>(m_nWidth) * m_nHeight * 5;
  if (size == 0 || size > 27000000) return kFailed;
  // The buffer is kept when the byte count is the same, even if the shape differs, as from 640 by
  // 480 to 480 by 640.
  if (size != m_iBufferSize) {
    delete[] m_pBuffer;
    m_pBuffer = new unsigned char[size];
    m_iBufferSize = static_cast<int>(size);
  }
  m_bReady = true;
  return 0;
}

// Walks the picture in blocks of two by two pixels, which share one Cb and one Cr sample. Both
// chroma planes are read with the same pitch.
void CUcVideoColorZoom420To565::Convert(const uint8_t* y, const uint8_t* u, const uint8_t* v, int yPitch,
                                        int cPitch) {
  uint32_t* out = reinterpret_cast<uint32_t*>(m_pBuffer);
  const int pairs = m_nWidth / 2;
  for (int row = 0; row < m_nHeight / 2; ++row) {
    const uint8_t* y0 = y + static_cast<ptrdiff_t>(2 * row) * yPitch;
    const uint8_t* y1 = y0 + yPitch;
    const uint8_t* ur = u + static_cast<ptrdiff_t>(row) * cPitch;
    const uint8_t* vr = v + static_cast<ptrdiff_t>(row) * cPitch;
    // Rows are width pixels long: a row pair of an odd width does not start on a word.
    uint16_t* o0 = reinterpret_cast<uint16_t*>(m_pBuffer) + static_cast<ptrdiff_t>(2 * row) * m_nWidth;
    uint16_t* o1 = o0 + m_nWidth;
    for (int j = 0; j < pairs; ++j) {
      int ub = m_pUB[ur[j]];
      int ug = m_pUG[ur[j]];
      int vg = m_pVG[vr[j]];
      int rr = m_pVR[vr[j]];
      // The three fields occupy separate bits, so adding them is the same as combining them with
      // OR. For luma 100, Cb 128 and Cr 255, red is 278 and clamps to 0xF800, green is 100 - 90 =
      // 10 and gives 0x40, blue gives 0x0C: the pixel is 0xF84C.
      auto pixel = [&](int luma) {
        return static_cast<uint16_t>(m_pR[luma + rr] + m_pG[luma - ug - vg] + m_pB[luma + ub]);
      };
      // The left pixel takes the low half of the word, which comes first in memory on a
      // little-endian machine.
      uint32_t top = pixel(y0[2 * j]) | (static_cast<uint32_t>(pixel(y0[2 * j + 1])) << 16);
      uint32_t bottom = pixel(y1[2 * j]) | (static_cast<uint32_t>(pixel(y1[2 * j + 1])) << 16);
      // memcpy because the address may not be a multiple of four: at width 101 the lower row
      // starts 202 bytes after the upper one.
      memcpy(o0 + 2 * j, &top, 4);
      memcpy(o1 + 2 * j, &bottom, 4);
    }
  }
  (void)out;
}

// Sets only plane 0 of the caller's frame; its other planes keep what they held. The V plane is
// read with linesize[1], so its rows must be spaced like those of U.
int CUcVideoColorZoom420To565::ConvertColorSpace(ucvideoframe in, ucvideoframe*& out) {
  if (!m_bReady || !out || !in.data[0] || !in.data[1] || !in.data[2]) return kFailed;
  Convert(in.data[0], in.data[1], in.data[2], in.linesize[0], in.linesize[1]);
  out->data[0] = m_pBuffer;
  out->linesize[0] = m_nWidth * 2;
  return 0;
}

int CUcVideoColorZoom420To565::ConvertColorSpace(ucvideoframe in, LPBYTE& out, DWORD& outLen) {
  if (!m_bReady || !in.data[0] || !in.data[1] || !in.data[2]) return kFailed;
  Convert(in.data[0], in.data[1], in.data[2], in.linesize[0], in.linesize[1]);
  out = m_pBuffer;
  outLen = static_cast<DWORD>(m_nWidth * m_nHeight * 2);
  return 0;
}

int CUcVideoColorZoom420To565::ConvertColorSpace(LPBYTE in, DWORD inLen, LPBYTE& out, DWORD& outLen) {
  if (!m_bReady || !in) return kFailed;
  const int64_t area = static_cast<int64_t>(m_nWidth) * m_nHeight;
  if (inLen < area * 3 / 2) return kFailed;
  // The planes follow each other as Y, U, V. For 640 by 480 the area is 307200, U starts there, V
  // starts at 384000, and the input needs at least 460800 bytes.
  Convert(in, in + area, in + area * 5 / 4, m_nWidth, m_nWidth / 2);
  out = m_pBuffer;
  outLen = static_cast<DWORD>(area * 2);
  return 0;
}

CUcVideoColorZoomWrapper::CUcVideoColorZoomWrapper() {
  LOG_THIS_INFO("CUcVideoColorZoomWrapper::CUcVideoColorZoomWrapper()");
}

CUcVideoColorZoomWrapper::~CUcVideoColorZoomWrapper() { Release(); }

// The interface's destructor is protected and not virtual, so the converter must be deleted as its
// concrete type, which m_bNormal records. The flag therefore has to be set together with the
// pointer.
void CUcVideoColorZoomWrapper::Release() {
  if (!m_pColorSpace) return;
  if (m_bNormal)
    delete static_cast<CUcVideoColorZoom*>(m_pColorSpace);
  else
    delete static_cast<CUcVideoColorZoom420To565*>(m_pColorSpace);
  m_pColorSpace = nullptr;
}

int CUcVideoColorZoomWrapper::Init(WORD srcWidth, WORD srcHeight, UCPixFmt srcFormat, int dstWidth, int dstHeight,
                                   UCPixFmt dstFormat, BOOL flip, BOOL bReserved) {
  Release();
  // All four conditions are needed: the 5:6:5 converter cannot scale and does not look at the
  // formats it is given. RGB565 at another size goes to the swscale converter.
  if (srcWidth == dstWidth && srcFormat == UCPIXFMT_I420 && srcHeight == dstHeight && dstFormat == UCPIXFMT_RGB565) {
    LOG_THIS_INFO("CUcVideoColorZoomWrapper create 565");
    m_pColorSpace = new CUcVideoColorZoom420To565();
    m_bNormal = 0;
  } else {
    m_pColorSpace = new CUcVideoColorZoom();
    m_bNormal = 1;
    LOG_THIS_INFO("CUcVideoColorZoomWrapper create normal srcw "
                  << srcWidth << " srch " << srcHeight << " neww " << dstWidth << " newh " << dstHeight << " inColor "
                  << static_cast<int>(srcFormat) << " outColur " << static_cast<int>(dstFormat)
                  << ",m_pColorSpace=" << static_cast<void*>(m_pColorSpace));
  }
  // A converter whose Init fails is kept, and its own checks then refuse the conversions until the
  // next Init replaces it.
  return m_pColorSpace->Init(srcWidth, srcHeight, srcFormat, dstWidth, dstHeight, dstFormat, flip, bReserved);
}

int CUcVideoColorZoomWrapper::CleanBuffer() { return m_pColorSpace ? m_pColorSpace->CleanBuffer() : kFailed; }

int CUcVideoColorZoomWrapper::ConvertColorSpace(ucvideoframe in, ucvideoframe*& out) {
  return m_pColorSpace ? m_pColorSpace->ConvertColorSpace(in, out) : kFailed;
}

int CUcVideoColorZoomWrapper::ConvertColorSpace(ucvideoframe in, LPBYTE& out, DWORD& outLen) {
  return m_pColorSpace ? m_pColorSpace->ConvertColorSpace(in, out, outLen) : kFailed;
}

int CUcVideoColorZoomWrapper::ConvertColorSpace(LPBYTE in, DWORD inLen, LPBYTE& out, DWORD& outLen) {
  return m_pColorSpace ? m_pColorSpace->ConvertColorSpace(in, inLen, out, outLen) : kFailed;
}

int CUcVideoColorZoomWrapper::Swscale(ucvideoframe in, ucvideoframe*& out) {
  return m_pColorSpace ? m_pColorSpace->Swscale(in, out) : kFailed;
}

int bmp_write(unsigned char* data, int width, int height, char* name) {
  // 123 characters, the four of ".bmp" and the final zero fill the 128 bytes of path exactly, so
  // the name is never cut.
  if (!name || strlen(name) > 123 || !data || width < 0 || height < 0) return -1;
  char path[128];
  snprintf(path, sizeof(path), "%s.bmp", name);
  FILE* file = fopen(path, "wb");
  if (!file) return -1;
  unsigned char header[54] = {'B', 'M'};
  // The header's numbers are little-endian; writing them byte by byte gives that order on any
  // machine.
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  const uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3;
  // The file size counts the header too: 320 by 240 has 230400 bytes of pixels and writes 230454
  // here.
  put32(2, bytes + 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  // A positive height means the rows run bottom-up, so the first row of data is shown at the
  // bottom.
  put32(22, static_cast<uint32_t>(height));
  header[26] = 1;
  header[28] = 24;
  fwrite(header, 1, sizeof(header), file);
  fwrite(data, 1, bytes, file);
  fclose(file);
  return 0;
}

IColorSpaceZoom* CreateColorSpaceZoom() { return new CUcVideoColorZoomWrapper(); }

int DestoryColorSpaceZoom(IColorSpaceZoom* zoom) {
  // The cast holds only for objects from CreateColorSpaceZoom; a converter made directly must not
  // be passed here.
  delete static_cast<CUcVideoColorZoomWrapper*>(zoom);
  return 0;
}
