// The level meter and the tile view: the meter's steps and background, the tile's looks
// (placeholder, video, no user), its role marks and label placement, its video rectangle, its
// hover-button frames, and what it asks of the engine as its user changes.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

#include "app/camera/yw_show_video_view.h"
#include "app/videotiles/qv_video_item_info.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_label_bar.h"
#include "app/videotiles/qv_video_wave_value_view.h"
#include "app/videotiles/tests/video_tiles_fixture.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"

namespace tiles_test {
namespace {

using platform::Rect;

// Unlit and lit step colours. They are compared exactly, alpha included, with sampled pixels, so a
// step drawn with blending or at another shade fails.
const QColor kGrey(157, 157, 157);
const QColor kGreen(92, 196, 0);

// The colour at the middle of each of the five steps, in a rendered meter.
QList<QColor> stepColours(QVVideoWaveValueView* meter) {
  // One picture serves all five samples, so the colours belong to a single drawing of the meter.
  // The lookup below takes one image pixel per point.
  const QImage image = views_fixtures::render(meter);
  QList<QColor> out;
  for (int i = 0; i < 5; ++i) {
    const Rect step = meter->stepRectAtIndex(i);
    const int x = int(step.origin.x + step.size.width / 2);
    // Step rectangles count y upwards from the bottom edge while image rows count down from the
    // top, hence the subtraction. The centre is sampled because an edge pixel could be partly
    // covered and match neither colour.
    const int y = int(meter->bounds().size.height - (step.origin.y + step.size.height / 2));
    out << image.pixelColor(x, y);
  }
  return out;
}

// Each step stands for 20 levels, rounded up: 1 and 20 light one step, 21 lights two and 81 lights
// five. Levels at or below 0 light none, and levels past 100 stay at five.
TEST(WaveValueView, LitStepsFollowTheLevelFromTheLeft) {
  std::unique_ptr<QVVideoWaveValueView> meter(platform::make<QVVideoWaveValueView>(Rect(0, 0, 40, 22)));
  const struct {
    qint64 level;
    int lit;
  } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {20, 1}, {21, 2}, {60, 3}, {80, 4}, {81, 5}, {1000, 5}};
  // Up and down again: the meter keeps its drawing, which must follow each level both ways.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < std::size(cases); ++k) {
      // The second pass reads the table backwards, k = 0 giving the last entry, so every boundary
      // is also crossed while falling. A step left lit from a higher level would show only there.
      const auto& c = cases[pass == 0 ? k : std::size(cases) - 1 - k];
      meter->resetUserWaveValue(c.level);
      EXPECT_EQ(meter->currentStepOffsetValue(), c.lit) << c.level;
      const QList<QColor> colours = stepColours(meter.get());
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(colours[i], i < c.lit ? kGreen : kGrey) << "level " << c.level << " step " << i << " pass " << pass;
    }
  }
}

TEST(WaveValueView, StepsAreCentredFourWideAndTenHigh) {
  std::unique_ptr<QVVideoWaveValueView> meter(platform::make<QVVideoWaveValueView>(Rect(0, 0, 40, 22)));
  // Five steps of 4 with four gaps of 4 make a run 36 wide. In a 40 x 22 meter that leaves (40 -
  // 36) / 2 = 2 at the left and (22 - 10) / 2 = 6 below.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(meter->stepRectAtIndex(i), Rect(2 + 8 * i, 6, 4, 10));
  meter->setFrame(Rect(0, 0, 36, 10));
  EXPECT_EQ(meter->stepRectAtIndex(0), Rect(0, 0, 4, 10));
  // Extra width goes to the margins, not to the steps or gaps: (60 - 36) / 2 = 12.
  meter->setFrame(Rect(0, 0, 60, 22));
  EXPECT_EQ(meter->stepRectAtIndex(0).origin.x, 12);
}

