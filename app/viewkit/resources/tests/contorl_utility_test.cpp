#include "app/viewkit/resources/contorl_utility.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "app/platform/drawing/resource_bundle.h"

namespace {

QStringList g_log;
void capture(QtMsgType, const QMessageLogContext&, const QString& message) { g_log.append(message); }

TEST(BundleImages, TheBundlesFileFirstThenTheNamedImageWithALogLine) {
  g_log.clear();
  const QtMessageHandler previous = qInstallMessageHandler(capture);
  // A file of that name with the extension.
  const platform::ImageRef sheet = NSContorlUtility::imageWithName(QStringLiteral("btnHomeBg"));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->size(), QSizeF(900, 180));
  EXPECT_TRUE(g_log.isEmpty());
  // Not under "png" but found by the named lookup (the name as given): logged, then found.
  const platform::ImageRef named = NSContorlUtility::imageWithName(QStringLiteral("btnHomeBg.png"), QStringLiteral("jpg"));
  ASSERT_TRUE(named);
  EXPECT_EQ(g_log, QStringList{QStringLiteral("has not find path: (null)")});
  // Missing everywhere.
  EXPECT_FALSE(NSContorlUtility::imageWithName(QStringLiteral("noSuchPicture")));
  EXPECT_EQ(g_log.size(), 2);
  EXPECT_FALSE(NSContorlUtility::imageWithName(QString()));
  EXPECT_EQ(g_log.size(), 2);
  // The named pictures of the other windows are in the bundle too.
  for (const char* name : {"Document-popup-Triangle@2x", "Participants-icon-搜索框-叉子-正常@2x",
                           "SettingPanel-icon-提示框-叉子-正常2@2x", "LeftToolBar-icon-Logo@2x"}) {
    EXPECT_TRUE(NSContorlUtility::imageWithName(QString::fromUtf8(name))) << name;
  }
  qInstallMessageHandler(previous);
}

}  // namespace
