// The layer's input side with mouse events at view points: the pen in steps, lines and
// rectangles, text, the pointer under the engine's refusals, erasing, undo and clear, the saved
// settings and the tool selection's notification.
#include <gtest/gtest.h>

#include "app/annotation/qv_anno_tool_tag.h"
#include "app/annotation/tests/anno_fixture.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/viewkit/controls/text_views.h"
#include "tests/support/qt/log_lines.h"

namespace {

using anno_test::record;
using platform::Point;

// These settings live in the shared user defaults and outlast a test, so they are removed both
// before and after each one; a leftover size or colour would change the numbers expected
// elsewhere.
const QStringList kKeys = {"save.doc.annoPen.lineSize",   "save.doc.annoPen.lineColor",  "save.doc.annoBrush.lineSize",
                           "save.doc.annoBrush.lineColor", "save.doc.annoLine.lineSize",  "save.doc.annoLine.lineColor",
                           "save.doc.annoRect.lineSize",  "save.doc.annoRect.lineColor", "save.doc.annoText.textColor",
                           "save.doc.annoText.fontSize"};

class AnnoInput : public anno_test::AnnoTest {
 protected:
  void SetUp() override {
    // Done before AnnoTest::SetUp makes the layer, so that the layer starts without saved
    // settings.
    for (const QString& key : kKeys) platform::UserDefaults::standardUserDefaults().removeObjectForKey(key);
    AnnoTest::SetUp();
  }
  void TearDown() override {
    for (const QString& key : kKeys) platform::UserDefaults::standardUserDefaults().removeObjectForKey(key);
    AnnoTest::TearDown();
  }
  // Values are saved as decimal text, colours included.
  static void save(const char* key, const char* value) {
    QVMeetingCenter::sharedInstance()->resetDefaults(QString::fromLatin1(key), QString::fromLatin1(value));
  }
  // "stepType:ID:(x,y)" for each pen step sent.
  QStringList steps() const {
    QStringList out;
    // Only pen requests carry a step text; those of other kinds leave it empty and are skipped
    // here.
    for (const anno_test::Request& r : channel.of("add"))
      if (!r.step.isEmpty()) out << r.step;
    return out;
  }
  // The open editor's font is the system font of that size.
  bool editorFontIs(double size) const {
    const QFont font = layer->inputView->textEdit()->currentFont();
    const QFont expected = platform::Font::systemFontOfSize(size).qfont();
    // QFont reports -1 for the unit that was not used to set its size, so comparing both works
    // whether the system font is sized in points or in pixels.
    return font.pointSizeF() == expected.pointSizeF() && font.pixelSize() == expected.pixelSize();
  }
  // One press, two drags and a release, which go out as four steps: type 1, type 2 twice and type
  // 3. The tests count on exactly four.
  void stroke() {
    down(200, 300);
    drag(210, 300);
    drag(220, 310);
    up(225, 315);
  }
};

}  // namespace

TEST_F(AnnoInput, APenStrokeGoesOutInStepsUnderOneIDTwelvePointsDownAndLeft) {
  layer->scale = 2.0;
  save("save.doc.annoPen.lineSize", "6");
  select(kAnnoToolPen);
  // The release at (225, 315) becomes (213, 303), which is (106.5, 148.5) in page points and is
  // expected as (107, 149): halves go up.
  stroke();
  // The pen point (floor − 12) at scale 2 in a 600-high view: (188, 288) gives (94, 156).
  EXPECT_EQ(steps(), QStringList({"1:100:(94,156)", "2:100:(99,156)", "2:100:(104,151)", "3:100:(107,149)"}));
  const auto* first = dynamic_cast<const YWAnnoFreePenEx*>(channel.requests[0].anno.get());
  EXPECT_EQ(first->lineSize, 6);
  EXPECT_FALSE(first->isHighlight);
  EXPECT_EQ(first->ownerID, 7);
  // The page keeps a single record under the ID as text. It has gathered one point from each of
  // the four steps and carries the type of the last.
  const auto* kept = dynamic_cast<const YWAnnoFreePenEx*>(page->annosMap.value("100").get());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->points.size(), 4);
  EXPECT_EQ(kept->stepType, 3);
  EXPECT_TRUE(page->ownerAnnosMap.contains("100"));
  // Image rows count from the top, so the stroke covers rows 297 to 312 and its end falls inside
  // this area.
  EXPECT_GT(anno_test::AnnoTest::inked(cache(), QRect(185, 285, 30, 20)), 0);
}