TEST(WaveValueView, UnlitStepsWithoutColourAndTheFilledBackground) {
  std::unique_ptr<QVVideoWaveValueView> meter(platform::make<QVVideoWaveValueView>(Rect(0, 0, 40, 22)));
  // Level 30 lights two steps, so index 1 is the last lit step and index 2 the first unlit one,
  // the pair sampled below.
  meter->resetUserWaveValue(30);
  meter->stepRectFill = platform::Color();
  const QList<QColor> colours = stepColours(meter.get());
  EXPECT_EQ(colours[1], kGreen);
  EXPECT_EQ(colours[2].alpha(), 0);  // not drawn: transparent
  // Row 2 lies above the steps, which cover rows 6 to 15, so only a background could colour this
  // pixel.
  EXPECT_EQ(views_fixtures::render(meter.get()).pixelColor(20, 2).alpha(), 0);  // no background by default
  meter->isDrawFill = true;
  meter->rectFill = platform::Color::colorWithDeviceBytes(20, 40, 200);
  expectMatchesGolden(views_fixtures::render(meter.get()), QStringLiteral("meter_filled_background"));
}

// Holds one tile and the record that binds it to a user. Call make() before bind(), which
// dereferences the tile; after another make(), bind again, since the record was given the earlier
// tile's pointer.
class TileView : public TilesTest {
 protected:
  void TearDown() override {
    // The tile goes while the base fixture is still set up; the base's own teardown runs only
    // afterwards.
    tile.reset();
    TilesTest::TearDown();
  }
  QVVideoItemView* make(const Rect& frame = Rect(0, 0, 320, 240)) {
    // The new tile is built before reset() deletes the previous one, so both exist for a moment.
    // The fixture owns the tile and the returned pointer is only borrowed.
    tile.reset(platform::make<QVVideoItemView>(frame));
    return tile.get();
  }
  // A tile bound to the user through a record, as the region binds it.
  QVVideoItemInfo* bind(int64_t user) {
    record = std::make_unique<QVVideoItemInfo>();
    record->userID = user;
    tile->resetUserID(user);
    record->itemView = tile.get();
    return record.get();
  }
  std::unique_ptr<QVVideoItemView> tile;
  std::unique_ptr<QVVideoItemInfo> record;
};

TEST_F(TileView, TheLooksOfAPlaceholderAVideoAndNoUser) {
  person(7, QStringLiteral("张三"), 2);
  make(Rect(0, 0, 320, 240));
  tile->backgroundLabel()->setText(QStringLiteral("3"));
  expectMatchesGolden(views_fixtures::render(tile.get()), QStringLiteral("tile_without_user"));
  // A null frame means that the user is present but sends no video, which gives the placeholder
  // look.
  bind(7)->renderVideoFrame(nullptr);
  EXPECT_TRUE(tile->videoView()->isHidden()) << "no OpenGL view shows without video";
  tile->waveLabel()->resetUserWaveValue(45);
  expectMatchesGolden(views_fixtures::render(tile.get()), QStringLiteral("tile_placeholder"));
  record->renderVideoFrame(solidFrame(640, 360));
  // The level is set again after the first real frame, so the picture has three lit steps whatever
  // the change from placeholder to video did to the meter.
  tile->waveLabel()->resetUserWaveValue(45);
  EXPECT_TRUE(tile->backgroundView()->isHidden());
  EXPECT_FALSE(tile->videoView()->isHidden());
  EXPECT_FALSE(tile->labelSuper()->isHidden());
  expectMatchesGolden(views_fixtures::render(tile.get()), QStringLiteral("tile_with_video"));
  // Going back from video to none must undo all that the frame brought: meter level, label bar,
  // video view and the remembered video size.
  record->renderVideoFrame(nullptr);
  EXPECT_EQ(tile->waveLabel()->waveValue(), 0);  // a stopped video clears the meter
  EXPECT_TRUE(tile->labelSuper()->isHidden());
  EXPECT_TRUE(tile->videoView()->isHidden());
  EXPECT_EQ(tile->videoSize(), platform::Size());
}

