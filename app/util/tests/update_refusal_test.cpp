#include "app/util/update_refusal.h"

#include <gtest/gtest.h>

#include <QtCore/QtGlobal>

namespace {

// Taken once and dropped from the environment, so that nothing the program starts later (the
// next updater) inherits a refusal; an address without a reason still tells the user something.
TEST(UpdateRefusal, IsTakenFromTheEnvironmentAndLeavesIt) {
  const struct {
    const char *url, *reason, *taken;
  } cases[] = {
      {"https://u.test/p.zip", "更新文件签名无效", "更新文件签名无效"},
      {"https://u.test/p.zip", nullptr, "更新未完成"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taken);
    qunsetenv(UpdateRefusal::kUrlVariable);
    qunsetenv(UpdateRefusal::kReasonVariable);
    if (c.url != nullptr) qputenv(UpdateRefusal::kUrlVariable, c.url);
    if (c.reason != nullptr) qputenv(UpdateRefusal::kReasonVariable, QByteArray(c.reason));
    UpdateRefusal::takeFromEnvironment();
    EXPECT_EQ(UpdateRefusal::url(), QString::fromUtf8(c.url != nullptr ? c.url : ""));
    EXPECT_EQ(UpdateRefusal::reason(), QString::fromUtf8(c.taken));
    EXPECT_FALSE(qEnvironmentVariableIsSet(UpdateRefusal::kUrlVariable));
    EXPECT_FALSE(qEnvironmentVariableIsSet(UpdateRefusal::kReasonVariable));
  }
}

}  // namespace
