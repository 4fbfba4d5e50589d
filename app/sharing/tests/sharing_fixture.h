// The sharing tests' common ground: a capture engine of the test's own over scripted links that
// answer as the engine does (AsBegin reports OnAsBegin from inside, AsEnd reports OnAsEnd), a
// scripted window server and fake screens.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/platform/windowserver/fake_window_server.h"
#include "app/sharing/qv_desktop_engine.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_screens.h"

namespace sharing_test {

class ScriptedLinks : public QVDesktopEngineLinks {
 public:
  int64_t myUserID() override { return user; }
  bool hasBroadcastManager() override { return manager; }
  bool AsBegin() override {
    calls.push_back("AsBegin");
    if (beginAnswer && engine != nullptr) engine->OnAsBegin(user);
    return beginAnswer;
  }
  bool AsEnd() override {
    calls.push_back("AsEnd");
    if (endAnswer && engine != nullptr) engine->OnAsEnd();
    return endAnswer;
  }
  void RoomGetToken(int type) override { calls.push_back("RoomGetToken " + std::to_string(type)); }
  void RoomReleaseToken() override { calls.push_back("RoomReleaseToken"); }
  bool isServerReach() override { return reach; }
  bool isWaylandSession() override { return wayland; }
  QList<platform::OwnWindow> ownWindows() override { return own; }

  QVDesktopEngine* engine = nullptr;
  QList<platform::OwnWindow> own;  // the program's windows as it knows them
  int64_t user = 7;
  bool manager = true, beginAnswer = true, endAnswer = true, reach = true, wayland = false;
  std::vector<std::string> calls;
};

class SharingTest : public ::testing::Test {
 protected:
  SharingTest() {
    links.engine = engine.get();
    engine->setLinks(&links);
  }
  // One pull's capture run to its end: the main-thread step, then the worker.
  void pull() {
    engine->OnAsCaptureDataPerformFromThreadMode();
    settle();
  }
  // A capture timed by the pulls' period may still wait for its turn on the main thread.
  void settle() {
    peltrix_test::spinUntil([&] {
      engine->captureQueue()->sync([] {});
      return !engine->isCapturePending();
    });
    peltrix_test::drainEvents();
  }
  QByteArray frame() {
    std::lock_guard<std::recursive_mutex> hold(engine->lock());
    const qsizetype n = static_cast<qsizetype>(engine->cacheSize.width * engine->cacheSize.height * 3);
    return engine->cacheBuffer.left(n);
  }
  QSize frameSize() {
    std::lock_guard<std::recursive_mutex> hold(engine->lock());
    return QSize(static_cast<int>(engine->cacheSize.width), static_cast<int>(engine->cacheSize.height));
  }

  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
  platform::FakeWindowServer server;
  std::unique_ptr<QVDesktopEngine> engine = std::make_unique<QVDesktopEngine>();
  ScriptedLinks links;
};

}  // namespace sharing_test
