// The annotation layer over a page: what MyPageDrawingView asks of it, and the factory that
// makes it. The default layer is transparent and draws nothing (no tool selected, selectTag -1)
// until the annotation drawing installs its own factory. Main thread.
#pragma once

#include <functional>

#include "app/docmodel/yw_doc_records.h"
#include "app/platform/appkit/view.h"

class YWAnnoLayerBase : public platform::View {
  Q_OBJECT
 public:
  double scale = 1.0;
  double offsetX = 0;
  double offsetY = 0;
  virtual void drawPage(const YWDocPagePtr& page, int step) { (void)page, (void)step; }
  virtual void drawAnno(const YWAnnoBasePtr& anno, const YWDocPagePtr& page) { (void)anno, (void)page; }
  virtual void resetDrawDocPageAnnotions() {}
  virtual int selectTag() const { return -1; }
  // Whether the page beneath is an OpenGL widget of its own, composed under the window's raster
  // pixels, so that the layer may replace its own pixels there; a page drawn into those pixels
  // in software is replaced too, and must be drawn over instead. Asked of the page view holding
  // the layer; without one, true.
  std::function<bool()> pageComposedApart;
  bool pageIsComposedApart() const { return !pageComposedApart || pageComposedApart(); }
};

class YWAnnoLayerFactory {
 public:
  using Maker = std::function<YWAnnoLayerBase*(const platform::Rect& frame, platform::View* parent)>;
  // The installed maker's layer, or the transparent default.
  static YWAnnoLayerBase* make(const platform::Rect& frame, platform::View* parent);
  static void install(Maker maker);
};
