// The crash-report feedback flow against the feedback services' stub (app/shell/tests): the
// question at start answered on the real alert window, the archive upload, the message that
// links it and the thanks; a failed upload retried 60 s later on the fake clock.
#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/application.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/shell/qv_feedback_manager.h"
#include "app/shell/qv_upload_request_info.h"
#include "app/shell/tests/feedback_stub.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/windows/alert_window_controller.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/python_peer.h"

namespace {

using platform::Rect;
using platform::Window;

class LoginStandIn : public platform::WindowController {
  Q_OBJECT
 public:
  LoginStandIn() {
    initWithWindow(platform::make<Window>(Rect(100, 100, 600, 400)));
    window()->setContentView(platform::make<platform::View>(Rect(0, 0, 600, 400)));
  }
};

// Texts of every modal alert shown, each closed at once: with a mouse press on the button titled
// `title` (the default button when none is), or with `key`.
class AlertAnswerer : public QObject {
 public:
  explicit AlertAnswerer(const QString& title = QString(), Qt::Key key = Qt::Key_unknown) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this, title, key] {
      // The button tracks the press in a loop of its own: the release comes on a later tick.
      if (pressed_ != nullptr) {
        QPointer<QWidget> button = pressed_;
        pressed_ = nullptr;
        QTest::mouseRelease(button, Qt::LeftButton);
        return;
      }
      Window* alert = platform::Application::shared()->modalWindow();
      auto* view = alert != nullptr ? qobject_cast<QVMeetingAlertView*>(alert->contentView()) : nullptr;
      if (view == nullptr || view == last_) return;
      last_ = view;
      QStringList buttons;
      for (MyStateButton* b : {view->defaultButton(), view->alternateButton(), view->otherButton()}) {
        if (b != nullptr && !b->isHidden()) buttons << b->title();
      }
      shown << QStringList{view->messageView()->text(), view->informativeView()->text(), buttons.join('|')};
      if (key != Qt::Key_unknown) {
        QTest::keyClick(alert, key);
        return;
      }
      pressed_ = view->defaultButton();
      for (MyStateButton* b : {view->alternateButton(), view->otherButton()})
        if (b != nullptr && !b->isHidden() && b->title() == title) pressed_ = b;
      QTest::mouseMove(pressed_);
      QTest::mousePress(pressed_, Qt::LeftButton);
    });
    timer_.start();
  }
  QList<QStringList> shown;

 private:
  QTimer timer_;
  QPointer<QVMeetingAlertView> last_;
  QPointer<QWidget> pressed_;
};

QString md5(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

class CrashFeedback : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // The uploads go through Qt's network thread, which is not instrumented, and a child process
    // of the flow starts threads after the fork, which ThreadSanitizer does not support.
    GTEST_SKIP() << "Qt's network thread and a forked child under ThreadSanitizer";
#endif
    QVMeetingCenter::resetSharedInstanceForTests();
    QVMeetingDelegate::resetSharedInstanceForTests();
    coordinator()->registerWindowControllerFactory(QStringLiteral("MyLoginWindowControllerKey"), [] {
      return QVMeetingDelegate::WindowControllerRef(new LoginStandIn(),
                                                    [](platform::WindowController* c) { c->deleteLater(); });
    });
    coordinator()->getWindowControllerWithKey(QStringLiteral("MyLoginWindowControllerKey"))->window()->makeKeyAndOrderFront();
    ASSERT_TRUE(shell_test::startFeedbackStub(stub, dir.path(), QVUploadRequestInfo::sharedUploadConstant()));
    QVFeedbackManager* manager = QVFeedbackManager::sharedInstance();
    manager->setFeedbackFileUrl(QStringLiteral("127.0.0.1"));
    manager->setFeedbackFilePort(stub.port());
    manager->setFeedbackUrl(QStringLiteral("127.0.0.1"));
    manager->setFeedbackPort(stub.port());
    for (const char* name : {QVNotif::uploadSuccess, QVNotif::uploadFailure}) {
      platform::NotificationCenter::defaultCenter().addObserver(
          &observer, QString::fromLatin1(name), {}, [this](const platform::Notification& n) { heard << n.name; });
    }
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
    for (const char* key : {"crashFile", "crashFileAsked", "crashFileConsented"}) {
      defaults().removeObjectForKey(QString::fromLatin1(key));
    }
    defaults().synchronize();
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    peltrix_test::drainEvents();
  }
  static QVMeetingDelegate* coordinator() { return QVMeetingDelegate::sharedInstance(); }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  QString archive(const QString& name, const QByteArray& bytes) {
    const QString path = dir.path() + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  bool hear(int count) {
    return peltrix_test::spinUntil([&] { return heard.size() >= count; });
  }

  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
  QTemporaryDir dir;
  peltrix_test::PythonPeer stub;
  QObject observer;
  QStringList heard;
};