TEST_F(TileView, TheVideoIsFittedAndCentredInTheTile) {
  make(Rect(0, 0, 320, 240));
  const struct {
    platform::Size video;
    Rect expected;
  } cases[] = {{{640, 360}, Rect(0, 30, 320, 180)}, {{640, 0}, Rect(0, 0, 320, 240)}, {{0, 0}, Rect(0, 0, 320, 240)},
               {{240, 320}, Rect(70, 0, 180, 240)}};
  for (const auto& c : cases) {
    // The smaller of the two side ratios scales the video. 640 x 360 scales by 0.5 to 320 x 180,
    // leaving 30 above and below; 240 x 320 scales by 0.75 to 180 x 240, leaving 70 at each side.
    // A size with a zero side has no ratio to keep, so the view fills the tile.
    tile->setVideoSize(c.video);
    EXPECT_EQ(tile->videoView()->frame(), c.expected) << c.video.width << "x" << c.video.height;
  }
}

TEST_F(TileView, RoleMarks) {
  // Roles 1 and 3 share the host mark, 2 is the speaker, 16 a web user, and 8 has no mark of its
  // own. The local user's mark adds 我, after a comma when there is a role mark and alone
  // otherwise.
  const struct {
    int64_t id;
    int64_t role;
    const char* mark;
  } cases[] = {{kMe, 1, "(主持人,我)"}, {10, 1, "(主持人)"}, {kMe, 2, "(主讲人,我)"}, {11, 2, "(主讲人)"},
               {12, 3, "(主持人)"},     {13, 16, "(Web)"},   {kMe, 8, "(我)"},        {14, 8, ""}};
  for (const auto& c : cases) {
    person(c.id, QStringLiteral("某人"), c.role);
    // For role 8 the expected text is empty rather than null; Qt treats the two as equal.
    EXPECT_EQ(QVVideoItemView::roleNameByUserID(c.id), QString::fromUtf8(c.mark)) << c.id << " role " << c.role;
  }
  EXPECT_EQ(QVVideoItemView::roleNameByUserID(99), QString());  // no session: no mark and no name
  EXPECT_EQ(QVVideoItemView::userNameByUserID(99), QString());
}

TEST_F(TileView, TheLabelBarAndTheNameGivingWayToTheMark) {
  make(Rect(0, 0, 200, 140));
  EXPECT_EQ(tile->labelSuper()->frame(), Rect(0, 0, 200, 22));
  EXPECT_EQ(tile->recordLabel()->frame(), Rect(180, 0, 16, 22));
  // The meter ends 8 short of the tile's right edge and the record mark 4 short, so the two
  // overlap from 180 to 192 when the mark is shown.
  EXPECT_EQ(tile->waveLabel()->frame(), Rect(152, 0, 40, 22));
  // The space for name and mark starts 4 in from the left and ends at 148, 4 before the meter.
  const Rect area(4, 0, 144, 22);
  // The three cases are a pair that fits, a name that must shrink, and a mark that may take the
  // whole area by itself.
  const struct {
    const char* name;
    const char* mark;
  } cases[] = {{"Ann", "(我)"}, {"A very long name that cannot fit in the bar", "(主持人)"}, {"Bo", "(主持人,我)(主持人,我)(主持人,我)"}};
  for (const auto& c : cases) {
    tile->videoLabel()->setText(QString::fromUtf8(c.name));
    tile->videoRoleLabel()->setText(QString::fromUtf8(c.mark));
    tile->resetVideoLabelFrame(area);
    const Rect name = tile->videoLabel()->frame();
    const Rect mark = tile->videoRoleLabel()->frame();
    EXPECT_EQ(name.origin.x, 4) << c.name;
    EXPECT_EQ(mark.origin.x, name.origin.x + name.size.width) << c.name;  // the mark follows the name
    EXPECT_GT(mark.size.width, 2) << "the mark keeps its full width";
    // The mark is served first. If it fills the area, the name gets no width; if the two together
    // reach the area's width, the name takes exactly the rest, so a mark 60 wide would leave it
    // 144 - 60 = 84. The 1 point of slack only decides whether the pair counts as full; a shorter
    // pair is not held to a total.
    if (mark.size.width >= area.size.width) {
      EXPECT_EQ(name.size.width, 0) << c.name;
    } else if (name.size.width + mark.size.width > area.size.width - 1) {
      EXPECT_DOUBLE_EQ(name.size.width + mark.size.width, area.size.width) << c.name;
    }
  }
  tile->videoLabel()->setText(QStringLiteral("A very long name that cannot fit in the bar"));
  tile->videoRoleLabel()->setText(QStringLiteral("(主持人)"));
  tile->resetVideoLabelFrame(area);
  // No video was rendered into this tile, so the bar is shown by hand for the picture.
  tile->labelSuper()->setHidden(false);
  expectMatchesGolden(views_fixtures::render(tile.get()), QStringLiteral("tile_long_name"));
}

