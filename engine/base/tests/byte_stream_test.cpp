#include "engine/base/byte_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/tests/record_texts.h"
#include "tests/support/log_capture.h"

using corvane_test::LogCapture;
using corvane_test::RecordTexts;
using Texts = std::vector<std::string>;
using LEStream = CByteStreamT<CDataPackage, CLittleEndianConvertor>;
using BEStream = CByteStreamT<CDataPackage, CBigEndianConvertor>;

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// The bytes as a chain of heap headers of at most `piece` bytes each.
CDataPackage* Chain(const std::string& bytes, size_t piece) {
  CDataPackage* head = nullptr;
  for (size_t at = 0; at < bytes.size() || !head; at += piece) {
    const size_t n = std::min(piece, bytes.size() - std::min(at, bytes.size()));
    auto* header = new CDataPackage(static_cast<unsigned>(n), nullptr, CDataPackage::DUPLICATED);
    header->Write(bytes.data() + at, static_cast<unsigned>(n));
    if (head)
      head->Append(header);
    else
      head = header;
  }
  return head;
}

const std::string kReadRefused = "ERROR this CByteStreamT::Read, can't read. m_ResultRead=";

}  // namespace

template <class Stream>
void WriteEveryWidth(CDataPackage& package) {
  Stream out(package);
  out << uint8(0xAB) << int8_t(-2) << uint16(0x1234) << int16_t(-2) << uint32(0x01020304u) << int32_t(-3)
      << uint64(0x0102030405060708ull) << int64(-4);
  EXPECT_TRUE(out.IsGood());
}

template <class Stream>
void ReadEveryWidth(CDataPackage& package) {
  uint8 u8 = 0;
  int8_t i8 = 0;
  uint16 u16 = 0;
  int16_t i16 = 0;
  uint32 u32 = 0;
  int32_t i32 = 0;
  uint64 u64 = 0;
  int64 i64 = 0;
  Stream in(package);
  in >> u8 >> i8 >> u16 >> i16 >> u32 >> i32 >> u64 >> i64;
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ(0xAB, u8);
  EXPECT_EQ(-2, i8);
  EXPECT_EQ(0x1234, u16);
  EXPECT_EQ(-2, i16);
  EXPECT_EQ(0x01020304u, u32);
  EXPECT_EQ(-3, i32);
  EXPECT_EQ(0x0102030405060708ull, u64);
  EXPECT_EQ(-4, i64);
  EXPECT_EQ(0u, package.GetPackageLength());
}

