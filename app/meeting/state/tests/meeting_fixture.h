// The meeting tests' common ground: the shared bridge over the fake engine with an engine object,
// a fresh meeting state and coordinator (installed as the bridge's delegates), the fake clock,
// memory credentials, and recorders of notifications, banners, alerts and the services the
// state calls.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/reachability/qv_network_reachability.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/services/credential_store.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "tests/support/engine/fake_routine.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace meeting_test {

// Notifications as "name {key=value, ...}" (keys sorted), "+userInfo" when it has any.
class NotificationLog : public QObject {
 public:
  NotificationLog() {
    platform::NotificationCenter::defaultCenter().addObserver(this, QString(), {}, [this](const platform::Notification& n) {
      // Dropped before onPost too, so reachability changes reach neither the lines nor the journal
      // and cannot disturb an expected list.
      if (n.name.startsWith(QLatin1String("kNetworkReachability"))) return;
      if (onPost) onPost(n);
      QStringList parts;
      // A QVariantMap iterates in key order, which gives the sorted text. An invalid object
      // converts to an empty map.
      const QVariantMap object = n.object.toMap();
      for (auto it = object.constBegin(); it != object.constEnd(); ++it) parts << it.key() + "=" + it.value().toString();
      QString line = n.name;
      // An empty map still prints as "name {}" and a missing object as the bare name, so expected
      // lines tell the two apart.
      if (n.object.isValid()) line += " {" + parts.join(QStringLiteral(", ")) + "}";
      if (!n.userInfo.isEmpty()) line += " +userInfo";
      lines << line;
    });
  }
  // The names only.
  QStringList names() const {
    QStringList out;
    for (const QString& line : lines) out << line.section(QLatin1Char(' '), 0, 0);
    return out;
  }
  // The lines of one name.
  QStringList of(const QString& name) const {
    QStringList out;
    for (const QString& line : lines)
      if (line.section(QLatin1Char(' '), 0, 0) == name) out << line;
    return out;
  }
  QStringList take() { return std::exchange(lines, {}); }
  QStringList lines;
  std::function<void(const platform::Notification&)> onPost;
};

// Banners and alerts, written into one journal together with the notifications.
class FakeBanners : public QVBannerService {
 public:
  explicit FakeBanners(QStringList* journal) : journal_(journal) {}
  QObject* showMainWindowAlertMessageNew(const QString& text) override { return note("banner " + text); }
  QObject* showMainWindowAlertWarningNew(const QString& text) override { return note("warning " + text); }
  QObject* showMainWindowAlertMessageNew(const QString& text, const QVBaseFontRef&, const platform::Color&,
                                         const platform::Color&, double, double duration_s) override {
    // Font, colours and the other number are left out of the journal; a five-second banner reads
    // "styled text 5s".
    return note(QStringLiteral("styled %1 %2s").arg(text).arg(duration_s));
  }
  void fadeOutAlertNormalMain(QObject*) override { note(QStringLiteral("fade out")); }

 private:
  // No view is created, so the caller gets null for the banner it would later fade out.
  QObject* note(const QString& line) {
    *journal_ << line;
    return nullptr;
  }
  QStringList* journal_;
};

// A modal alert: while open it runs the main thread's events in the modal-panel mode, calls
// `whileOpen` once, and closes with `closeWith` when `closeNow` answers YES (at once when unset),
// or with 0 ("alert withdrawn") once closeAlerts names its message.
class FakeAlerts : public QVAlertPresenter {
 public:
  explicit FakeAlerts(QStringList* journal) : journal_(journal) {}
  void showAlert(const QString& message, const platform::Color&, const QString& informative, const platform::Color&,
                 const QStringList& buttons, const Completion& completion, QObject*, bool sheet) override {
    *journal_ << QStringLiteral("alert %1 | %2 | %3%4").arg(message, informative, buttons.join(QLatin1Char(',')),
                                                           sheet ? " (sheet)" : "");
    // The mode lasts until this method returns, so the completion also runs in the modal-panel
    // mode.
    platform::RunLoop::ModeScope modal(QString::fromLatin1(platform::kModalPanelRunLoopMode));
    open_.push_back({message, false});
    // An index, not a reference: an alert opened from inside this one grows the vector and may
    // move its elements.
    const size_t mine = open_.size() - 1;
    // Emptied before the call, so an alert opened by the callback does not run it again.
    if (whileOpen) std::exchange(whileOpen, nullptr)();
    // A turn runs the pending events, in which closeNow's condition may come true or closeAlerts
    // may mark this entry. The limit of 1000 turns ends a test whose condition is not met instead
    // of hanging it.
    for (int turn = 0; !open_[mine].closed && closeNow && !closeNow() && turn < 1000; ++turn)
      peltrix_test::drainEvents();
    // Read before the entry is popped. Nested alerts have returned by now, so the last entry is
    // this one.
    const bool withdrawn = open_[mine].closed;
    open_.pop_back();
    *journal_ << (withdrawn ? QStringLiteral("alert withdrawn") : QStringLiteral("alert closed"));
    if (completion) completion(withdrawn ? 0 : closeWith);
  }
  void closeAlerts(const QString& message) override {
    // Only marks the entries: showAlert notices the mark itself and removes its entry. Every open
    // alert with the same message is withdrawn.
    for (Open& open : open_)
      if (open.message == message) open.closed = true;
  }
  std::function<void()> whileOpen;
  std::function<bool()> closeNow;
  qint64 closeWith = -1000;