// The bar draws its name, mark, record mark and meter with its own painter: the same pixels as
// each drawing its own, the whole tile and a part of it redrawn alone.
TEST_F(TileView, TheLabelBarDrawsItsPartsAsTheyDrawThemselves) {
  person(7, QStringLiteral("张三"), 2);
  make(Rect(0, 0, 352, 198));
  bind(7)->renderVideoFrame(solidFrame(640, 360, 160, 60, 200));
  tile->videoLabel()->setText(QStringLiteral("A very long name that cannot fit in the bar"));
  // 120 points are too few for this name, so the comparison includes shortened text.
  tile->resetVideoLabelFrame(Rect(4, 0, 120, 22));
  tile->waveLabel()->resetUserWaveValue(45);
  // The record mark overlaps the meter, so the order in which the bar draws its parts matters to
  // the pixels.
  tile->recordLabel()->setHidden(false);
  const std::initializer_list<platform::View*> parts{tile->videoLabel(), tile->videoRoleLabel(), tile->recordLabel(),
                                                     tile->waveLabel()};
  const auto renders = [&] {
    QImage part(tile->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Without the fill, pixels outside the redrawn region
    // could differ between the two renders by chance.
    part.fill(Qt::transparent);
    // The name's rectangle alone, as when its text changes.
    const QRect name(tile->videoLabel()->mapTo(tile.get(), QPoint()), tile->videoLabel()->size());
    // The region is a little larger than the name, so it cuts through neighbouring parts as well.
    // Without the window background flag, whatever no child paints stays transparent.
    tile->render(&part, QPoint(), QRegion(name.adjusted(-3, -2, 5, 2)), QWidget::DrawChildren);
    return std::pair(views_fixtures::render(tile.get()), part);
  };
  // If a part already drew itself, both renders would take the same path and the comparison would
  // prove nothing.
  for (platform::View* part : parts) ASSERT_TRUE(part->drawnBySuperview());
  const auto [whole, name] = renders();
  for (platform::View* part : parts) part->setDrawnBySuperview(false);
  const auto [whole_own, name_own] = renders();
  // The bar's labels are laid from its kept picture, whose glyph edges are within one level of
  // the glyphs' own gamma-corrected blend.
  EXPECT_EQ(peltrix_test::compareImages(whole_own, whole, 1).differing, 0) << "the whole tile";
  EXPECT_EQ(peltrix_test::compareImages(name_own, name, 1).differing, 0) << "the name redrawn alone";
  // Guards against two equally empty renders. The 16:9 video fills the 352 x 198 tile, so the
  // first pixel is halfway up the 22 high bar and the second is plain video above it.
  EXPECT_NE(whole.pixel(10, 198 - 11), whole.pixel(10, 198 - 40)) << "the bar is drawn";
}

// A frame whose luma climbs from 16 to 235 across it: the bar is laid over every level.
YWVideoFramePtr rampFrame(int cb, int cr) {
  YWVideoFramePtr frame = solidFrame(640, 360, 16, cb, cr);
  for (qsizetype i = 0; i + 3 < frame->yuvData.size(); i += 4) {
    const int x = int((i / 2) % 640);
    // Four bytes hold two pixels, with luma in bytes 0 and 2 and the chroma between them left as
    // solidFrame() set it. i / 2 is the pixel number and % 640 its column, for rows without
    // padding. At i = 640 the column is 320 and the luma 16 + 109 = 125.
    frame->yuvData[i] = frame->yuvData[i + 2] = char(16 + x * 219 / 639);
  }
  return frame;
}

// The bar lays its colour and labels from a picture it keeps: within one level of drawing them
// anew over any video, kept over frame after frame, and made again by each change that shows.
TEST_F(TileView, TheKeptLabelBarShowsEachChangeAtOnceAndMatchesDrawingAnew) {
  person(7, QStringLiteral("张三"), 2);
  make(Rect(0, 0, 240, 135));
  auto* bar = qobject_cast<QVVideoLabelBar*>(tile->labelSuper());
  // Must stop the test here, because the pointer is dereferenced below.
  ASSERT_NE(bar, nullptr);
  bind(7)->renderVideoFrame(rampFrame(128, 128));
  tile->videoLabel()->setText(QStringLiteral("Wang Wu 王五 gjy"));
  tile->resetVideoLabelFrame(Rect(4, 0, 150, 22));
  const std::initializer_list<platform::View*> labels{tile->videoLabel(), tile->videoRoleLabel()};
  // Each label drawing itself onto the tile's pixels: the drawing the picture stands for.
  const auto drawnAnew = [&] {
    // The flags are switched back on before returning, so the next ordinary render goes through
    // the kept picture again.
    for (platform::View* label : labels) label->setDrawnBySuperview(false);
    QImage image = views_fixtures::render(tile.get());
    for (platform::View* label : labels) label->setDrawnBySuperview(true);
    return image;
  };
  const auto expectAsDrawnAnew = [&](const QImage& kept, const std::string& what) {
    const peltrix_test::ImageDifference d = peltrix_test::compareImages(drawnAnew(), kept, 1);
    EXPECT_TRUE(d.sizesMatch) << what;
    EXPECT_EQ(d.differing, 0) << what;
  };
  const std::pair<int, int> chroma[] = {{128, 128}, {60, 200}, {240, 16}, {16, 240}};
  views_fixtures::render(tile.get());
  // Counted after a first render, so that building the first picture is not taken for a rebuild.
  const int made = bar->keptPictureCount();
  // This loop only renders. The comparisons wait for a second loop, so that no switching of the
  // labels' flags falls between the two counts.
  for (const auto& [cb, cr] : chroma) {
    record->renderVideoFrame(rampFrame(cb, cr));
    views_fixtures::render(tile.get());
  }
  EXPECT_EQ(bar->keptPictureCount(), made) << "one picture for frame after frame";
  EXPECT_TRUE(bar->keptPictureUsable()) << "the bar's own grey and white text are laid from it";
  for (const auto& [cb, cr] : chroma) {
    record->renderVideoFrame(rampFrame(cb, cr));
    expectAsDrawnAnew(views_fixtures::render(tile.get()), "over video cb " + std::to_string(cb));
  }

  // The changes run in this order on one tile and add up. The name is hidden only after its own
  // changes, which would not show otherwise; the last colour shows because the role mark was
  // highlighted earlier; and fading back needs the fade before it.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"name", [&] { tile->videoLabel()->setText(QStringLiteral("李四")); }},
      {"role mark", [&] { tile->videoRoleLabel()->setText(QStringLiteral("(主持人)")); }},
      {"text grey",
       [&] { tile->videoLabel()->setTextColor(platform::Color::colorWithDeviceBytes(190, 190, 190)); }},
      {"font", [&] { tile->videoLabel()->setFont(QVBaseFont::boldSystemFontOfSize(11)); }},
      {"shadow", [&] { tile->videoLabel()->setShadowColor(platform::Color::blackColor()); }},
      {"highlight",
       [&] {
         tile->videoRoleLabel()->setHighlightedTextColor(platform::Color::colorWithDeviceBytes(40, 40, 40));
         tile->videoRoleLabel()->setHighlighted(true);
       }},
      {"label frame", [&] { tile->resetVideoLabelFrame(Rect(30, 0, 120, 22)); }},
      {"name hidden", [&] { tile->videoLabel()->setHidden(true); }},
      {"bar colour", [&] { tile->labelSuper()->layer()->setBackgroundColor(QColor(50, 50, 50, 230)); }},
      {"meter",
       [&] {
         // Both counts are taken after the loop's render of the state before, so the one extra
         // copy comes from the new level alone.
         const int labels_made = bar->keptPictureCount(), copies = bar->meterCopyCount();
         tile->waveLabel()->resetUserWaveValue(90);
         views_fixtures::render(tile.get());
         EXPECT_EQ(bar->keptPictureCount(), labels_made) << "a new level makes only the copy with the meter";
         EXPECT_EQ(bar->meterCopyCount(), copies + 1);
       }},
      {"tile size", [&] { tile->setFrame(Rect(0, 0, 300, 170)); }},
      // Over the meter's right end: the meter is drawn over the picture again, after the mark.
      {"record mark", [&] { tile->recordLabel()->setHidden(false); }},
      // Through its opacity effect, over pixels the bar does not know.
      {"fade", [&] { tile->labelSuper()->setAlphaValue(0.5); }},
      {"fade back", [&] { tile->labelSuper()->setAlphaValue(1); }},
      // Drawn anew: no single coverage lays coloured glyph edges.
      {"text colour",
       [&] {
         tile->videoRoleLabel()->setHighlightedTextColor(platform::Color::colorWithDeviceBytes(250, 200, 0));
       }},
  };
  for (const auto& [what, change] : changes) {
    const QImage before = views_fixtures::render(tile.get());
    change();
    const QImage after = views_fixtures::render(tile.get());
    // Without this check, a change that had no effect at all would pass the comparison with a
    // fresh drawing.
    EXPECT_TRUE(after != before) << what << " shows";
    expectAsDrawnAnew(after, what);
  }
}