TEST_F(AnnoInput, AnEchoOfTheOwnStrokeIsNotDrawnTwice) {
  // The highlighter is half transparent, so painting the stroke a second time would raise the
  // alpha; with an opaque pen a repeat could go unseen.
  select(kAnnoToolHighlighter);
  stroke();
  // On the first segment, which runs from (188, 312) to (198, 312) in the image.
  const int alpha = qAlpha(cache().pixel(193, 312));
  ASSERT_GT(alpha, 0);
  auto echo = anno_test::step(100, 3, {QPointF(213, 297)}, true);
  echo->ownerID = 7;
  // Both forms of echo are tried: the kept record with all its points, and a last step that holds
  // just the end point.
  layer->drawAnno(page->annosMap.value("100"), page);
  layer->drawAnno(echo, page);
  EXPECT_EQ(qAlpha(cache().pixel(193, 312)), alpha);
  EXPECT_TRUE(layer->liveStrokes.isEmpty());
}

TEST_F(AnnoInput, ARefusedBeginSendsItsAddsWithIDZeroAndAWhollyRefusedStrokeLeavesNoInk) {
  channel.refuseAdd = [](const YWAnnoBase& a) { return dynamic_cast<const YWAnnoFreePenEx&>(a).stepType == 1; };
  select(kAnnoToolHighlighter);
  stroke();
  // A refusal uses up no number, so the first accepted step gets 100. The steps after it carry
  // that ID and keep it; had they gone out with 0 again, the channel would have answered 101 and
  // 102.
  EXPECT_EQ(steps(), QStringList({"1:-1:(188,312)", "2:100:(198,312)", "2:100:(208,302)", "3:100:(213,297)"}));
  EXPECT_GT(anno_test::AnnoTest::inked(cache(), QRect(185, 285, 30, 20)), 0);

  // Starts here so that log lines from the first stroke are not counted.
  peltrix_test::LogLines log;
  channel.requests.clear();
  channel.refuseAdd = [](const YWAnnoBase&) { return true; };
  layer->resetDrawDocPageAnnotions();
  // Emptying the records and redrawing removes the first stroke's ink, so any ink found below must
  // come from the second.
  page->annos.clear();
  page->annosMap.clear();
  layer->resetDrawDocPageAnnotions();
  stroke();
  // A refusal does not stop the gesture: each of the four steps is still tried.
  EXPECT_EQ(channel.requests.size(), 4u);
  EXPECT_EQ(anno_test::AnnoTest::inked(cache(), QRect(0, 0, 800, 600)), 0);
  // paint() starts from opaque white, so an alpha of 0 shows both that no live ink is left and
  // that drawRect clears what lies beneath it.
  EXPECT_EQ(qAlpha(paint().pixel(190, 312)), 0);
  EXPECT_FALSE(layer->initiativeTool);
  // Four refusals in one stroke, yet a single line in the log.
  EXPECT_EQ(log.lines().filter("refused").size(), 1);
}

TEST_F(AnnoInput, LinesAndRectanglesAreSentInPagePointsOnlyAfterADrag) {
  struct Case {
    int64_t tag;
    double scale;
    QString sent;
  } cases[] = {{kAnnoToolLine, 1.0, "line (10,580) (110,380)"},
               {kAnnoToolRect, 1.0, "rect (10,380) 100x200"},
               {kAnnoToolLine, 2.0, "line (5,290) (55,190)"}};
  for (const Case& c : cases) {
    channel.requests.clear();
    layer->scale = c.scale;
    select(c.tag);
    down(10.7, 20.2);
    up(10.7, 20.2);  // no drag: nothing
    down(10.7, 20.2);
    drag(110.9, 220.5);
    up(400, 400);  // the gesture ends at the last drag point
    // Stops the test before requests[0] is read from an empty list; a count of 2 would mean that
    // the click without a drag was sent too.
    ASSERT_EQ(channel.requests.size(), 1u) << c.sent.toStdString();
    const YWAnnoBasePtr& a = channel.requests[0].anno;
    QString sent;
    if (const auto* line = dynamic_cast<const YWAnnoLine*>(a.get())) {
      sent = QStringLiteral("line (%1,%2) (%3,%4)").arg(line->startPoint.x()).arg(line->startPoint.y()).arg(line->endPoint.x()).arg(line->endPoint.y());
    } else if (const auto* rect = dynamic_cast<const YWAnnoRect*>(a.get())) {
      sent = QStringLiteral("rect (%1,%2) %3x%4").arg(rect->rect.x()).arg(rect->rect.y()).arg(rect->rect.width()).arg(rect->rect.height());
    }
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(channel.requests[0].doc, 12u);
    // The channel keeps counting from case to case, so the ID is taken from the request and not
    // written out.
    EXPECT_TRUE(page->annosMap.contains(QString::number(channel.requests[0].id)));
  }
}

