// The causes a failed update names, as the status line and the restarted program show them
// after "安装失败：" (or alone, for a download that Start can resume). Constants; any thread.
#pragma once

#include <QtCore/QString>

#include <string>

namespace update_causes {

inline constexpr char kConnectionLost[] = "网络连接已断开，点击“开始”继续下载";
inline constexpr char kNoSignature[] = "更新文件没有签名";
inline constexpr char kBadSignature[] = "更新文件签名无效";
inline constexpr char kBadArchive[] = "更新包内容无效";
inline constexpr char kNoSpace[] = "磁盘空间不足";
inline constexpr char kNoPermission[] = "没有写入权限";
inline constexpr char kCannotWrite[] = "无法写入更新文件";
inline constexpr char kUnfinished[] = "更新未完成";

// What an errno of a write or a rename says to a person: disk space, permission, or the text.
QString ofErrno(int error);
// A reason of the installation's core (English, ending in a strerror text): disk space or
// permission when it names one, with the reason in brackets, else the reason itself.
QString ofReason(const std::string& why);
// An answer other than 2xx from the update server.
QString ofStatus(int status);

}  // namespace update_causes
