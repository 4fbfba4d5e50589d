// The copied invitation on a real X clipboard: xclip, another client, reads back exactly the
// bytes the information panel put there.
#include <gtest/gtest.h>

#include <QtCore/QProcess>

#include "app/platform/appkit/window.h"
#include "app/telephony/qv_meeting_invite_info_view.h"
#include "app/telephony/tests/telephony_fixture.h"
#include "tests/support/spin_until.h"

namespace telephony_test {
namespace {

using platform::Rect;

class InviteCopyOnX : public DialogTest {};

TEST_F(InviteCopyOnX, AnotherClientReadsTheInvitationFromTheClipboard) {
  center()->setLoginInfoDictionary({{"confName", "周会"},
                                    {"pcode", "999"},
                                    {"shortUrl", ""},
                                    {"joinWebUrl", "https://k.example/join/42"}});
  center()->setMeetingShortUrl(QStringLiteral("https://k.example/s/ab"));
  auto* info = platform::make<QVMeetingInviteInfoView>(Rect(0, 0, 460, 244));
  window.reset(platform::make<platform::Window>(Rect(100, 100, 460, 244)));
  window->setContentView(info);
  window->makeKeyAndOrderFront();
  drain();
  info->buttonCopyString()->performClick();
  drain();
  // This process owns the selection: it serves xclip's request while the test waits.
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
  const bool done = corvane_test::spinUntil(corvane_test::kSpinDeadline,
                                            [&] { return xclip.state() == QProcess::NotRunning; }, [] { drain(); });
  if (!done) xclip.kill();
  ASSERT_TRUE(done) << "xclip did not end";
  if (xclip.error() == QProcess::FailedToStart && std::getenv("CORVANE_REQUIRE_PEERS") == nullptr)
    GTEST_SKIP() << "no xclip";
  ASSERT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
  EXPECT_EQ(xclip.readAllStandardOutput(), QByteArray("会议名称:周会\n会议密码:999\n会议地址:https://k.example/join/42\n"));
}

}  // namespace
}  // namespace telephony_test