TEST(ByteStream, IntegersInBothByteOrders) {
  CDataPackage le(64), be(64);
  WriteEveryWidth<LEStream>(le);
  WriteEveryWidth<BEStream>(be);
  EXPECT_EQ(Bytes({0xAB, 0xFE, 0x34, 0x12, 0xFE, 0xFF, 4, 3,    2,    1,    0xFD, 0xFF, 0xFF, 0xFF, 8,
                   7,    6,    5,    4,    3,    2,    1, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
            le.FlattenPackage());
  EXPECT_EQ(Bytes({0xAB, 0xFE, 0x12, 0x34, 0xFF, 0xFE, 1, 2,    3,    4,    0xFF, 0xFF, 0xFF, 0xFD, 1,
                   2,    3,    4,    5,    6,    7,    8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}),
            be.FlattenPackage());
  ReadEveryWidth<LEStream>(le);
  ReadEveryWidth<BEStream>(be);
}

TEST(ByteStream, StringForms) {
  CDataPackage package(64);
  LEStream out(package);
  out.WriteString("abc", 3)
      .WriteString("", 0)
      .WriteStringWith4BytesLength("de", 2)
      .WriteStringWith4BytesLength("", 0);
  EXPECT_EQ(Bytes({3, 0, 'a', 'b', 'c', 0, 0, 2, 0, 0, 0, 'd', 'e', 0, 0, 0, 0}), package.FlattenPackage());

  // The 4-byte length stays little-endian in a big-endian stream.
  CDataPackage bePackage(64);
  BEStream be(bePackage);
  be.WriteString("abc", 3).WriteStringWith4BytesLength("de", 2);
  EXPECT_EQ(Bytes({0, 3, 'a', 'b', 'c', 2, 0, 0, 0, 'd', 'e'}), bePackage.FlattenPackage());

  std::string a = "old", b = "old", c = "old", d = "old";
  LEStream in(package);
  in >> a >> b;
  in.ReadStringWith4BytesLength(c).ReadStringWith4BytesLength(d);
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ("abc", a);
  EXPECT_EQ("", b);
  EXPECT_EQ("de", c);
  EXPECT_EQ("", d);

  BEStream beIn(bePackage);
  beIn >> a;
  beIn.ReadStringWith4BytesLength(c);
  EXPECT_TRUE(beIn.IsGood());
  EXPECT_EQ("abc", a);
  EXPECT_EQ("de", c);
}

TEST(ByteStream, StringLengthBoundary) {
  const std::string longest(32766, 'q');
  const std::string tooLong(70000, 'r');
  for (unsigned length : {32767u, 70000u}) {
    SCOPED_TRACE(length);
    LogCapture log;
    CDataPackage package(80000);
    LEStream out(package);
    out.WriteString(tooLong.data(), length);
    EXPECT_EQ(RV_ERROR_UNEXPECTED, out.GetResultWrite());
    EXPECT_EQ(0u, package.GetPackageLength());
    EXPECT_EQ((Texts{"ERROR Assert failed: len < STRING_LEN_MAX",
                     "ERROR this CByteStreamT::WriteString, too long, len=" + std::to_string(length)}),
              RecordTexts(log));
  }

  // The longest string crosses a chain of small blocks in both directions.
  CDataPackage package(32768);
  LEStream out(package);
  out.WriteString(longest.data(), 32766);
  ASSERT_TRUE(out.IsGood());
  EXPECT_EQ(32768u, package.GetPackageLength());
  CDataPackage* chain = Chain(package.FlattenPackage(), 1000);
  std::string text;
  LEStream in(*chain);
  in >> text;
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ(longest, text);
  chain->DestroyPackage();

  // A length field of 32767 is refused and the target keeps its value.
  LogCapture log;
  std::string bytes = Bytes({0xFF, 0x7F}) + std::string(32767, 's');
  CDataPackage wrapped(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(bytes.size()));
  LEStream over(wrapped);
  std::string kept = "kept";
  over >> kept;
  EXPECT_EQ(RV_ERROR_UNEXPECTED, over.GetResultRead());
  EXPECT_EQ("kept", kept);
  EXPECT_EQ((Texts{"ERROR Assert failed: len < STRING_LEN_MAX",
                   "ERROR this CByteStreamT::operator>>CStringWrapper, too long, len=32767"}),
            RecordTexts(log));
  // The object form names this stream.
  std::ostringstream self;
  self << "[this=" << static_cast<const void*>(&over) << "]";
  EXPECT_NE(std::string::npos, log.Lines()[1].find(self.str()));
}

TEST(ByteStream, WriteFailureIsSticky) {
  LogCapture log;
  CDataPackage package(3);
  LEStream out(package);
  out.Write("12345", 5);
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, out.GetResultWrite());
  EXPECT_EQ("123", package.FlattenPackage());
  out << uint8(1);
  out.WriteString("ab", 2);
  EXPECT_EQ("123", package.FlattenPackage());
  EXPECT_TRUE(out.GetResultRead() == 0 && !out.IsGood());
  const std::string refused = "ERROR this CByteStreamT::Write, can't write. m_ResultWrite=10013";
  EXPECT_EQ((Texts{refused, refused, refused, refused}), RecordTexts(log));

  // A package made with room for exactly the message takes it whole.
  CDataPackage exact(2 + 4 + 5);
  LEStream fits(exact);
  fits << uint16(7) << uint32(9);
  fits.WriteString("abc", 3);
  EXPECT_TRUE(fits.IsGood());
  EXPECT_EQ(0u, exact.GetTopLevelSpace());
}

TEST(ByteStream, ReadFailureIsSticky) {
  LogCapture log;
  std::string bytes = Bytes({1, 2, 3});
  CDataPackage package(3, bytes.data(), CDataPackage::DONT_DELETE, 3);
  LEStream in(package);
  uint16 first = 0;
  uint32 second = 0xEEEEEEEE;
  in >> first >> second;
  EXPECT_EQ(0x0201, first);
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, in.GetResultRead());
  EXPECT_EQ(0u, package.GetPackageLength());  // the byte that was there is taken all the same

  uint32 seven = 7;
  std::string text = "before";
  in >> seven >> text;
  EXPECT_EQ(7u, seven);
  EXPECT_EQ("", text);  // the length read fails, so it counts as 0
  const std::string refused = kReadRefused + "10013";
  EXPECT_EQ((Texts{refused, "ERROR Assert failed: FALSE", refused, "ERROR Assert failed: FALSE", refused,
                   "ERROR Assert failed: FALSE"}),
            RecordTexts(log));
}

