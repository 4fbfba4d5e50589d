// SPSParser: reads an H.264 sequence parameter set bit by bit (Exp-Golomb codes): its ID, the
// picture size less the cropping window, and the reference frames it asks for.
#include "engine/media/kernel/h264_decoder.h"

namespace {
const unsigned int kMaxSpsId = 31;
}  // namespace

unsigned int SPSParser::_bs_read(int n) {
  unsigned int value = 0;
  for (int i = 0; i < n && i < 32; ++i) {
    unsigned int bit = 0;
    if (m_pCur < m_pEnd) {
      bit = (*m_pCur >> (m_nLeft - 1)) & 1;
      if (--m_nLeft == 0) {
        ++m_pCur;
        m_nLeft = 8;
      }
    }
    value = (value << 1) | bit;
  }
  return value;
}

void SPSParser::_bs_skip(int n) {
  for (int i = 0; i < n && m_pCur < m_pEnd; ++i) {
    if (--m_nLeft == 0) {
      ++m_pCur;
      m_nLeft = 8;
    }
  }
}

unsigned int SPSParser::_bs_read_ue() {
  int zeros = 0;
  while (m_pCur < m_pEnd && zeros < 32 && _bs_read(1) == 0) ++zeros;
  if (zeros == 0) return 0;
  // 32 zeros encode values past 32 bits, which no syntax element takes: they read as the
  // largest value, out of every element's range.
  const uint64_t value = (1ull << zeros) - 1 + _bs_read(zeros);
  return value > UINT32_MAX ? UINT32_MAX : static_cast<unsigned int>(value);
}

bool SPSParser::_scaling_list(int, int size, int) {
  int last = 8;
  int next = 8;
  for (int j = 0; j < size; ++j) {
    if (next != 0) {
      // se(v), read with the unsigned reader and mapped back; delta_scale lies in -128..127.
      const int64_t code = _bs_read_ue();
      const int64_t delta = (code & 1) ? (code + 1) / 2 : -(code / 2);
      if (delta < -128 || delta > 127) return false;
      next = (last + static_cast<int>(delta) + 256) % 256;
    }
    last = next == 0 ? last : next;
  }
  return true;
}

int SPSParser::_parse_sps(int* width, int* height) {
  if (m_nLength < 2) return -1;
  const unsigned char* p = m_pStart;
  if (p[0] == 0 && p[1] == 0) {
    if (m_nLength < 5 || p[2] != 0 || p[3] != 1) return -1;
    if ((p[4] & 0x1F) != 7) return -2;
    m_pCur = p + 5;
  } else {
    if (((p[0] << 8) | p[1]) < 4) return -1;
    if ((p[0] & 0x1F) != 7) return -2;
    m_pCur = p + 1;
  }
  m_nLeft = 8;
  unsigned int profile = _bs_read(8);
  _bs_skip(3 + 5);
  _bs_read(8);  // level
  const unsigned int id = _bs_read_ue();
  if (id > kMaxSpsId) return -1;
  unsigned int chroma = 1;  // 4:2:0 unless the high profiles say otherwise
  bool separatePlanes = false;
  if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 || profile == 83 ||
      profile == 86 || profile == 118 || profile == 128 || profile == 138 || profile == 144) {
    chroma = _bs_read_ue();
    if (chroma > 3) return -1;
    if (chroma == 3) separatePlanes = _bs_read(1) != 0;
    _bs_read_ue();
    _bs_read_ue();
    _bs_read(1);
    if (_bs_read(1)) {
      int lists = chroma == 3 ? 12 : 8;
      for (int i = 0; i < lists; ++i)
        if (_bs_read(1) && !_scaling_list(i, i < 6 ? 16 : 64, 0)) return -1;
    }
  }
  _bs_read_ue();  // log2_max_frame_num_minus4
  unsigned int pocType = _bs_read_ue();
  if (pocType == 0) {
    _bs_read_ue();
  } else if (pocType == 1) {
    _bs_read(1);
    _bs_read_ue();
    _bs_read_ue();
    unsigned int cycle = _bs_read_ue();
    for (unsigned int i = 0; i < cycle && i < 256; ++i) _bs_read_ue();
  } else if (pocType > 2) {
    return -1;
  }
  const unsigned int refFrames = _bs_read_ue();
  _bs_read(1);
  const uint64_t mbs = _bs_read_ue();
  const uint64_t maps = _bs_read_ue();
  const unsigned int frameMbsOnly = _bs_read(1);
  // Sides are handed out as int: a frame wider or taller than that is no stream's.
  if (mbs >= INT32_MAX / 16 || maps >= INT32_MAX / 32) return -1;
  if (!frameMbsOnly) _bs_read(1);  // mb_adaptive_frame_field_flag
  _bs_read(1);                     // direct_8x8_inference_flag
  // The picture is the coded frame less its cropping window, counted in the standard's crop
  // units: chroma samples horizontally, and chroma rows of a frame or field pair vertically.
  uint64_t w = 16 * (mbs + 1);
  uint64_t h = 16 * (maps + 1) * (frameMbsOnly ? 1 : 2);
  if (_bs_read(1)) {
    const uint64_t left = _bs_read_ue(), right = _bs_read_ue(), top = _bs_read_ue(), bottom = _bs_read_ue();
    const bool subsampled = chroma != 0 && !separatePlanes;
    const uint64_t unitX = subsampled && chroma != 3 ? 2 : 1;
    const uint64_t unitY = (subsampled && chroma == 1 ? 2 : 1) * (frameMbsOnly ? 1 : 2);
    const uint64_t cropX = unitX * (left + right), cropY = unitY * (top + bottom);
    // A window as large as the frame is no picture: the frame's own size stands.
    if (cropX < w && cropY < h) {
      w -= cropX;
      h -= cropY;
    }
  }
  m_nRefFrames = refFrames;
  m_nCodedWidth = static_cast<int>(16 * (mbs + 1));
  m_nCodedHeight = static_cast<int>(16 * (maps + 1) * (frameMbsOnly ? 1 : 2));
  if (width) *width = static_cast<int>(w);
  if (height) *height = static_cast<int>(h);
  return static_cast<int>(id);
}
