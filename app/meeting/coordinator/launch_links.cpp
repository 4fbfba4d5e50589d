// Launch links: "kavrin://" followed by the launch code, from the URL event (a second start of
// the program or the desktop's scheme handler), from "launchCode" or from the last launch
// argument. Logs name a link's scheme and length only: the code holds the user's code.
#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <atomic>
#include <memory>
#include <cstdio>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/log.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_queue.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

std::atomic<bool> g_handler_installed{false};

QString linkShape(const QString& text) {
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  const QString scheme = colon > 0 && colon < 16 ? text.left(colon) : QStringLiteral("-");
  return QStringLiteral("scheme %1, %2 characters").arg(scheme).arg(text.size());
}

}  // namespace

void QVMeetingDelegate::installAppleEventManagerURLSchemes() {
  if (g_handler_installed.exchange(true)) return;
  platform::log(QStringLiteral("launch link handler installed"));
}

void QVMeetingDelegate::uninstallAppleEventManagerURLSchemes() {
  if (!g_handler_installed.exchange(false)) return;
  platform::log(QStringLiteral("launch link handler removed"));
}

bool QVMeetingDelegate::isAppleEventManagerURLSchemesInstalled() { return g_handler_installed.load(); }

std::optional<QString> QVMeetingDelegate::launchParameterOf(const QString& text) {
  if (text.isNull()) return std::nullopt;
  return text.split(QStringLiteral("//")).last();
}

bool QVMeetingDelegate::handleURLEvent(const QString& directObject) {
  if (!isAppleEventManagerURLSchemesInstalled()) return false;
  platform::log(QStringLiteral("handleURLEvent == %1").arg(linkShape(directObject)));
  const std::optional<QString> parameter = launchParameterOf(directObject);
  if (!parameter.has_value()) return true;
  if (firstURLSchemes_.isNull()) {
    isFirstURLSchemes_ = true;
    firstURLSchemes_ = directObject;
  }
  platform::log(QStringLiteral("event param: %1").arg(linkShape(*parameter)));
  actionAppleEventManagerURLSchemes(*parameter);
  return true;
}

void QVMeetingDelegate::checkAppleEventManagerURLSchemes(const QVariant&) {
  installAppleEventManagerURLSchemes();
  myAppleEventManagerURLSchemes();
  // No event is being handled at start-up on this platform: its property-data text is nil, so
  // the stored first link comes next, then the last argument.
  if (!firstURLSchemes_.isNull()) {
    if (const std::optional<QString> parameter = launchParameterOf(firstURLSchemes_)) {
      platform::log(QStringLiteral("current param: %1").arg(linkShape(*parameter)));
      actionAppleEventManagerURLSchemes(*parameter);
    }
    return;
  }
  const QStringList arguments = launchArguments_.value_or(QCoreApplication::arguments());
  if (arguments.isEmpty()) return;
  const QString last = arguments.last();
  if (!last.startsWith(QLatin1String("kavrin://"))) return;
  platform::log(QStringLiteral("arguments param: %1").arg(linkShape(last)));
  actionAppleEventManagerURLSchemes(*launchParameterOf(last));
}

void QVMeetingDelegate::prestartURLSchemesHandlerQuery() {
  if (handlerQuery_ != nullptr) return;
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (tool.isEmpty()) return;  // the query says so when it is asked
  handlerQuery_ = std::make_unique<QProcess>();
  handlerQuery_->start(tool, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/kavrin")});
}

std::optional<QString> QVMeetingDelegate::myAppleEventManagerURLSchemes(const QVariant&) {
  // The desktop's handler of the scheme, as xdg-mime names it; a miss says why in this
  // platform's words.
  prestartURLSchemesHandlerQuery();
  if (handlerQuery_ == nullptr) {
    std::fprintf(stderr, "kavrin link handler: xdg-mime not found\n");
    return std::nullopt;
  }
  const std::unique_ptr<QProcess> taken = std::move(handlerQuery_);  // the next ask starts afresh
  QProcess& query = *taken;
  if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
    query.kill();
    query.waitForFinished(1000);
    std::fprintf(stderr, "kavrin link handler: xdg-mime query failed (exit %d)\n", query.exitCode());
    return std::nullopt;
  }
  const QString desktop = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
  if (desktop.isEmpty()) {
    std::fprintf(stderr, "kavrin link handler: none registered (scripts/install-desktop.sh registers one)\n");
    return std::nullopt;
  }
  const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktop);
  const QString answer = path.isEmpty() ? desktop : path;
  platform::log(QStringLiteral("\nschemesURL: %1").arg(answer));
  return answer;
}

