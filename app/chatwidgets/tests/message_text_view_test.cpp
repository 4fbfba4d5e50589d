/*
 * Checks how message bubbles are sized, placed and chosen, and how the view serves a preview
 * panel. The geometry tests call the calculations directly with fixed rectangles, while the others
 * fill a real view in a shown window and read the laid out text back. Filling depends on one
 * paragraph per message, so a paragraph's number is also its message's index. The last test
 * renders the view into an image and compares that with a stored one.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtTest/QTest>

#include "app/chatwidgets/qv_message_text_view.h"
#include "app/platform/appkit/window.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Rect;

class MessageTextView : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window is owned here, while view is a plain pointer into its content view; it is valid
    // only until TearDown resets the window.
    window.reset(platform::make<platform::Window>(Rect(100, 100, 320, 400)));
    view = platform::make<QVMessageTextView>(Rect(0, 0, 320, 400), window->contentView());
    window->makeKeyAndOrderFront();
    peltrix_test::drainEvents();
  }
  void TearDown() override {
    window.reset();
    peltrix_test::drainEvents();
  }
  // One paragraph per message, each with its kind (an invalid QVariant: none).
  void fill(const std::vector<std::pair<QString, QVariant>>& messages) {
    QStringList texts;
    for (const auto& m : messages) texts << m.first;
    // Each line feed starts a new block, so message i becomes block i. This holds only while no
    // message contains a line feed itself.
    view->setString(texts.join(QLatin1Char('\n')));
    QTextDocument* document = view->textEdit()->document();
    for (int i = 0; i < int(messages.size()); ++i) {
      if (!messages[size_t(i)].second.isValid()) continue;
      // A cursor made from a block starts at its beginning, so extending it to the end of the
      // block covers exactly that message, without the separator.
      QTextCursor range(document->findBlockByNumber(i));
      range.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      QVMessageTextView::setMessageKind(range, messages[size_t(i)].second);
    }
  }
  std::unique_ptr<platform::Window> window;
  QVMessageTextView* view = nullptr;
};

TEST(BubbleGeometry, TheBubbleGrowsShiftsAndKeepsItsSmallestSize) {
  struct Case {
    Rect message;
    bool self;
    Rect bubble;
    double left, right;
    const char* image;
  };
  // The first row grows from 50 by 16 to 64 by 20 and moves by 8 and 4, from (10, 20) to (2, 16);
  // an own message moves left by only 4, to 6. An empty message would grow to 14 by 4, so the
  // smallest size of 24 by 17 applies. At 0 or 8 the origin stays put.
  const Case cases[] = {
      {Rect(10, 20, 50, 16), false, Rect(2, 16, 64, 20), 15, 8, "balloon_left_grey"},
      {Rect(10, 20, 50, 16), true, Rect(6, 16, 64, 20), 8, 15, "balloon_right_blue"},
      {Rect(0, 0, 0, 0), false, Rect(0, 0, 24, 17), 15, 8, "balloon_left_grey"},
      {Rect(8, 8, 0, 0), true, Rect(8, 8, 24, 17), 8, 15, "balloon_right_blue"},  // 8 is not beyond 8
  };
  for (const Case& c : cases) {
    // Adds the rectangle and the side to a failure message, as all rows share the same checks.
    SCOPED_TRACE(platform::stringFromRect(c.message).toStdString() + (c.self ? " own" : " other"));
    const QVMessageTextView::Bubble b = QVMessageTextView::bubbleAroundTextInRect(c.message, c.self);
    EXPECT_EQ(b.rect, c.bubble);
    EXPECT_EQ(b.insets.top, 8);
    EXPECT_EQ(b.insets.bottom, 8);
    EXPECT_EQ(b.insets.left, c.left);
    EXPECT_EQ(b.insets.right, c.right);
    EXPECT_STREQ(b.image, c.image);
  }
}

TEST(BubbleGeometry, AnOwnMessageEndsAtTheRightEdgeCappedByTheBaseWidth) {
  QVBubbleTextBlock own;
  own.setBubbleType(7, true, QStringLiteral("m1"));
  EXPECT_FALSE(own.isLeft);
  EXPECT_EQ(own.bubbleID, QStringLiteral("m1"));
  const Rect given(0, 0, 300, 100), base(0, 10, 280, 20);
  // The text is 80 wide, so it starts at 300 - 80 = 220 to end at the right edge.
  EXPECT_EQ(own.rectForLayout(given, base, 80), Rect(220, 10, 280, 20));
  // A width of 290 is capped at the base's 280, so x is 300 - 280 = 20 rather than 10.
  EXPECT_EQ(own.rectForLayout(given, base, 290), Rect(20, 10, 280, 20));
  QVBubbleTextBlock other;
  EXPECT_TRUE(other.isLeft);
  // For another person's message the base rectangle comes back unchanged, its x of 5 included.
  EXPECT_EQ(other.rectForLayout(given, Rect(5, 10, 280, 20), 80), Rect(5, 10, 280, 20));
  EXPECT_NE(other.leftBubbleBgImage, nullptr);
  EXPECT_NE(other.rightBubbleBgImage, nullptr);
}

TEST_F(MessageTextView, EachMessageGetsOneBubbleByItsKind) {
  EXPECT_TRUE(view->bubbleRectsInRect(view->bounds()).empty());  // an empty text
  const QString longText = QStringLiteral("a long message that runs over several lines of this narrow view, "
                                          "so that its one bubble has to reach around all of them");
  // Seven messages give four bubbles. No kind and 0 count as another person's, 1 and -1 as own;
  // the empty line, 121 and the string "23" get none. In order that is false, true, true, false.
  fill({{QStringLiteral("hello"), {}},
        {QString(), {}},  // a bare line break
        {QStringLiteral("mine"), 1},
        {QStringLiteral("none"), 121},
        {QStringLiteral("none either"), QStringLiteral("23")},
        {QStringLiteral("mine too"), -1},
        {longText, 0}});
  const auto bubbles = view->bubbleRectsInRect(view->bounds());
  std::vector<bool> selves;
  for (const auto& b : bubbles) selves.push_back(b.second);
  EXPECT_EQ(selves, (std::vector<bool>{false, true, true, false}));

  // The long one: redraw a strip over its first line only; its bubble spans every line.
  QTextBlock last = view->textEdit()->document()->lastBlock();
  ASSERT_GE(last.layout()->lineCount(), 3);
  const double lineHeight = last.layout()->lineAt(0).height();
  // One point high, through the middle of the first line. The bubble must still come back whole,
  // or a partial redraw would paint a cut one.
  const Rect strip(0, bubbles.back().first.origin.y + lineHeight / 2, 320, 1);
  const auto redrawn = view->bubbleRectsInRect(strip);
  ASSERT_EQ(redrawn.size(), 1u);
  EXPECT_EQ(redrawn[0].first, bubbles.back().first);
  // The one point of slack absorbs rounding in the line heights.
  EXPECT_GE(redrawn[0].first.size.height, last.layout()->lineCount() * lineHeight - 1);
}

TEST_F(MessageTextView, ABubbleBlockMovesAnOwnMessageToTheRightEdge) {
  fill({{QStringLiteral("theirs"), {}}, {QStringLiteral("mine"), 1}});
  auto* own = new QVBubbleTextBlock;
  own->setBubbleType(0, true, QStringLiteral("2"));
  view->attachBubbleBlock(1, own);
  QTextDocument* document = view->textEdit()->document();
  // Where own text should end: the viewport's width less the document margin and the line padding.
  const double right = view->textEdit()->viewport()->width() - document->documentMargin() - QVMessageTextView::kLinePadding;
  const auto rightEdge = [document](int paragraph) {
    const QTextLayout* layout = document->findBlockByNumber(paragraph).layout();
    // The natural text rectangle covers only the glyphs, not the full line width, so its right
    // side shows where the text really ends.
    return layout->position().x() + layout->lineAt(0).naturalTextRect().right();
  };
  EXPECT_NEAR(rightEdge(1), right, 1.5);
  EXPECT_LT(rightEdge(0), right / 2);  // another person's stays at the left
  view->setFrame(Rect(0, 0, 240, 400));
  // The view went from 320 to 240 wide, so the right edge moves in by 80. The block must be placed
  // again on a resize, not only when it is attached.
  EXPECT_NEAR(rightEdge(1), right - 80, 1.5);
}

TEST_F(MessageTextView, ThePreviewPanelShowsTheSelectedPictureAndClaimsKeys) {
  QVPreviewPanel panel;
  view->beginPreviewPanelControl(&panel);
  // The count is one even before a picture is chosen; it is the item itself that is absent.
  EXPECT_EQ(view->numberOfPreviewItemsInPreviewPanel(&panel), 1);
  EXPECT_FALSE(view->previewPanelPreviewItemAtIndex(&panel, 0).has_value());
  panel.makeKeyAndOrderFront();
  EXPECT_TRUE(panel.picture().isNull());  // no path, no item

  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/shot.png");
  // A real file is needed, since the panel and the transition image load the picture from its
  // path. The temporary folder goes when dir leaves scope.
  QImage shot(64, 32, QImage::Format_ARGB32);
  shot.fill(Qt::darkCyan);
  ASSERT_TRUE(shot.save(path));
  view->setSelectedImagePath(path);
  view->setImageRect(Rect(12, 20, 64, 32));
  EXPECT_EQ(view->previewPanelPreviewItemAtIndex(&panel, 3), QUrl::fromLocalFile(path));  // any index
  EXPECT_EQ(view->previewPanelSourceFrameOnScreenForPreviewItem(&panel, QUrl::fromLocalFile(path)),
            Rect(12, 20, 64, 32));
  EXPECT_EQ(view->previewPanelTransitionImageForPreviewItem(&panel, QUrl::fromLocalFile(path)).size(), QSize(64, 32));
  panel.makeKeyAndOrderFront();
  EXPECT_EQ(panel.picture().size(), QSize(64, 32));

  // The view claims key presses and leaves mouse presses to the panel.
  platform::Event key;
  key.type = platform::EventType::KeyDown;
  EXPECT_TRUE(view->previewPanelHandleEvent(&panel, key));
  key.type = platform::EventType::LeftMouseDown;
  EXPECT_FALSE(view->previewPanelHandleEvent(&panel, key));
  QTest::keyClick(&panel, Qt::Key_A);
  EXPECT_TRUE(panel.isVisible());  // claimed, nothing happens
  // Escape closes the panel even though the view claims keys.
  QTest::keyClick(&panel, Qt::Key_Escape);
  EXPECT_FALSE(panel.isVisible());
}

TEST_F(MessageTextView, Golden) {
  fill({{QStringLiteral("下午三点开会，记得带上周的报告"), {}},
        {QStringLiteral("好的，我会准时到"), 1},
        {QString(), {}},
        {QStringLiteral("会议室换到了三楼东侧，投影已经调好，大家可以直接过来"), {}},
        {QStringLiteral("收到"), 1}});
  // Paragraphs 1 and 4 are the messages filled with kind 1. The kind gives them their bubble, and
  // the attached block moves them to the right edge, so both are needed.
  for (int paragraph : {1, 4}) {
    auto* own = new QVBubbleTextBlock;
    own->setBubbleType(0, true, QString::number(paragraph));
    view->attachBubbleBlock(paragraph, own);
  }
  QTextCursor all(view->textEdit()->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat spaced;
  spaced.setTopMargin(10);
  spaced.setBottomMargin(10);
  // Merging adds the two margins and leaves the other block properties as they were.
  all.mergeBlockFormat(spaced);
  view->setEditable(false);  // no caret, which blinks
  peltrix_test::drainEvents();
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  // DrawChildren alone leaves out the view's own background, so the white fill supplies it; an
  // unfilled image would hold undefined pixels and never compare reliably.
  image.fill(Qt::white);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  expectMatchesGolden(image, QStringLiteral("message_text_view"));
}

}  // namespace
