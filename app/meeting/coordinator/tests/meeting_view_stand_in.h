// The coordinator's callback tests: the meeting fixture with a stand-in for the meeting window's
// view controller, registered under the meeting window's key, that writes every view event it
// gets into the journal ("vc <event> <args>").
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include "app/meeting/coordinator/meeting_view_events.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/meeting/state/tests/meeting_fixture.h"

namespace meeting_test {

class MeetingViewStandIn : public platform::ViewController, public QVMeetingViewEvents {
 public:
  explicit MeetingViewStandIn(QStringList* journal) : journal_(journal) {}
  void didUserJoinVideo(int64_t id) override { note("didUserJoinVideo", id); }
  void didUserQuitVideo(int64_t id) override { note("didUserQuitVideo", id); }
  void didRenderVideo(int64_t id, const YWVideoFramePtr& frame) override { frames("didRenderVideo", id, frame.get()); }
  // The extra text brings its own leading space, since note() puts it straight after the id: id 7
  // made active gives "vc didSetVideo 7 YES".
  void didSetVideo(int64_t id, bool active) override { note("didSetVideo", id, active ? " YES" : " NO"); }
  void resetDocumentViewStateByVideoJoin(int64_t id) override { note("resetDocumentViewStateByVideoJoin", id); }
  void resetVideoItemPlayMode() override { *journal_ << QStringLiteral("vc resetVideoItemPlayMode"); }
  void didUserJoinLodVideo(int64_t id) override { note("didUserJoinLodVideo", id); }
  void didUserQuitLodVideo(int64_t id) override { note("didUserQuitLodVideo", id); }
  void didRenderLodVideo(int64_t id, const YWVideoFramePtr& frame) override {
    frames("didRenderLodVideo", id, frame.get());
  }
  void didUserLodPlay(const YWLiveodItemPtr& item) override { lod("didUserLodPlay", item); }
  void didUserLodPause(const YWLiveodItemPtr& item) override { lod("didUserLodPause", item); }
  void didUserLodStop(const YWLiveodItemPtr& item) override { lod("didUserLodStop", item); }
  void didActivateDesktopShare(int64_t id) override { note("didActivateDesktopShare", id); }
  void didInactivateDesktopShare(int64_t id) override { note("didInactivateDesktopShare", id); }
  void didRenderDesktopShareImage(int64_t id, const YWASStreamFramePtr& f) override { frames("shareImage", id, f.get()); }
  void didRenderDesktopShareFrame(int64_t id, const YWASStreamFramePtr& f) override { frames("shareFrame", id, f.get()); }
  void didRenderDesktopShareFrameRGB(int64_t id, const YWASStreamFramePtr& f) override {
    frames("shareFrameRGB", id, f.get());
  }
  // The level is widened to note()'s int64_t parameter, so it is written as a number and not as a
  // character.
  void networkStatus(uint8_t level) override { note("networkStatus", level); }
  void bytesSend(uint32_t sent, uint32_t received) override {
    *journal_ << QStringLiteral("vc bytesSend %1 %2").arg(sent).arg(received);
  }

  // Frames are told apart by the object handed on; and the thread they reached the view on.
  std::vector<const void*> frameObjects;
  // Runs parallel to frameObjects: entry i of both belongs to the same frame, counted across
  // video, lod and share events together.
  std::vector<bool> frameOnMainThread;

 private:
  void note(const char* event, int64_t id, const char* extra = "") {
    *journal_ << QStringLiteral("vc %1 %2%3").arg(QLatin1String(event)).arg(id).arg(QLatin1String(extra));
  }
  // Stores the bare address, which does not keep the frame alive: use it for comparing identity,
  // not for reading. The thread check needs a running QCoreApplication instance.
  void frames(const char* event, int64_t id, const void* frame) {
    note(event, id);
    frameObjects.push_back(frame);
    frameOnMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
  }
  // Both values go into one arg() call, so a percent sign inside strID is not taken for a
  // placeholder. A null item is written as "(nil)".
  void lod(const char* event, const YWLiveodItemPtr& item) {
    *journal_ << QStringLiteral("vc %1 %2").arg(QLatin1String(event), item ? item->strID : QStringLiteral("(nil)"));
  }
  QStringList* journal_;
};

class CallbackTest : public MeetingTest {
 protected:
  // The base fixture is set up first, because the hand-over and the factory are installed on its
  // coordinator. The hand-over line has no "vc " prefix, so viewCalls() leaves it out.
  void SetUp() override {
    MeetingTest::SetUp();
    coordinator()->setUpgradeHandOver([this](const QString& url) { journal << "hand over " + url; });
    if (withMeetingWindow) registerMeetingWindow();
  }
  // The controller finds its view through the "viewController" property. It only points at the
  // fixture's view, so deleting the controller leaves the view and its recorded frames in place.
  void registerMeetingWindow() {
    coordinator()->registerWindowControllerFactory(QStringLiteral("MyMeetingWindowControllerKey"), [this] {
      auto* controller = new platform::WindowController();
      controller->setProperty("viewController", QVariant::fromValue<QObject*>(&view));
      return QVMeetingDelegate::WindowControllerRef(controller, [](platform::WindowController* c) { delete c; });
    });
  }
  // Only the lines of the view controller, in order.
  QStringList viewCalls() const { return journal.filter(QRegularExpression(QStringLiteral("^vc "))); }

  // Read once in SetUp(), so a derived fixture has to clear it before then. A test that starts
  // without the window can still call registerMeetingWindow() later.
  bool withMeetingWindow = true;
  MeetingViewStandIn view{&journal};
};

}  // namespace meeting_test
