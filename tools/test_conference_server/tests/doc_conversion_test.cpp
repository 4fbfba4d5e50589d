// Conversion of uploads into pages with the real tools: a three-page PDF of three sizes keeps its
// sizes in points, draws at 1600 pixels on the longer side, close to pdftoppm's own drawing (PSNR
// by ImageMagick's compare); PNG, JPEG and BMP pictures make one page of their pixel size; a
// broken PDF, 501 pages and an unknown kind give no page; a child that overruns its time is
// ended; queued conversions come back on the owner's thread. Each SWF page holds its JPEG. A
// conversion tells the time its tools took.
#include "tools/test_conference_server/doc_conversion.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/swf_writer/swf_jpeg_page.h"

namespace corvane_test {
namespace {

const std::string kMakePdf = std::string(CONVERSION_TEST_DIR) + "/make_test_pdf.py";

class DocConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/doc_conversion_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_TRUE(std::filesystem::create_directory(Work()));
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Work() const { return dir + "/work"; }
  std::string Pdf(const std::string& name, const std::vector<std::string>& sizes) {
    std::vector<std::string> argv = {"python3", kMakePdf, dir + "/" + name};
    argv.insert(argv.end(), sizes.begin(), sizes.end());
    EXPECT_TRUE(DocConversion::Run(argv, nullptr));
    return dir + "/" + name;
  }
  // ImageMagick's PSNR of a against b (dB; 0 when it cannot tell).
  double Psnr(const std::string& a, const std::string& b) {
    std::string out;
    DocConversion::Run({"sh", "-c", "compare -metric PSNR \"$0\" \"$1\" null: 2>&1; true", a, b}, &out);
    return out.find("inf") != std::string::npos ? 99.0 : std::atof(out.c_str());
  }
  std::string dir;
};

TEST_F(DocConversionTest, APdfKeepsItsPageSizesAndDrawsLikePdftoppm) {
  const std::string pdf = Pdf("three.pdf", {"612,792", "792,612", "300,400"});
  const auto started = std::chrono::steady_clock::now();
  const DocConversion::Result r = DocConversion::Convert(pdf, "pdf", Work());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(r.ok) << r.why;
  // The tools' share of the time: some (pdftoppm draws three pages), never more than the whole.
  EXPECT_GT(r.convertersMs, 0);
  EXPECT_LE(r.convertersMs, took.count());
  EXPECT_EQ(r.docType, 7u);
  ASSERT_EQ(r.pages.size(), 3u);
  const uint32_t sizes[3][4] = {{612, 792, 1236, 1600}, {792, 612, 1600, 1236}, {300, 400, 1200, 1600}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.pages[i].widthPt, sizes[i][0]);
    EXPECT_EQ(r.pages[i].heightPt, sizes[i][1]);
    EXPECT_NEAR(r.pages[i].widthPx, sizes[i][2], 1);
    EXPECT_NEAR(r.pages[i].heightPx, sizes[i][3], 1);
    const std::string page = dir + "/page" + std::to_string(i) + ".jpg";
    std::ofstream(page, std::ios::binary) << r.pages[i].jpeg;
    const std::string n = std::to_string(i + 1);
    ASSERT_TRUE(DocConversion::Run({"pdftoppm", "-png", "-scale-to", "1600", "-f", n, "-l", n, "-singlefile", pdf,
                                    dir + "/ref" + n},
                                   nullptr));
    EXPECT_GE(Psnr(page, dir + "/ref" + n + ".png"), 35.0);
    // The SWF page carries the JPEG whole, after its DefineBitsJPEG2 header.
    const std::string swf = swf_writer::SwfJpegPage(r.pages[i].jpeg, r.pages[i].widthPx, r.pages[i].heightPx,
                                                    r.pages[i].widthPt, r.pages[i].heightPt);
    EXPECT_EQ(swf.compare(0, 3, "FWS"), 0);
    EXPECT_NE(swf.find(r.pages[i].jpeg), std::string::npos);
  }
}

TEST_F(DocConversionTest, APictureIsOnePageOfItsPixelSize) {
  for (const char* ext : {"png", "jpg", "bmp"}) {
    SCOPED_TRACE(ext);
    const std::string picture = dir + "/picture." + ext;
    ASSERT_TRUE(DocConversion::Run({"convert", "-size", "320x200", "gradient:red-blue", picture}, nullptr));
    const DocConversion::Result r = DocConversion::Convert(picture, ext, Work());
    ASSERT_TRUE(r.ok) << r.why;
    EXPECT_EQ(r.docType, 5u);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].widthPt, 320u);
    EXPECT_EQ(r.pages[0].heightPt, 200u);
    EXPECT_EQ(r.pages[0].widthPx, 320u);
    std::filesystem::remove_all(Work());
    std::filesystem::create_directory(Work());
  }
}

TEST_F(DocConversionTest, WhatCannotBeConvertedGivesNoPage) {
  const std::string broken = dir + "/broken.pdf";
  std::ofstream(broken) << "%PDF-1.4\nnot really\n";
  std::vector<std::string> many(501, "50,50");
  const std::string tooMany = Pdf("many.pdf", many);
  const std::string text = dir + "/x.xls";
  std::ofstream(text) << "x";
  const std::pair<std::string, std::string> cases[] = {{broken, "pdf"}, {tooMany, "pdf"}, {text, "xls"}};
  for (const auto& [path, ext] : cases) {
    const DocConversion::Result r = DocConversion::Convert(path, ext, Work());
    EXPECT_FALSE(r.ok) << path;
    EXPECT_TRUE(r.pages.empty()) << path;
    EXPECT_FALSE(r.why.empty()) << path;
  }
  EXPECT_EQ(DocConversion::Convert(tooMany, "pdf", Work()).why, "more than 500 pages");
}

TEST_F(DocConversionTest, AChildPastItsTimeIsEnded) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(DocConversion::Run({"sleep", "30"}, nullptr, 1));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_FALSE(DocConversion::Run({"/nonexistent/tool"}, nullptr));
  std::string out;
  EXPECT_TRUE(DocConversion::Run({"echo", "hello"}, &out));
  EXPECT_EQ(out, "hello\n");
}

TEST_F(DocConversionTest, QueuedConversionsComeBackOnTheOwnersThread) {
  const std::string pdf = Pdf("one.pdf", {"200,100"});
  DocConversion conversion;
  std::vector<std::pair<bool, std::thread::id>> done;
  conversion.Queue(pdf, "pdf", [&](const DocConversion::Result& r) { done.emplace_back(r.ok, std::this_thread::get_id()); });
  conversion.Queue(dir + "/missing.pdf", "pdf",
                   [&](const DocConversion::Result& r) { done.emplace_back(r.ok, std::this_thread::get_id()); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (done.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    conversion.Deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(done.size(), 2u);
  EXPECT_TRUE(done[0].first);
  EXPECT_FALSE(done[1].first);
  EXPECT_EQ(done[0].second, std::this_thread::get_id());
  EXPECT_EQ(conversion.Pending(), 0u);
}

}  // namespace
}  // namespace corvane_test
