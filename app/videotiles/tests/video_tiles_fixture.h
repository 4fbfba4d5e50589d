// The video tiles' tests over the fake engine and the meeting state's real roster: the local
// user joined on a reachable server, participants known to the state and to the engine
// (FakeRoutine::users), a meeting view whose display and full-screen state the test sets, frames
// of one colour, and the engine's video calls as a journal.
#pragma once

#include <QtCore/QStringList>

#include "app/camera/yw_video_frame.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/videotiles/video_tiles_window_hooks.h"

namespace tiles_test {

class FakeMeetingView : public QVVideoTilesWindowHooks {
 public:
  bool isCanDisplayVideoState() override { return canDisplay; }
  bool isFullScreenViewMode() override { return fullScreen != 0; }
  int64_t theFullScreenState() override { return fullScreen; }
  bool isInFullScreenMode() override { return inFullScreenMode; }
  bool canDisplay = true;
  int64_t fullScreen = 0;
  bool inFullScreenMode = false;
};

// A packed 4:2:2 frame of one colour (Y, Cb, Cr).
inline YWVideoFramePtr solidFrame(int w, int h, int y = 81, int cb = 90, int cr = 240) {
  auto frame = std::make_shared<YWVideoFrame>();
  frame->width = float(w);
  frame->height = float(h);
  QByteArray bytes(qsizetype(w) * h * 2, 0);
  for (qsizetype i = 0; i + 3 < bytes.size(); i += 4) {
    bytes[i] = char(y);
    bytes[i + 1] = char(cb);
    bytes[i + 2] = char(y);
    bytes[i + 3] = char(cr);
  }
  frame->yuvData = bytes;
  return frame;
}

class TilesTest : public meeting_test::MeetingTest {
 protected:
  static constexpr int64_t kMe = 1;

  void SetUp() override {
    MeetingTest::SetUp();
    QVVideoTilesWindowHooks::install(&meetingView);
    joinAs(kMe);
    center()->setIsMeetingReach(true);
    drain();
    fake().clearCalls();
    notifications.lines.clear();
  }
  void TearDown() override {
    drain();
    QVVideoTilesWindowHooks::install(nullptr);
    MeetingTest::TearDown();
  }
  // A participant the state and the engine know.
  void person(int64_t id, const QString& name, int64_t role = 0, int64_t type = 0, const QString& data = QString()) {
    UserInfo engineUser;
    engineUser.llUserID = id;
    engineUser.strUserName = name.toStdString();
    engineUser.dwRole = DWORD(role);
    engineUser.dwUserType = DWORD(type);
    fake().users[id] = engineUser;
    arrive(meeting_test::user(id, name, role, 0, type, data));
  }
  // The engine's video calls since the last look, as "display 7", "undisplay 7", "active 7".
  QStringList videoCalls() {
    QStringList out;
    for (const std::string& line : commands({"VideoDisplayVideo", "VideoUndisplayVideo", "VideoActive"})) {
      QString text = QString::fromStdString(line);
      text.replace(QStringLiteral("VideoDisplayVideo("), QStringLiteral("display "));
      text.replace(QStringLiteral("VideoUndisplayVideo("), QStringLiteral("undisplay "));
      text.replace(QStringLiteral("VideoActive("), QStringLiteral("active "));
      text.remove(QLatin1Char(')'));
      out << text;
    }
    fake().clearCalls();
    return out;
  }
  void post(const char* name, const QVariantMap& object) {
    platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), object);
  }

  FakeMeetingView meetingView;
};

}  // namespace tiles_test
