// The main window's banners: the three families in their colours and places, replacement within a
// slot and independence between slots, empty texts, the closing rule, the 3.0 s life on the fake
// clock, and the coordinator and the state reaching them over the meeting window's container.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>

#include <memory>

#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/meeting/coordinator/meeting_banners.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Color;
using platform::Rect;

Color rgb255(int r, int g, int b, int a) { return Color::colorWithDeviceRed(r / 255.0, g / 255.0, b / 255.0, a / 255.0); }

// A meeting window's content view as the live layout answers it: the centre container by name.
class StandInLayout : public platform::View {
  Q_OBJECT
 public:
  Q_INVOKABLE platform::View* multiContainer() const { return container; }
  platform::View* container = nullptr;
};

class StandInMeetingWindow : public platform::WindowController {
  Q_OBJECT
 public:
  StandInMeetingWindow() {
    initWithWindow(platform::make<platform::Window>(Rect(0, 0, 640, 400)));
    auto* layout = platform::make<StandInLayout>(Rect(0, 0, 640, 400));
    window()->setContentView(layout);
    layout->container = platform::make<platform::View>(Rect(40, 0, 560, 400), layout);
  }
};

class Banners : public ::testing::Test {
 protected:
  void SetUp() override {
    QVMeetingDelegate::resetSharedInstanceForTests();
    banners().setControlViewProvider([this] { return area.data(); });
  }
  void TearDown() override {
    advance(7000);
    banners().setControlViewProvider(nullptr);
    QVMeetingDelegate::resetSharedInstanceForTests();
    peltrix_test::drainEvents();
  }
  static QVMeetingBanners& banners() { return QVMeetingBanners::shared(); }
  void advance(double ms) {
    for (double done = 0; done < ms; done += 10) {
      clock.advanceMs(std::min(10.0, ms - done));
      peltrix_test::drainEvents();
    }
  }
  static bool closing(QVDismissAlertView* banner) { return !banner->closeButton()->isEnabled(); }

  peltrix_test::FakePlatformClock clock;
  views_fixtures::ShownWindow shown{Rect(100, 100, 560, 400)};
  QPointer<platform::View> area = platform::make<platform::View>(Rect(0, 0, 560, 400), shown.content());
};

TEST_F(Banners, TheThreeFamiliesInTheirColoursAndPlaces) {
  struct Case {
    const char* name;  // also the golden's
    QVDismissAlertView* (*show)();
    Color text, fill;
    double fontSize;
    bool top;      // measured from the top edge (else from the bottom)
    double space;  // distance from that edge
  };
  const Case cases[] = {
      {"banner_plain_message", [] { return banners().showMainWindowAlertMessage(QStringLiteral("会议已锁定")); },
       rgb255(237, 237, 237, 255), rgb255(92, 139, 237, 207), 13, true, 52},
      {"banner_plain_warning", [] { return banners().showMainWindowAlertWarning(QStringLiteral("本机网络连接已断开")); },
       rgb255(237, 237, 237, 255), rgb255(236, 43, 61, 207), 13, true, 52},
      {"banner_new_message", [] { return banners().showMainWindowAlertMessageNew(QStringLiteral("成功连接至网络会议！")); },
       rgb255(254, 254, 254, 224), rgb255(0, 0, 0, 166), 19, false, 42},
      {"banner_new_warning", [] { return banners().showMainWindowAlertWarningNew(QStringLiteral("录制失败")); },
       rgb255(237, 237, 237, 255), rgb255(236, 43, 61, 207), 19, false, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area = platform::make<platform::View>(Rect(0, 0, 560, 400), shown.content());  // one family on each
    QVDismissAlertView* banner = c.show();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->superview(), area.data());
    EXPECT_EQ(banner->textColor(), c.text);
    EXPECT_EQ(banner->rectFill(), c.fill);
    ASSERT_NE(banner->textLabel()->font(), nullptr);
    EXPECT_EQ(banner->textLabel()->font()->pointSize(), c.fontSize);
    const Rect f = banner->frame();
    EXPECT_DOUBLE_EQ(f.origin.x, (560 - f.size.width) / 2);
    if (c.top) {
      EXPECT_DOUBLE_EQ(400 - platform::maxY(f), c.space);  // the area is unflipped
    } else {
      EXPECT_DOUBLE_EQ(f.origin.y, c.space);
    }
    advance(400);  // faded in
    expectMatchesGolden(views_fixtures::render(area.data()), c.name);
  }
  area = platform::make<platform::View>(Rect(0, 0, 560, 400), shown.content());
  // Vertical placements: 0.05 by default, and beyond 1 as 1.
  QVDismissAlertView* high = banners().showMainWindowAlertMessageNew(QStringLiteral("主持人已变更"),
                                                                     rgb255(254, 254, 254, 224), rgb255(0, 0, 0, 166));
  QVDismissAlertView* beyond = banners().showMainWindowAlertMessageNew(
      QStringLiteral("主持人已变更"), rgb255(254, 254, 254, 224), rgb255(0, 0, 0, 166), 1.7, 3.0);
  QVDismissAlertView* bottom = banners().showMainWindowAlertMessageNew(
      QStringLiteral("主持人已变更"), rgb255(254, 254, 254, 224), rgb255(0, 0, 0, 166), 1.0, 3.0);
  EXPECT_FLOAT_EQ(high->verticalAt(), 0.05f);
  EXPECT_EQ(beyond->frame(), bottom->frame());
  EXPECT_EQ(beyond->superview(), area.data());
  advance(400);  // faded in
  expectMatchesGolden(views_fixtures::render(area.data()), "banner_vertical");
}

