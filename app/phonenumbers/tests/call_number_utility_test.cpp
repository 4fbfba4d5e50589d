// The telephone-number tests over a table of numbers, checked against Python's re with the same
// patterns; the notice and warning banners over a panel's title strip.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/phonenumbers/qv_call_number_utility.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"
#include "tests/support/python_script.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/golden.h"

namespace {

using U = QVCallNumberUtility;
using platform::Rect;

// Which tests accept a number: service, mobile, landline, landline-2, international.
struct Accepts {
  // numberTable fills these by position, and the Python script prints its five answers in the same
  // order, so a reordering must be made in all three places.
  bool orvel, mobile, tel, tel2, inter;
  bool any() const { return orvel || mobile || tel || tel2 || inter; }
};

struct Case {
  // Shown in the failure message, since numbers with odd digits or line breaks read badly there.
  const char* name;
  QString number;
  Accepts accepts;
};

// Several rows sit where two forms overlap. 013900000001 is a mobile after its 0, but also 0, area
// 139 and eight digits. 0086123456789 is "00" with eleven digits, and also fits the looser
// landline form; the strict one refuses it, as nine digits would follow the area 086.
std::vector<Case> numberTable() {
  // The service rows are made from the build's prefix and expect the other four tests to refuse
  // them, so a prefix that turned such a row into a mobile or landline form would fail here.
  const QString prefix = U::servicePrefix();
  // 24 digits is the most that may follow "00": 4 and then 20. The looser landline form already
  // refuses that row, because 25 digits follow its first 0 and it takes at most 4 + 20.
  const QString digits24 = QStringLiteral("123456789012345678901234");
  const Accepts none{};
  return {
      {"null", QString(), none},
      {"empty", QStringLiteral(""), none},
      {"mobile", QStringLiteral("13900000001"), {false, true, false, false, false}},
      {"mobile with a leading 0 is a landline too", QStringLiteral("013900000001"), {false, true, true, true, false}},
      {"mobile 14x", QStringLiteral("14712345678"), {false, true, false, false, false}},
      {"mobile 16x is not a mobile", QStringLiteral("16612345678"), none},
      {"mobile in hyphenated groups", QStringLiteral("139-0000-0001"), none},
      {"mobile, one hyphen", QStringLiteral("139-00000001"), none},
      {"mobile, ten digits", QStringLiteral("1390000000"), none},
      {"mobile, line break after", QStringLiteral("13900000001\n"), none},
      {"mobile, full-width first digit", QStringLiteral("１3900000001"), none},
      {"mobile, Arabic-Indic digit", QString::fromUtf8("1390000000\xd9\xa1"), none},
      {"mobile with a plus sign", QStringLiteral("+8613900000001"), none},
      {"010 and eight digits", QStringLiteral("01012345678"), {false, false, true, true, false}},
      {"010, hyphen, eight digits", QStringLiteral("010-12345678"), {false, false, true, true, false}},
      {"010, hyphen, eight digits, extension", QStringLiteral("010-12345678-123"), {false, false, false, true, false}},
      {"010 and eight digits, extension", QStringLiteral("01012345678-123"), {false, false, false, true, false}},
      {"three-digit area, seven digits", QStringLiteral("0571-8888888"), {false, false, true, true, false}},
      {"area, six digits", QStringLiteral("0571-888888"), {false, false, false, true, false}},
      {"landline, two hyphens together", QStringLiteral("0571--8888888"), none},
      {"landline ending in a hyphen", QStringLiteral("0571-8888888-"), none},
      {"00 and eleven digits", QStringLiteral("0086123456789"), {false, false, false, true, true}},
      {"the same eleven digits alone", QStringLiteral("86123456789"), none},
      {"five digits", QStringLiteral("12345"), none},
      {"00 and 24 digits", QStringLiteral("00") + digits24, {false, false, false, false, true}},
      {"00 and 25 digits", QStringLiteral("00") + digits24 + QStringLiteral("5"), none},
      {"thirty digits", QStringLiteral("013900000001234567890123456789"), none},
      {"service number", prefix + QStringLiteral("123456"), {true, false, false, false, false}},
      {"service prefix, five digits", prefix + QStringLiteral("12345"), none},
      {"service prefix, seven digits", prefix + QStringLiteral("1234567"), none},
      {"service prefix, hyphen", prefix + QStringLiteral("-123456"), none},
  };
}

// The union is checked on its own because validateCallNumber matches one joined pattern and does
// not call the five tests, so the two could drift apart.
TEST(CallNumberTests, EachTestAcceptsItsFormsAndValidationIsTheirUnion) {
  for (const Case& c : numberTable()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U::numberIsOrvel(c.number), c.accepts.orvel);
    EXPECT_EQ(U::numberIsMobile(c.number), c.accepts.mobile);
    EXPECT_EQ(U::numberIsTelphone(c.number), c.accepts.tel);
    EXPECT_EQ(U::numberIsTelphone2(c.number), c.accepts.tel2);
    EXPECT_EQ(U::numberIsInterPhone(c.number), c.accepts.inter);
    EXPECT_EQ(U::validateCallNumber(c.number), c.accepts.any());
  }
}

