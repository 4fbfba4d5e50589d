/*
 * Keeps its own copy of the latest frame and hands it to the base view to draw, until cleaning
 * sets a flag that stops both the copying and the base drawing.
 */
#include "app/sharing/yw_as_draw_view.h"

#include <QtGui/QOpenGLFunctions>

#include <cstring>

#include "app/platform/drawing/graphics_context.h"

void YWASDrawView::initWithFrame(const platform::Rect& frame) {
  YWShowVideoView::initWithFrame(frame);
  layer()->setBackgroundColor(Qt::transparent);
}

void YWASDrawView::setPixelBuffer(const YWVideoFramePtr& frame) {
  if (!frame || freeBufferBit) return;
  const int w = static_cast<int>(frame->width), h = static_cast<int>(frame->height);
  if (w <= 0 || h <= 0) return;
  const qsizetype need = qsizetype(w) * h * 2;
  if (theBuffer.size() < need) theBuffer.resize(need);
  // A 4 x 2 frame needs 16 bytes; if it brings 10, those are copied and the other 6 cleared, which
  // also wipes what an earlier frame left there.
  const qsizetype have = std::min(need, frame->yuvData.size());
  memcpy(theBuffer.data(), frame->yuvData.constData(), static_cast<size_t>(have));
  if (have < need) memset(theBuffer.data() + have, 0, static_cast<size_t>(need - have));
  updateView(theBuffer.constData(), static_cast<int>(need), platform::Rect(0, 0, w, h));
}

void YWASDrawView::cleanPixelBuffer() {
  // Set before the redraw request, so the next draw takes the clearing branch.
  freeBufferBit = true;
  theBuffer.resize(0);
  freeBuffer();
  requestDisplay();
}

void YWASDrawView::drawRect(const platform::Rect& dirty) {
  if (!freeBufferBit) {
    YWShowVideoView::drawRect(dirty);
    return;
  }
  if (usesOpenGL()) {
    QOpenGLFunctions* gl = openGLContext()->functions();
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
  }
}
