/*
 * Checks the frame encoder and decoder against each other, against fixed wire bytes and against an
 * independent Python implementation. Most tests let one CWebSocketFrame build the bytes and feed
 * them to a second one, which answers 0 for a whole frame, RV_ERROR_WOULD_BLOCK when bytes are
 * lacking, or a close status such as 1002 when it refuses them. A decoded frame has to be examined
 * before the next Continue or Feed, since both drop its payload. Some tests reach into m_mask_key
 * and m_decode_step directly.
 */
#include "engine/http/websocket/websocket_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "tests/support/log_capture.h"
#include "tests/support/python_script.h"

namespace {

using corvane_test::LogCapture;

// A wrapped package over text (the frame duplicates what it is given).
struct Bytes {
  explicit Bytes(const std::string& s)
      : text(s),
        pkg(static_cast<unsigned>(text.size()), text.data(), 0, static_cast<unsigned>(text.size())) {}
  // Must stay declared before pkg: members are initialised in declaration order, and pkg is built
  // from text.data() and text.size().
  std::string text;
  CDataPackage pkg;
};

// Works once per frame, because Encode gives the payload away with the returned chain. That chain
// belongs to the caller and is destroyed here after flattening.
std::string Wire(CWebSocketFrame& frame) {
  CDataPackage* out = nullptr;
  EXPECT_EQ(0, frame.Encode(out));
  std::string s = out->FlattenPackage();
  out->DestroyPackage();
  return s;
}

// An empty payload is passed as a null package, so these frames take the encoder's path without
// any payload object.
std::string EncodeFrame(unsigned char opcode, bool mask, const std::string& payload, bool fin = true) {
  Bytes p(payload);
  CWebSocketFrame frame(opcode, mask, payload.empty() ? nullptr : &p.pkg, fin);
  return Wire(frame);
}

std::string PayloadOf(const CWebSocketFrame& frame) {
  return frame.GetPayload() ? frame.GetPayload()->FlattenPackage() : std::string();
}

// The package is gone when this returns, so bytes that wait for a later call survive only in the
// decoder's own duplicate.
int Feed(CWebSocketFrame& decoder, const std::string& bytes) {
  Bytes b(bytes);
  return decoder.Decode(b.pkg);
}

// Bytes run 3, 10, 17 and so on modulo 256. As 7 is odd, the sequence repeats only after 256
// bytes, so a block lost or shifted by less than that shows up in a comparison.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

TEST(WebSocketFrame, LengthFormsAndHeaderSizes) {
  struct Case {
    size_t length;
    size_t header;  // unmasked
    unsigned char lengthByte;
  };
  // The lengths sit on both sides of each change of form: 125 is the last to fit the second byte,
  // 126 the first with two extra length bytes, 65536 the first with eight. Masking adds 4 to the
  // header, so 126 masked bytes make 4 + 4 + 126 = 134 on the wire.
  const Case cases[] = {{0, 2, 0},       {125, 2, 125},    {126, 4, 126},
                        {65535, 4, 126}, {65536, 10, 127}, {200000, 10, 127}};
  for (const Case& c : cases) {
    for (bool mask : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.length << (mask ? " masked" : " plain"));
      const std::string payload = Pattern(c.length);
      const std::string wire = EncodeFrame(CWebSocketFrame::OP_BINARY, mask, payload);
      const size_t header = c.header + (mask ? 4 : 0);
      ASSERT_EQ(header + c.length, wire.size());
      // FIN (0x80) together with the binary opcode (2).
      EXPECT_EQ(0x82, static_cast<unsigned char>(wire[0]));
      EXPECT_EQ((mask ? 0x80 : 0) | c.lengthByte, static_cast<unsigned char>(wire[1]));
      if (!mask) {
        EXPECT_EQ(payload, wire.substr(header));
      } else if (c.length >= 8) {
        // Zero length is kept out of this check because an empty payload looks the same masked or
        // not.
        EXPECT_NE(payload, wire.substr(header));
      }

      CWebSocketFrame decoder;
      ASSERT_EQ(0, Feed(decoder, wire));
      EXPECT_TRUE(decoder.IsFin());
      EXPECT_EQ(CWebSocketFrame::OP_BINARY, decoder.GetOpcode());
      EXPECT_EQ(c.length, decoder.GetPayloadLength());
      EXPECT_EQ(payload, PayloadOf(decoder));
      // The frame used up every byte fed, so nothing is left from which a second one could start.
      EXPECT_EQ(RV_ERROR_WOULD_BLOCK, decoder.Continue());
    }
  }
}