TEST_F(AnnoInput, ARefusedShapeLeavesNoPreviewAndNoRecord) {
  channel.refuseAdd = [](const YWAnnoBase&) { return true; };
  select(kAnnoToolRect);
  down(100, 100);
  drag(200, 200);
  // The view square from 100 to 200 covers image rows 400 to 500, so (100, 450) is the middle of
  // its left side.
  EXPECT_GT(qAlpha(paint().pixel(100, 450)), 0);
  up(200, 200);
  EXPECT_TRUE(page->annos.isEmpty());
  EXPECT_EQ(qAlpha(paint().pixel(100, 450)), 0);
}

TEST_F(AnnoInput, TextOpensAnEditorAtTheClickAndSendsItsMeasuredRectangle) {
  save("save.doc.annoText.fontSize", "12");
  select(kAnnoToolText);
  down(200, 300);
  ASSERT_TRUE(layer->inputView);
  // The editor sits 4 left of the click and 72 below it; being 80 high, its top edge is at 308, 8
  // above the click.
  EXPECT_EQ(layer->inputView->frame(), platform::Rect(196, 228, 120, 80));
  EXPECT_EQ(window->firstResponder(), layer->inputView.data());  // typing goes into it
  // The editor shows the text one size larger than the setting: 12 opens as 13, and the default of
  // 13 further down as 14. The record still carries the smaller number.
  EXPECT_TRUE(editorFontIs(13));
  down(300, 300);  // an empty editor only moves
  EXPECT_EQ(layer->inputView->frame(), platform::Rect(296, 228, 120, 80));
  EXPECT_TRUE(channel.requests.empty());
  layer->inputView->setString(QStringLiteral("注释 Notes"));
  // Moved back by hand, so that the rectangle sent belongs to the first click's position.
  layer->inputView->setFrame(platform::Rect(196, 228, 120, 80));
  // With text in the editor, a click elsewhere sends the text and closes the editor instead of
  // moving it.
  down(500, 100);
  ASSERT_EQ(channel.requests.size(), 1u);
  const auto* text = dynamic_cast<const YWAnnoText*>(channel.requests[0].anno.get());
  ASSERT_NE(text, nullptr);
  // Page y is 600 − 308.5 = 291.5, and both halves go up, to 201 and 292.
  EXPECT_EQ(text->rect.topLeft(), QPointF(201, 292));  // T = (200.5, 308.5)
  EXPECT_EQ(text->fontSize, 12);
  EXPECT_EQ(text->text, QStringLiteral("注释 Notes"));
  EXPECT_FALSE(layer->inputView);
  EXPECT_TRUE(page->annosMap.contains("100"));

  platform::UserDefaults::standardUserDefaults().removeObjectForKey("save.doc.annoText.fontSize");
  down(200, 300);
  EXPECT_TRUE(editorFontIs(14));
  layer->inputView->setString(QStringLiteral("x"));
  down(500, 100);
  EXPECT_EQ(dynamic_cast<const YWAnnoText*>(channel.requests[1].anno.get())->fontSize, 13);
}

