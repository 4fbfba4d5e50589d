// The page player: the outside writer's A4 page (tools/swf_samples: text, CJK text, a gradient,
// bars and a photo) parsed and drawn at 1280 pixels wide, 20 pages a run, beside pdftoppm
// rasterising the same scene's PDF to that width (20 pages in one run of it); an A4 page of our
// own test writer (shapes, gradients, a bitmap and 600 glyphs) beside QPainter drawing the same
// paths straight into an image (the cost of the drawing alone); reopening identical bytes, which
// reuses the parse, beside a first open; hostile pages of a few kilobytes (crossing masks, a very
// wide stroke, a crossing fill) beside that A4 page; and the memory each page of the bad-page
// table takes, drawn in a child process of its own (its peak resident size beside a good
// page's, and its allocations).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include "app/documents/swf/swf_player.h"
#include "app/documents/swf/tests/swf_bad_pages.h"
#include "app/documents/swf/tests/swf_scenes.h"
#include "bench/counting_allocator.h"

namespace {

using namespace swfscenes;

constexpr int kPageW = 595, kPageH = 842;  // points of an A4 page
constexpr int kWidth = 1280, kHeight = kWidth * kPageH / kPageW;

QByteArray a4Page() {
  SwfWriter w(kPageW, kPageH);
  w.tag(36, lossless(9, 5, true, 200));
  w.tag(48, font23(false));
  ShapeBuilder back;
  back.gradient(0x10, QTransform(kPageW * 20 / 32768.0, 0, 0, kPageH * 20 / 32768.0, kPageW * 10, kPageH * 10),
                {{0, QColor(250, 250, 255)}, {255, QColor(200, 210, 240)}})
      .rect(0, 0, kPageW * 20, kPageH * 20);
  w.shape(1, back);
  for (int i = 0; i < 20; ++i) {
    ShapeBuilder box;
    box.solid(QColor(30 + i * 10, 90, 200 - i * 8, 220)).line(30, Qt::black).rect(800 + i * 500, 2000 + i * 300, 2400, 1200, 1, 1);
    w.shape(static_cast<uint16_t>(10 + i), box);
  }
  ShapeBuilder photo;
  photo.bitmap(9, QTransform::fromScale(4000 / 4.0, 3000 / 4.0).translate(0, 0) * QTransform::fromTranslate(2000, 11000), 0x41)
      .rect(2000, 11000, 4000, 3000);
  w.shape(2, photo);
  w.place2(1, 1).place2(2, 2);
  for (int i = 0; i < 20; ++i) w.place2(10 + i, 10 + i);
  for (int line = 0; line < 30; ++line) {  // 30 lines of 20 glyphs
    Bits b;
    b.u16(100 + line);
    b.rect(0, kPageW * 20, 0, kPageH * 20);
    b.matrix(QTransform::fromTranslate(0, 1000 + line * 500));
    b.u8(1);
    b.u8(11);
    b.u8(0x80 | 0x08 | 0x04 | 0x01);
    b.u16(1);
    b.rgb(QColor(20, 20, 20));
    b.u16(1000);
    b.u16(240);
    b.u8(20);
    for (int g = 0; g < 20; ++g) {
      b.ub(0, 1);
      b.sb(300, 11);
    }
    b.align();
    b.u8(0);
    w.tag(11, b.bytes()).place2(200 + line, 100 + line);
  }
  w.showFrame().end();
  return w.fws();
}

void drawOnce(SwfPlayerBase& player, const QByteArray& swf) {
  player.OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0);
  player.SetViewPort(0, 0, kWidth, kHeight);
  player.Draw(nullptr);
  benchmark::DoNotOptimize(player.DrawnImage().constBits());
}

// ---- Memory of the bad pages ----
// Registered first, so it forks before anything has started Qt's thread pool: a child cannot use
// a pool whose threads stayed in the parent.

struct Footprint {
  double maxRssMiB = 0;
  long long allocations = -1;
  bool exited = false;
};

// One page opened and drawn at 1280 x 960 in a child process: its peak resident size (which
// starts at the parent's) and the allocations it made.
Footprint drawInChild(const QByteArray& swf) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const long long before = AllocationCount();
    {
      auto player = CreateSwfPlayer([](const QString&) {});
      player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0);
      player->SetViewPort(0, 0, 1280, 960);
      player->Draw(nullptr);
      benchmark::DoNotOptimize(player->DrawnImage().constBits());
    }
    const long long count = AllocationCount() - before;
    const bool sent = write(fds[1], &count, sizeof count) == static_cast<ssize_t>(sizeof count);
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  Footprint f;
  // A child that does not answer within a minute is ended, and counts as not ending well.
  pollfd answer{fds[0], POLLIN, 0};
  if (pid < 0 || poll(&answer, 1, 60000) != 1 ||
      read(fds[0], &f.allocations, sizeof f.allocations) != static_cast<ssize_t>(sizeof f.allocations)) {
    f.allocations = -1;
    if (pid > 0) kill(pid, SIGKILL);
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    f.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    f.maxRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
  return f;
}

