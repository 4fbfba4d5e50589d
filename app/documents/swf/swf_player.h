// The page player: SwfPlayerBase is the interface the page views drive (through SwfPlayerManager),
// SwfPlayerSink the callbacks it makes, CreateSwfPlayer the factory. Our player parses a page's
// SWF once (identical bytes reuse the parse), draws the frame of the current animation step at
// the view port's size into an ARGB32 image (DrawnImage), and plays the frames between two steps
// one per timer tick. Main thread; the sink is called from inside the player's operations.
#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>

#include "app/documents/swf/swf_parse_context.h"

class SwfPlayerSink {
 public:
  virtual ~SwfPlayerSink() = default;
  virtual void OnBeginDraw() = 0;
  virtual void OnEndDraw() = 0;
  virtual void OnSetTimer() = 0;
  virtual void OnKillTimer() = 0;
  virtual void NeedDraw() = 0;
  virtual void OnOpenComplete(int pageId) = 0;
  virtual void OnNotify(bool flag, void* data) = 0;
};

class SwfPlayerBase {
 public:
  virtual ~SwfPlayerBase() = default;
  // The sink stays the caller's and must outlive its use (until the next SetSink).
  virtual void SetSink(SwfPlayerSink* sink) = 0;
  virtual bool IsFileOpened() = 0;
  // The buffers are copied; an empty configuration makes every frame a step.
  virtual bool OpenFile(const char* swf, uint32_t swfSize, const char* xml, uint32_t xmlSize, uint32_t pageId) = 0;
  // A local file's path (or file: URL); other locations are refused.
  virtual bool OpenFile(const char* location, void* reserved, int flags) = 0;
  virtual void CloseFile() = 0;
  virtual bool ReOpenFile() = 0;
  virtual void Draw(void* reserved) = 0;
  virtual void SetViewPort(float x, float y, float width, float height) = 0;
  virtual void SetBkColor(int red, int green, int blue) = 0;
  // The number of animation steps of the open page (0 with none open).
  virtual int GetFrameCount() = 0;
  virtual bool IsBitmapFontEnable() = 0;
  virtual void EnableBitmapFont(bool enable) = 0;
  virtual void OnTimer() = 0;
  virtual void GotoAnimation(int step, bool animation) = 0;
  // The next step's number, or -1 on the last step (a query: nothing moves).
  virtual int NextAnimation() = 0;
  virtual int GetVersion() = 0;
  // What the last Draw drew, at the view port's size (null before the first Draw).
  virtual const QImage& DrawnImage() const = 0;
};

// A new player; the caller owns it. log receives the player's diagnostic lines (platform::log
// when empty).
std::unique_ptr<SwfPlayerBase> CreateSwfPlayer(swf::SwfLog log = {});
