#include "updater/update_causes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// A failure's cause in words a person can act on: disk space and permission by name, with the
// system's words for what else went wrong.
TEST(UpdateCauses, DiskSpaceAndPermissionAreNamed) {
  const struct {
    int error;
    const char* cause;
  } cases[] = {
      {ENOSPC, "磁盘空间不足"}, {EDQUOT, "磁盘空间不足"}, {EACCES, "没有写入权限"},
      {EPERM, "没有写入权限"},  {EROFS, "没有写入权限"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(update_causes::ofErrno(c.error), QString::fromUtf8(c.cause)) << c.error;
    const std::string why = std::string("/opt/Peltrix.app: ") + std::strerror(c.error);
    EXPECT_EQ(update_causes::ofReason(why), QString::fromUtf8(c.cause) + "（" + QString::fromStdString(why) + "）");
  }
  EXPECT_EQ(update_causes::ofErrno(EFBIG), QStringLiteral("无法写入更新文件（%1）").arg(QString::fromLocal8Bit(std::strerror(EFBIG))));
  EXPECT_EQ(update_causes::ofReason("the update's bin/Peltrix is not an executable program"),
            QStringLiteral("the update's bin/Peltrix is not an executable program"));
  EXPECT_EQ(update_causes::ofStatus(404), QStringLiteral("服务器拒绝了下载（错误码：404）"));
}

}  // namespace
