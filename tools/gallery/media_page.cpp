/*
 * Shows the media views with made-up input: a synthetic video frame and clip items with fixed
 * positions, handed straight to the views' own callbacks. Nothing is played or decoded, so the
 * page needs no media file.
 */
#include "tools/gallery/media_page.h"

#include <memory>

#include "app/multimedia/qv_multimedia_lod_share.h"
#include "app/multimedia/yw_lod_view.h"
#include "tools/gallery/gallery_canvas.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {

namespace {

using platform::Rect;

// A grey 4:2:2 picture whose top quarter carries frame marks: three rows of 20 cells.
YWVideoFramePtr markedFrame(int w, int h, uint32_t counter) {
  auto frame = std::make_shared<YWVideoFrame>();
  frame->width = float(w);
  frame->height = float(h);
  // Two bytes per pixel, with brightness in the even bytes and colour in the odd ones. Filling
  // with 128 leaves the colour neutral, and the loop below writes just the even bytes.
  frame->yuvData = QByteArray(qsizetype(w) * h * 2, char(128));
  // Each row holds 20 bits, and the second is the complement of the first. For 700123 the rows
  // hold 700123 and 348452, which add up to 1048575.
  const uint32_t words[3] = {counter & 0xFFFFF, ~counter & 0xFFFFF, 0x2A5A5};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool mark = y < h / 4;
      // At 1280 x 720 the marks fill the top 180 lines, with cells 64 wide and 60 high. Pixel (70,
      // 65) falls in row 1, cell 1, and shows bit 18; the leftmost cell is the highest bit.
      const bool white = mark && ((words[y * 12 / h] >> (19 - x * 20 / w)) & 1);
      frame->yuvData[(qsizetype(y) * w + x) * 2] = char(mark ? (white ? 235 : 16) : 110);
    }
  return frame;
}

YWLiveodItemPtr clip(uint64_t position_ms) {
  auto item = std::make_shared<YWLiveodItem>();
  item->strID = QStringLiteral("local*1*clip*/home/me/clip.mp4");
  item->strName = QStringLiteral("clip");
  item->type = 1;
  // In milliseconds: 754000 is 12:34, and the positions used below, 65000 and 411000, are 1:05 and
  // 6:51.
  item->dwTotalTime = 754000;
  item->dwCurrentTime = position_ms;
  return item;
}

class MediaCanvas : public Canvas {
  Q_OBJECT
 public:
  void build() {
    caption(5, 2, QStringLiteral("Media page: a 1280 x 720 frame in 480 x 360"));
    auto* page = platform::make<QVMultimediaLodShare>(Rect(5, 18, 480, 360), this);
    page->resetUserID(31);
    page->renderVideoFrame(markedFrame(1280, 720, 700123));

    caption(500, 2, QStringLiteral("Older play panel: started, to a host"));
    auto* started = platform::make<YWLodView>(Rect(500, 18, 290, 36), this);
    // The role is set before the start is reported, so that the panel already has it when the item
    // arrives.
    started->setMyUserRole(YWLodView::kRoleOrganizer);
    started->OnLodStart(clip(65000));
    caption(500, 70, QStringLiteral("Older play panel: paused, to everyone"));
    auto* paused = platform::make<YWLodView>(Rect(500, 86, 290, 36), this);
    paused->OnLodPause(clip(411000));
  }
};

}  // namespace

QWidget* makeMediaPage() {
  auto* page = new QWidget();
  page->resize(kPageWidth, kPageHeight);
  auto* canvas = platform::make<MediaCanvas>(Rect(0, 0, kPageWidth, kPageHeight), page);
  canvas->build();
  return page;
}

}  // namespace gallery

#include "media_page.moc"