// What a person was told stays readable for a test: the transcript lists every family's texts,
// the last 40, and nothing is kept while no transcript is written.
TEST_F(Banners, TheTranscriptListsTheLastFortyTextsOfEveryFamily) {
  banners().showMainWindowAlertMessageNew(QStringLiteral("无记录"));
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("state.json"));
  qputenv("PELTRIX_TEST_STATE_FILE", path.toUtf8());
  QVAttendeeStateFile::installFromEnvironment();
  auto shown = [&] {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return QStringList();
    QStringList texts;
    for (const QJsonValue& v : QJsonDocument::fromJson(in.readAll()).object().value("banners").toObject().value("shown").toArray()) {
      texts << v.toString();
    }
    return texts;
  };
  banners().showMainWindowAlertMessageNew(QStringLiteral("一"));
  banners().showMainWindowAlertWarningNew(QStringLiteral("二"));
  banners().showMainWindowAlertMessage(QStringLiteral("三"));
  banners().showMainWindowAlertWarning(QStringLiteral("四"));
  banners().showMainWindowAlertMessageNew(QStringLiteral("五"), rgb255(254, 254, 254, 224), rgb255(0, 0, 0, 166));
  banners().showMainWindowAlertMessageNew(QString());
  EXPECT_EQ(shown(), QStringList({"一", "二", "三", "四", "五"}));
  for (int i = 0; i < 40; ++i) banners().showMainWindowAlertMessageNew(QString::number(i));
  const QStringList last = shown();
  EXPECT_EQ(last.size(), 40);
  EXPECT_EQ(last.first(), "0");
  EXPECT_EQ(last.last(), "39");
  qunsetenv("PELTRIX_TEST_STATE_FILE");
  QVAttendeeStateFile::installFromEnvironment();
}

TEST_F(Banners, ANewBannerReplacesItsSlotOnlyAndAnEmptyTextShowsNothing) {
  QPointer<QVDismissAlertView> first = banners().showMainWindowAlertMessageNew(QStringLiteral("一"));
  QPointer<QVDismissAlertView> warning = banners().showMainWindowAlertWarningNew(QStringLiteral("警告"));
  QPointer<QVDismissAlertView> plain = banners().showMainWindowAlertMessage(QStringLiteral("普通"));
  QPointer<QVDismissAlertView> second = banners().showMainWindowAlertMessageNew(QStringLiteral("二"));
  EXPECT_TRUE(closing(first));  // its 0.3 s close has begun as the second came up
  EXPECT_FALSE(closing(warning));
  EXPECT_FALSE(closing(plain));
  EXPECT_EQ(banners().normalAlertNew(), second.data());
  EXPECT_EQ(banners().warningAlertNew(), warning.data());
  EXPECT_EQ(banners().normalAlert(), plain.data());

  // The short form tests the text first and leaves the banner; the duration form closes it.
  EXPECT_EQ(banners().showMainWindowAlertMessageNew(QString()), nullptr);
  EXPECT_EQ(banners().showMainWindowAlertMessage(QStringLiteral("")), nullptr);
  EXPECT_FALSE(closing(second));
  EXPECT_FALSE(closing(plain));
  EXPECT_EQ(banners().showMainWindowAlertMessageNew(QString(), 3.0), nullptr);
  EXPECT_EQ(banners().showMainWindowAlertMessage(QString(), 3.0), nullptr);
  EXPECT_TRUE(closing(second));
  EXPECT_TRUE(closing(plain));
  EXPECT_EQ(banners().normalAlertNew(), second.data());  // the slot keeps its closing banner

  advance(1900);  // 0.3 s of fading, then out 1.5 s later
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second.isNull());
  EXPECT_EQ(banners().normalAlertNew(), nullptr);
  EXPECT_EQ(banners().normalAlert(), nullptr);
  EXPECT_EQ(banners().warningAlertNew(), warning.data());

  // No control view: the slot's banner is closed and the slot holds nothing.
  banners().setControlViewProvider([] { return nullptr; });
  EXPECT_EQ(banners().showMainWindowAlertWarningNew(QStringLiteral("又一个")), nullptr);
  EXPECT_TRUE(closing(warning));
  EXPECT_EQ(banners().warningAlertNew(), nullptr);
}