// A page of one shape with a million and some edges: past the edge bound.
QByteArray millionEdges() {
  SwfWriter w = writer();
  ShapeBuilder s;
  s.solid(kRed);
  for (int i = 0; i < 262200; ++i) s.rect((i % 100) * 20, (i / 100 % 80) * 20, 10, 10);
  w.shape(1, s).place2(1, 1).showFrame().end();
  return w.fws();
}

// Each bad page's peak beside the good page's must stay within 256 MiB however much its header,
// tags or pictures claim: the bounds of a page (64 MiB of data, 10^6 edges, whose paths take the
// most) and not the claims decide it.
void BM_BadPageMemory(benchmark::State& state) {
  std::vector<Bad> pages = badPages();
  pages.push_back({"a million edges", millionEdges(), true, "", std::nullopt});
  pages.push_back({"masks of 251 crossing edges", maskInMask(251), true, "", std::nullopt});
  pages.push_back({"a mask over 2000 squares", maskOverMany(501, 2000), true, "", std::nullopt});
  pages.push_back({"a stroke 65535 twips wide", wideStroke(2000, 65535, 50), true, "", std::nullopt});
  constexpr double kBoundMiB = 256;
  for (auto _ : state) {
    const Footprint good = drawInChild(validRect());
    std::printf("  %-28s %8.1f MiB peak  %8lld allocations\n", "good page", good.maxRssMiB, good.allocations);
    double worst = 0;
    for (const Bad& bad : pages) {
      const Footprint f = drawInChild(bad.swf);
      const double more = f.maxRssMiB - good.maxRssMiB;
      std::printf("  %-28s %8.1f MiB peak (%+7.1f)  %8lld allocations\n", bad.name, f.maxRssMiB, more, f.allocations);
      if (!f.exited) return state.SkipWithError((std::string(bad.name) + ": the child did not end well").c_str());
      worst = std::max(worst, more);
    }
    state.counters["worst_extra_MiB"] = worst;
    if (worst > kBoundMiB) return state.SkipWithError("a bad page took more than 256 MiB above a good one");
  }
}
BENCHMARK(BM_BadPageMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TestWriterA4_Ours(benchmark::State& state) {
  const QByteArray swf = a4Page();
  for (auto _ : state) {
    auto player = CreateSwfPlayer([](const QString&) {});  // a fresh parse every page
    drawOnce(*player, swf);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TestWriterA4_Ours)->Unit(benchmark::kMillisecond);

void BM_TestWriterA4_Peer(benchmark::State& state) {
  for (auto _ : state) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kWidth / (kPageW * 20.0), kHeight / (kPageH * 20.0));
    QLinearGradient g(0, 0, kPageW * 20, 0);
    g.setColorAt(0, QColor(250, 250, 255));
    g.setColorAt(1, QColor(200, 210, 240));
    p.fillRect(QRectF(0, 0, kPageW * 20, kPageH * 20), g);
    for (int i = 0; i < 20; ++i) {
      QPainterPath box;
      box.addRect(800 + i * 500, 2000 + i * 300, 2400, 1200);
      p.fillPath(box, QColor(30 + i * 10, 90, 200 - i * 8, 220));
      p.strokePath(box, QPen(Qt::black, 30));
    }
    p.drawImage(QRectF(2000, 11000, 4000, 3000), halves());
    for (int line = 0; line < 30; ++line) {
      for (int i = 0; i < 20; ++i) p.fillRect(QRectF(1000 + i * 300, 1000 + line * 500 - 120, 120, 120), QColor(20, 20, 20));
    }
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TestWriterA4_Peer)->Unit(benchmark::kMillisecond);

// Reopening the same bytes (the highlighter path reopens a page for every step) beside opening
// them in a player that has not seen them.
void BM_ReopenPage_Ours(benchmark::State& state) {
  const QByteArray swf = a4Page();
  auto player = CreateSwfPlayer([](const QString&) {});
  player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReopenPage_Ours);

void BM_ReopenPage_Peer(benchmark::State& state) {
  const QByteArray swf = a4Page();
  for (auto _ : state) {
    auto player = CreateSwfPlayer([](const QString&) {});
    benchmark::DoNotOptimize(player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReopenPage_Peer);

// ---- Hostile pages beside an ordinary one ----
// The test writer's A4 page (the peer) and pages of a few kilobytes that cost the raster engine
// far more than their size (the variants), each parsed and drawn in a fresh player over the same
// view port: at the fuzz target's 64 x 48 and at 1280 wide. A ratio near 1 or below is a hostile
// page held to an ordinary page's time.

void drawPage(benchmark::State& state, const QByteArray& swf) {
  const int width = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto player = CreateSwfPlayer([](const QString&) {});
    player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0);
    player->SetViewPort(0, 0, static_cast<float>(width), static_cast<float>(width * 3 / 4));
    player->Draw(nullptr);
    benchmark::DoNotOptimize(player->DrawnImage().constBits());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_HostilePage_Peer(benchmark::State& state) { drawPage(state, a4Page()); }
// Two masks of 251 crossing edges, one inside the other.
void BM_HostilePage_MaskInMask(benchmark::State& state) { drawPage(state, maskInMask(251)); }
// A mask of 501 crossing edges over 2000 squares.
void BM_HostilePage_MaskOverMany(benchmark::State& state) { drawPage(state, maskOverMany(501, 2000)); }
// 2000 short edges stroked 65535 twips wide at scale 50, with round and with square ends.
void BM_HostilePage_WideStroke(benchmark::State& state) { drawPage(state, wideStroke(2000, 65535, 50)); }
void BM_HostilePage_WideSquareStroke(benchmark::State& state) { drawPage(state, wideStroke(200, 65535, 50, false)); }
// One fill of 401 crossing edges.
void BM_HostilePage_CrossingStar(benchmark::State& state) { drawPage(state, crossingStar(401)); }
// A sprite of a star of 31 crossing edges placed four times in itself: it draws until the frame's
// raster work is spent, the most any page holds the view for.
void BM_HostilePage_StarInItself(benchmark::State& state) {
  ShapeBuilder s;
  star(s.solid(kGreen), 31, 780);
  drawPage(state, selfPlacingSprite(4, s));
}

// Real time: the raster engine blends large fills on Qt's thread pool.
BENCHMARK(BM_HostilePage_Peer)->Arg(64)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostilePage_MaskInMask)->Arg(64)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostilePage_MaskOverMany)->Arg(64)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostilePage_WideStroke)->Arg(64)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostilePage_WideSquareStroke)->Arg(64)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostilePage_CrossingStar)->Arg(64)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostilePage_StarInItself)->Arg(64)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The outside writer's A4 page beside pdftoppm ----

