// The causes a failed update names, as the status line and the restarted program show them
// after "安装失败：" (or alone, for a download that Start can resume; the restarted program,
// which has no Start, is told it in words of its own). Constants; any thread.
#pragma once

#include <QtCore/QString>

#include <string>

namespace update_causes {

inline constexpr char kConnectionLost[] = "网络连接已断开，点击“开始”继续下载";
// The same cause as the restarted program tells it: its alert has no "开始".
inline constexpr char kConnectionLostRestarted[] = "网络连接已断开，更新未下载完成";
inline constexpr char kNoSignature[] = "更新文件没有签名";
inline constexpr char kBadSignature[] = "更新文件签名无效";
inline constexpr char kBadArchive[] = "更新包内容无效";
inline constexpr char kNoSpace[] = "磁盘空间不足";
inline constexpr char kNoPermission[] = "没有写入权限";
inline constexpr char kCannotWrite[] = "无法写入更新文件";
inline constexpr char kUnfinished[] = "更新未完成";
inline constexpr char kOtherUpdater[] = "另一个更新程序没有结束，本次未更新";

// What an errno of a write or a rename says to a person: disk space, permission, or the text.
QString ofErrno(int error);
// A reason of the installation's core (English, ending in a strerror text): disk space or
// permission when it names one, with the reason in brackets, else the reason itself.
QString ofReason(const std::string& why);
// An archive whose bundle is of a version the site does not take (`version` empty or not a
// version: it names none).
QString ofArchiveVersion(const QString& version, const QString& range);
// An answer other than 2xx from the update server.
QString ofStatus(int status);
// The cause the restarted program shows: the window's own wording where it names the window's
// buttons, else the cause itself.
QString forRestartedProgram(const QString& cause);

}  // namespace update_causes
