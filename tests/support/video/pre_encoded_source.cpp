#include "tests/support/video/pre_encoded_source.h"

#include <fstream>
#include <iterator>

#include "tools/media_interop/run_program.h"

namespace corvane_test {

std::vector<std::vector<uint8_t>> PreEncodedSource::NalUnits(const std::vector<uint8_t>& s) {
  std::vector<std::vector<uint8_t>> units;
  size_t i = 0, start = std::string::npos;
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

bool PreEncodedSource::Make(int width, int height, int frames, int keyInterval, int fps) {
  m_pictures.clear();
  m_width = width;
  m_height = height;
  media_interop::TempDir dir;
  const std::string out = dir.File("source.h264");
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
  const std::vector<uint8_t> start = {0, 0, 0, 1};
  std::vector<uint8_t> parameterSets;
  for (const std::vector<uint8_t>& nal : NalUnits(m_annexB)) {
    if (nal.empty()) continue;
    const int type = nal[0] & 0x1F;
    if (type == 7 || type == 8) {
      if (type == 7) parameterSets.clear();
      parameterSets.insert(parameterSets.end(), start.begin(), start.end());
      parameterSets.insert(parameterSets.end(), nal.begin(), nal.end());
      continue;
    }
    if (type != 1 && type != 5) continue;
    Picture picture;
    picture.key = type == 5;
    if (picture.key) picture.units.push_back({2000, parameterSets});
    Unit slice{type == 5 ? 2001 : 2002, start};
    slice.bytes.insert(slice.bytes.end(), nal.begin(), nal.end());
    picture.units.push_back(slice);
    m_pictures.push_back(picture);
  }
  if (m_pictures.empty()) m_error = "no pictures in ffmpeg's stream";
  return !m_pictures.empty();
}

}  // namespace corvane_test
