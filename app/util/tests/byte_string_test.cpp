#include "app/util/byte_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using List = std::list<std::string>;

TEST(ByteString, FormatGrowsPastTheFirstBufferAndANullFormatIsEmpty) {
  EXPECT_EQ(StringFormat("%s-%d", "a", 42), "a-42");
  const std::string fits(255, 'x');
  const std::string grows(256, 'y');
  EXPECT_EQ(StringFormat("%s", fits.c_str()), fits);
  EXPECT_EQ(StringFormat("%s", grows.c_str()), grows);
  const std::string large(100000, 'z');
  EXPECT_EQ(StringFormat("%s!", large.c_str()), large + "!");
  const char* no_format = nullptr;
  EXPECT_EQ(peltrix_util::StringFormatV(no_format, nullptr), "");
}

TEST(ByteString, CaseTrimAndCompareFollowThePosixLocale) {
  EXPECT_EQ(StringToUpper("abZ\xc3\xa9"), "ABZ\xc3\xa9");
  EXPECT_EQ(StringToLower("ABz\xc3\x89"), "abz\xc3\x89");
  EXPECT_TRUE(StringEqualsIgnoreCase("HeLLo", "hello"));
  EXPECT_FALSE(StringEqualsIgnoreCase("hello", "hello "));
  EXPECT_EQ(StringTrim(" \t\r\n a b \v\f\n"), "a b");
  EXPECT_EQ(StringTrimLeft("  a "), "a ");
  EXPECT_EQ(StringTrimRight(" \t\n "), "");
  EXPECT_EQ(StringTrim("\xa0x\xa0"), "\xa0x\xa0");  // bytes above 0x7F are never white space
  std::string s = "abc";
  EXPECT_EQ(&StringClear(s), &s);
  EXPECT_TRUE(StringIsEmpty(s));
}

TEST(ByteString, SearchAndCutTable) {
  EXPECT_EQ(StringFind("", ""), -1);
  EXPECT_EQ(StringFind("abc", ""), -1);
  EXPECT_EQ(StringFind("abcabc", "bc"), 1);
  EXPECT_EQ(StringFind("abcabc", "bc", 2), 4);
  EXPECT_EQ(StringFind("abcabc", "bc", -1), -1);
  EXPECT_EQ(StringFind("abcabc", "bc", 100), -1);
  EXPECT_EQ(StringFind("abc", "x"), -1);
  EXPECT_EQ(StringLeft("abc", 10), "abc");
  EXPECT_EQ(StringLeft("abc", 2), "ab");
  EXPECT_EQ(StringRight("abc", 2), "bc");
  EXPECT_EQ(StringRight("abc", 10), "abc");
  EXPECT_EQ(StringMid("abc", 3), "");
  EXPECT_EQ(StringMid("abc", 1), "bc");
  EXPECT_EQ(StringMid("abc", 1, 1), "b");
  EXPECT_EQ(StringMid("abc", 1, 100), "bc");
  EXPECT_EQ(StringMid("abc", 7, 1), "");
  EXPECT_TRUE(StringStartsWith("abc", ""));
  EXPECT_TRUE(StringStartsWith("abc", "ab"));
  EXPECT_FALSE(StringEndsWith("bc", "abc"));
  EXPECT_TRUE(StringEndsWith("abc", "bc"));
  EXPECT_TRUE(StringStartsWithIgnoreCase("ABc", "ab"));
  EXPECT_TRUE(StringEndsWithIgnoreCase("aBC", "bc"));
  EXPECT_FALSE(StringEndsWithIgnoreCase("c", "bc"));
}

TEST(ByteString, InsertRemoveReplaceTable) {
  EXPECT_EQ(StringInsert("", 5, "xy"), "xy");
  EXPECT_EQ(StringInsert("abc", 0, "xy"), "xyabc");
  EXPECT_EQ(StringInsert("abc", 3, "xy"), "abcxy");
  EXPECT_EQ(StringInsert("abc", -4, "xy"), "xyabc");
  EXPECT_EQ(StringInsert("abc", 1, ""), "abc");
  EXPECT_EQ(StringRemove("abc", 1, 100), "a");
  EXPECT_EQ(StringRemove("abc", 1, 0), "abc");
  EXPECT_EQ(StringRemove("abc", -1, 1), "bc");
  EXPECT_EQ(StringRemove("abc", 3, 1), "abc");
  EXPECT_EQ(StringRemove("abc", 1), "a");
  EXPECT_EQ(StringRemove("abc", -2), "");
  EXPECT_EQ(StringRemove("abc", 3), "abc");
  EXPECT_EQ(StringReplaceChar("a.b.c", '.', '/'), "a/b/c");
  EXPECT_EQ(StringReplaceAll("aXa", "a", "aa"), "aaXaa");
  EXPECT_EQ(StringReplaceAll("XaXbX", "X", ""), "ab");
  EXPECT_EQ(StringReplaceAll("abc", "", "z"), "abc");
  EXPECT_EQ(StringReplaceAll("aaa", "aa", "b"), "ba");
}

TEST(ByteString, SplitAndJoinTable) {
  EXPECT_EQ(StringSplit(",a,,b,", ","), (List{"a", "b"}));
  EXPECT_EQ(StringSplit("a;b,c", ",;"), (List{"a", "b", "c"}));
  EXPECT_EQ(StringSplit("a,b", ""), (List{"a,b"}));
  EXPECT_EQ(StringSplit("", ""), List{});
  EXPECT_EQ(StringSplit(",,,", ","), List{});
  EXPECT_EQ(StringJoin({"a", "b", "c"}, ", "), "a, b, c");
  EXPECT_EQ(StringJoin({"a"}, ", "), "a");
  EXPECT_EQ(StringJoin({"a", "b"}, ""), "ab");
  EXPECT_EQ(StringJoin({}, ","), "");
  EXPECT_EQ(StringJoin({"", ""}, ","), ",");
}

}  // namespace
