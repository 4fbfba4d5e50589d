// The chat's text forms against texts written out in full: the rich text as one SPAN element
// from a SPAN, a FONT element or bare text, the style's four properties and the colour, the
// plain text's line breaks, and the emoji strip, which marks only encoded surrogates (a pair or
// a lone half) and leaves Hangul and four-byte emoji alone.
#include <gtest/gtest.h>

#include <string>

#include "engine/modules/chat/chat_text_forms.h"
#include "engine/modules/chat/module_chat.h"

namespace {

// Runs the text conversions over tables of whole inputs and whole expected outputs, compared byte
// for byte. Each row is a Case, whose name is printed on failure to tell which row broke. The
// conversions keep no state, so rows are independent and new ones can go anywhere in a table. The
// rich and plain forms are reached through ModuleChat's static methods, the others as free
// functions.
struct Case {
  const char* name;
  std::string in;
  std::string out;
};

// The default style has a blank after each colon, while a style built from a FONT element has none
// of its own, so the two openings are not interchangeable in expected texts.
const std::string kOpenSpan = "<SPAN style=\"FONT-SIZE: 10pt; FONT-WEIGHT: normal; COLOR: #000000; FONT-STYLE: normal\">";

TEST(ChatTextForms, RichTextBecomesOneSpan) {
  // The rows separate two cases that are easy to confuse: a FONT element without a style gets the
  // default opening, while one whose style lacks the known properties, such as style="a", gets
  // four empty values.
  const Case cases[] = {
      {"short text", "hi", kOpenSpan + "hi</SPAN>"},
      {"five bytes of a span tag are still short", "<SPAN", kOpenSpan + "<SPAN</SPAN>"},
      {"a span in any case stays", "<span style=\"x\">a</span>", "<span style=\"x\">a</span>"},
      {"bare text", "hello world", kOpenSpan + "hello world</SPAN>"},
      {"font with a style",
       "<font style=\"font-size:12pt;font-weight:bold;color:rgb(255, 0, 16);font-style:italic;\">Hello</font>",
       "<SPAN style=\"FONT-SIZE:12pt; FONT-WEIGHT:bold; COLOR:#FF0010; FONT-STYLE:italic;\">Hello</SPAN>"},
      {"style without the last semicolon loses its last byte",
       "<FONT style=\"font-size:9pt;font-style:normal\">x</FONT>",
       "<SPAN style=\"FONT-SIZE:9pt; FONT-WEIGHT:; COLOR:; FONT-STYLE:norma;\">x</SPAN>"},
      {"font without a style", "<font color=\"red\">Hi</font>", kOpenSpan + " </SPAN>"},
      {"upper-case keys give empty values", "<font style=\"FONT-SIZE:12pt;\">a</font>",
       "<SPAN style=\"FONT-SIZE:; FONT-WEIGHT:; COLOR:; FONT-STYLE:;\">a</SPAN>"},
      {"background colour hides the colour", "<font style=\"background-color:#fff;color:red;\">a</font>",
       "<SPAN style=\"FONT-SIZE:; FONT-WEIGHT:; COLOR:#fff; FONT-STYLE:;\">a</SPAN>"},
      {"a blank after the colon stays", "<font style=\"font-size: 12pt;\">a</font>",
       "<SPAN style=\"FONT-SIZE: 12pt; FONT-WEIGHT:; COLOR:; FONT-STYLE:;\">a</SPAN>"},
      {"no closing font tag: content to the end", "<font style=\"a\">ab",
       "<SPAN style=\"FONT-SIZE:; FONT-WEIGHT:; COLOR:; FONT-STYLE:;\">ab</SPAN>"},
      {"closing quote before the style", "<font x=\"\">y style=\"color:blue\" </font>",
       "<SPAN style=\"FONT-SIZE:; FONT-WEIGHT:; COLOR:blue\" </font>; FONT-STYLE:;\">y style=\"color:blue\" </SPAN>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, ModuleChat::FormatRichtext(c.in)) << c.name;
}

TEST(ChatTextForms, ColoursAndPlainText) {
  // Two hex digits are the minimum width of a component, not the maximum: 16 prints as 10 and 0 as
  // 00, but 300 is 0x12C and prints three digits. A text without three components passes through
  // unchanged.
  const Case colours[] = {
      {"rgb", "rgb(255, 0, 16)", "#FF0010"},
      {"above 255 prints all digits", "rgb(300,0,0)", "#12C0000"},
      {"negative as 32 bits", "rgb(-1,0,0)", "#FFFFFFFF0000"},
      {"two components", "rgb(1,2)", "rgb(1,2)"},
      {"hex passes", "#000000", "#000000"},
      {"name passes", "red", "red"},
  };
  for (const Case& c : colours) EXPECT_EQ(c.out, ConvertRGB(c.in)) << c.name;
  // A line feed at the very end is converted too.
  EXPECT_EQ("a<br>b<br>", ModuleChat::FormatPlainText("a\nb\n"));
  // Only the line feed is replaced; the carriage return before it stays.
  EXPECT_EQ("a\r<br>", ModuleChat::FormatPlainText("a\r\n"));
  // The key includes its colon, and the value runs to the end of the text when no semicolon
  // follows.
  EXPECT_EQ("12pt", ExtractOne("font-size:12pt", "font-size:"));
  EXPECT_EQ("", ExtractOne("font-size:12pt", "color:"));
}

TEST(ChatTextForms, EmojiStripMarksOnlyEncodedSurrogates) {
  // 0x1F600 - 0x10000 = 0xF600; its upper ten bits 0x3D give the high half D83D, its lower ten
  // bits 0x200 the low half DE00. Each half takes three bytes, the high one with a second byte in
  // A0..AF, the low one in B0..BF.
  const std::string pair = "\xED\xA0\xBD\xED\xB8\x80";  // U+1F600 as two encoded halves
  // Shares the lead byte ED with the halves, but its second byte 95 is below A0, so it must stay.
  const std::string hangul = "\xED\x95\x9C\xEA\xB8\x80";  // U+D55C U+AE00
  // The nearest syllable below the surrogates: second byte 9E, still under A0.
  const std::string lastHangul = "\xED\x9E\xA3";          // U+D7A3
  const std::string emoji = "\xF0\x9F\x98\x80";           // U+1F600 in four bytes
  // Some literals are split because a hex escape takes in every hex digit that follows: "\xBD" "b"
  // written as one literal would read the b as part of the escape. The lone ED at the end stays
  // unmarked, since without a second byte it cannot be told from Hangul.
  const Case cases[] = {
      {"pair between letters", "x" + pair + "y", "x[Emoji]y"},
      {"two pairs", pair + pair, "[Emoji][Emoji]"},
      {"a lead byte and two bytes of a half", "\xED\xA0\x80", "[Emoji]"},
      {"hangul stays", hangul, hangul},
      {"hangul then a pair", hangul + pair + "kim", hangul + "[Emoji]kim"},
      {"last syllable before the surrogates", lastHangul + "x", lastHangul + "x"},
      {"hangul does not swallow what follows", "\xED\x95\x9C" "abc", "\xED\x95\x9C" "abc"},
      {"four-byte emoji stays", "hi " + emoji, "hi " + emoji},
      {"lone high half", "a\xED\xA0\xBD" "b", "a[Emoji]b"},
      {"lone low half", "a\xED\xB8\x80" "b", "a[Emoji]b"},
      {"low before high is two halves", "\xED\xB8\x80\xED\xA0\xBD", "[Emoji][Emoji]"},
      {"half cut short takes the rest", "ab\xED\xA0", "ab[Emoji]"},
      {"pair cut short takes the rest", "ab\xED\xA0\xBD\xED\xB8", "ab[Emoji]"},
      {"lone lead byte at the end", "ab\xED", "ab\xED"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.out, StripSpecialEmoji(c.in)) << c.name;
    // The same table holds for both functions, so a change to one alone fails here.
    EXPECT_EQ(c.out, StripSpecialEmojiForQA(c.in)) << c.name;
  }
}

}  // namespace
