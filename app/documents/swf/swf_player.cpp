/*
 * Opens a page, moves between its animation steps and paints the current frame, telling a sink
 * what happens. OpenFile takes the movie from the parse cache or the parser, and start turns the
 * configuration into steps_, the frame on which each step rests. GotoAnimation sets target_, then
 * either jumps there or asks the sink for a timer, whose OnTimer calls move frame_ on. These
 * changes call NeedDraw but paint nothing: the image changes when Draw is called. A new view port
 * or background also waits for the next Draw.
 */
#include "app/documents/swf/swf_player.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <deque>
#include <map>
#include <tuple>

#include "app/documents/swf/swf_ani_config.h"
#include "app/documents/swf/swf_parser.h"
#include "app/documents/swf/swf_renderer.h"
#include "app/platform/foundation/log.h"

namespace {

using swf::Movie;

// Parses kept by their bytes' length and digest: the highlighter path reopens one page for every
// step, and a few pages are turned back and forth.
class ParseCache {
 public:
  std::shared_ptr<const Movie> find(const QByteArray& key) const {
    for (const auto& [k, movie] : entries_) {
      if (k == key) return movie;
    }
    return nullptr;
  }
  void keep(const QByteArray& key, std::shared_ptr<const Movie> movie) {
    entries_.emplace_front(key, std::move(movie));
    // Drops the parse kept longest ago; find does not reorder entries. A movie dropped here lives
    // on while the player still holds it.
    if (entries_.size() > 4) entries_.pop_back();
  }

 private:
  std::deque<std::pair<QByteArray, std::shared_ptr<const Movie>>> entries_;
};

class SwfPlayer final : public SwfPlayerBase {
 public:
  // Falls back to the platform log, so log_ is never empty and is called below without a check.
  explicit SwfPlayer(swf::SwfLog log) : log_(log ? std::move(log) : swf::SwfLog(&platform::log)) {}
  ~SwfPlayer() override = default;

  void SetSink(SwfPlayerSink* sink) override { sink_ = sink; }
  bool IsFileOpened() override { return movie_ != nullptr; }

  bool OpenFile(const char* swf, uint32_t swfSize, const char* xml, uint32_t xmlSize, uint32_t pageId) override {
    // Comes first, so a failed open leaves no page open rather than the previous one.
    CloseFile();
    const QByteArray bytes(swf, swf ? static_cast<qsizetype>(swfSize) : 0);
    config_ = QByteArray(xml, xml ? static_cast<qsizetype>(xmlSize) : 0);
    const QByteArray key = QByteArray::number(bytes.size()) + ':' +
                           QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    std::shared_ptr<const Movie> movie = parses_.find(key);
    if (!movie) {
      movie = swf::parseSwfMovie(bytes, limits_, log_);
      // Failures are not cached: opening the same bytes again parses and logs again.
      if (!movie) return false;
      parses_.keep(key, movie);
    }
    movie_ = std::move(movie);
    pageId_ = pageId;
    start();
    if (sink_) sink_->OnOpenComplete(static_cast<int>(pageId));
    return true;
  }

  bool OpenFile(const char* location, void*, int) override {
    const QString text = QString::fromUtf8(location ? location : "");
    const QUrl url(text);
    QString path = text;
    // A one-letter scheme is taken for a drive letter, so C:/page.swf stays a path.
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1) {
      if (!url.isLocalFile()) {
        log_(QStringLiteral("SwfPlayer: only local page files are opened"));
        return false;
      }
      path = url.toLocalFile();
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(limits_.maxFileBytes)) {
      log_(QStringLiteral("SwfPlayer: cannot read the page file"));
      return false;
    }
    const QByteArray bytes = file.read(static_cast<qint64>(limits_.maxFileBytes));
    return OpenFile(bytes.constData(), static_cast<uint32_t>(bytes.size()), nullptr, 0, 0);
  }

  void CloseFile() override {
    // Runs before the state is cleared, so the sink is told to end a running timer. drawn_ is left
    // alone, and DrawnImage shows the old page until the next Draw.
    stopTimer();
    movie_.reset();
    rasters_.clear();
    steps_.clear();
    step_ = 0;
    frame_ = 0;
  }

  bool ReOpenFile() override {
    if (!movie_) return false;
    stopTimer();
    start();
    if (sink_) sink_->OnOpenComplete(static_cast<int>(pageId_));
    return true;
  }