QString crashQuestion(const char* archive, const char* size) {
  return QStringLiteral("将发送记录这次异常退出的诊断包 %1（%2）：程序运行日志、崩溃时的调用栈、设备与系统信息（机型、"
                        "处理器、内存、系统版本）、程序版本，以及会议号、会议名称、站点和您的用户标识、参会名称与角色。\n"
                        "马上将问题反馈给我们？")
      .arg(QString::fromLatin1(archive), QString::fromLatin1(size));
}

TEST_F(CrashFeedback, TheAnsweredQuestionSendsTheArchiveThenItsMessageThenThanks) {
  const QByteArray bytes(3000, 'k');
  const QString path = archive(QStringLiteral("diagnose-linux-20261217093000.zip"), bytes);
  defaults().setObject(path, QStringLiteral("crashFile"));
  defaults().synchronize();
  AlertAnswerer answerer(QStringLiteral("立即反馈"));
  coordinator()->checkIfNeedUploadFeedbackDiagnosForCrashFile();
  ASSERT_EQ(answerer.shown.size(), 1);
  // The question says what goes: the archive by name and size, and what it holds. Its default
  // button is the one that sends nothing.
  EXPECT_EQ(answerer.shown[0], (QStringList{"系统监测到应用程序上次异常退出，为了尽快解决问题，改进产品质量",
                                            crashQuestion("diagnose-linux-20261217093000.zip", "3 KB"), "下次再说|立即反馈"}));
  const QString file_id = QVFeedbackManager::fileIDWithFile(path);
  EXPECT_EQ(coordinator()->currentUploadID(), file_id);
  EXPECT_EQ(coordinator()->currentUploadString(), path);
  EXPECT_TRUE(coordinator()->currentUploadLinkUrl().endsWith("&suffix=zip"));

  ASSERT_TRUE(hear(2)) << heard.join(',').toStdString();
  EXPECT_EQ(heard, (QStringList{QVNotif::uploadSuccess, QVNotif::uploadSuccess}));
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return answerer.shown.size() == 2; }));
  EXPECT_EQ(answerer.shown[1], (QStringList{"温馨提示", "崩溃日志文件上传成功，感谢您的支持", "确认"}));
  // The archive first, then the message naming it with its download link.
  EXPECT_EQ(stub.readLine(),
            QStringLiteral("/ fid=%1 fsize=3000 range=0 header=bytes=0-2999 check=ok ver=1 body=%2 host=127.0.0.1:%3")
                .arg(file_id, md5(bytes))
                .arg(stub.port()));
  const QString message = stub.readLine();
  EXPECT_TRUE(message.startsWith("/ fid=" + coordinator()->currentUploadInfoID() + " ")) << message.toStdString();
  EXPECT_TRUE(coordinator()->currentUploadInfoID().startsWith("iOS_Diagnosis_"));
  const QByteArray body = QVFeedbackManager::jsonStringWithMessage(QStringLiteral("diagnose-linux-20261217093000.zip"),
                                                                   coordinator()->currentUploadLinkUrl())
                              .toUtf8();
  EXPECT_TRUE(message.contains(" check=ok ver=1 body=" + md5(body) + " ")) << message.toStdString();
  // Delivered: forgotten.
  EXPECT_FALSE(defaults().objectForKey(QStringLiteral("crashFile")).isValid());
  EXPECT_FALSE(coordinator()->hasFeedbackRetry());
}

