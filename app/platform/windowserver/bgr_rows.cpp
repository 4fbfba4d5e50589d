#include "app/platform/windowserver/bgr_rows.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {
namespace {

inline uchar lifted(uint32_t byte) { return static_cast<uchar>(byte | (byte == 0)); }

// The rows are read unseen by ThreadSanitizer: a picture scaled by Qt was written by Qt's own
// pooled threads, whose hand-over TSan cannot see inside the uninstrumented library, so every
// pixel read here was reported (and suppressed) one by one, a hundred times slower.
#define PELTRIX_ROWS_UNSEEN __attribute__((no_sanitize("thread")))

// From pixel `from` on, one at a time; translucent premultiplied pixels unpremultiplied.
PELTRIX_ROWS_UNSEEN void tail(const uchar* pixels, int from, int count, bool premultiplied, uchar* out) {
  for (int i = from; i < count; ++i) {
    QRgb p;
    memcpy(&p, pixels + i * 4, 4);
    if (premultiplied && qAlpha(p) != 255) p = qUnpremultiply(p);
    out[i * 3] = lifted(qBlue(p));
    out[i * 3 + 1] = lifted(qGreen(p));
    out[i * 3 + 2] = lifted(qRed(p));
  }
}

#if defined(__x86_64__)
// Four pixels a step: one shuffle packs B G R of each, a compare raises the zero bytes. A step
// with a translucent pixel (premultiplied pictures only) goes the one-at-a-time way.
__attribute__((target("ssse3"))) PELTRIX_ROWS_UNSEEN void rowsSsse3(const uchar* pixels, int count, bool premultiplied, uchar* out) {
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i * 4));
    if (premultiplied && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alpha), alpha)) != 0xFFFF) {
      tail(pixels, i, i + 4, true, out);
      continue;
    }
    __m128i bgr = _mm_shuffle_epi8(p, pack);
    bgr = _mm_or_si128(bgr, _mm_and_si128(_mm_cmpeq_epi8(bgr, zero), one));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 3), bgr);
    const int rest = _mm_cvtsi128_si32(_mm_srli_si128(bgr, 8));
    memcpy(out + i * 3 + 8, &rest, 4);
  }
  tail(pixels, i, count, premultiplied, out);
}

bool hasSsse3() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}
#endif

}  // namespace

bool bgrRowsRead(QImage::Format format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

PELTRIX_ROWS_UNSEEN void bgrRowOfPixels(const uchar* pixels, int count, QImage::Format format, uchar* out) {
  const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
#if defined(__x86_64__)
  if (hasSsse3()) return rowsSsse3(pixels, count, premultiplied, out);
#endif
  tail(pixels, 0, count, premultiplied, out);
}

void opaqueRowOfPixels(const uchar* in, int count, uchar* out) {
  int x = 0;
#if defined(__x86_64__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= count; x += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_or_si128(p, alpha));
  }
#endif
  for (; x < count; ++x) {
    uint32_t p;
    memcpy(&p, in + x * 4, 4);
    p |= 0xFF000000u;
    memcpy(out + x * 4, &p, 4);
  }
}

}  // namespace platform