TEST_F(AnnoInput, PointersRefusedInsideTheEngineGapAreLoggedOnceAndTheLastIsSentAgain) {
  double lastAccepted = -1;
  // Plays an engine that takes a pointer only 50 ms or more after the last one it accepted. The
  // initial -1 lets the first through, and other kinds are not held back.
  channel.refuseAdd = [&](const YWAnnoBase& a) {
    if (a.type != 9) return false;
    const double now = platform::Clock::steadySeconds();
    if (lastAccepted >= 0 && now - lastAccepted < 0.050) return true;
    lastAccepted = now;
    return false;
  };
  peltrix_test::LogLines log;
  select(kAnnoToolPointer);
  // The moves fall at 0, 5 and so on to 45 ms, so the first is accepted and the nine after it are
  // refused.
  for (int i = 0; i < 10; ++i) {
    move(100 + i * 10, 300);
    clock.advanceMs(5);
  }
  EXPECT_EQ(channel.of("add").size(), 10u);
  EXPECT_EQ(log.lines().filter("annoPointEx add failed").size(), 1);
  advance(70, 5);
  const std::vector<anno_test::Request> adds = channel.of("add");
  ASSERT_EQ(adds.size(), 11u);
  EXPECT_NE(adds.back().id, -1);
  // The last move was at x = 100 + 9 · 10 = 190. The pointer is not shifted by 12 as the pen is,
  // and y = 300 stays 300 in a view 600 high.
  EXPECT_EQ(dynamic_cast<const YWAnnoPointEx*>(adds.back().anno.get())->point, QPointF(190, 300));
  EXPECT_EQ(page->ownerAnnos.size(), 1);  // only the newest pointer is kept
  advance(200, 10);
  EXPECT_EQ(channel.of("add").size(), 11u);  // nothing more once it went out
  // A tool change takes the pointers off again.
  select(kAnnoToolPen);
  EXPECT_EQ(channel.of("remove").size(), 1u);
  EXPECT_TRUE(page->ownerAnnos.isEmpty());
}

TEST_F(AnnoInput, TheEraserTakesTheTopmostUndoTheLastAndRefusalsStay) {
  // Both rectangles cover the same area, so only their order decides, and 2 was inserted last.
  for (int64_t id : {1, 2}) {
    auto rect = record<YWAnnoRect>(6, id);
    rect->rect = QRectF(100, 100, 100, 100);
    page->insertReceiveAnnotation(rect);
  }
  layer->resetDrawDocPageAnnotions();
  select(kAnnoToolEraser);
  down(112, 462);  // the eraser corner on the left side: page (100, 150)
  ASSERT_EQ(channel.of("remove").size(), 1u);
  EXPECT_EQ(channel.of("remove")[0].anno->annoID, 2);
  EXPECT_FALSE(page->annosMap.contains("2"));
  down(712, 12);  // empty page: nothing
  EXPECT_EQ(channel.of("remove").size(), 1u);

  channel.refuseRemove = [](const YWAnnoBase&) { return true; };
  layer->removeCurrentLastAnnotation();
  EXPECT_EQ(channel.of("remove").size(), 2u);
  // The request went out, but the record leaves the page only once the channel agrees.
  EXPECT_TRUE(page->annosMap.contains("1"));  // refused: still there
  channel.refuseRemove = nullptr;
  // The remaining record belongs to user 99 and not to the local user 7, yet undo takes it.
  layer->removeCurrentLastAnnotation();
  EXPECT_TRUE(page->annos.isEmpty());
}

TEST_F(AnnoInput, ClearIsOneRequestForTheHostAndOnePerAnnotationNewestFirstOtherwise) {
  auto fill = [&] {
    for (int64_t id : {1, 2, 3}) {
      auto line = record<YWAnnoLine>(7, id);
      page->insertReceiveAnnotation(line);
    }
    // No tool is selected in this test, so the page to edit is set by hand.
    layer->editPage = page;
  };
  fill();
  // Refusing the middle one shows that the run goes on to 1 after a refusal.
  channel.refuseRemove = [](const YWAnnoBase& a) { return a.annoID == 2; };
  layer->removeCurrentAllAnnotation();
  QStringList order;
  // Reads anno without a check, which works for remove requests; a clear request carries a null
  // one.
  for (const anno_test::Request& r : channel.requests) order << r.what + " " + QString::number(r.anno->annoID);
  EXPECT_EQ(order, QStringList({"remove 3", "remove 2", "remove 1"}));
  ASSERT_EQ(page->annos.size(), 1);
  EXPECT_EQ(page->annos[0]->annoID, 2);

  channel.requests.clear();
  joinAs(7);
  arrive(meeting_test::user(7, QStringLiteral("Me"), 1));
  ASSERT_TRUE(center()->isMyUserRoleOrganizer());
  // Record 2 is still on the page; inserting its ID again adds no duplicate, so the count is 3 and
  // not 4.
  fill();
  channel.clearAnswer = false;
  layer->removeCurrentAllAnnotation();
  EXPECT_EQ(page->annos.size(), 3);  // refused: nothing changes locally
  channel.clearAnswer = true;
  layer->removeCurrentAllAnnotation();
  EXPECT_EQ(channel.of("clear").size(), 2u);
  EXPECT_EQ(channel.of("remove").size(), 0u);
  EXPECT_TRUE(page->annos.isEmpty());
  EXPECT_TRUE(page->annosMap.isEmpty());
  EXPECT_TRUE(layer->toolsMap.isEmpty());
}

