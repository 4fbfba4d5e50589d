/*
 * Opens a page in the shared SwfPlayerManager and has the annotation layer, raised over the
 * player's view, draw what belongs on top. initWithFrame has to come first, since drawPage uses
 * both subviews unchecked. The remembered document and page ids decide whether the layer's
 * annotation drawing is reset. Clearing and memory warnings take the same path with a blank page
 * and then overwrite those ids.
 */
#include "app/documents/my_page_drawing_view.h"

#include "app/docmodel/qv_doc_cache_data.h"
#include "app/platform/drawing/resource_bundle.h"
#include "app/platform/foundation/log.h"

namespace {

// At most 256 bytes of outside text in a log line, control characters escaped.
QString shownConfig(const QByteArray& config) {
  QString out;
  // The cut falls on bytes before decoding, so a multi-byte character split at byte 256 decodes to
  // a replacement character. Escaping then lengthens the text: a line feed becomes the four
  // characters \x0a.
  for (const QChar c : QString::fromUtf8(config.left(256))) {
    out += c.unicode() < 0x20 || c.unicode() == 0x7F ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                                     : QString(c);
  }
  return out;
}

}  // namespace

void MyPageDrawingView::initWithFrame(const platform::Rect& frame) {
  platform::View::initWithFrame(frame);
  const platform::Rect inside(0, 0, frame.size.width, frame.size.height);
  player_ = platform::make<QVDocDrawView>(inside, this);
  player_->setHidden(true);
  player_->setFFrame(bounds());
  // This replaces the callback QVDocDrawView put on its OpenGL view, so the id lands in this
  // view's openCompleteId and no longer in the player view's.
  player_->setDocOpenFinishCallBack([this](int id) { openCompleteId = id; });
  layer_ = YWAnnoLayerFactory::make(inside, this);
  layer_->setAutoresizingMask(63);
  layer_->raise();  // over the player
  layer_->pageComposedApart = [this] { return player_->docOpenGLView() && player_->docOpenGLView()->usesOpenGL(); };
  // Comes last because it draws the blank page through both player_ and layer_.
  clearLastPageAndAnno();
}

void MyPageDrawingView::passScale() {
  layer_->scale = scale;
  layer_->offsetX = offsetX;
  layer_->offsetY = offsetY;
}

void MyPageDrawingView::drawPage(const YWDocPagePtr& page, int step) {
  isDrawingSingleAnno = false;
  const uint64_t count = page ? static_cast<uint64_t>(page->annosMap.size()) : 0;
  if (!page && currentDocID == 0 && currentPageID == 0 && currentAnnoCount == 0 && aniCfgDataLength == 0 &&
      currentPageDataLen == 0) {
    return;
  }
  // Has to be worked out before the remembered ids are overwritten, or it would be true for every
  // page. Document 5 page 2 drawn twice running keeps its annotation drawing; page 3 after it
  // resets the layer.
  const bool same = page && currentDocID == page->docID && currentPageID == page->pageID;
  currentDocID = page ? page->docID : 0;
  currentPageID = page ? page->pageID : 0;
  currentAnnoCount = count;
  docPage = page;
  if (page) {
    SwfPlayerManager* player = SwfPlayerManager::shareSwfPlayerManager();
    const QByteArray data = page->pageDataToShow();
    const QByteArray config = page->aniCfgToShow();
    platform::log(QStringLiteral("pageData %1").arg(shownConfig(config)));
    platform::log(QStringLiteral("aniCfgDataSize %1 pageDataSize %2").arg(config.size()).arg(data.size()));
    player_->setHiddenWithPlayer(false);
    if (!data.isEmpty()) {
      // The lengths are recorded, here and on the page, only once OpenFile succeeds; a failed open
      // leaves the former values.
      if (player->OpenFile(data.constData(), static_cast<int>(data.size()), config.constData(),
                           static_cast<int>(config.size()), static_cast<int>(page->pageID))) {
        aniCfgDataLength = static_cast<uint64_t>(config.size());
        currentPageDataLen = static_cast<uint64_t>(data.size());
        page->aniCfgFileLength = aniCfgDataLength;
        page->pageDataFileLength = currentPageDataLen;
        platform::log(QStringLiteral("open OK"));
        platform::log(QStringLiteral("open page.docID: %1, page.pageID: %2, page.annos: %3")
                          .arg(page->docID).arg(page->pageID).arg(page->annos.size()));
      }
    } else {
      player->CloseFile();
    }
    if (step != 0) player->GotoAnimation(step, false);
    player_->docOpenGLView()->NeedDraw();
  }
  // The layer takes the current scale and offsets before it draws, otherwise it would draw with
  // those of the previous call.
  passScale();
  layer_->drawPage(page, step);
  if (!same) layer_->resetDrawDocPageAnnotions();
}

void MyPageDrawingView::drawPage(const YWDocPagePtr& page, bool reset) {
  // The literal 0 picks the overload taking a step; a bool here would call this same method
  // without end.
  drawPage(page, 0);
  if (reset) layer_->resetDrawDocPageAnnotions();
}

void MyPageDrawingView::drawAnno(const YWAnnoBasePtr& a, const YWDocPagePtr& page) {
  isDrawingSingleAnno = true;
  anno = a;
  docPage = page;
  passScale();
  layer_->drawAnno(a, page);
}

void MyPageDrawingView::goToAnimationStep(int step) {
  if (player_) player_->changeDocAnimation(step);
}

void MyPageDrawingView::clearLastPageAndAnno() {
  if (!player_) return;
  auto blank = std::make_shared<YWDocPage>();
  blank->pageWidth = 1024;
  blank->pageHeight = 768;
  const platform::ResourceBundle& bundle = platform::ResourceBundle::mainBundle();
  blank->pageDataFilePath = bundle.pathForResource(QStringLiteral("emptyPageData"), QString());
  blank->aniCfgFilePath = bundle.pathForResource(QStringLiteral("emptyAniCfg"), QString());
  blank->pageDataFileLength = static_cast<uint64_t>(QVDocCacheData::cacheDataWithContentsOfFile(blank->pageDataFilePath).size());
  drawPage(blank);
  // Set after drawPage, which has just stored the blank page's own ids and lengths in these
  // fields.
  currentDocID = currentPageID = kNone;
  currentAnnoCount = 0;
  aniCfgDataLength = currentPageDataLen = kNone;
}

// Raising the warning closes the player's file and shows the blank page; lowering it only clears
// the flag, so the former page is not drawn again from here.
void MyPageDrawingView::setMemoryWarning(bool warning) {
  memoryWarning_ = warning;
  if (!warning) return;
  if (player_) player_->closeFile();
  clearLastPageAndAnno();
}

void MyPageDrawingView::setFrame(const platform::Rect& frame) {
  // Read before the base class takes the new frame, or the sizes would compare equal. A pure move
  // thus keeps the annotation drawing, while going from 800 by 600 to 1600 by 1200 resets it,
  // after the layer has been laid out.
  const platform::Size before = this->frame().size;
  platform::View::setFrame(frame);
  scaleX = static_cast<float>(scale);
  scaleY = static_cast<float>(scale);
  layoutAllSubviews();
  if ((before.width != frame.size.width || before.height != frame.size.height) && layer_) {
    layer_->resetDrawDocPageAnnotions();
  }
}

void MyPageDrawingView::layoutAllSubviews() {
  const platform::Rect b = bounds();
  if (b.size.width <= 0 || b.size.height <= 0 || !layer_ || !player_) return;
  layer_->scale = scale;
  layer_->setFrame(b);
  player_->setFrame(b);
}