 private:
  struct Open {
    QString message;
    bool closed;
  };
  std::vector<Open> open_;  // innermost last
  QStringList* journal_;
};

// One object stands in for six services, so their calls land in one journal and a test can check
// the order across them. The public fields hold the answers a test sets in advance.
class FakeServices : public QVLoginCheckService,
                     public QVScreenSaverService,
                     public QVCameraEngineService,
                     public QVDesktopEngineService,
                     public QVMeetingViewHooks,
                     public QVHandUpNoticeService {
 public:
  explicit FakeServices(QStringList* journal) : journal_(journal) {}
  bool recontentLoginOperation(int64_t type, const QString& user, const QString& password, Success, Error error,
                               Failure) override {
    *journal_ << QStringLiteral("login check %1 %2 %3").arg(type).arg(user, password);
    // Kept so that a test can deliver the failure later; the call itself answers true at once.
    loginError = error;
    return true;
  }
  QString errorMessage(const QVariantMap& answer) override {
    return "error " + answer.value(QStringLiteral("errorCode")).toString();
  }
  void setIdleTimerDisabled(bool disabled) override { *journal_ << QStringLiteral("idle timer off %1").arg(disabled); }
  int64_t myStatus() override { return cameraStatus; }
  void stopCameraPreview() override { *journal_ << QStringLiteral("stop preview"); }
  void setPreviewDelegate(QVCameraPreviewDelegate* d) override {
    *journal_ << QStringLiteral("preview delegate %1").arg(d == nullptr ? "nil" : "set");
  }
  void resetCameraPreview(const QString& id, int w, int h, int fps) override {
    *journal_ << QStringLiteral("reset preview %1 %2x%3 %4").arg(id).arg(w).arg(h).arg(fps);
  }
  QVariantList getCurrentCameraInfos() override { return cameras; }
  bool isBegin() override { return desktopBegun; }
  bool stopCaptureASStream() override {
    *journal_ << QStringLiteral("stop capture");
    // From here on isBegin answers false, until a test sets the field again.
    desktopBegun = false;
    return true;
  }
  void showToolItemMessage(ToolItem item, const QString& text, int arrow) override {
    // Indexed by the enum's value, so the order must follow ToolItem, and an item added there
    // needs a name here.
    const char* names[] = {"audio", "hand", "video", "chat"};
    *journal_ << QStringLiteral("%1 item %2 (%3)").arg(names[static_cast<int>(item)], text).arg(arrow);
  }
  void showHandDownPopover(const QString& text, uint32_t color, int arrow, double duration_s) override {
    *journal_ << QStringLiteral("hand popover %1 %2 %3 %4s").arg(text).arg(color, 8, 16, QLatin1Char('0')).arg(arrow).arg(duration_s);
  }
  bool hasRecorderView() override { return recorderView; }
  bool isShowRecorderView() override { return recorderShown; }
  void showRecorderView() override {
    *journal_ << QStringLiteral("show recorder");
    recorderShown = true;
  }
  void updateHandUpInfoWithDictionary() override { *journal_ << QStringLiteral("hand notice"); }

  int64_t cameraStatus = 0;
  QVariantList cameras;
  bool desktopBegun = false;
  bool recorderView = false;
  bool recorderShown = false;
  Error loginError;

 private:
  QStringList* journal_;
};

// Builds a new record on each call, so changing one leaves those from earlier calls alone. Role 1
// is the organizer, 2 the lecturer and 3 both; type 12 is used for telephone lines.
inline YWUserInfoPtr user(int64_t id, const QString& name, int64_t role = 0, uint32_t status = 0, int64_t type = 0,
                          const QString& data = QString()) {
  auto info = std::make_shared<YWUserInfo>();
  info->userID = id;
  info->userName = name;
  info->role = role;
  info->status = status;
  info->userType = type;
  info->strUserData = data;
  return info;
}

// Status bits of YWUserInfo.
enum : uint32_t {
  // The bits combine: kHasMic | kMicOpen is 1 + 4 = 5, a microphone present and open.
  kHasMic = 1u << 0,
  kHasCamera = 1u << 1,
  kMicOpen = 1u << 2,
  kCameraOpen = 1u << 3,
  kMicMute = 1u << 4,
  kHandUp = 1u << 15,
};