// Answers the alerts with a scripted code and records their informative texts.
struct ScriptedAlerts : QVAlertPresenter {
  qint64 code = 0;
  QStringList texts;
  void showAlert(const QString&, const platform::Color&, const QString& informative, const platform::Color&,
                 const QStringList&, const Completion& completion, QObject*, bool) override {
    texts << informative;
    if (completion) completion(code);
  }
};

// A stray key sends nothing: Return and Space press the default button, "下次再说", which
// forgets the report; no upload starts, no consent is stored, and the next start asks nothing.
TEST_F(CrashFeedback, TheQuestionAnsweredByReturnOrSpaceSendsNothing) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    SCOPED_TRACE(key);
    const QString path = archive(QStringLiteral("diagnose-linux-20261217093003.zip"), "private");
    defaults().setObject(path, QStringLiteral("crashFile"));
    AlertAnswerer answerer(QString(), key);
    coordinator()->checkIfNeedUploadFeedbackDiagnosForCrashFile();
    ASSERT_EQ(answerer.shown.size(), 1);
    EXPECT_TRUE(coordinator()->currentUploadID().isEmpty());
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("crashFileConsented")).isValid());
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("crashFile")).isValid());
    EXPECT_FALSE(coordinator()->hasFeedbackRetry());
  }
  // The barrier: a deliberate upload is the first the stub hears, and the only one.
  const QString sent = archive(QStringLiteral("diagnose-linux-sent.zip"), "sent");
  AlertAnswerer thanks;
  coordinator()->testNewUploadDiagnosisInfo(sent);
  ASSERT_TRUE(hear(2)) << heard.join(',').toStdString();
  EXPECT_TRUE(stub.readLine().startsWith("/ fid=" + QVFeedbackManager::fileIDWithFile(sent) + " "));
  EXPECT_TRUE(stub.readLine().startsWith("/ fid=" + coordinator()->currentUploadInfoID() + " "));
  EXPECT_EQ(heard.size(), 2);
}

// The question comes once per crash: a report set aside (Esc) is kept for this run only and
// forgotten at the next start without asking; "下次再说" forgets it at once.
TEST_F(CrashFeedback, TheQuestionsOtherAnswersForgetOrKeepTheReport) {
  const QString path = archive(QStringLiteral("diagnose-linux-20261217093001.zip"), "z");
  struct Case {
    qint64 code;
    bool kept;
  };
  for (const Case& c : {Case{-1000, false}, Case{0, true}}) {
    defaults().setObject(path, QStringLiteral("crashFile"));
    ScriptedAlerts presenter;
    presenter.code = c.code;
    coordinator()->setAlertPresenter(&presenter);
    coordinator()->checkIfNeedUploadFeedbackDiagnosForCrashFile();
    EXPECT_EQ(presenter.texts, QStringList{crashQuestion("diagnose-linux-20261217093001.zip", "1 KB")});
    EXPECT_EQ(defaults().objectForKey(QStringLiteral("crashFile")).isValid(), c.kept) << c.code;
    EXPECT_TRUE(coordinator()->currentUploadID().isEmpty());
    // The next start.
    coordinator()->checkIfNeedUploadFeedbackDiagnosForCrashFile();
    coordinator()->setAlertPresenter(nullptr);
    EXPECT_EQ(presenter.texts.size(), 1) << c.code;
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("crashFile")).isValid()) << c.code;
  }
  // A new crash asks again.
  const QString next = archive(QStringLiteral("diagnose-linux-20261217093002.zip"), "z");
  defaults().setObject(next, QStringLiteral("crashFile"));
  ScriptedAlerts presenter;
  coordinator()->setAlertPresenter(&presenter);
  coordinator()->checkIfNeedUploadFeedbackDiagnosForCrashFile();
  coordinator()->setAlertPresenter(nullptr);
  EXPECT_EQ(presenter.texts.size(), 1);
}