// The length of a string is checked against what is left before any memory is sized from it.
TEST(ByteStream, StringLongerThanTheDataSizesNothing) {
  struct Case {
    std::string bytes;
    bool fourBytes;
    std::string text;
  };
  const Case cases[] = {
      {Bytes({0xFE, 0x7F, 'a', 'b', 'c', 'd', 'e'}), false, "abcde"},
      {Bytes({0x64, 0x00}), false, ""},
      {Bytes({0xF0, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z'}), true, "xyz"},
      {Bytes({0x08, 0x00, 0x00, 0x00, 'x', 'y', 'z'}), true, "xyz"},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t(1), size_t(3), c.bytes.size()}) {
      SCOPED_TRACE(c.text + " " + std::to_string(piece));
      LogCapture log;
      CDataPackage* chain = Chain(c.bytes, piece);
      LEStream in(*chain);
      std::string text = "prior";
      if (c.fourBytes)
        in.ReadStringWith4BytesLength(text);
      else
        in >> text;
      EXPECT_EQ(RV_ERROR_WOULD_BLOCK, in.GetResultRead());
      EXPECT_EQ(c.text, text);
      EXPECT_LT(text.capacity(), 64u);
      EXPECT_EQ(0u, chain->GetPackageLength());
      EXPECT_EQ((Texts{kReadRefused + "10013", "ERROR Assert failed: FALSE"}), RecordTexts(log));
      chain->DestroyPackage();
    }
  }
}

TEST(ByteStream, MessageRoundTripOverAnyBlockSplit) {
  const std::string name = "conference-room";
  const std::string body(300, 'b');
  CDataPackage package(2 + 4 + 8 + 2 + static_cast<unsigned>(name.size()) + 4 +
                       static_cast<unsigned>(body.size()));
  LEStream out(package);
  out << uint16(110) << uint32(0xCAFEBABE) << int64(-123456789);
  out.WriteString(name.data(), static_cast<DWORD>(name.size()));
  out.WriteStringWith4BytesLength(body.data(), static_cast<DWORD>(body.size()));
  ASSERT_TRUE(out.IsGood());
  ASSERT_EQ(0u, package.GetTopLevelSpace());
  const std::string wire = package.FlattenPackage();

  for (size_t piece : {size_t(1), size_t(2), size_t(5), size_t(7), wire.size()}) {
    SCOPED_TRACE(piece);
    CDataPackage* chain = Chain(wire, piece);
    LEStream in(*chain);
    uint16 type = 0;
    uint32 id = 0;
    int64 stamp = 0;
    std::string gotName, gotBody;
    in >> type >> id >> stamp >> gotName;
    in.ReadStringWith4BytesLength(gotBody);
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(110, type);
    EXPECT_EQ(0xCAFEBABEu, id);
    EXPECT_EQ(-123456789, stamp);
    EXPECT_EQ(name, gotName);
    EXPECT_EQ(body, gotBody);
    chain->DestroyPackage();
  }
}
