// The attendee list's tests over the fake engine and the meeting state: the pinyin table
// installed, and meeting-window hooks that record the tool bar's twin requests and answer with
// a tile count and an attendee table of the test's choosing.
#pragma once

#include <QtCore/QStringList>

#include "app/attendees/pinyin/qv_hanzi_pinyin_table.h"
#include "app/attendees/rows/attendee_window_hooks.h"
#include "app/meeting/state/tests/meeting_fixture.h"

namespace meeting_test {

class RecordingWindow : public QVAttendeeWindowHooks {
 public:
  bool isFullScreenViewMode() override { return fullScreen != 0; }
  int64_t theFullScreenState() override { return fullScreen; }
  void startToolBarAnimating(Device device, bool want) override {
    twin << QStringLiteral("start %1 %2").arg(static_cast<int>(device)).arg(want);
  }
  void stopToolBarAnimating(Device device, bool want) override {
    twin << QStringLiteral("stop %1 %2").arg(static_cast<int>(device)).arg(want);
  }
  int64_t videoItemInfosCount() override { return tiles.size(); }
  bool hasVideoItem(int64_t userID) override { return tiles.contains(userID); }
  QVContactView* windowContactView() override { return contactView; }

  int64_t fullScreen = 0;
  QVContactView* contactView = nullptr;
  QList<int64_t> tiles;
  QStringList twin;
};

class AttendeeTest : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    QVSetPinyinTable(&QVHanziPinyinTable::shared());
    QVAttendeeWindowHooks::install(&window);
    fake().answer(23, 1);  // room data is taken
  }
  void TearDown() override {
    QVAttendeeWindowHooks::install(nullptr);
    QVSetPinyinTable(nullptr);
    MeetingTest::TearDown();
  }
  // A participant with a pin order (0: not pinned).
  QVUserSessionPtr arriveAs(int64_t id, const QString& name, int64_t role = 0, uint32_t status = 0,
                            int64_t order = 0, int64_t type = 0) {
    YWUserInfoPtr info = user(id, name, role, status, type);
    info->order = order;
    return arrive(info);
  }
  void updateAs(int64_t id, const QString& name, int64_t role, uint32_t status, int64_t order = 0) {
    YWUserInfoPtr info = user(id, name, role, status);
    info->order = order;
    coordinator()->didUpdateUserInfo(manager(), info, 1);
    drain();
  }

  RecordingWindow window;
};

}  // namespace meeting_test
