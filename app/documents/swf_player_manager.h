// SwfPlayerManager: the process's one page player and its one delegate, the newest page view
// that registered. The player's callbacks reach the delegate through a sink adapter; once the
// delegate is gone (a SwfPlayerDelegate unregisters itself on destruction) they are dropped.
// Main thread only.
#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>

#include "app/documents/swf/swf_player.h"

class SwfPlayerDelegate {
 public:
  virtual ~SwfPlayerDelegate();
  virtual void OnBeginDraw() = 0;
  virtual void OnEndDraw() = 0;
  virtual void NeedDraw() = 0;
  virtual void OnSetTimer() = 0;
  virtual void OnKillTimer() = 0;
  virtual void OnOpenComplete(int pageId) = 0;
};

class SwfPlayerManager {
 public:
  static SwfPlayerManager* shareSwfPlayerManager();
  // A manager over the given player (tests); the shared one makes its own.
  explicit SwfPlayerManager(std::unique_ptr<SwfPlayerBase> player);
  ~SwfPlayerManager();

  // Makes the object the delegate and hands the player a new sink bound to this manager.
  void setSwfPlayerSink(SwfPlayerDelegate* delegate);
  SwfPlayerDelegate* swfPlayerDel() const { return delegate_; }
  void setSwfPlayerDel(SwfPlayerDelegate* delegate) { delegate_ = delegate; }

  bool isFileOpened();
  bool OpenFile(const char* swf, int swfSize, const char* xml, int xmlSize, int pageId);
  // By location: the SWF's path as UTF-8; the configuration's location is not passed on.
  bool OpenFile(const QString& swfUrl, const QString& xmlUrl);
  void CloseFile();
  bool ReOpenFile();
  void Draw();
  void SetViewPort(float x, float y, float w, float h);
  void SetBkColor(int red, int green, int blue);
  int GetFrameCount();
  void callOnTimer();
  void GotoAnimation(int step, bool animation);
  int nextAnimation();
  bool IsBitmapFontEnable();
  void EnableBitmapFont(bool enable);
  int getVersion();
  // The raster of the last Draw, for the OpenGL page view's texture.
  const QImage& drawnImage() const;

 private:
  friend class SwfPlayerDelegate;
  class Sink;
  std::unique_ptr<SwfPlayerBase> player_;
  std::unique_ptr<Sink> sink_;
  SwfPlayerDelegate* delegate_ = nullptr;
};
