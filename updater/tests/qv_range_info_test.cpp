/*
 * Checks the text and length of byte ranges, and the first byte and total read from Content-Range
 * headers.
 */
#include "updater/qv_range_info.h"

#include <gtest/gtest.h>

namespace {

TEST(QVRangeInfo, RangesAndContentRangeHeaders) {
  EXPECT_FALSE(QVRangeInfo().isValid());
  EXPECT_EQ(QVRangeInfo().string(), QStringLiteral("0-"));
  // Both ends count: 9 - 5 + 1 = 5.
  EXPECT_EQ(QVRangeInfo::rangeWith(5, 9).length(), 5);
  EXPECT_EQ(QVRangeInfo::rangeWith(5, 9).string(), QStringLiteral("5-9"));
  EXPECT_EQ(QVRangeInfo::rangeWith(9, 5).length(), 0);
  // -1 marks a refused header, such as a reversed range, a missing total or several ranges; 0 is a
  // real first byte, and an unknown total (*) does not spoil it.
  const std::pair<const char*, qint64> headers[] = {
      {"bytes 999-299999/300000", 999}, {"bytes 0-0/*", 0},  {" bytes  7-9/10 ", 7}, {"bytes 9-5/10", -1},
      {"bytes */100", -1},              {"bytes 1-2", -1},   {"items 1-2/3", -1},    {"bytes -1-2/3", -1},
      {"bytes 1-2/3, 4-5/6", -1},       {"", -1},
  };
  for (const auto& [header, first] : headers) EXPECT_EQ(QVRangeInfo::contentRangeStart(header), first) << header;
  EXPECT_EQ(QVRangeInfo::contentRangeTotal("bytes 999-299999/300000"), 300000);
  EXPECT_EQ(QVRangeInfo::contentRangeTotal("bytes 0-0/*"), -1);
  EXPECT_EQ(QVRangeInfo::contentRangeTotal("bytes 1-2"), -1);
}

}  // namespace