// Python's re with the same patterns, ASCII digits and whole-text matching, as a second reading
// of every number: one line of five 0/1 answers per number.
TEST(CallNumberTests, PythonsReadingOfThePatternsAgrees) {
  // The prefix comes on the first input line, then the numbers, each ended by a NUL because one of
  // them contains a line break. The slice [:-1] drops the empty piece after the last NUL. The
  // optional digits are spelled out one by one here where the C++ patterns use counted repeats, so
  // the two spellings check each other.
  const std::string script = R"(import re, sys
prefix = sys.stdin.readline().rstrip("\n")
patterns = [
    [r"^" + re.escape(prefix) + r"\d{6}$"],
    [r"^0?1(3[0-9]|4[0-9]|5[0-9]|7[0-9]|8[0-9])\d{8}$"],
    [r"^0(10|2[0-5789]|\d{3})[-]?\d{7,8}$"],
    [r"^0\d\d\d?\d?[-]?\d\d\d\d\d\d\d?\d?\d?\d?\d?\d?\d?\d?\d?\d?\d?\d?\d?\d?$", r"^0\d\d\d?\d?[-]?\d+[-]\d+$"],
    [r"^00\d\d?\d?\d?\d\d\d\d\d\d\d?\d?\d?\d?\d?\d?\d?\d?\d?\d?\d?\d?\d?\d?$"],
]
compiled = [[re.compile(p, re.ASCII) for p in group] for group in patterns]
for line in sys.stdin.read().split("\0")[:-1]:
    text = line
    print("".join("1" if text and any(p.fullmatch(text) for p in group) else "0" for group in compiled))
)";
  const std::vector<Case> table = numberTable();
  std::string input = U::servicePrefix().toStdString() + "\n";
  // The NUL is added as a char; as a string literal it would add nothing. The null and the empty
  // number both become an empty field and still get their own output line.
  for (const Case& c : table) input += c.number.toStdString() + '\0';
  std::string output;
  // A machine without a working python3 skips this test and does not fail it.
  if (!corvane_test::RunPythonScript(script, input, output)) GTEST_SKIP() << "python3 did not run";
  std::vector<std::string> lines;
  // Takes the text before each line feed; a tail without one is not counted as a line.
  for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  // Must stop the test on a mismatch, since the loop below indexes lines by table row.
  ASSERT_EQ(lines.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const QString& n = table[i].number;
    // Written in the script's group order: 01012345678, a landline in both forms, gives "00110".
    std::string ours;
    for (bool b : {U::numberIsOrvel(n), U::numberIsMobile(n), U::numberIsTelphone(n), U::numberIsTelphone2(n),
                   U::numberIsInterPhone(n)})
      ours += b ? '1' : '0';
    EXPECT_EQ(ours, lines[i]) << table[i].name;
  }
}

// The clock is declared before the window, so it is built first and destroyed last, and the window
// lives wholly within its time.
struct CallBanners : ::testing::Test {
  peltrix_test::FakePlatformClock clock;
  views_fixtures::ShownWindow shown{Rect(100, 100, 460, 215)};
  QVMeetingBaseView* panel = nullptr;