TEST_F(TileView, HoverButtonFramesForTheOrganiserAParticipantAndNoUser) {
  person(7, QStringLiteral("张三"));
  // Role 1 may close another user's video and role 8 may not. Each round makes a new tile, so each
  // starts without a user.
  for (const int64_t myRole : {int64_t(1), int64_t(8)}) {
    person(kMe, QStringLiteral("我"), myRole);
    make(Rect(0, 0, 320, 240));
    tile->layoutHoverButtonSubviews();
    EXPECT_TRUE(tile->fullScreenButton()->isHidden()) << "no user: hidden";
    EXPECT_TRUE(tile->closeVideoButton()->isHidden());
    bind(7);
    tile->layoutHoverButtonSubviews();
    const Rect close = tile->closeVideoButton()->frame();
    const Rect full = tile->fullScreenButton()->frame();
    // y counts from the bottom, so 200 puts the 30 high button 10 below the tile's top edge. Its
    // right edge is 320 - 10 = 310.
    EXPECT_EQ(close.origin.y, 240 - 30 - 10);
    EXPECT_EQ(close.origin.x + close.size.width, 310);
    EXPECT_EQ(full.size.height, 30);
    EXPECT_GE(full.size.width, 40);
    if (myRole == 1) {
      EXPECT_EQ(full.origin.x + full.size.width, close.origin.x - 6) << "left of the close button";
    } else {
      EXPECT_EQ(full.origin.x + full.size.width, 310) << "in the corner";
      // The hidden close button still has its corner frame, checked above for both roles; the
      // full-screen button takes the same right edge instead of leaving a gap.
      EXPECT_TRUE(tile->closeVideoButton()->isHidden());
    }
    EXPECT_EQ(tile->closeVideoButton()->title(), QStringLiteral("关闭"));
    EXPECT_EQ(tile->fullScreenButton()->title(), QStringLiteral("全屏"));
    EXPECT_EQ(tile->fullScreenButton()->tag(), 258);
    EXPECT_EQ(tile->closeVideoButton()->tag(), 257);
  }
}

