// PreEncodedSource read from H.264 files that ffmpeg's libx264 made of marks_y4m's frames: the
// pictures, reassembled, decode in ffmpeg to the very frames, counters and all; a file that is
// no usable stream leaves the source empty and says why.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/video/pre_encoded_source.h"
#include "tests/support/video/synthetic_camera.h"
#include "tools/media_interop/require_program.h"

namespace {

using corvane_test::PreEncodedSource;
using Bytes = std::vector<uint8_t>;

// One test stream's shape. frames doubles as the frame rate, since Make asks for one second of
// video, and keyInterval is both the longest and the shortest distance between key pictures.
struct Stream {
  int width, height, frames, keyInterval, slices;
};

class PreEncodedSourceAgainstFfmpeg : public ::testing::Test {
 protected:
  // An Annex B file of marks_y4m frames (counters from base on), made as the meeting tests make
  // their cameras' streams; "" when a program failed.
  std::string Make(const Stream& s, int base) {
    // Both names are fixed, so a second Make in the same test overwrites the first stream; a
    // caller has to be done with one path before asking for the next.
    const std::string y4m = m_dir.File("marks.y4m"), out = m_dir.File("marks.h264");
    media_interop::ProgramResult marks = media_interop::RunProgram(
        {"python3", MARKS_Y4M, "--width", std::to_string(s.width), "--height", std::to_string(s.height), "--fps",
         std::to_string(s.frames), "--seconds", "1", "--base", std::to_string(base)});
    if (marks.status != 0) return "";
    Write(y4m, Bytes(marks.out.begin(), marks.out.end()));
    // Equal keyint and min-keyint with scenecut off put key pictures at exact multiples: 20 frames
    // at interval 8 give keys at 0, 8 and 16. Baseline has no B-frames, so file order is display
    // order, which the per-index checks rely on.
    media_interop::ProgramResult r = media_interop::RunProgram(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", y4m, "-c:v", "libx264", "-profile:v",
         "baseline", "-threads", "1", "-x264-params",
         "keyint=" + std::to_string(s.keyInterval) + ":min-keyint=" + std::to_string(s.keyInterval) +
             ":scenecut=0:slices=" + std::to_string(s.slices),
         "-f", "h264", out});
    return r.status == 0 ? out : "";
  }
  std::string File(const std::string& name, const Bytes& bytes) {
    const std::string path = m_dir.File(name);
    Write(path, bytes);
    return path;
  }
  static void Write(const std::string& path, const Bytes& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on file before a
    // program or a PreEncodedSource opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  media_interop::TempDir m_dir;
};

// The low five bits of a NAL unit's first byte are its type: 0x67 gives 7, a sequence parameter
// set. An empty unit is listed as -1 and so still shows up in a comparison.
std::vector<int> TypesOf(const Bytes& annexB) {
  std::vector<int> types;
  for (const Bytes& nal : PreEncodedSource::NalUnits(annexB)) types.push_back(nal.empty() ? -1 : nal[0] & 0x1F);
  return types;
}

TEST_F(PreEncodedSourceAgainstFfmpeg, AFilesPicturesDecodeToItsFramesInOrder) {
  REQUIRE_PROGRAM("ffmpeg");
  REQUIRE_PROGRAM("python3");
  // QVGA as the meeting's cameras send it; a size the macroblocks overshoot (cropped in the
  // parameter set); several slices a picture.
  for (const Stream& s : {Stream{320, 240, 30, 15, 1}, Stream{176, 120, 20, 8, 1}, Stream{320, 240, 16, 8, 3}}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " slices " + std::to_string(s.slices));
    const int base = 300000;
    const std::string path = Make(s, base);
    ASSERT_FALSE(path.empty());
    const PreEncodedSource source(path);
    ASSERT_TRUE(source.Ok()) << source.Error();
    // H.264 codes whole 16-pixel macroblocks, so 120 rows are coded as 128; Height has to apply
    // the parameter set's cropping to report 120.
    EXPECT_EQ(s.width, source.Width());
    EXPECT_EQ(s.height, source.Height());
    ASSERT_EQ(static_cast<size_t>(s.frames), source.Pictures().size());
    Bytes joined;
    for (size_t i = 0; i < source.Pictures().size(); ++i) {
      const PreEncodedSource::Picture& p = source.Pictures()[i];
      EXPECT_EQ(i % static_cast<size_t>(s.keyInterval) == 0, p.key) << "picture " << i;
      std::vector<int> formats;
      for (const PreEncodedSource::Unit& u : p.units) {
        formats.push_back(u.format);
        // Four start code bytes and at least one of NAL unit. It is fatal because the next line
        // reads four bytes in.
        ASSERT_GE(u.bytes.size(), 5u);
        EXPECT_EQ(Bytes({0, 0, 0, 1}), Bytes(u.bytes.begin(), u.bytes.begin() + 4));
        joined.insert(joined.end(), u.bytes.begin(), u.bytes.end());
      }
      // A key picture is one 2000 unit with the parameter sets, then one 2001 per slice; other
      // pictures have 2002 slices alone. With three slices that is {2000, 2001, 2001, 2001} and
      // {2002, 2002, 2002}.
      std::vector<int> expected;
      if (p.key) expected.push_back(2000);
      expected.insert(expected.end(), static_cast<size_t>(s.slices), p.key ? 2001 : 2002);
      EXPECT_EQ(expected, formats) << "picture " << i;
      if (p.key) EXPECT_EQ((std::vector<int>{7, 8}), TypesOf(p.units[0].bytes)) << "picture " << i;
    }
    const std::string again = File("joined.h264", joined);
    const std::string gray = m_dir.File("joined.gray");
    ASSERT_EQ(0, media_interop::RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "h264", "-i",
                                            again, "-f", "rawvideo", "-pix_fmt", "gray", gray})
                     .status);
    const Bytes luma = Read(gray);
    const size_t frame = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
    // Raw gray output is bare luma planes end to end, so 176x120 with 20 frames is 422400 bytes. A
    // lost picture or uncropped rows change the total, and the loop below indexes by it.
    ASSERT_EQ(frame * static_cast<size_t>(s.frames), luma.size());
    for (int i = 0; i < s.frames; ++i) {
      corvane_test::FrameMarks marks;
      ASSERT_TRUE(corvane_test::ReadMarks(luma.data() + frame * static_cast<size_t>(i), s.width, s.height, s.width,
                                          marks))
          << "frame " << i;
      // Picture 5 has to read 300005, so a dropped, repeated or swapped picture shows at its
      // index.
      EXPECT_EQ(static_cast<uint32_t>(base + i), marks.counter);
    }
  }
}

