// The privilege strategy against privilege tables written out here.
#include <gtest/gtest.h>

#include "engine/sdk/prvg_strategy.h"
#include "engine/sdk/tests/sdk_test_support.h"

using namespace corvane_test;

namespace {

const char* const kTable =
    "<globalpriviledge>"
    "<priviledge id=\"chat\" bit=\"0\" fixed=\"true\"><role type=\"1\" granted=\"true\"/>"
    "<role type=\"2\" granted=\"true\" readonly=\"true\"/><role type=\"8\" granted=\"false\"/></priviledge>"
    "<priviledge id=\"doc\" bit=\"3\"><role type=\"1\" granted=\"true\"/><role type=\"2\" granted=\"TRUE\"/>"
    "<role type=\"8\" granted=\"1\"/></priviledge>"
    "<priviledge id=\"video\" bit=\"65\"><role type=\"1\" granted=\"true\"/><role type=\"8\" "
    "granted=\"true\"/>"
    "</priviledge>"
    "<priviledge id=\"top\" bit=\"-1\"><role type=\"1\" granted=\"true\"/></priviledge>"
    "</globalpriviledge>";

TEST(PrvgStrategy, MasksPerRoleAndReports) {
  RecordingPrivileges sink;
  PrvgStrategy strategy(&sink);
  EXPECT_EQ(0, strategy.GetPrvg(1));
  EXPECT_TRUE(strategy.Load(kTable));
  // Decode and Load each report the mask of role 8: only "video" (bit 65 acts as 1).
  EXPECT_EQ((std::vector<long long>{2, 2}), sink.masks);
  EXPECT_EQ(static_cast<long long>(0x8000000000000000ULL | 0x8 | 0x2 | 0x1), strategy.GetPrvg(1));
  EXPECT_EQ(0x1, strategy.GetPrvg(2));  // "TRUE" is not granted
  EXPECT_EQ(strategy.GetPrvg(1) | 0x1, strategy.GetPrvg(3));
  EXPECT_EQ(0, strategy.GetPrvg(0));
  EXPECT_EQ(0, strategy.GetPrvg(16));
  EXPECT_TRUE(strategy.IsFixed("chat"));
  EXPECT_TRUE(strategy.IsReadOnly("chat", 2));
  EXPECT_EQ(3, strategy.GetBit("doc"));
  EXPECT_EQ(4, strategy.GetPrvgCount());
  EXPECT_STREQ("doc", strategy.IdByPos(1));
  EXPECT_EQ(nullptr, strategy.IdByPos(4));

  sink.masks.clear();
  strategy.SetPrvgRole(8);  // already held: no report
  EXPECT_TRUE(sink.masks.empty());
  strategy.SetPrvgRole(1);
  EXPECT_EQ((std::vector<long long>{strategy.GetPrvg(1)}), sink.masks);
}

TEST(PrvgStrategy, RolesSharingBitsAndRepeatedIds) {
  RecordingPrivileges sink;
  PrvgStrategy strategy(&sink);
  // The first role of type 3 takes the later type 1 and 2 entries; the repeated id updates one item.
  ASSERT_TRUE(
      strategy.Load("<globalpriviledge><priviledge id=\"a\" bit=\"1\"><role type=\"3\" granted=\"true\"/>"
                    "<role type=\"1\" granted=\"false\"/></priviledge>"
                    "<priviledge id=\"a\" bit=\"2\"><role type=\"2\" granted=\"true\"/></priviledge>"
                    "</globalpriviledge>"));
  EXPECT_EQ(1, strategy.GetPrvgCount());
  EXPECT_EQ(0x4, strategy.GetPrvg(1));
  EXPECT_EQ(0x4, strategy.GetPrvg(2));
}

std::string Deep(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<priviledge>";
  return text;
}

TEST(PrvgStrategy, BadTablesEmptyTheTableAndFail) {
  RecordingPrivileges sink;
  PrvgStrategy strategy(&sink);
  ASSERT_TRUE(strategy.Load(kTable));
  struct Case {
    const char* what;
    std::string xml;
    BOOL loaded;
  } cases[] = {
      {"empty", "", FALSE},
      {"not XML", "<globalpriviledge><priviledge", FALSE},
      {"nested too deep", "<globalpriviledge>" + Deep(100) + "</globalpriviledge>", FALSE},
      {"no table", "<other/>", TRUE},
      {"no privileges", "<globalpriviledge/>", TRUE},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(strategy.Load(kTable));
    sink.masks.clear();
    EXPECT_EQ(c.loaded, strategy.Load(c.xml)) << c.what;
    EXPECT_EQ(0, strategy.GetPrvg(0xFF)) << c.what;
    ASSERT_FALSE(sink.masks.empty()) << c.what;
    EXPECT_EQ(0, sink.masks.back()) << c.what;
  }
}

TEST(PrvgStrategy, EncodesMasksLittleEndian) {
  PrvgStrategy strategy(nullptr);
  ASSERT_TRUE(strategy.Load(kTable));
  CDataPackage package(64);
  strategy.Encode(package);
  EXPECT_EQ(std::string("(0B-00-00-00-00-00-00-80-01-00-00-00-00-00-00-00-02-00-00-00-00-00-00-00)(size=24)"),
            TraceDataPackage(package));
  strategy.SetPrvg(0xFF, 0);
  EXPECT_EQ(0, strategy.GetPrvg(0xFF));
  strategy.Decode(package);
  EXPECT_EQ(0x2, strategy.GetPrvg(8));
}

}  // namespace
