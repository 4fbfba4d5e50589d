#include <sys/syscall.h>
#include <unistd.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstdio>

#include "app/platform/foundation/clock.h"
#include "app/shell/yw_diagnosis_info.h"
#include "app/util/file_utility.h"

QVDebugLog* QVDebugLog::sharedInstance() {
  static QVDebugLog* instance = new QVDebugLog();  // lives until exit; any thread may log
  return instance;
}

QByteArray QVDebugLog::record(const QString& text, qint64 wall_us, const QByteArray& program, qint64 pid, qint64 tid) {
  const QDateTime t = QDateTime::fromMSecsSinceEpoch(wall_us / 1000).toLocalTime();
  // Half a millisecond added, so that three decimals show the nearest millisecond.
  const double seconds = t.time().second() + static_cast<double>(wall_us % 60000000 % 1000000) / 1e6 + 0.0005;
  QByteArray ascii;
  ascii.reserve(text.size());
  for (QChar c : text) ascii.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
  const QByteArray header = QString::asprintf("%04d-%02d-%02d %02d:%02d:%06.3f %s[%d:%x]", t.date().year(),
                                              t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                                              seconds, program.constData(), static_cast<int>(pid),
                                              static_cast<unsigned>(tid))
                                .toLatin1();
  return header + "\r\n" + ascii + "\r\n";
}

qint64 QVDebugLog::debugLog(const QString& text) {
  if (text.isNull()) return 0;
  const QByteArray line = record(text, platform::Clock::wallUs(), QByteArray(program_invocation_short_name), getpid(),
                                 static_cast<qint64>(syscall(SYS_gettid)));
  std::lock_guard<std::mutex> hold(lock_);
  std::fprintf(file_ != nullptr ? file_ : stderr, "%s", line.constData());
  if (file_ != nullptr) std::fflush(file_);
  return line.size();
}

bool QVDebugLog::writeLogString(const QString& text) {
  if (text.isEmpty()) return false;
  sharedInstance()->debugLog(text);
  return true;
}

bool QVDebugLog::openLog(const QString& path, bool append) {
  if (path.isEmpty()) return false;
  const QString folder = QFileInfo(path).path();
  if (folder.isEmpty() || !path.contains('/')) return false;
  QVFileUtility::createDirectoryAtPath(folder);
  if (!append) QVFileUtility::removeDirectoryAtPath(path);
  FILE* opened = std::fopen(QFile::encodeName(path).constData(), append ? "a" : "w");
  if (opened == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = opened;
  path_ = path;
  return true;
}

void QVDebugLog::closeLogFile() {
  std::lock_guard<std::mutex> hold(lock_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}
