// PreEncodedSource: H.264 made by ffmpeg with libx264 (testsrc2 through Make, or any Annex B
// file), split into the units a capture source that encodes itself hands on: pixel format 2000
// for the parameter sets (SPS and PPS, each behind a 4-byte start code), 2001 for an IDR slice,
// 2002 for any other slice, each unit behind 00 00 00 01. Also the stream as ffmpeg wrote it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane_test {

class PreEncodedSource {
 public:
  struct Unit {
    int format = 0;  // 2000, 2001 or 2002
    std::vector<uint8_t> bytes;
  };
  struct Picture {
    bool key = false;
    std::vector<Unit> units;  // the parameter sets first on a key picture, then its slices
  };

  PreEncodedSource() = default;
  // Reads an Annex B stream (ffmpeg's "-f h264"), its picture size from its first sequence
  // parameter set. A file that cannot be read or holds no decodable pictures leaves the source
  // empty (Ok() false) with Error() saying why.
  explicit PreEncodedSource(const std::string& path);

  // Runs ffmpeg (it must be on the path); false when it fails.
  bool Make(int width, int height, int frames, int keyInterval, int fps = 15);
  bool Ok() const { return !m_pictures.empty(); }
  const std::vector<Picture>& Pictures() const { return m_pictures; }
  const std::vector<uint8_t>& AnnexB() const { return m_annexB; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const std::string& Error() const { return m_error; }

  // The NAL units of an Annex B stream, without start codes.
  static std::vector<std::vector<uint8_t>> NalUnits(const std::vector<uint8_t>& annexB);
  // The picture size a sequence parameter set (a NAL unit without start code) gives; false
  // when it is cut short or malformed.
  static bool SizeOfSps(const std::vector<uint8_t>& sps, int& width, int& height);

 private:
  // Splits m_annexB into pictures; false (with m_error) when it holds none.
  bool Split();

  std::vector<Picture> m_pictures;
  std::vector<uint8_t> m_annexB;
  int m_width = 0, m_height = 0;
  std::string m_error;
};

}  // namespace corvane_test