TEST_F(TileView, AUserChangeUndisplaysTheOldUserFirstAndTheSameUserSendsNothing) {
  person(7, QStringLiteral("张三"));
  person(8, QStringLiteral("李四"));
  make();
  tile->resetUserID(7);
  tile->displayVideo();
  tile->resetUserID(7);
  // Moving to user 8 withdraws the request for 7 but makes none for 8; that takes a displayVideo()
  // call.
  tile->resetUserID(8);
  // Reading the calls also empties the list, as the empty result expected further down relies on.
  EXPECT_EQ(videoCalls(), QStringList({"display 7", "undisplay 7"}));
  EXPECT_EQ(tile->videoLabel()->text(), QStringLiteral("李四"));
  // While the server is unreachable nothing is asked, and nothing is kept to retry.
  center()->setIsMeetingReach(false);
  tile->displayVideo();
  tile->resetWaveValue(50);
  EXPECT_EQ(tile->waveLabel()->waveValue(), 0);
  center()->setIsMeetingReach(true);
  // Runs whatever is queued, so a request held back while the server was away would appear in the
  // next check.
  drain();
  EXPECT_EQ(videoCalls(), QStringList());
  tile->resetWaveValue(50);
  EXPECT_EQ(tile->waveLabel()->waveValue(), 50);
}

