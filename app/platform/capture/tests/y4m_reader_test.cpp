// The Y4M reader's bounds and the test cameras over Y4M files.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "app/platform/capture/y4m_camera.h"
#include "app/platform/capture/y4m_reader.h"

namespace {

using platform::MemoryByteSource;
using platform::Y4mHeader;
using platform::Y4mReader;

// The expected width, height and chroma are compared when ok is true; refused rows leave them at
// zero.
struct HeaderCase {
  const char* text;
  bool ok;
  int width;
  int height;
  Y4mHeader::Chroma chroma;
};

TEST(Y4mReader, HeadersAreTakenOrRefusedByTheirBounds) {
  // This header is refused for its length alone: 19 bytes, 300 more and a newline make 320. The
  // table keeps just the c_str() pointer, so the string has to live as long as the loop.
  const std::string longLine = "YUV4MPEG2 W16 H16 X" + std::string(300, 'a') + "\n";
  // The rows sit on both sides of a bound where they can: 4096 is taken and 4097 refused, F30:1 is
  // taken and F30 or F0:1 refused. A header without a C tag counts as 4:2:0, and one without its
  // closing newline is refused.
  const HeaderCase cases[] = {
      {"YUV4MPEG2 W1280 H720 F30:1 Ip A1:1 C420jpeg\n", true, 1280, 720, Y4mHeader::Chroma::k420},
      {"YUV4MPEG2 W16 H8 F25:1\n", true, 16, 8, Y4mHeader::Chroma::k420},
      {"YUV4MPEG2 W16 H8 C422\n", true, 16, 8, Y4mHeader::Chroma::k422},
      {"YUV4MPEG2 W15 H7 C444\n", true, 15, 7, Y4mHeader::Chroma::k444},
      {"YUV4MPEG2 W4096 H4096 Cmono\n", true, 4096, 4096, Y4mHeader::Chroma::kMono},
      {"YUV4MPEG2 W4097 H16\n", false, 0, 0, {}},
      {"YUV4MPEG2 W0 H16\n", false, 0, 0, {}},
      {"YUV4MPEG2 W16\n", false, 0, 0, {}},
      {"YUV4MPEG2 W16 H16 C411\n", false, 0, 0, {}},
      {"YUV4MPEG2 W16 H16 F30\n", false, 0, 0, {}},
      {"YUV4MPEG2 W16 H16 F0:1\n", false, 0, 0, {}},
      {"MPEG2 W16 H16\n", false, 0, 0, {}},
      {"YUV4MPEG2 W16 H16", false, 0, 0, {}},
      {longLine.c_str(), false, 0, 0, {}},
  };
  for (const HeaderCase& c : cases) {
    MemoryByteSource bytes(c.text, int64_t(strlen(c.text)));
    Y4mReader reader(&bytes);
    QString error;
    EXPECT_EQ(reader.readHeader(&error), c.ok) << c.text;
    // The error text has to be set exactly when the header is refused, since callers log it as the
    // reason.
    EXPECT_EQ(error.isEmpty(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(reader.header().width, c.width) << c.text;
    EXPECT_EQ(reader.header().height, c.height) << c.text;
    EXPECT_EQ(reader.header().chroma, c.chroma) << c.text;
  }
}

TEST(Y4mReader, FramesHoldTheirPlanesAndATruncatedOneIsAnError) {
  // 3 x 3 in 4:2:0: 9 luma bytes and two 2 x 2 chroma planes.
  std::string stream = "YUV4MPEG2 W3 H3 F10:1 C420\n";
  // The three frames differ on purpose: a plain one, one with parameters after FRAME, and one that
  // holds 5 of its 17 bytes.
  stream += "FRAME\n" + std::string(9, 'y') + std::string(8, 'c');
  stream += "FRAME Ixyz\n" + std::string(17, 'z');
  stream += "FRAME\n" + std::string(5, 'y');
  MemoryByteSource bytes(stream.data(), int64_t(stream.size()));
  Y4mReader reader(&bytes);
  QString error;
  ASSERT_TRUE(reader.readHeader(&error));
  EXPECT_EQ(reader.header().frameBytes(), 17);
  QByteArray planes;
  ASSERT_TRUE(reader.readFrame(&planes, &error));
  EXPECT_EQ(planes, QByteArray(9, 'y') + QByteArray(8, 'c'));
  ASSERT_TRUE(reader.readFrame(&planes, &error));
  EXPECT_EQ(planes, QByteArray(17, 'z'));
  // Ending inside a frame gives an error text, whereas ending between two frames gives false with
  // an empty one.
  EXPECT_FALSE(reader.readFrame(&planes, &error));
  EXPECT_FALSE(error.isEmpty());

  // FRAME must be followed by a space or a newline, so FRAMEX is refused although "FRAME Ixyz"
  // above is taken.
  std::string wrong = "YUV4MPEG2 W2 H2\nFRAMEX\n";
  MemoryByteSource wrongBytes(wrong.data(), int64_t(wrong.size()));
  Y4mReader wrongReader(&wrongBytes);
  ASSERT_TRUE(wrongReader.readHeader(&error));
  EXPECT_FALSE(wrongReader.readFrame(&planes, &error));
  EXPECT_FALSE(error.isEmpty());
}

// Memory that breaks a read off once at each of the given offsets, as a stopped capture of a
// FIFO does.
class BreakingSource final : public platform::ByteSource {
 public:
  BreakingSource(std::string bytes, std::vector<int64_t> breaks)
      : bytes_(std::move(bytes)), breaks_(std::move(breaks)) {}
  int64_t read(char* buffer, int64_t n) override {
    // A break fires when the position is exactly on its offset and is then removed, so the next
    // read goes on from the same byte. The offsets must therefore ascend.
    if (!breaks_.empty() && breaks_.front() == at_) {
      breaks_.erase(breaks_.begin());
      return -1;
    }
    int64_t limit = int64_t(bytes_.size()) - at_;
    // A read is cut short at the next break, because jumping past it would mean it never fires. At
    // offset 21 with a break at 24, a request for 6 bytes gets 3. With no bytes left the count is
    // 0, which is the end of the stream.
    if (!breaks_.empty()) limit = std::min(limit, breaks_.front() - at_);
    const int64_t count = std::min(n, limit);
    std::memcpy(buffer, bytes_.data() + at_, size_t(count));
    at_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::vector<int64_t> breaks_;
  int64_t at_ = 0;
};

TEST(Y4mReader, AFrameBrokenOffGoesOnWhereItStoppedAtTheNextCall) {
  const std::string head = "YUV4MPEG2 W2 H2 C420\n";  // 6 bytes a frame
  const std::string stream = head + "FRAME\n" + "abcdef" + "FRAME\n" + "ghijkl";
  // The header is 21 bytes, so the breaks fall at 24, 29 and 33: three bytes into "FRAME\n", two
  // bytes into the planes, and right after the sixth plane byte.
  const int64_t first = int64_t(head.size());
  // Broken off inside the first frame's line, inside its planes, and before the second frame.
  BreakingSource bytes(stream, {first + 3, first + 8, first + 12});
  Y4mReader reader(&bytes);
  QString error;
  ASSERT_TRUE(reader.readHeader(&error));
  QByteArray planes;
  std::vector<QByteArray> frames;
  // If each break costs one call, three breaks and two frames take five calls. The cap of 8 ends
  // the loop for a reader that makes no progress. A broken-off call returns false without an
  // error, hence the check inside the loop.
  for (int call = 0; call < 8 && frames.size() < 2; ++call) {
    if (reader.readFrame(&planes, &error)) frames.push_back(planes);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }
  EXPECT_EQ(frames, (std::vector<QByteArray>{"abcdef", "ghijkl"}));
  EXPECT_FALSE(reader.readFrame(&planes, &error));  // the end
  EXPECT_TRUE(error.isEmpty());
}

// One plain colour per frame, in BT.601 studio range.
std::string y4mFile(int width, int height, const std::vector<std::array<uint8_t, 3>>& colours) {
  // 200 frames a second puts them 5 ms apart, so the paced playback below stays quick.
  std::string s = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F200:1 C420jpeg\n";
  for (const auto& c : colours) {
    s += "FRAME\n";
    s += std::string(size_t(width) * height, char(c[0]));
    // Halving rounds down here while the reader rounds odd sizes up, so width and height must be
    // even. For 32 x 16 a frame is 512 + 128 + 128 = 768 bytes.
    s += std::string(size_t(width / 2) * (height / 2), char(c[1]));
    s += std::string(size_t(width / 2) * (height / 2), char(c[2]));
  }
  return s;
}

TEST(Y4mCameras, AFileIsListedWithItsSizeAndLoopsScaledToTheSessionSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bars.y4m"));
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the cameras read the file.
  std::ofstream(path.toStdString(), std::ios::binary)
      << y4mFile(32, 16, {{81, 90, 240}, {145, 54, 34}});  // red, then green
  // The second entry has no separators and is dropped while parsing. The third parses, but its
  // file does not exist, so devices() leaves it out.
  platform::Y4mCameras cameras(QStringLiteral("cam-1|Test Camera|%1;broken entry;cam-2|Missing|%2/none.y4m")
                                   .arg(path, dir.path()));
  const QList<platform::CaptureDevice> devices = cameras.devices();
  ASSERT_EQ(devices.size(), 1);
  EXPECT_EQ(devices[0].uniqueID, QStringLiteral("cam-1"));
  EXPECT_EQ(devices[0].localizedName, QStringLiteral("Test Camera"));
  EXPECT_EQ(devices[0].formatSizes, QList<platform::Size>{platform::Size(32, 16)});

  std::unique_ptr<platform::CaptureSource> source = cameras.open(devices[0], 16, 8);
  ASSERT_TRUE(source);
  std::vector<QRgb> seen;
  // The file has two frames, so the third call has to start it again.
  for (int i = 0; i < 3; ++i) {
    platform::PixelBufferRef frame = source->nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 16);
    EXPECT_EQ(frame->height(), 8);
    // This is the pixel at x = 4, y = 3, with 4 bytes a pixel in B, G, R, A order, so p[2] is red.
    const uchar* p = frame->baseAddress() + 4 * 4 + 3 * frame->bytesPerRow();
    seen.push_back(qRgb(p[2], p[1], p[0]));
  }
  EXPECT_GT(qRed(seen[0]), 240);
  EXPECT_LT(qGreen(seen[0]), 16);
  EXPECT_GT(qGreen(seen[1]), 240);
  EXPECT_LT(qRed(seen[1]), 16);
  EXPECT_EQ(seen[2], seen[0]);  // round again
  source->stop();
  EXPECT_FALSE(source->nextFrame());
}

}  // namespace