void QVMeetingDelegate::actionAppleEventManagerURLSchemes(const QString& parameter) {
  // The windows count as created once the start-up's step made them, whether the meeting
  // window's controller is registered or not (a test may run without it).
  if (meetingWindowController_ == nullptr && !meetingWindowsCreated_) return;
  if (!parameter.isEmpty() && (launcherState_ & QVLauncherStateURLSchemes) == 0) {
    launcherState_ |= QVLauncherStateURLSchemes;
  }
  invokeAppleEventManagerURLSchemesByJoinCode(parameter);
}

bool QVMeetingDelegate::invokeAppleEventManagerURLSchemesByJoinCode(const QString& parameter) {
  QPointer<QVMeetingDelegate> weak(this);
  std::shared_ptr<bool> flag = launchDecisionFlag_;
  queue([weak, flag, parameter] {
    QVMeetingDelegate* self = weak.data();
    if (self == nullptr) return;
    if (parameter.isEmpty()) {
      // "kavrin://" alone: a link the browser cut short. Nothing opens, but the user hears why.
      platform::log(QStringLiteral("launch link without a launch code"));
      self->showWindowAlertModelMessage(QStringLiteral("温馨提示"), QStringLiteral("读取会议启动参数失败，请确认后重试"),
                                        {QStringLiteral("确定")}, {}, nullptr);
      return;
    }
    if (!self->isMeetingBusy()) {
      *flag = true;
      QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
          QStringLiteral("invokeAppleEventManagerURLSchemesByJoinCode:"), QVariantMap{{"launcherCode", parameter}},
          {}, false);
      self->myTestAppleEventManagerURLSchemesByJoinCode(parameter);
      return;
    }
    std::optional<QVariantMap> decoded;
    if (self->launcherDecoder_) decoded = self->launcherDecoder_(parameter);
    const QVariant user_code = decoded.has_value() ? decoded->value(QStringLiteral("userCode")) : QVariant();
    if (user_code.isValid() && !user_code.isNull() && user_code.toString() == self->URLSchemesUserCode_) {
      self->askWhetherTheLinkIsTheCurrentMeeting();
    } else {
      self->tellToLeaveBeforeAnotherLink();
    }
  });
  return *flag;
}

// A link while a meeting runs is answered on the meeting window, where it stays until the user
// answers: a question comes with its buttons, and a banner would be gone before it is read.
void QVMeetingDelegate::askWhetherTheLinkIsTheCurrentMeeting() {
  QPointer<QVMeetingDelegate> weak(this);
  showMainWindowAlertSheetMessage(
      QStringLiteral("温馨提示"), QStringLiteral("接收到网页启动信息，是否为当前会议信息"),
      {QStringLiteral("是"), QStringLiteral("否")},
      [weak](qint64 code) {
        if (weak == nullptr) return;
        if (code == -1000) {
          // The link is this meeting's: the meeting comes to the front and goes on.
          platform::WindowController* meeting = weak->meetingWindowController_;
          if (meeting != nullptr && meeting->window() != nullptr) meeting->window()->makeKeyAndOrderFront();
        } else if (code == -1001) {
          weak->tellToLeaveBeforeAnotherLink();
        }
      },
      true);
}

void QVMeetingDelegate::tellToLeaveBeforeAnotherLink() {
  showMainWindowAlertSheetMessage(QStringLiteral("温馨提示"), QStringLiteral("接收到网页启动信息，请退出当前会议后再重试"),
                                  {QStringLiteral("确定")}, {}, true);
}

bool QVMeetingDelegate::myTestAppleEventManagerURLSchemesByJoinCode(const QString& parameter) {
  if (parameter.isEmpty()) return false;
  if (QVMeetingCenter::sharedInstance()->myUserID() != 0) {
    platform::Window* window = meetingWindowController_ != nullptr ? meetingWindowController_->window() : nullptr;
    if (window != nullptr) window->makeKeyAndOrderFront();
    showWindowAlertModelMessage(QStringLiteral("温馨提示"), QStringLiteral("网络会议已经入会成功"),
                                {QStringLiteral("确定")}, {}, window);
    return false;
  }
  showLoginWindowViewController(false);
  if (launcherLogin_) launcherLogin_(loginBaseViewController(), parameter);
  return true;
}