TEST_F(TileView, NameAndRoleNotificationsRefreshOnlyTheirUsersTile) {
  person(7, QStringLiteral("张三"));
  make();
  tile->resetUserID(7);
  // Updates reach the tile through a queue, so each check follows a drain(). This one concerns
  // user 8 and must leave the tile of user 7 alone.
  coordinator()->didUpdateUserInfo(manager(), meeting_test::user(8, QStringLiteral("别人")), 1);
  drain();
  EXPECT_EQ(tile->videoLabel()->text(), QStringLiteral("张三"));
  coordinator()->didUpdateUserInfo(manager(), meeting_test::user(7, QStringLiteral("张三丰")), 1);
  drain();
  EXPECT_EQ(tile->videoLabel()->text(), QStringLiteral("张三丰"));
  // The new holder of the host role: its mark from the role notification.
  coordinator()->didUpdateUserInfo(manager(), meeting_test::user(7, QStringLiteral("张三丰"), 1), 1);
  drain();
  ASSERT_FALSE(notifications.of(QString::fromLatin1(QVVideoNotif::SetRoleOrganizer)).isEmpty());
  EXPECT_EQ(tile->videoRoleLabel()->text(), QStringLiteral("(主持人)"));
  // The old holder when the role moves on.
  person(9, QStringLiteral("王五"));
  // The new host is announced before user 7 drops to role 8, and both updates wait for the same
  // drain. The tile must end with no mark.
  coordinator()->didUpdateUserInfo(manager(), meeting_test::user(9, QStringLiteral("王五"), 1), 1);
  coordinator()->didUpdateUserInfo(manager(), meeting_test::user(7, QStringLiteral("张三丰"), 8), 1);
  drain();
  EXPECT_EQ(tile->videoRoleLabel()->text(), QString());
}

}  // namespace
}  // namespace tiles_test