TEST_F(CrashFeedback, AFailedUploadIsTriedAgainSixtySecondsLaterWhileTheServerIsReachable) {
  peltrix_test::FakePlatformClock clock;
  const QString path = archive(QStringLiteral("diagnose-linux-fail.zip"), "broken");
  QVMeetingCenter::sharedInstance()->setIsMeetingReach(true);
  ScriptedAlerts alerts;
  coordinator()->setAlertPresenter(&alerts);
  defaults().setObject(path, QStringLiteral("crashFile"));
  alerts.code = -1001;  // "立即反馈"
  coordinator()->checkIfNeedUploadFeedbackDiagnosForCrashFile();
  ASSERT_TRUE(hear(1));
  EXPECT_EQ(heard.last(), QVNotif::uploadFailure);
  EXPECT_TRUE(coordinator()->hasFeedbackRetry());
  // The user's own attempt is told of its failure, though the server is reachable.
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return alerts.texts.size() == 2; }));
  EXPECT_EQ(alerts.texts.last(), "崩溃日志文件上传失败，稍后将重试");
  EXPECT_TRUE(stub.readLine().startsWith("/ fid=" + QVFeedbackManager::fileIDWithFile(path) + " "));

  clock.advanceMs(59000);
  peltrix_test::drainEvents();
  EXPECT_EQ(heard.size(), 1);  // not yet
  EXPECT_TRUE(coordinator()->hasFeedbackRetry());
  // Due while unreachable: waits another 60 s without a request.
  QVMeetingCenter::sharedInstance()->setIsMeetingReach(false);
  clock.advanceMs(1000);
  peltrix_test::drainEvents();
  EXPECT_TRUE(coordinator()->hasFeedbackRetry());
  EXPECT_TRUE(coordinator()->isCanShowFeedbackAlert());
  QVMeetingCenter::sharedInstance()->setIsMeetingReach(true);
  clock.advanceMs(60000);
  ASSERT_TRUE(hear(2));
  EXPECT_EQ(heard.last(), QVNotif::uploadFailure);
  EXPECT_FALSE(coordinator()->isCanShowFeedbackAlert());  // a retry shows nothing
  EXPECT_TRUE(stub.readLine().startsWith("/ fid=" + QVFeedbackManager::fileIDWithFile(path) + " "));
  EXPECT_TRUE(coordinator()->hasFeedbackRetry());
  EXPECT_EQ(alerts.texts.size(), 2);

  // The next start asks nothing: the report the user agreed to is sent again, silently.
  QVMeetingDelegate::resetSharedInstanceForTests();
  coordinator()->setAlertPresenter(&alerts);
  coordinator()->checkIfNeedUploadFeedbackDiagnosForCrashFile();
  ASSERT_TRUE(hear(3));
  EXPECT_TRUE(stub.readLine().startsWith("/ fid=" + QVFeedbackManager::fileIDWithFile(path) + " "));
  EXPECT_EQ(alerts.texts.size(), 2);
  coordinator()->setAlertPresenter(nullptr);
}

TEST_F(CrashFeedback, CheckErrorsAlertOnlyDuringTheUsersOwnAttempt) {
  QVFeedbackManager* manager = QVFeedbackManager::sharedInstance();
  struct Recorder : QVAlertPresenter {
    QStringList texts;
    void showAlert(const QString&, const platform::Color&, const QString& informative, const platform::Color&,
                   const QStringList&, const Completion&, QObject*, bool) override {
      texts << informative;
    }
  } recorder;
  coordinator()->setAlertPresenter(&recorder);
  const QString empty = archive(QStringLiteral("diagnose-linux-empty.zip"), "");
  const QString full = archive(QStringLiteral("diagnose-linux-full.zip"), "x");
  coordinator()->testNewUploadDiagnosisInfo(dir.path() + "/missing.zip");  // no file: nothing at all
  coordinator()->testNewUploadDiagnosisInfo(empty);
  manager->setFeedbackFileUrl(QStringLiteral(""));
  coordinator()->testNewUploadDiagnosisInfo(full);
  coordinator()->realSubmitToFeedbackFile(QString());
  coordinator()->setAlertPresenter(nullptr);
  EXPECT_EQ(recorder.texts, (QStringList{"崩溃日志文件内容不能为空，请先检查反馈内容", "崩溃日志反馈环境出错，提交网址信息为空",
                                         "崩溃日志文件发送校验出错，请先检查反馈内容"}));
  EXPECT_TRUE(coordinator()->currentUploadID().isEmpty());
}

}  // namespace

#include "crash_feedback_test.moc"
