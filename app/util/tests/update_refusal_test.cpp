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

namespace {

// The program an update installed checks its version against the range that asked for it:
// still outside, the update counts as refused, with both versions named, so that the launch
// goes on instead of asking again.
TEST(UpdateRefusal, AnInstallStillOutsideItsRangeCountsAsRefused) {
  const QString url = QStringLiteral("https://u.test/Peltrix-4.5.zip");
  const struct {
    const char* name;
    const char *running, *range, *refusedReason;
    const char* reason;  // "" when the run came back from no refusal
  } cases[] = {
      {"still the old version", "4.4.0.0", "4.5,4.9", nullptr, "更新后的版本 4.4.0.0 仍不在要求的版本 4.5–4.9 之内"},
      {"beyond the range", "5.0", " 4.5 , 4.9 ", nullptr, "更新后的版本 5.0 仍不在要求的版本 4.5–4.9 之内"},
      {"the lowest", "4.5.0.0", "4.5,4.9", nullptr, ""},
      {"numbers, not text", "4.10", "4.9,4.12", nullptr, ""},
      {"a range the launch refuses too", "4.4", "4.5", nullptr, ""},
      {"a refusal names its own reason", "4.4", "4.5,4.9", "更新文件签名无效", "更新文件签名无效"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qunsetenv(UpdateRefusal::kUrlVariable);
    qunsetenv(UpdateRefusal::kReasonVariable);
    if (c.refusedReason != nullptr) {
      qputenv(UpdateRefusal::kUrlVariable, url.toUtf8());
      qputenv(UpdateRefusal::kReasonVariable, QByteArray(c.refusedReason));
    }
    qputenv(UpdateRefusal::kInstalledUrlVariable, url.toUtf8());
    qputenv(UpdateRefusal::kInstalledRangeVariable, c.range);
    UpdateRefusal::takeFromEnvironment(QString::fromLatin1(c.running));
    EXPECT_EQ(UpdateRefusal::reason(), QString::fromUtf8(c.reason));
    EXPECT_EQ(UpdateRefusal::url(), *c.reason != '\0' ? url : QString());
    EXPECT_FALSE(qEnvironmentVariableIsSet(UpdateRefusal::kInstalledUrlVariable));
    EXPECT_FALSE(qEnvironmentVariableIsSet(UpdateRefusal::kInstalledRangeVariable));
  }
  // The program's own version (the test's build) against a range it cannot be in.
  qputenv(UpdateRefusal::kInstalledUrlVariable, url.toUtf8());
  qputenv(UpdateRefusal::kInstalledRangeVariable, "0.0.0.1,0.0.0.2");
  UpdateRefusal::takeFromEnvironment();
  EXPECT_EQ(UpdateRefusal::url(), url);
  EXPECT_TRUE(UpdateRefusal::reason().contains(QStringLiteral("0.0.0.1–0.0.0.2")));
}

}  // namespace
