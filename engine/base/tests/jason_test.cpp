/*
 * Checks the exact text CJasonEncoder builds and what CJasonDecoder makes of regular, odd and
 * cut-off input. An encoder collects members through Add and AddArray, and End turns them into the
 * body that GetBody returns. A decoder parses in its constructor, after which objects are read
 * through GetValues or GetValue and top-level arrays through GetArray. One test passes encoded
 * text to the decoder, so the two sides' escaping has to change together.
 */
#include <gtest/gtest.h>

#include "engine/base/jason_decoder.h"
#include "engine/base/jason_encoder.h"
#include "engine/base/result_codes.h"
#include "tests/support/log_capture.h"

namespace {

TEST(JasonEncoder, EscapesStringsAndWritesNumbers) {
  CJasonEncoder encoder("");
  // Newline, tab, quote, backslash and slash gain a backslash, while the control byte 1 goes out
  // raw.
  EXPECT_EQ(encoder.Add("s", std::string("a\nb/c\"d\\e\tf\x01")), RV_OK);
  EXPECT_EQ(encoder.Add("l", -5L), RV_OK);
  // The largest 32-bit unsigned value would come out as -1 if it passed through a signed int.
  EXPECT_EQ(encoder.Add("u", 4294967295u), RV_OK);
  EXPECT_EQ(encoder.Add("d", 1.5), RV_OK);
  EXPECT_EQ(encoder.Add("k\"ey", std::string("v")), RV_OK);  // keys go as given
  EXPECT_EQ(encoder.End(), RV_OK);
  EXPECT_EQ(
      encoder.GetBody(),
      "{\"s\":\"a\\nb\\/c\\\"d\\\\e\\tf\x01\",\"l\":-5,\"u\":4294967295,\"d\":1.500000,\"k\"ey\":\"v\"}");
}

TEST(JasonEncoder, EmptyKeysAreRefused) {
  CJasonEncoder encoder("");
  corvane_test::LogCapture log;
  EXPECT_EQ(encoder.Add("", std::string("v")), RV_ERROR_FAILURE);
  EXPECT_EQ(encoder.Add("", 1L), RV_ERROR_FAILURE);
  EXPECT_EQ(encoder.Add("", 1u), RV_ERROR_FAILURE);
  EXPECT_EQ(encoder.Add("", 1.0), RV_ERROR_FAILURE);
  // One assert line for each of the four overloads tried.
  EXPECT_EQ(log.Count("Assert failed: !strKey.empty()"), 4u);
  // The refused members leave no stray comma or half-written key behind.
  encoder.End();
  EXPECT_EQ(encoder.GetBody(), "{}");
}

TEST(JasonEncoder, ArrayItemsAndCallbacks) {
  // Items added by AddArray are gathered under the one key "data", whatever their number.
  CJasonEncoder items("");
  items.AddArray("t1", "c/1");
  items.AddArray("t2", "c2");
  items.End();
  EXPECT_EQ(items.GetBody(),
            "{\"data\":[{\"type\":\"t1\",\"content\":\"c\\/1\"},{\"type\":\"t2\",\"content\":\"c2\"}]}");

  // A non-empty constructor argument wraps the finished body as a call of that name.
  CJasonEncoder call("cb");
  call.Add("a", 1L);
  call.AddArray("t", "c");
  call.End();
  EXPECT_EQ(call.GetBody(), "cb({\"a\":1,\"data\":[{\"type\":\"t\",\"content\":\"c\"}]})");
  call.End();  // wraps the result again, array and all
  EXPECT_EQ(call.GetBody(),
            "cb({cb({\"a\":1,\"data\":[{\"type\":\"t\",\"content\":\"c\"}]}),"
            "\"data\":[{\"type\":\"t\",\"content\":\"c\"}]})");
  // Clear drops the callback name as well as the members: the next body is {} and not cb({}).
  call.Clear();
  call.End();
  EXPECT_EQ(call.GetBody(), "{}");
}

TEST(JasonDecoder, FlatObjects) {
  struct Case {
    const char* text;
    std::map<std::string, std::string> values;
  };
  // An array value stops before its closing bracket, so [1,2] is kept as "[1,2". A repeated key
  // keeps its last value, and an unterminated string loses its final character. A key without a
  // value adds nothing.
  const Case cases[] = {
      {"{\"a\":\"1\",\"b\":2}", {{"a", "1"}, {"b", "2"}}},
      {"  {\"a\": \"x y\" , \"b\" :  7 }", {{"a", "x y"}, {"b", "7 "}}},  // values are not trimmed
      {"{\"arr\":[1,2],\"n\":3}", {{"arr", "[1,2"}, {"n", "3"}}},
      // An inner object runs to "}}" or, without one, to the text's last character.
      {"{\"a\":{\"x\":1},\"b\":2}", {{"a", "{\"x\":1},\"b\":2"}}},
      {"{\"a\":{\"x\":{\"y\":1}},\"b\":2}", {{"a", "{\"x\":{\"y\":1"}, {"b", "2"}}},
      {"{\"a\":1,\"a\":2}", {{"a", "2"}}},
      {"{\"a\":\"unterminated", {{"a", "unterminate"}}},
      {"{\"a\":", {}},
      {"{\"a\"", {}},
      {"{\"a", {}},
      {"", {}},
      {"   ", {}},
      {"{\"\":\"e\",\"k\":\"v\"}", {{"", "e"}, {"k", "v"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CJasonDecoder decoder(c.text);
    // Copied into an ordered map so the comparison does not depend on the order of the decoder's
    // own container.
    std::map<std::string, std::string> got(decoder.GetValues().begin(), decoder.GetValues().end());
    EXPECT_EQ(got, c.values);
    // An array inside an object stays a text value and does not fill the element list.
    EXPECT_TRUE(decoder.GetArray().empty());
  }
}

TEST(JasonDecoder, RoundTripsWhatTheEncoderEscapes) {
  const std::string text = "line\nbreak/slash\\back\b\f\r\t";
  CJasonEncoder encoder("");
  encoder.Add("s", text);
  encoder.End();
  CJasonDecoder decoder(encoder.GetBody());
  std::string value;
  EXPECT_EQ(decoder.GetValue("s", value), RV_OK);
  EXPECT_EQ(value, text);
}

TEST(JasonDecoder, UnknownEscapesAreKeptAndLogged) {
  corvane_test::LogCapture log;
  EXPECT_EQ(CJasonDecoder::StringRepr("a\\u0041b\\"), "a\\u0041b\\");
  EXPECT_EQ(log.Count("Assert failed: FALSE"), 2u);
  EXPECT_EQ(CJasonDecoder::StringRepr("plain"), "plain");
}

TEST(JasonDecoder, ArraysGiveTheirElementTexts) {
  CJasonDecoder decoder(" [{\"a\":1},{\"b\":\"x\"}, {\"c\":{\"d\":1}}, {\"open\"");
  // An element ends at its first closing brace, so the nested third one comes out a brace short.
  // The fourth never closes and is dropped.
  std::list<std::string> expected = {"{\"a\":1}", "{\"b\":\"x\"}", "{\"c\":{\"d\":1}"};
  EXPECT_EQ(decoder.GetArray(), expected);
  EXPECT_TRUE(decoder.GetValues().empty());
}

// A missing key still returns RV_OK and leaves the output untouched, so a caller presets its
// default and cannot learn of the absence from the result.
TEST(JasonDecoder, GetValueLeavesMissingKeysAlone) {
  CJasonDecoder decoder("{\"n\":\"-42x\",\"big\":4294967297,\"none\":\"abc\"}");
  int number = 7;
  std::string text = "keep";
  EXPECT_EQ(decoder.GetValue("missing", number), RV_OK);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(decoder.GetValue("missing", text), RV_OK);
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(decoder.GetValue("n", number), RV_OK);
  // Reading stops at the first character that is no digit: "-42x" gives -42, and "abc" below gives
  // 0.
  EXPECT_EQ(number, -42);
  EXPECT_EQ(decoder.GetValue("big", number), RV_OK);
  // 4294967297 is 2^32 + 1, whose low 32 bits are 1.
  EXPECT_EQ(number, 1);  // cut to int
  EXPECT_EQ(decoder.GetValue("none", number), RV_OK);
  EXPECT_EQ(number, 0);
}

TEST(JasonDecoder, LogsTheTextAndEachMember) {
  // The capture must exist before the decoder, whose constructor already logs.
  corvane_test::LogCapture log;
  CJasonDecoder decoder("{\"a\":\"1\"}");
  EXPECT_EQ(log.Count("CJasonDecoder::Parse,strContent={\"a\":\"1\"}"), 1u);
  EXPECT_EQ(log.Count("CJasonDecoder::Parse,key=a,value=1"), 1u);
}

}  // namespace
