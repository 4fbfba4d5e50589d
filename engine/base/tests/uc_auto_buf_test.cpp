/*
 * Checks that CUCAutoBuf enlarges its storage in steps while keeping the appended bytes in order,
 * and that what it hands out stays independent of later appends. Content comes back out through
 * copies, since Read itself is refused.
 */
#include "engine/base/uc_auto_buf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/tests/record_texts.h"
#include "tests/support/log_capture.h"

using corvane_test::LogCapture;
using corvane_test::RecordTexts;

TEST(UCAutoBuf, GrowsByTheLargerOfTheAppendAnd1024) {
  struct Case {
    std::vector<unsigned> appends;
    unsigned capacity;
  };
  // Capacity starts at 1024, and an append that does not fit adds max(n, 1024): 1000 then 100
  // gives 1024 + 1024 = 2048, while 5000 at once gives 1024 + 5000 = 6024.
  const Case cases[] = {
      {{}, 1024},     {{1024}, 1024}, {{1000, 100}, 2048},
      {{5000}, 6024}, {{1025}, 2049}, {{1024, 1, 1024}, 3072},
  };
  for (const Case& c : cases) {
    CUCAutoBuf buf;
    std::string expected;
    for (unsigned n : c.appends) {
      const std::string bytes(n, static_cast<char>('a' + expected.size() % 26));
      unsigned done = 0;
      EXPECT_EQ(0, buf.Write(bytes.data(), n, &done));
      EXPECT_EQ(n, done);
      expected += bytes;
    }
    EXPECT_EQ(c.capacity, buf.GetCapacity());
    EXPECT_EQ(expected, buf.Change2String());
  }
}

TEST(UCAutoBuf, HandsOutCopies) {
  CUCAutoBuf buf;
  // An empty buffer yields a null package but a plain empty string, so only the package needs a
  // null check.
  EXPECT_EQ(nullptr, buf.Change2Package());
  EXPECT_EQ("", buf.Change2String());

  ASSERT_EQ(0, buf.Write("abc", 3, nullptr));
  CDataPackage* package = buf.Change2Package();
  ASSERT_NE(nullptr, package);
  EXPECT_EQ(unsigned(CDataPackage::DUPLICATED), package->GetFlag());
  buf.Write(std::string(3000, 'z').data(), 3000, nullptr);  // moves the area
  EXPECT_EQ("abc", package->FlattenPackage());
  EXPECT_EQ(3003u, buf.Change2String().size());
  package->DestroyPackage();
}

TEST(UCAutoBuf, ReadIsNotSupported) {
  LogCapture log;
  CUCAutoBuf buf;
  buf.Write("abc", 3, nullptr);
  char out[3];
  unsigned done = 0;
  // The refusal logs one assertion and leaves the stored bytes as they were.
  EXPECT_EQ(RV_ERROR_NOT_IMPLEMENTED, buf.Read(out, 3, &done, 1));
  EXPECT_EQ((std::vector<std::string>{"ERROR Assert failed: FALSE"}), RecordTexts(log));
  EXPECT_EQ("abc", buf.Change2String());
}
