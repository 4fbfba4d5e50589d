// The document panel and the title bar as pictures: a list with an upload, a document, a
// whiteboard, a media item and a missing one, the lit row with its delete button; the title bar
// with the document group for a presenter and with the media group, paused and playing.
#include <QtGui/QImage>

#include "app/docpanel/qv_document_item_cell.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/docpanel/tests/doc_panel_fixture.h"
#include "tests/support/qt/golden.h"

namespace docpanel_test {
namespace {

using platform::Rect;

QImage render(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

class DocPanelGolden : public DocPanelTest {};

TEST_F(DocPanelGolden, TheListWithEveryKindOfRow) {
  me(kPresenter);
  arrive(meeting_test::user(kOther, QStringLiteral("Ann")));
  document(4, QStringLiteral("季度报告-第三季度-最终版本.pdf"), at(9, 0), kOther, 7);
  document(5, QStringLiteral("白板"), at(9, 1), kMe, 32);
  media(QStringLiteral("local*1*clip*/tmp/clip.mp4"), QStringLiteral("clip.mp4"), at(9, 2))->lodLoopState = 1;
  auto* panel = platform::make<QVDocumentItemView>(Rect(0, 0, 240, 6 * 45));
  panel->insertItemListByDocUpload(QStringLiteral("report.pdf"));
  panel->reloadData();
  auto* lit = qobject_cast<QVDocumentItemCell*>(panel->documentTableView()->viewAtColumn(0, 1, true));
  lit->mouseEntered(nullptr);
  advance(400, 100);  // the delete button fades in
  expectMatchesGolden(render(panel), QStringLiteral("doc_panel_rows"));
  delete panel;
}

TEST_F(DocPanelGolden, TheTitleBarsDocumentAndMediaGroups) {
  me(kPresenter);
  document(6, QStringLiteral("deck.pdf"), at(9, 0));
  docs()->getDocument(6)->pages.append(std::make_shared<YWDocPage>());
  docs()->OnDocGotoPage(6, 0, 0);
  auto* bar = platform::make<QVDocumentTitleView>(Rect(0, 0, 1000, 36));
  bar->updateCurrentDocToolBarShowState();
  QVMultiTitleViewManage::sharedInstance()->resetPopupButtonSelectorWithDocumentManager();
  expectMatchesGolden(render(bar), QStringLiteral("doc_title_document"));
  bar->docToolSuper()->setHidden(true);
  bar->lodToolSuper()->setHidden(false);
  auto item = std::make_shared<YWLiveodItem>();
  item->lodState = 8;
  item->dwTotalTime = 3723000;
  item->dwCurrentTime = 1200000;
  bar->updateLodToolBarWithLiveodItem(item);
  // A button's picture is a small part of the bar: no pixel but the text's edges may differ.
  const peltrix_test::GoldenTolerance strict{8, 0.0002};
  expectMatchesGolden(render(bar), QStringLiteral("doc_title_media"), strict);
  // Playing: the pause and stop buttons are on and enabled, and wear their normal pictures.
  item->lodState = 4;
  bar->updateLodToolBarWithLiveodItem(item);
  ASSERT_EQ(bar->playPauseButton()->state(), 1);
  ASSERT_EQ(bar->playStopButton()->state(), 1);
  ASSERT_TRUE(bar->playPauseButton()->isEnabled() && bar->playStopButton()->isEnabled());
  expectMatchesGolden(render(bar), QStringLiteral("doc_title_media_playing"), strict);
  delete bar;
}

}  // namespace
}  // namespace docpanel_test