  void SetUp() override {
    panel = platform::make<QVMeetingBaseView>(Rect(0, 0, 460, 215));
    panel->installAllSubviews();
    shown.window->setContentView(panel);
    peltrix_test::drainEvents();
  }
  // Moves the clock in steps of at most 50 ms and handles events after each, so that timers and
  // whatever they start get their turns in between. 120 ms becomes 50, 50 and 20.
  void advance(double ms) {
    for (double done = 0; done < ms; done += 50) {
      clock.advanceMs(std::min(50.0, ms - done));
      peltrix_test::drainEvents();
    }
  }
  // Looks only at the title strip's direct subviews; a banner placed elsewhere would not be found.
  std::vector<QVDismissAlertView*> banners() const {
    std::vector<QVDismissAlertView*> found;
    for (platform::View* v : panel->titleContainer()->subviews())
      if (auto* b = qobject_cast<QVDismissAlertView*>(v)) found.push_back(b);
    return found;
  }
  // Lets a banner that a test left showing run its course before the window goes. 7 s is enough:
  // the colour test finds its banners gone after 6.9 s.
  void TearDown() override { advance(7000); }
};

TEST_F(CallBanners, NoticeAndWarningSitMidTitleStripInTheirColoursForThreeSeconds) {
  struct Kind {
    const char* name;
    // A member pointer, so both kinds go through the panel's own entry points and the same checks.
    void (QVMeetingBaseView::*show)(const QString&);
    platform::Color back;
    const char* golden;
  };
  const Kind kinds[] = {
      {"notice", &QVMeetingBaseView::showDismissNormalMessage, platform::Color::colorWithDeviceBytes(92, 139, 237, 191),
       "call_notice_banner"},
      {"warning", &QVMeetingBaseView::showDismissWarningMessage,
       platform::Color::colorWithDeviceBytes(236, 43, 61, 191), "call_warning_banner"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    (panel->*k.show)(QStringLiteral("呼叫电话连接成功"));
    const std::vector<QVDismissAlertView*> shownNow = banners();
    // Stops here if the count is wrong, because front() needs an element. In the second round it
    // also shows that the first banner has gone.
    ASSERT_EQ(shownNow.size(), 1u);
    QVDismissAlertView* banner = shownNow.front();
    EXPECT_EQ(banner->rectFill(), k.back);
    EXPECT_EQ(banner->textColor(), platform::Color::colorWithDeviceBytes(237, 237, 237, 191));
    EXPECT_EQ(banner->textFont()->pointSize(), 13);
    const Rect f = banner->frame();
    // Centred both ways in the strip: a banner 160 wide would start at x = (460 - 160) / 2 = 150.
    EXPECT_DOUBLE_EQ(f.origin.y, (QVMeetingBaseView::kTitleHeight - f.size.height) / 2);
    EXPECT_DOUBLE_EQ(f.origin.x, (460 - f.size.width) / 2);
    advance(600);  // faded in
    expectMatchesGolden(views_fixtures::render(panel), k.golden);
    advance(2800);  // 3.4 s: the fade-out has begun, the banner is still there
    EXPECT_TRUE(banner->isCallFadeOut());
    advance(3500);
    EXPECT_TRUE(banners().empty());
  }
}

TEST_F(CallBanners, WithoutAControlViewNothingIsShown) {
  // Counts the widgets of the whole application, so a banner that opened outside the panel would
  // be noticed too.
  const qsizetype before = QApplication::allWidgets().size();
  U::showDismissWarningView(QStringLiteral("x"), nullptr);
  U::showDismissAlertView(QStringLiteral("x"), nullptr);
  peltrix_test::drainEvents();
  EXPECT_EQ(QApplication::allWidgets().size(), before);
  U::showDismissAlertView(QString(), panel->titleContainer());  // a null text is shown as ""
  ASSERT_EQ(banners().size(), 1u);
  EXPECT_EQ(banners().front()->text(), QString());
}

}  // namespace