TEST(WebSocketFrame, MaskedPingWithoutPayloadIsSixBytes) {
  const std::string wire = EncodeFrame(CWebSocketFrame::OP_PING, true, "");
  // Two header bytes and the four key bytes; the key is sent even when there is nothing to mask.
  ASSERT_EQ(6u, wire.size());
  EXPECT_EQ(0x89, static_cast<unsigned char>(wire[0]));
  EXPECT_EQ(0x80, static_cast<unsigned char>(wire[1]));
}

TEST(WebSocketFrame, MaskingKeysAreFreshPerFrame) {
  std::vector<std::string> keys;
  // With no payload, what follows the two header bytes is exactly the key.
  for (int i = 0; i < 16; ++i) keys.push_back(EncodeFrame(CWebSocketFrame::OP_PING, true, "").substr(2));
  std::sort(keys.begin(), keys.end());
  // Sorting brings equal keys side by side, so one pass finds a repeat. For 16 uniform keys of 32
  // bits there are 120 pairs, which makes an accidental repeat about 1 in 36 million.
  EXPECT_EQ(keys.end(), std::adjacent_find(keys.begin(), keys.end()));
}

TEST(WebSocketFrame, FedOneByteAtATime) {
  const std::string payload = Pattern(300);
  const std::string wire = EncodeFrame(CWebSocketFrame::OP_TEXT, true, payload);
  CWebSocketFrame decoder;
  // The wire is 2 + 2 + 4 + 300 = 308 bytes, so 307 feeds must ask for more, whether they stop
  // inside the head, the length, the key or the payload.
  for (size_t i = 0; i + 1 < wire.size(); ++i)
    ASSERT_EQ(RV_ERROR_WOULD_BLOCK, Feed(decoder, wire.substr(i, 1))) << i;
  ASSERT_EQ(0, Feed(decoder, wire.substr(wire.size() - 1)));
  EXPECT_EQ(payload, PayloadOf(decoder));
}

TEST(WebSocketFrame, KeyInLaterChunkDecodesAlike) {
  const std::string wire = EncodeFrame(CWebSocketFrame::OP_BINARY, true, Pattern(1000));
  // 2 header bytes and 2 length bytes first, the key and payload later.
  CWebSocketFrame decoder;
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, Feed(decoder, wire.substr(0, 4)));
  // These are wire bytes 4 to 6, three of the four key bytes; the last key byte comes in front of
  // the payload in the next chunk.
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, Feed(decoder, wire.substr(4, 3)));
  ASSERT_EQ(0, Feed(decoder, wire.substr(7)));
  EXPECT_EQ(Pattern(1000), PayloadOf(decoder));
}

TEST(WebSocketFrame, SeveralFramesInOneChunkComeOutThroughContinue) {
  // Three whole frames and the first byte of a fourth: 0x81 is FIN with the text opcode, still
  // without its length byte.
  const std::string wire = EncodeFrame(CWebSocketFrame::OP_TEXT, false, "first", false) +
                           EncodeFrame(CWebSocketFrame::OP_PING, true, "") +
                           EncodeFrame(CWebSocketFrame::OP_CONTINUATION, true, "second") + "\x81";
  CWebSocketFrame decoder;
  ASSERT_EQ(0, Feed(decoder, wire));
  EXPECT_FALSE(decoder.IsFin());
  EXPECT_EQ("first", PayloadOf(decoder));
  ASSERT_EQ(0, decoder.Continue());
  EXPECT_EQ(CWebSocketFrame::OP_PING, decoder.GetOpcode());
  EXPECT_EQ(nullptr, decoder.GetPayload());  // empty payload, bytes behind stay buffered
  ASSERT_EQ(0, decoder.Continue());
  EXPECT_EQ(CWebSocketFrame::OP_CONTINUATION, decoder.GetOpcode());
  EXPECT_EQ("second", PayloadOf(decoder));
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, decoder.Continue());  // one header byte left
  // The 0x81 kept from the first chunk joins 0x02 to make the head of a final, unmasked text frame
  // of two bytes.
  ASSERT_EQ(0, Feed(decoder, std::string("\x02hi", 3)));
  EXPECT_EQ("hi", PayloadOf(decoder));
}

TEST(WebSocketFrame, DecodeBeforeContinueGivesTheNextFrame) {
  CWebSocketFrame decoder;
  ASSERT_EQ(0, Feed(decoder, EncodeFrame(CWebSocketFrame::OP_TEXT, false, "a")));
  // The decoder still holds the finished "a", so this call appends the new bytes and moves on as
  // Continue would, dropping "a" unread.
  ASSERT_EQ(0, Feed(decoder, EncodeFrame(CWebSocketFrame::OP_TEXT, false, "b")));
  EXPECT_EQ("b", PayloadOf(decoder));
}