TEST_F(PreEncodedSourceAgainstFfmpeg, AFileThatIsNoUsableStreamLeavesTheSourceEmptyAndSaysWhy) {
  REQUIRE_PROGRAM("ffmpeg");
  REQUIRE_PROGRAM("python3");
  // Four frames at key interval 2 alternate key and P pictures, which gives the cases below both
  // kinds to leave out.
  const std::string good = Make({320, 240, 4, 2, 1}, 0);
  ASSERT_FALSE(good.empty());
  // The good stream's units rebuilt with some left out or cut.
  std::vector<Bytes> nals = PreEncodedSource::NalUnits(Read(good));
  // keep gets the unit's original index and a copy it may shorten, so nals stays whole for the
  // next case. Every kept unit gets a four-byte start code, whatever length it had in the file.
  auto rebuilt = [&](auto keep) {
    Bytes out;
    for (size_t i = 0; i < nals.size(); ++i) {
      Bytes nal = nals[i];
      if (!keep(i, nal)) continue;
      out.insert(out.end(), {0, 0, 0, 1});
      out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
  };
  const auto type = [&](size_t i) { return nals[i].empty() ? -1 : nals[i][0] & 0x1F; };
  // Type 1 is a slice of a non-IDR picture; this finds where the first P picture begins.
  size_t firstP = 0;
  while (firstP < nals.size() && type(firstP) != 1) ++firstP;
  ASSERT_LT(firstP, nals.size());
  // Some inputs have more than one defect, and why fixes which is reported. The stream cut to
  // start at a P picture also has no parameter sets before that slice, yet the missing IDR picture
  // is the expected reason; the lone 0x65 byte, an IDR slice's NAL header, has to be reported for
  // its absent slice header.
  const struct {
    const char* name;
    Bytes bytes;
    const char* why;
  } cases[] = {
      {"empty.h264", {}, "no H.264 start codes"},
      {"text.h264", Bytes{'n', 'o', 't', ' ', 'v', 'i', 'd', 'e', 'o'}, "no H.264 start codes"},
      {"no_parameter_sets.h264", rebuilt([&](size_t i, Bytes&) { return type(i) != 7 && type(i) != 8; }),
       "before any sequence and picture parameter sets"},
      {"from_a_p_picture.h264", rebuilt([&](size_t i, Bytes&) { return i >= firstP; }),
       "does not start with an IDR picture"},
      {"cut_sps.h264", rebuilt([&](size_t i, Bytes& nal) {
         // Four bytes keep the NAL header, profile, constraint flags and level, so parsing runs
         // out at the first field after them. The other units stay whole.
         if (type(i) == 7) nal.resize(4);
         return true;
       }),
       "a malformed sequence parameter set"},
      {"slices_only_headers.h264", Bytes{0, 0, 0, 1, 0x65}, "a slice without a header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File(c.name, c.bytes);
    const PreEncodedSource source(path);
    EXPECT_FALSE(source.Ok());
    EXPECT_TRUE(source.Pictures().empty());
    // The message has to name the file as well as the reason; both are matched as substrings,
    // leaving the rest of the wording free.
    EXPECT_NE(std::string::npos, source.Error().find(path)) << source.Error();
    EXPECT_NE(std::string::npos, source.Error().find(c.why)) << source.Error();
  }
  // This file is never written, so opening it fails before any parsing, and here the whole message
  // is compared.
  const PreEncodedSource missing(m_dir.File("absent.h264"));
  EXPECT_FALSE(missing.Ok());
  EXPECT_EQ("cannot read " + m_dir.File("absent.h264"), missing.Error());
}

}  // namespace