TEST_F(AnnoInput, SavedSettingsFallBackAndTheTextChoicesReachAnOpenEditor) {
  save("save.doc.annoLine.lineSize", "256");
  save("save.doc.annoLine.lineColor", "16711935");
  select(kAnnoToolLine);
  down(10, 10);
  drag(50, 50);
  up(50, 50);
  const auto* line = dynamic_cast<const YWAnnoLine*>(channel.requests.at(0).anno.get());
  // 256 is one more than a byte can hold. The size falls back to 3 instead of wrapping round to 0.
  EXPECT_EQ(line->lineSize, 3);
  EXPECT_EQ(line->lineColor, QColor(255, 0, 255));
  // Nothing was saved for the rectangle, so its colour is black.
  EXPECT_EQ(MyAnnoDrawingView::colorUserDefaults("save.doc.annoRect.lineColor"), QColor(0, 0, 0));

  select(kAnnoToolText);
  down(200, 300);
  save("save.doc.annoText.fontSize", "12");
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.postNotificationName("penSelectView_menuItemCommonSelector:",
                              QVariantMap{{"selectForTag", "9"}, {"selectTextFontSize", "12"}});
  EXPECT_TRUE(editorFontIs(13));
  EXPECT_EQ(layer->annoText->fontSize, 12);
  // 255 fills only the lowest byte and is expected as pure red, so red is the low byte. The
  // 16711935 above, 255 · 65536 + 255, has equal outer bytes and could not show the order.
  save("save.doc.annoText.textColor", "255");
  // Tag 2 is the pen: its notification must not reach the text editor, although a new text colour
  // has already been saved.
  center.postNotificationName("penSelectView_colorItemButtonPressed:", QVariantMap{{"selectForTag", "2"}});
  EXPECT_NE(layer->annoText->textColor, QColor(255, 0, 0));
  center.postNotificationName("penSelectView_colorItemButtonPressed:", QVariantMap{{"selectForTag", "9"}});
  EXPECT_EQ(layer->annoText->textColor, QColor(255, 0, 0));
  EXPECT_EQ(layer->inputView->textEdit()->textColor(), QColor(255, 0, 0));
}

TEST_F(AnnoInput, AToolChangeIsAnnouncedAfterItReturnsAndLeavingOrJoiningDropsTheTool) {
  select(kAnnoToolLine);
  // The announcement is queued, so nothing is seen until drain() runs the main loop.
  EXPECT_TRUE(notifications.of("MyAnnoDrawingView:changeAnnotionStatus:").isEmpty());
  EXPECT_EQ(layer->trackingAreas().size(), 1u);
  drain();
  EXPECT_EQ(notifications.of("MyAnnoDrawingView:changeAnnotionStatus:"),
            QStringList({"MyAnnoDrawingView:changeAnnotionStatus: {selectTag=4}"}));
  select(kAnnoToolNone);
  drain();
  // Still the one from the line tool: dropping the tool is not announced.
  EXPECT_EQ(notifications.of("MyAnnoDrawingView:changeAnnotionStatus:").size(), 1);
  EXPECT_TRUE(layer->trackingAreas().empty());
  EXPECT_FALSE(layer->editPage);
  for (const char* name : {"notification.clearmyself.broadcast.leave", "notification.joinsuccess.broadcast.receive"}) {
    // Chosen anew on each pass, since the notification before has dropped it.
    select(kAnnoToolPen);
    platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name));
    EXPECT_EQ(layer->selectTag(), kAnnoToolNone) << name;
    EXPECT_FALSE(layer->enableDraw) << name;
  }
}
