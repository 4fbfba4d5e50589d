/*
 * Turns errno values, installer reasons, archive versions and HTTP statuses into the Chinese
 * sentences a user reads. ofReason works on text: it looks for the strerror wording of five errnos
 * inside the reason, then lets ofErrno choose the sentence.
 */
#include "updater/update_causes.h"

#include <cerrno>
#include <cstring>

#include "app/util/product_version.h"

namespace update_causes {

QString ofErrno(int error) {
  if (error == ENOSPC || error == EDQUOT) return QString::fromUtf8(kNoSpace);
  if (error == EACCES || error == EPERM || error == EROFS) return QString::fromUtf8(kNoPermission);
  return QStringLiteral("%1（%2）").arg(QString::fromUtf8(kCannotWrite), QString::fromLocal8Bit(std::strerror(error)));
}

QString ofReason(const std::string& why) {
  const QString reason = QString::fromStdString(why);
  for (const int error : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS}) {
    // strerror can follow the process locale, so this match holds only when the reason was worded
    // under the same one. The first errno found wins.
    if (why.find(std::strerror(error)) != std::string::npos) return QStringLiteral("%1（%2）").arg(ofErrno(error), reason);
  }
  return reason;
}

QString ofArchiveVersion(const QString& version, const QString& range) {
  const QString named = ProductVersion::wellFormed(version) ? version : QStringLiteral("未标明");
  return QStringLiteral("更新包的版本 %1 不在要求的版本 %2 之内").arg(named, range);
}

QString ofStatus(int status) { return QStringLiteral("服务器拒绝了下载（错误码：%1）").arg(status); }

QString forRestartedProgram(const QString& cause) {
  if (cause == QString::fromUtf8(kConnectionLost)) return QString::fromUtf8(kConnectionLostRestarted);
  return cause;
}

}  // namespace update_causes