  void Draw(void*) override {
    if (sink_) sink_->OnBeginDraw();
    const QSize size(std::max(1, qRound(viewWidth_)), std::max(1, qRound(viewHeight_)));
    if (!movie_) {
      drawn_ = QImage(size, QImage::Format_ARGB32);
      drawn_.fill(background_);
    } else {
      // The key holds what alters the picture within one page but not the page itself, which is
      // why CloseFile and start empty rasters_.
      const auto key = std::make_tuple(frame_, size.width(), size.height(), background_.rgba());
      auto found = rasters_.find(key);
      if (found == rasters_.end()) {
        // The ninth different raster empties the whole map first, so at most eight are held.
        if (rasters_.size() >= 8) rasters_.clear();
        found = rasters_.emplace(key, swf::renderSwfFrame(*movie_, frame_, size, background_, limits_, log_)).first;
      }
      drawn_ = found->second;
    }
    if (sink_) sink_->OnEndDraw();
  }

  void SetViewPort(float, float, float width, float height) override {
    // Bounded so a wild size cannot ask for a huge raster.
    viewWidth_ = std::clamp(static_cast<double>(width), 1.0, 16384.0);
    viewHeight_ = std::clamp(static_cast<double>(height), 1.0, 16384.0);
  }
  void SetBkColor(int red, int green, int blue) override {
    background_ = QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
  }
  int GetFrameCount() override { return static_cast<int>(steps_.size()); }
  bool IsBitmapFontEnable() override { return bitmapFont_; }
  void EnableBitmapFont(bool enable) override { bitmapFont_ = enable; }  // glyphs are always outlines

  void OnTimer() override {
    // Ignores a tick that arrives after the timer was stopped.
    if (!timer_ || !movie_) return;
    if (frame_ < target_) ++frame_;
    // The tick that reaches the target also ends the timer. From frame 2 to 4, the first tick
    // shows 3; the second shows 4, with OnKillTimer before NeedDraw.
    if (frame_ >= target_) stopTimer();
    if (sink_) sink_->NeedDraw();
  }

  void GotoAnimation(int step, bool animation) override {
    if (!movie_) return;
    if (step < 0 || step >= static_cast<int>(steps_.size())) {
      log_(QStringLiteral("SwfPlayer: animation step %1 is not on the page (%2 steps)").arg(step).arg(steps_.size()));
      return;
    }
    step_ = step;
    target_ = steps_[static_cast<std::size_t>(step)];
    // Only forward moves are played; going back or staying put jumps. If a timer is already
    // running, just the target moves: with steps at 0, 4 and 9, asking for step 2 while at frame 3
    // plays on to 9.
    if (animation && target_ > frame_) {
      if (!timer_) {
        timer_ = true;
        if (sink_) sink_->OnSetTimer();
      }
      return;
    }
    stopTimer();
    frame_ = target_;
    if (sink_) sink_->NeedDraw();
  }

  int NextAnimation() override {
    if (!movie_) return -1;
    // Counts from step_, which GotoAnimation sets at once, so during playback the answer already
    // refers to the step being played to.
    return step_ + 1 < static_cast<int>(steps_.size()) ? step_ + 1 : -1;
  }
  int GetVersion() override { return 1; }
  const QImage& DrawnImage() const override { return drawn_; }

 private:
  void start() {
    rasters_.clear();
    steps_ = swf::stepFrames(config_, static_cast<int>(movie_->frames.size()), movie_->labels, log_);
    step_ = 0;
    // Needs at least one step in the list. Setting both to the same frame leaves nothing to play
    // after opening.
    frame_ = target_ = steps_.front();
    if (sink_) sink_->NeedDraw();
  }

  void stopTimer() {
    if (!timer_) return;
    // Cleared before the callback, so a sink that calls back into the player finds the timer
    // already stopped.
    timer_ = false;
    if (sink_) sink_->OnKillTimer();
  }

  swf::SwfLog log_;
  swf::SwfLimits limits_;
  SwfPlayerSink* sink_ = nullptr;
  ParseCache parses_;
  std::shared_ptr<const Movie> movie_;
  QByteArray config_;
  uint32_t pageId_ = 0;
  std::vector<int> steps_;
  int step_ = 0;
  int frame_ = 0;
  int target_ = 0;
  bool timer_ = false;
  bool bitmapFont_ = false;
  double viewWidth_ = 1;
  double viewHeight_ = 1;
  QColor background_ = Qt::white;
  std::map<std::tuple<int, int, int, QRgb>, QImage> rasters_;
  QImage drawn_;
};

}  // namespace

std::unique_ptr<SwfPlayerBase> CreateSwfPlayer(swf::SwfLog log) { return std::make_unique<SwfPlayer>(std::move(log)); }