TEST_F(Banners, ABannerLivesItsThreeSecondsAndClosingLeavesAFadingOneAlone) {
  QPointer<QVDismissAlertView> banner = banners().showMainWindowAlertMessageNew(QStringLiteral("正在重新连接..."));
  advance(3250);  // 0.3 s in, 3.0 s up
  EXPECT_FALSE(banner->isCallFadeOut());
  EXPECT_DOUBLE_EQ(banner->alphaValue(), 1.0);
  advance(100);
  EXPECT_TRUE(banner->isCallFadeOut());
  banners().fadeOutAlertNormalNew();  // its own fade has begun: nothing (a close would end it in 1.8 s)
  advance(2800);
  ASSERT_FALSE(banner.isNull());
  EXPECT_EQ(banner->superview(), area.data());
  advance(200);  // 1.5 s of fading, out 1.5 s later
  EXPECT_TRUE(banner.isNull());
  EXPECT_EQ(banners().normalAlertNew(), nullptr);

  // A second close of a banner already closing does nothing more.
  QPointer<QVDismissAlertView> other = banners().showMainWindowAlertWarning(QStringLiteral("警告"));
  banners().fadeOutAlertWarning();
  EXPECT_TRUE(closing(other));
  advance(1000);
  banners().fadeOutAlertWarning();
  advance(850);
  EXPECT_TRUE(other.isNull());  // 1.8 s after the first close, not after the second
}

TEST_F(Banners, TheCoordinatorAndTheStateShowOverTheMeetingWindowsContainer) {
  banners().setControlViewProvider(nullptr);  // the default: the meeting window's container
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  EXPECT_TRUE(coordinator->answersBanners());
  // No meeting window yet: nothing shows.
  EXPECT_EQ(coordinator->showMainWindowAlertMessageNew(QStringLiteral("a")), nullptr);

  StandInMeetingWindow* made = nullptr;
  coordinator->registerWindowControllerFactory(QStringLiteral("MyMeetingWindowControllerKey"), [&made] {
    made = new StandInMeetingWindow();
    return QVMeetingDelegate::WindowControllerRef(made, [](platform::WindowController* c) { c->deleteLater(); });
  });
  QObject* banner = coordinator->showMainWindowAlertMessageNew(QStringLiteral("成功连接至网络会议！"));
  ASSERT_NE(made, nullptr);
  platform::View* container = static_cast<StandInLayout*>(made->window()->contentView())->container;
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(static_cast<QVDismissAlertView*>(banner)->superview(), container);
  EXPECT_EQ(banners().normalAlertNew(), banner);

  // The state's banners come on a later turn, through the coordinator.
  QVMeetingCenter::sharedInstance()->showMainViewWarningAlert(QStringLiteral("本机网络连接已断开"));
  EXPECT_EQ(banners().warningAlertNew(), nullptr);
  peltrix_test::drainEvents();
  ASSERT_NE(banners().warningAlertNew(), nullptr);
  EXPECT_EQ(banners().warningAlertNew()->superview(), container);
  EXPECT_EQ(banners().warningAlertNew()->text(), QStringLiteral("本机网络连接已断开"));

  // The Main pair: the caller's banner, closed through the coordinator before the next.
  QObject* notice = coordinator->showMainWindowAlertMessageNew(QStringLiteral("张三成为主讲人"), nullptr,
                                                               rgb255(254, 254, 254, 224), rgb255(0, 0, 0, 166), 0.5, 5.0);
  coordinator->setNormalAlertMain(notice);
  coordinator->fadeOutAlertNormalMain();
  EXPECT_TRUE(closing(static_cast<QVDismissAlertView*>(notice)));
  advance(7000);
  EXPECT_EQ(coordinator->normalAlertMain(), nullptr);
}

}  // namespace

#include "banners_test.moc"
