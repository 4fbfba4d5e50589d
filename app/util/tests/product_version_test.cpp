#include "app/util/product_version.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/util/property_list.h"

namespace {

// The build setting, the Info.plist the build wrote and the running program (a test outside any
// bundle) all give one number.
TEST(ProductVersion, TheBuildSettingIsTheBuiltVersionAndTheBuildsInfoPlist) {
  EXPECT_EQ(ProductVersion::built(), QStringLiteral(PELTRIX_PROJECT_VERSION));
  EXPECT_TRUE(ProductVersion::wellFormed(ProductVersion::built()));
  const auto plist = QVPropertyList::dictionaryWithContentsOfFile(QStringLiteral(PELTRIX_BUILD_INFO_PLIST));
  ASSERT_TRUE(plist.has_value());
  EXPECT_EQ(plist->value("CFBundleShortVersionString").toString(), ProductVersion::built());
  EXPECT_EQ(plist->value("CFBundleVersion").toString(), ProductVersion::built());
  EXPECT_EQ(plist->value("CFBundleExecutable").toString(), QStringLiteral("bin/Peltrix"));
  EXPECT_EQ(ProductVersion::current(), ProductVersion::built());
}

// A program in a bundle reports the number its bundle's Info.plist was stamped with; anything
// short of a bundle with a well-formed number reports the built one.
TEST(ProductVersion, AProgramInABundleReportsItsBundlesNumber) {
  struct Case {
    const char* name;
    const char* folder;      // the program's folder in the bundle
    const char* executable;  // CFBundleExecutable, or nullptr for no Info.plist
    const char* version;
    bool stamped;
  };
  const Case cases[] = {
      {"stamped bundle", "bin", "bin/Peltrix", "4.4.0.0", true},
      {"two numbers", "bin", "bin/Peltrix", "5.1", true},
      {"no Info.plist", "bin", nullptr, "4.4.0.0", false},
      {"another program named", "bin", "bin/Other", "4.4.0.0", false},
      {"not in bin", "libexec", "libexec/Peltrix", "4.4.0.0", false},
      {"words", "bin", "bin/Peltrix", "4.4 beta", false},
      {"five numbers", "bin", "bin/Peltrix", "4.4.0.0.1", false},
      {"markup", "bin", "bin/Peltrix", "4.4</string>", false},
      {"empty", "bin", "bin/Peltrix", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString bundle = dir.path() + "/Peltrix.app";
    ASSERT_TRUE(QDir().mkpath(bundle + "/" + c.folder));
    const QString program = bundle + "/" + c.folder + "/Peltrix";
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    if (c.executable != nullptr) {
      ASSERT_TRUE(QVPropertyList::writeDictionary(
          {{"CFBundleExecutable", c.executable}, {"CFBundleShortVersionString", c.version}}, bundle + "/Info.plist"));
    }
    EXPECT_EQ(ProductVersion::ofProgram(program), c.stamped ? QString::fromUtf8(c.version) : ProductVersion::built());
    EXPECT_EQ(ProductVersion::bundleOfProgram(program).has_value(), c.executable != nullptr &&
                                                                       QString(c.executable) == "bin/Peltrix" &&
                                                                       QString(c.folder) == "bin");
  }
}

}  // namespace