constexpr int kPagesPerRun = 20;

QString samplePath(const char* name) { return QStringLiteral(SWF_SAMPLES_DIR "/") + QString::fromLatin1(name); }

QByteArray readSample(const char* name) {
  QFile file(samplePath(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_SampleA4Page_Ours(benchmark::State& state) {
  const QByteArray swf = readSample("a4_page.swf");
  if (swf.isEmpty()) return state.SkipWithError("no outside writer's samples (java and FreeHEP)");
  for (auto _ : state) {
    for (int page = 0; page < kPagesPerRun; ++page) {
      auto player = CreateSwfPlayer([](const QString&) {});  // a fresh parse every page
      drawOnce(*player, swf);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPagesPerRun);
}
BENCHMARK(BM_SampleA4Page_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

// pdftoppm over a PDF of the same page 20 times (pdfunite), into PPM, which costs no encoding:
// one process start for the 20 pages, as ours is one process.
void BM_SampleA4Page_Peer(benchmark::State& state) {
  QTemporaryDir dir;
  QStringList pages;
  for (int page = 0; page < kPagesPerRun; ++page) pages << samplePath("a4_page.pdf");
  const QString deck = dir.filePath(QStringLiteral("deck.pdf"));
  if (QProcess::execute(QStringLiteral("pdfunite"), pages << deck) != 0)
    return state.SkipWithError("pdfunite failed (poppler-utils and the samples)");
  const QStringList args = {QStringLiteral("-scale-to-x"), QString::number(kWidth), QStringLiteral("-scale-to-y"),
                            QStringLiteral("-1"), deck, dir.filePath(QStringLiteral("page"))};
  for (auto _ : state) {
    if (QProcess::execute(QStringLiteral("pdftoppm"), args) != 0) return state.SkipWithError("pdftoppm failed");
  }
  state.SetItemsProcessed(state.iterations() * kPagesPerRun);
}
BENCHMARK(BM_SampleA4Page_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();


}  // namespace

BENCHMARK_MAIN();