class MeetingTest : public ::testing::Test {
 protected:
  // Gives each test a new state and coordinator, then wires the fakes in. The engine is bound
  // before the connect, and the assertion on its routine guards fake(), which dereferences that
  // pointer.
  void SetUp() override {
    engine.bind();
    platform::CredentialStore::setShared(credentials);
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    ASSERT_FALSE(manager()->connectBroadcastWithLaunchCode(QStringLiteral("code")));  // Init answers 0
    ASSERT_NE(engine.routine(), nullptr);
    coordinator()->installBroadcastManagerEventDelegate(coordinator());
    coordinator()->setBannerService(&banners);
    coordinator()->setAlertPresenter(&alerts);
    coordinator()->setHandUpNoticeService(&services);
    coordinator()->setTerminateHandler([this](const QVariant&) { journal << QStringLiteral("terminate"); });
    QVMeetingServices::setLoginCheck(&services);
    QVMeetingServices::setScreenSaver(&services);
    QVMeetingServices::setCameraEngine(&services);
    QVMeetingServices::setDesktopEngine(&services);
    QVMeetingServices::setMeetingView(&services);
    notifications.onPost = [this](const platform::Notification& n) { journal << "post " + n.name; };
    // Events queued by the setup run first and their traces are then erased, so a test starts with
    // empty records.
    drain();
    fake().clearCalls();
    journal.clear();
    notifications.lines.clear();
  }
  // The singletons outlive the fixture, so the pointers to its members are taken back. Events left
  // after invalidate run while the engine is still bound.
  void TearDown() override {
    QVMeetingCenter::sharedInstance()->uninstallLeaveTestTimer();
    coordinator()->installBroadcastManagerEventDelegate(nullptr);
    coordinator()->setBannerService(nullptr);
    coordinator()->setAlertPresenter(nullptr);
    coordinator()->setHandUpNoticeService(nullptr);
    QVNetworkReachability::sharedInstance()->uninstallReachability();
    manager()->invalidate();
    drain();
    engine.unbind();
    platform::CredentialStore::setShared(nullptr);
    QVMeetingServices::setLoginCheck(nullptr);
    QVMeetingServices::setScreenSaver(nullptr);
    QVMeetingServices::setCameraEngine(nullptr);
    QVMeetingServices::setDesktopEngine(nullptr);
    QVMeetingServices::setMeetingView(nullptr);
  }

  static QVMeetingManager* manager() { return QVMeetingManager::sharedMeetingManager(); }
  static QVMeetingDelegate* coordinator() { return QVMeetingDelegate::sharedInstance(); }
  static QVMeetingCenter* center() { return QVMeetingCenter::sharedInstance(); }
  fake_engine::FakeRoutine& fake() { return *engine.routine(); }
  static void drain() { peltrix_test::drainEvents(); }
  // Moves the fake clock in steps of `step_ms`, running what falls due.
  void advance(double ms, double step_ms = 10) {
    // Rounds up to whole steps: 25 ms in steps of 10 moves the clock by 30. Events run after each
    // step, so a timer set in one step can fall due in a later one.
    for (double done = 0; done < ms; done += step_ms) {
      clock.advanceMs(step_ms);
      drain();
    }
  }
  // The engine calls since the last clearCalls, as "name(args)", of the given names (all when
  // none is given).
  std::vector<std::string> commands(const std::vector<std::string>& names = {}) {
    // Keeps the order of the calls, so a comparison also checks the sequence; one call reads like
    // "RoomCloseUserAudio(7)".
    std::vector<std::string> out;
    for (const fake_engine::Call& call : fake().calls()) {
      if (!names.empty() && std::find(names.begin(), names.end(), call.name) == names.end()) continue;
      out.push_back(call.name + "(" + call.args + ")");
    }
    return out;
  }
  // A participant present in the state, as its arrival makes it.
  QVUserSessionPtr arrive(const YWUserInfoPtr& info) {
    // Goes through the coordinator, so the state's reactions to an arrival run as well. The
    // session is looked up after the events have run and is null if none was made.
    coordinator()->didReceiveOtherUser(manager(), info);
    drain();
    return center()->getUserSessionByID(info->userID);
  }
  // The local user joined with `id` (the join result through the coordinator).
  void joinAs(int64_t id) {
    fake().answer(4, 1);
    // The local ID takes effect through this callback, which is why tests join before the local
    // user's own record arrives.
    coordinator()->didReceiveBroadcastJoinResult(manager(), 0, id, false);
    drain();
  }

  peltrix_test::FakePlatformClock clock;
  fake_engine::FakeEngine& engine = fake_engine::FakeEngine::shared();
  std::shared_ptr<platform::MemoryCredentialStore> credentials = std::make_shared<platform::MemoryCredentialStore>();
  // Declared ahead of the recorders that keep its address, so it is destroyed after them.
  QStringList journal;
  NotificationLog notifications;
  FakeBanners banners{&journal};
  FakeAlerts alerts{&journal};
  FakeServices services{&journal};
};

}  // namespace meeting_test
