/*
 * Turns an H.264 Annex B byte stream, read from a file or freshly encoded by ffmpeg, into pictures
 * made of units a capture source would push. The path constructor and Make both fill m_annexB and
 * then call Split, which cuts it up with NalUnits, takes the picture size from the first SPS
 * through SizeOfSps and groups slices into pictures. Header fields are read by a BitReader over
 * bytes that Rbsp has unescaped; its bad flag is never cleared, so a parser can read many fields
 * before testing it. A failed Split leaves no pictures and a reason in m_error.
 */
#include "tests/support/video/pre_encoded_source.h"

#include <fstream>
#include <iterator>

#include "tools/media_interop/run_program.h"

namespace corvane_test {

namespace {

// Exp-Golomb and plain bits of an RBSP (emulation prevention bytes removed); every read past
// the end sets bad.
class BitReader {
 public:
  explicit BitReader(std::vector<uint8_t> rbsp) : m_bytes(std::move(rbsp)) {}
  // Most significant bit first. Bits(0) gives 0, which Ue needs for its shortest code, a lone 1.
  uint32_t Bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | Bit();
    return v;
  }
  uint32_t Bit() {
    if (m_at >= m_bytes.size() * 8) {
      bad = true;
      return 0;
    }
    // Bits count from the top of each byte: m_at 10 reads byte 1 shifted right by 5.
    const uint32_t b = (m_bytes[m_at / 8] >> (7 - m_at % 8)) & 1;
    ++m_at;
    return b;
  }
  // Counts the zeros before the first 1, then reads that many more bits: 00101 has two zeros, so
  // the value is 4 - 1 + 1 = 4. The limit of 31 zeros keeps the result within 32 bits.
  uint32_t Ue() {
    int zeros = 0;
    while (!bad && Bit() == 0)
      if (++zeros > 31) bad = true;
    if (bad) return 0;
    return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + Bits(zeros));
  }
  // Unsigned codes alternate in sign: 0, 1, 2, 3, 4 become 0, 1, -1, 2, -2.
  int32_t Se() {
    const uint32_t k = Ue();
    return (k & 1) ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
  }
  bool bad = false;

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_at = 0;
};

// The RBSP of a NAL unit from its byte at `from` on: 00 00 03 loses its 03.
std::vector<uint8_t> Rbsp(const std::vector<uint8_t>& nal, size_t from) {
  std::vector<uint8_t> out;
  int zeros = 0;
  for (size_t i = from; i < nal.size(); ++i) {
    if (zeros >= 2 && nal[i] == 3) {
      // The count starts again after a dropped 03, so 00 00 03 00 00 03 loses both.
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    out.push_back(nal[i]);
  }
  return out;
}

// The values are thrown away, but they decide how many codes the list holds: once next is 0 no
// more are read. A first delta of -8 gives (8 - 8 + 256) % 256 = 0, so that list is one code long.
void SkipScalingList(BitReader& r, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && !r.bad; ++j) {
    if (next != 0) next = (last + r.Se() + 256) % 256;
    last = next == 0 ? last : next;
  }
}

}  // namespace

// Cuts at each 00 00 01 and drops what comes before the first. The extra zero of a 4-byte start
// code looks like a trailing zero of the unit before it, and close strips it. Two start codes in a
// row give an empty unit, which callers must expect.
std::vector<std::vector<uint8_t>> PreEncodedSource::NalUnits(const std::vector<uint8_t>& s) {
  std::vector<std::vector<uint8_t>> units;
  size_t i = 0, start = std::string::npos;
  // No NAL unit ends in a zero byte, so stripping zeros loses no payload; the end > start test
  // stops it at the start code.
  auto close = [&](size_t end) {
    while (end > start && s[end - 1] == 0) --end;
    units.emplace_back(s.begin() + static_cast<long>(start), s.begin() + static_cast<long>(end));
  };
  while (i + 3 <= s.size()) {
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
      if (start != std::string::npos) close(i);
      i += 3;
      start = i;
    } else {
      ++i;
    }
  }
  if (start != std::string::npos && start < s.size()) close(s.size());
  return units;
}

