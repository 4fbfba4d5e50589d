// The chat's wire texts against bytes written out here: the "ems" document as TinyXML prints it,
// both censor commands and the server's chat cache; and every printed document read by two
// outside parsers (xmllint, python3's xml.etree), which must find the attributes in order and the
// texts unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/modules/chat/chat_messages.h"
#include "tests/support/python_script.h"
#include "tools/test_conference_server/chat_cache_service.h"

namespace corvane_test {
namespace {

// The message these tests start from. Its senderId does not fit in 32 bits, so a narrowed id would
// show in the printed text; the line feed and the markup show that both texts go into CDATA
// unescaped.
EmsChat Message() {
  EmsChat m;
  m.sender = "Kim";
  m.id = "m-1";
  m.senderId = 5000000000;
  m.senderRole = 9;
  m.group = true;
  m.text = "hi\nthere";
  m.richText = "<b>hi</b>";
  return m;
}

TEST(ChatWire, EmsDocumentAndCensorCommandsAreTextExact) {
  // Indentation and line breaks count, as the whole text is compared. They also become part of the
  // root's character data, so the Python script below strips them before it prints a text.
  EXPECT_EQ(BuildEmsChat(Message()),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
            "<ems type=\"chat\" group=\"1\" sender=\"Kim\" id=\"m-1\" senderId=\"5000000000\" senderRole=\"9\">\n"
            "    <![CDATA[hi\nthere]]>\n"
            "    <richtext>\n"
            "        <![CDATA[<b>hi</b>]]>\n"
            "    </richtext>\n"
            "</ems>\n");
  EmsChat odd = Message();
  odd.group = false;
  odd.senderId = -1;  // written unsigned
  odd.text = "a]]>b";  // no CDATA section can hold it
  odd.richText.clear();
  // -1 comes out as 2^64 - 1. The "]]>" would close a CDATA section early, so this text goes as
  // escaped character data; an empty rich text still prints its element.
  EXPECT_EQ(BuildEmsChat(odd),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
            "<ems type=\"chat\" group=\"0\" sender=\"Kim\" id=\"m-1\" senderId=\"18446744073709551615\" "
            "senderRole=\"9\">\n"
            "    a]]&gt;b\n"
            "    <richtext>\n"
            "        <![CDATA[]]>\n"
            "    </richtext>\n"
            "</ems>\n");
  EXPECT_EQ(ChatCensorUserText(42), "<chatcensor type=\"user\" id=\"42\"/>");
  EXPECT_EQ(ChatCensorUserText(-2), "<chatcensor type=\"user\" id=\"18446744073709551614\"/>");
  EXPECT_EQ(ChatCensorMsgText("m-9"), "<chatcensor type=\"msg\" id=\"m-9\"/>");
  // The 30 is the command around an empty id: 23 characters through the space before id, 5 for
  // id="" and 2 for the close.
  EXPECT_EQ(ChatCensorMsgText(std::string(300, 'x')).size(), 300u + 30u);  // no length limit
  // An id cannot end its attribute.
  EXPECT_EQ(ChatCensorMsgText("1\" type=\"user"), "<chatcensor type=\"msg\" id=\"1&quot; type=&quot;user\"/>");
}

TEST(ChatWire, ChatCacheRecordIsByteExact) {
  pdu_chat_prev_mess cache;
  cache.entries = {{0x11223344, "<a/>"}, {7, "xy"}};
  // Little-endian: version 1, type 0x0103, count 2, then per entry a four-byte value, a two-byte
  // length and the text without a terminator. That makes 5 + 10 + 8 = 23 bytes, passed explicitly
  // because the literal holds zero bytes.
  const std::string bytes("\x01\x03\x01\x02\x00"
                          "\x44\x33\x22\x11\x04\x00<a/>"
                          "\x07\x00\x00\x00\x02\x00xy",
                          23);
  EXPECT_EQ(cache.encode(), bytes);
  pdu_chat_prev_mess read;
  ASSERT_TRUE(read.decode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())));
  EXPECT_EQ(read.version, 1);
  EXPECT_EQ(read.type, 0x0103);
  ASSERT_EQ(read.entries.size(), 2u);
  EXPECT_EQ(read.entries[0].value, 0x11223344u);
  EXPECT_EQ(read.entries[0].xml, "<a/>");
  EXPECT_EQ(read.entries[1].xml, "xy");
  // An entry whose length runs past the record ends the list; a count beyond the entries too.
  const std::string cut = bytes.substr(0, 22);
  // Without its last byte the second entry claims 2 bytes and has 1. decode still succeeds and
  // replaces the entries read before, but count keeps the header's 2, so a loop must go by
  // entries.size().
  ASSERT_TRUE(read.decode(reinterpret_cast<const BYTE*>(cut.data()), static_cast<DWORD>(cut.size())));
  EXPECT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.count, 2);
  EXPECT_FALSE(read.decode(reinterpret_cast<const BYTE*>(bytes.data()), 4));
  // The test server writes the same record on its own.
  EXPECT_EQ(ChatCacheService::Record({"<a/>", "xy"}, 0x11223344).substr(0, 15), bytes.substr(0, 15));
  // An entry the u16 length cannot carry is left out.
  pdu_chat_prev_mess big;
  big.entries = {{1, std::string(0x10000, 'x')}, {2, "ok"}};
  // 0x10000 is one past the largest u16. The count covers the entries written, not those given: 5
  // + 4 + 2 + 2 = 13 bytes.
  EXPECT_EQ(big.encode(), std::string("\x01\x03\x01\x01\x00\x02\x00\x00\x00\x02\x00ok", 13));
}