TEST(WebSocketFrame, XorRestoresAndLinesUpTheKey) {
  CWebSocketFrame frame(CWebSocketFrame::OP_BINARY, 1, nullptr, 1);
  unsigned char key[4];
  // The constructor filled the key because mask is 1; the copy gives the expected value for each
  // byte independently of Xor.
  memcpy(key, frame.m_mask_key, 4);
  // Masking goes eight bytes at a time with a bytewise rest: 1, 3, 4 and 5 use the rest alone, 8
  // and 64 whole words alone, 9 and 13 both.
  for (unsigned len : {1u, 3u, 4u, 5u, 8u, 9u, 13u, 64u}) {
    std::string data = Pattern(len);
    std::string masked = data;
    frame.Xor(reinterpret_cast<unsigned char*>(masked.data()), len);
    for (unsigned i = 0; i < len; ++i)
      ASSERT_EQ(static_cast<unsigned char>(data[i] ^ key[i % 4]), static_cast<unsigned char>(masked[i]))
          << len;
    // Applying the same key twice cancels out, which is why one function serves both directions.
    frame.Xor(reinterpret_cast<unsigned char*>(masked.data()), len);
    EXPECT_EQ(data, masked);
  }
}

TEST(WebSocketFrame, ProtocolErrors) {
  struct Case {
    const char* name;
    std::string wire;
    int result;
    const char* log;
  };
  // Sizes are given explicitly because the literals contain zero bytes, at which a plain
  // conversion would stop. 0xC1 is FIN, RSV1 and text; 0x92 is FIN, RSV3 and binary. The length
  // 0x10000000 fits in 32 bits, so it passes the 64-bit check and is refused only by the
  // comparison with m_max_payload.
  const Case cases[] = {
      {"close with 16-bit length", std::string("\x88\x7E\x00\x80", 4), 1002,
       "illegal control frame longer than 125 bytes"},
      {"ping with FIN clear", std::string("\x09\x00", 2), 1002, "Control frames must not be fragmented."},
      {"text with RSV1", std::string("\xC1\x00", 2), 1002, nullptr},
      {"binary with RSV3", std::string("\x92\x00", 2), 1002, nullptr},
      {"64-bit length 2^32", std::string("\x82\x7F\x00\x00\x00\x01\x00\x00\x00\x00", 10), 1009, nullptr},
      {"64-bit length top bit", std::string("\x82\x7F\x80\x00\x00\x00\x00\x00\x00\x01", 10), 1002, nullptr},
      {"above the decode limit", std::string("\x82\x7F\x00\x00\x00\x00\x10\x00\x00\x00", 10), 1009, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    CWebSocketFrame decoder;
    EXPECT_EQ(c.result, Feed(decoder, c.wire));
    // A null log means that only the result is checked for that case.
    if (c.log) {
      EXPECT_EQ(1u, log.Count(c.log));
    }
  }
}

TEST(WebSocketFrame, BrokenStepIsReported) {
  LogCapture log;
  CWebSocketFrame decoder;
  // Lies outside the decoder's steps. No frame is finished yet, so Decode goes straight to
  // RunDecoder; Continue would set the step back to the head and hide the bad value.
  decoder.m_decode_step = 7;
  EXPECT_EQ(RV_ERROR_FAILURE, Feed(decoder, "xx"));
  EXPECT_EQ(1u, log.Count("Assert failed"));
}

TEST(WebSocketFrame, CloseFramePayload) {
  CWebSocketFrame plain(CWebSocketFrame::OP_TEXT, 0, nullptr, 1);
  plain.SetClose(1000, "");
  // SetClose changes the opcode from text to close, and the payload is the status alone, 1000 =
  // 0x03E8 with the high byte first.
  EXPECT_EQ(std::string("\x88\x02\x03\xE8", 4), Wire(plain));

  LogCapture log;
  Bytes old("old");
  CWebSocketFrame replaced(CWebSocketFrame::OP_TEXT, 0, &old.pkg, 1);
  // A payload is already present, so the assertion is logged, "old" is dropped and the close goes
  // ahead. The length is 2 for the status and 7 for the text, giving 0x09.
  replaced.SetClose(1001, "bye now");
  EXPECT_EQ(1u, log.Count("Assert failed: !m_frame_rawdata"));
  EXPECT_EQ(std::string("\x88\x09\x03\xE9", 4) + "bye now", Wire(replaced));
}

TEST(WebSocketFrame, PayloadAppends) {
  Bytes a("abc"), b("defg");
  CWebSocketFrame frame(CWebSocketFrame::OP_BINARY, 0, &a.pkg, 1);
  // The second payload joins the first in a single frame of 3 + 4 = 7 bytes.
  frame.SetPalyload(b.pkg);
  EXPECT_EQ(std::string("\x82\x07", 2) + "abcdefg", Wire(frame));
  EXPECT_EQ("abc", a.pkg.FlattenPackage());  // the caller's package is not consumed
}

TEST(WebSocketFrame, CloseReasons) {
  CWebSocketFrame frame;
  EXPECT_EQ("Abnormal closure, no further detail available", frame.GetReason(1006));
  EXPECT_EQ("Normal connection closure", frame.GetReason(1000));
  EXPECT_EQ("TLS Handshake Failed", frame.GetReason(1015));
  LogCapture log;
  // A code without an entry gives an empty string and one logged assertion.
  EXPECT_EQ("", frame.GetReason(1012));
  EXPECT_EQ(1u, log.Count("Assert failed"));
}

// python3-websockets builds frames of every kind and length form; ours must decode them all,
// and the frames we encode must parse there with the same fields.
TEST(WebSocketFrame, AgreesWithPythonWebsockets) {
  // Without an argument the script writes nine frames as raw bytes; with one it parses its input
  // and prints opcode, FIN, length and up to eight payload bytes in hex for each frame. The parser
  // is told whether to expect masking, so masked and plain frames need separate runs.
  const char* script = R"PY(
import sys, struct
from websockets.frames import Frame, Opcode
from websockets.streams import StreamReader
cases = [(Opcode.TEXT, True, b'hello'), (Opcode.BINARY, False, bytes(range(256)) * 300),
         (Opcode.CONT, True, b''), (Opcode.PING, True, b'pp'), (Opcode.PONG, False, b'q'),
         (Opcode.CLOSE, True, struct.pack('!H', 1000) + b'done'), (Opcode.BINARY, True, b'x' * 65535),
         (Opcode.TEXT, False, b'y' * 126), (Opcode.BINARY, True, b'z' * 70000)]
mode = sys.argv[1] if len(sys.argv) > 1 else 'make'
data = sys.stdin.buffer.read()
if mode == 'make':
    out = b''
    for op, mask, payload in cases:
        out += Frame(op, payload, fin=(op != Opcode.CONT)).serialize(mask=mask)
    sys.stdout.buffer.write(out)
else:
    reader = StreamReader()
    reader.feed_data(data)
    reader.feed_eof()
    while reader.buffer:
        gen = Frame.parse(reader.read_exact, mask=(mode == 'masked'))
        try:
            next(gen)
        except StopIteration as e:
            f = e.value
            sys.stdout.write('%d %d %d %s\n' % (f.opcode.value, f.fin, len(f.data), f.data[:8].hex()))
)PY";
  std::string made;
  // Only this first run may skip the test; once it has succeeded, the later runs are asserted.
  if (!corvane_test::RunPythonScript(script, "", made)) GTEST_SKIP() << "python3-websockets missing";

  CWebSocketFrame decoder;
  std::string summary;
  std::string reencodedPlain;
  std::string reencodedMasked;
  int rv = Feed(decoder, made);
  while (rv == 0) {
    // Copied out here because Continue, at the end of the loop body, drops the payload.
    const std::string payload = PayloadOf(decoder);
    char line[64];
    std::string hex;
    for (size_t i = 0; i < payload.size() && i < 8; ++i) {
      char h[3];
      snprintf(h, sizeof(h), "%02x", static_cast<unsigned char>(payload[i]));
      hex += h;
    }
    // Has to match the script's output format character for character, as the two texts are
    // compared whole.
    snprintf(line, sizeof(line), "%d %d %zu ", decoder.GetOpcode(), decoder.IsFin() ? 1 : 0, payload.size());
    summary += line + hex + "\n";
    reencodedPlain += EncodeFrame(decoder.GetOpcode(), false, payload, decoder.IsFin());
    reencodedMasked += EncodeFrame(decoder.GetOpcode(), true, payload, decoder.IsFin());
    rv = decoder.Continue();
  }
  // A refused frame would end the loop too, but with a close status; this result shows that the
  // decoder simply ran out of bytes.
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, rv);
  EXPECT_EQ(9, std::count(summary.begin(), summary.end(), '\n'));
  EXPECT_NE(std::string::npos, summary.find("1 1 5 68656c6c6f\n"));
  // The close frame: status 1000 as 03e8, then "done" as 646f6e65, six bytes in all.
  EXPECT_NE(std::string::npos, summary.find("8 1 6 03e8646f6e65\n"));

  // The same frames, encoded here, parse there to the same fields.
  std::string parsed;
  // The arguments are set before the script reads them; its own import of sys returns the same
  // module, so they stay in place.
  const std::string parseScript = std::string("import sys\nsys.argv = ['x', 'plain']\n") + script;
  ASSERT_TRUE(corvane_test::RunPythonScript(parseScript, reencodedPlain, parsed));
  EXPECT_EQ(summary, parsed);
  const std::string maskedScript = std::string("import sys\nsys.argv = ['x', 'masked']\n") + script;
  ASSERT_TRUE(corvane_test::RunPythonScript(maskedScript, reencodedMasked, parsed));
  EXPECT_EQ(summary, parsed);
}

}  // namespace