// Each field's position depends on the ones before it, so unused fields must still be read, in
// stream order. On false, width and height are left as they were.
bool PreEncodedSource::SizeOfSps(const std::vector<uint8_t>& sps, int& width, int& height) {
  if (sps.size() < 4 || (sps[0] & 0x1F) != 7) return false;
  BitReader r(Rbsp(sps, 1));
  const uint32_t profile = r.Bits(8);
  r.Bits(16);  // constraint flags, level
  r.Ue();      // seq_parameter_set_id
  // Profiles outside the list below do not carry the field, and 4:2:0 (1) applies to them.
  uint32_t chroma = 1;
  if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 || profile == 83 ||
      profile == 86 || profile == 118 || profile == 128 || profile == 138 || profile == 139 || profile == 134 ||
      profile == 135) {
    chroma = r.Ue();
    if (chroma > 3) return false;
    if (chroma == 3) r.Bit();  // separate_colour_plane_flag
    r.Ue();                    // bit depths
    r.Ue();
    r.Bit();  // qpprime_y_zero_transform_bypass_flag
    if (r.Bit()) {
      for (int i = 0; i < (chroma == 3 ? 12 : 8) && !r.bad; ++i)
        if (r.Bit()) SkipScalingList(r, i < 6 ? 16 : 64);
    }
  }
  r.Ue();  // log2_max_frame_num_minus4
  const uint32_t pocType = r.Ue();
  if (pocType == 0) {
    r.Ue();
  } else if (pocType == 1) {
    r.Bit();
    r.Se();
    r.Se();
    const uint32_t cycle = r.Ue();
    if (cycle > 255) return false;
    for (uint32_t i = 0; i < cycle && !r.bad; ++i) r.Se();
  } else if (pocType != 2) {
    return false;
  }
  r.Ue();   // max_num_ref_frames
  r.Bit();  // gaps_in_frame_num_value_allowed_flag
  const uint32_t mbsWide = r.Ue() + 1, unitsHigh = r.Ue() + 1;
  const uint32_t frameMbsOnly = r.Bit();
  // This bit is present only when the stream may hold field macroblocks.
  if (!frameMbsOnly) r.Bit();
  r.Bit();  // direct_8x8_inference_flag
  uint32_t left = 0, right = 0, top = 0, bottom = 0;
  if (r.Bit()) {
    left = r.Ue();
    right = r.Ue();
    top = r.Ue();
    bottom = r.Ue();
  }
  // A read past the end anywhere above is caught here. The limits, 1024 * 16 = 16384 pixels, also
  // keep the products below small.
  if (r.bad || mbsWide > 1024 || unitsHigh > 1024) return false;
  // Crop offsets count chroma samples, and field pairs double the vertical step. A 4:2:0 frame of
  // 120 by 68 macroblocks with bottom 4 is 1920 wide and 68 * 16 - 2 * 4 = 1080 high.
  const long cropX = (chroma == 1 || chroma == 2) ? 2 : 1;
  const long cropY = (chroma == 1 ? 2 : 1) * (2 - static_cast<long>(frameMbsOnly));
  const long w = static_cast<long>(mbsWide) * 16 - cropX * (static_cast<long>(left) + right);
  const long h = (2 - static_cast<long>(frameMbsOnly)) * static_cast<long>(unitsHigh) * 16 -
                 cropY * (static_cast<long>(top) + bottom);
  if (w <= 0 || h <= 0) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

PreEncodedSource::PreEncodedSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    m_error = "cannot read " + path;
    return;
  }
  m_annexB.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Split has put its reason in m_error by now; the path goes in front of it.
  if (!Split()) m_error = path + ": " + m_error;
}

bool PreEncodedSource::Make(int width, int height, int frames, int keyInterval, int fps) {
  // Cleared before ffmpeg runs, so a failed run leaves Ok() false instead of keeping the earlier
  // pictures.
  m_pictures.clear();
  m_width = width;
  m_height = height;
  media_interop::TempDir dir;
  const std::string out = dir.File("source.h264");
  // Equal keyint and min-keyint without scene cuts put key pictures at fixed places: with
  // keyInterval 10, pictures 0, 10, 20. One slice a frame and no B frames keep one slice per
  // picture, in display order.
  media_interop::ProgramResult r = media_interop::RunProgram(
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
       "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=" + std::to_string(fps),
       "-frames:v", std::to_string(frames), "-c:v", "libx264", "-profile:v", "baseline", "-pix_fmt", "yuv420p",
       "-threads", "1", "-x264-params",
       "keyint=" + std::to_string(keyInterval) + ":min-keyint=" + std::to_string(keyInterval) +
           ":scenecut=0:slices=1:ref=1:bframes=0",
       "-f", "h264", out});
  if (r.status != 0) {
    m_error = r.err;
    return false;
  }
  std::ifstream in(out, std::ios::binary);
  m_annexB.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return Split();
}

bool PreEncodedSource::Split() {
  m_pictures.clear();
  const std::vector<uint8_t> start = {0, 0, 0, 1};
  std::vector<uint8_t> parameterSets;
  bool sized = false;
  // Drops pictures already split, so an error halfway through the stream still leaves Ok() false.
  auto fail = [this](const char* why) {
    m_pictures.clear();
    m_error = why;
    return false;
  };
  const std::vector<std::vector<uint8_t>> nals = NalUnits(m_annexB);
  if (nals.empty()) return fail("no H.264 start codes: not an Annex B stream");
  for (const std::vector<uint8_t>& nal : nals) {
    if (nal.empty()) continue;
    const int type = nal[0] & 0x1F;
    if (type == 7 || type == 8) {
      if (type == 7) {
        int w = 0, h = 0;
        if (!SizeOfSps(nal, w, h)) return fail("a malformed sequence parameter set");
        // Only the first SPS sets the size; later ones are still checked for being well formed.
        if (!sized) m_width = w, m_height = h;
        sized = true;
        // A new SPS starts the collection over, so sets repeated before each IDR picture do not
        // pile up.
        parameterSets.clear();
      }
      parameterSets.insert(parameterSets.end(), start.begin(), start.end());
      parameterSets.insert(parameterSets.end(), nal.begin(), nal.end());
      continue;
    }
    if (type != 1 && type != 5) continue;
    // A picture's first slice starts at macroblock 0; later slices join the picture before.
    BitReader header(Rbsp(nal, 1));
    const uint32_t firstMb = header.Ue();
    if (header.bad) return fail("a slice without a header");
    // The second test opens a picture even for a slice from the middle of one, so back() below
    // never meets an empty list.
    if (firstMb == 0 || m_pictures.empty()) {
      Picture picture;
      picture.key = type == 5;
      if (m_pictures.empty() && !picture.key) return fail("the stream does not start with an IDR picture");
      if (picture.key) {
        if (parameterSets.empty()) return fail("an IDR picture before any sequence and picture parameter sets");
        // All sets travel in one unit. They are kept afterwards, so an IDR picture without sets of
        // its own gets the last ones again.
        picture.units.push_back({2000, parameterSets});
      }
      m_pictures.push_back(picture);
    }
    Unit slice{type == 5 ? 2001 : 2002, start};
    slice.bytes.insert(slice.bytes.end(), nal.begin(), nal.end());
    m_pictures.back().units.push_back(slice);
  }
  if (m_pictures.empty()) return fail("no pictures in the stream");
  return true;
}

}  // namespace corvane_test