bool Xmllint(const std::string& document, std::string& errors) {
  char path[] = "/tmp/chat-xml-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  const bool written = write(fd, document.data(), document.size()) == static_cast<ssize_t>(document.size());
  close(fd);
  errors.clear();
  // Stays -1 when the write falls short or popen fails, so both count as a rejected document.
  int status = -1;
  if (written) {
    if (FILE* p = popen(("xmllint --noout " + std::string(path) + " 2>&1").c_str(), "r")) {
      char chunk[4096];
      size_t n;
      while ((n = fread(chunk, 1, sizeof(chunk), p)) > 0) errors.append(chunk, n);
      // The loop above drains the pipe first: a child cut off while writing could end by a signal
      // and spoil the status.
      status = pclose(p);
    }
  }
  unlink(path);
  return status == 0;
}

TEST(ChatWire, OutsideParsersReadEveryPrintedDocument) {
  if (system("command -v xmllint >/dev/null 2>&1") != 0) {
    // With this variable set, a machine without the parser fails the test instead of skipping it.
    if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "xmllint is missing (libxml2-utils)";
    GTEST_SKIP() << "xmllint is missing";
  }
  EmsChat quoted = Message();
  quoted.sender = "O'Neil \"&\" <Co>";
  quoted.id = "<id>&";
  quoted.text = "\xED\x95\x9C\xEA\xB8\x80 [Emoji] \xF0\x9F\x98\x80 <not markup> & more";
  quoted.richText = "<font style=\"color:red\">x</font>";
  EmsChat odd = Message();
  odd.group = false;
  odd.text = "a]]>b";
  odd.richText.clear();
  const std::vector<std::string> documents = {BuildEmsChat(Message()), BuildEmsChat(quoted), BuildEmsChat(odd),
                                              ChatCensorUserText(42), ChatCensorMsgText("m&<\"")};
  std::string input;
  for (const std::string& d : documents) {
    std::string errors;
    EXPECT_TRUE(Xmllint(d, errors)) << errors << "\n" << d;
    // One Python run reads all the documents, so their order here is the order of the expected
    // lines.
    AppendFramed(input, d);
  }
  // A '-' marks a document without a richtext element, which the censor commands show; an empty
  // element prints ''.
  const std::string script = std::string(PythonFramedReader()) +
                             "import xml.etree.ElementTree as ET\n"
                             "for doc in frames():\n"
                             "    root = ET.fromstring(doc)\n"
                             "    attrs = ' '.join('%s=%r' % kv for kv in root.attrib.items())\n"
                             "    rich = root.find('richtext')\n"
                             "    text = (root.text or '').strip(' \\n')\n"
                             "    rtext = '-' if rich is None else (rich.text or '').strip(' \\n')\n"
                             "    print('%s %s text=%r rich=%r' % (root.tag, attrs, text, rtext))\n";
  std::string output;
  if (!RunPythonScript(script, input, output)) GTEST_SKIP() << "python3 is not available";
  // Python's repr puts the values in single quotes and escapes an apostrophe only when the value
  // holds double quotes too, hence the backslash in O\'Neil.
  EXPECT_EQ(output,
            "ems type='chat' group='1' sender='Kim' id='m-1' senderId='5000000000' senderRole='9' "
            "text='hi\\nthere' rich='<b>hi</b>'\n"
            "ems type='chat' group='1' sender='O\\'Neil \"&\" <Co>' id='<id>&' senderId='5000000000' senderRole='9' "
            "text='\xED\x95\x9C\xEA\xB8\x80 [Emoji] \xF0\x9F\x98\x80 <not markup> & more' "
            "rich='<font style=\"color:red\">x</font>'\n"
            "ems type='chat' group='0' sender='Kim' id='m-1' senderId='5000000000' senderRole='9' "
            "text='a]]>b' rich=''\n"
            "chatcensor type='user' id='42' text='' rich='-'\n"
            "chatcensor type='msg' id='m&<\"' text='' rich='-'\n");
}

}  // namespace
}  // namespace corvane_test
