// The upload messages against bytes written out here with a little-endian builder of the test's
// own, and the factory on those bytes, cut short and with odd flag bytes.
#include "engine/upload/upload_pdu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Little-endian wire bytes, built by hand.
struct Wire {
  std::string b;
  Wire& u8(unsigned v) {
    b += static_cast<char>(v);
    return *this;
  }
  // Lowest byte first: le(900, 4) appends 84 03 00 00. Bits of v above n bytes are dropped.
  Wire& le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Wire& u32(uint32_t v) { return le(v, 4); }
  Wire& i64(int64_t v) { return le(static_cast<uint64_t>(v), 8); }
  // A 16-bit byte count, then the bytes with no terminator: "a.ppt" gives 05 00 and five
  // characters, an empty string just 00 00.
  Wire& str(const std::string& s) {
    le(s.size(), 2);
    b += s;
    return *this;
  }
};

// The package gets exactly the length the message announces, so a message that announces too
// little for its fields fails to encode.
std::string Encoded(CUpLoadPduBase& pdu) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetEncodeLength()));
  EXPECT_EQ(0, pdu.Encode(pkg));
  return pkg.FlattenPackage();
}

// The package is built on the caller's bytes and told not to free them. The returned pointer owns
// the factory's result and is empty when the bytes were refused.
std::unique_ptr<CUpLoadPduBase> Decoded(const std::string& bytes) {
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  return std::unique_ptr<CUpLoadPduBase>(CUpLoadPduBase::DecodePackage(pkg));
}

template <class T>
T* As(const std::unique_ptr<CUpLoadPduBase>& pdu) {
  return dynamic_cast<T*>(pdu.get());
}

struct Case {
  const char* name;
  std::function<std::unique_ptr<CUpLoadPduBase>()> make;
  std::string wire;
  std::function<void(CUpLoadPduBase&)> check;  // the decoded fields
};

// 0x23 is left out: its body is whatever follows the type byte, so a shortened one is still a
// valid message and would not fit the cut-short test.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  // The size goes before the flag on the wire although the constructor takes the flag first, and
  // the last constructor argument is not sent: 1 + 8 + 8 + 7 + 4 + 1 = 29 bytes.
  cases.push_back({"0x21", [] { return std::make_unique<CUpLoadRequestPdu>(-2, 7, "a.ppt", 1, 900, "unused"); },
                   Wire().u8(0x21).i64(-2).i64(7).str("a.ppt").u32(900).u8(1).b, [](CUpLoadPduBase& p) {
                     auto& r = dynamic_cast<CUpLoadRequestPdu&>(p);
                     EXPECT_EQ(-2, r.first);
                     EXPECT_EQ(7, r.second);
                     EXPECT_EQ("a.ppt", r.name);
                     EXPECT_EQ(900u, r.size);
                     EXPECT_EQ(1, r.flag);
                   }});
  // The result is signed: -5 travels as FB FF FF FF and has to read back as -5.
  cases.push_back({"0x22", [] { return std::make_unique<CUpLoadResponsePdu>(-5, "s/1.doc"); },
                   Wire().u8(0x22).u32(static_cast<uint32_t>(-5)).str("s/1.doc").b, [](CUpLoadPduBase& p) {
                     auto& r = dynamic_cast<CUpLoadResponsePdu&>(p);
                     EXPECT_EQ(-5, r.result);
                     EXPECT_EQ("s/1.doc", r.savefilename);
                   }});
  // A flag of 2 has to survive the round trip here, and 65536 needs the third byte of the size: 00
  // 00 01 00.
  cases.push_back({"0x24",
                   [] { return std::make_unique<CUploadReloadRequest>("sv", 1, -1, "t", 2, 65536); },
                   Wire().u8(0x24).str("sv").i64(1).i64(-1).str("t").u8(2).u32(65536).b, [](CUpLoadPduBase& p) {
                     auto& r = dynamic_cast<CUploadReloadRequest&>(p);
                     EXPECT_EQ("sv", r.savefilename);
                     EXPECT_EQ(-1, r.second);
                     EXPECT_EQ("t", r.text);
                     EXPECT_EQ(2, r.flag);
                     EXPECT_EQ(65536u, r.size);
                   }});
  cases.push_back({"0x25", [] { return std::make_unique<CUploadReloadResponse>(0, 131072); },
                   Wire().u8(0x25).u32(0).u32(131072).b, [](CUpLoadPduBase& p) {
                     EXPECT_EQ(131072u, dynamic_cast<CUploadReloadResponse&>(p).size);
                   }});
  cases.push_back({"0x26", [] { return std::make_unique<CUploadEndRequest>("sv", 100, false); },
                   Wire().u8(0x26).str("sv").u32(100).u8(0).b, [](CUpLoadPduBase& p) {
                     auto& r = dynamic_cast<CUploadEndRequest&>(p);
                     EXPECT_EQ("sv", r.savefilename);
                     EXPECT_EQ(100u, r.filesize);
                   }});
  cases.push_back({"0x27", [] { return std::make_unique<CUploadEndResponse>(3, "http://v/p.swf"); },
                   Wire().u8(0x27).u32(3).str("http://v/p.swf").b, [](CUpLoadPduBase& p) {
                     auto& r = dynamic_cast<CUploadEndResponse&>(p);
                     EXPECT_EQ(3, r.result);
                     EXPECT_EQ("http://v/p.swf", r.playfile);
                   }});
  // Wire order differs from the constructor's: filename and filesize before confid.
  cases.push_back({"0x28",
                   [] {
                     return std::make_unique<CUpLoadRequestExPdu>(11, 22, "conf", "shown.pdf", 4096, "", "alb:80",
                                                                  true, 0x8001, "desc");
                   },
                   Wire().u8(0x28).i64(11).i64(22).str("shown.pdf").u32(4096).str("conf").str("").str("alb:80")
                       .u8(1).u32(0x8001).str("desc").b,
                   [](CUpLoadPduBase& p) {
                     auto& r = dynamic_cast<CUpLoadRequestExPdu&>(p);
                     EXPECT_EQ("conf", r.confid);
                     EXPECT_EQ("shown.pdf", r.filename);
                     EXPECT_EQ(4096u, r.filesize);
                     EXPECT_EQ("alb:80", r.albaddress);
                     EXPECT_EQ(1, r.hastype);
                     EXPECT_EQ(0x8001, r.uploadtype);
                     EXPECT_EQ("desc", r.description);
                   }});
  // filesize before confid here too.
  cases.push_back({"0x29",
                   [] {
                     return std::make_unique<CUploadReloadRequestEx>("sv", 11, 22, "conf", "", 4096, false, 3, "d1",
                                                                     "d2");
                   },
                   Wire().u8(0x29).str("sv").i64(11).i64(22).u32(4096).str("conf").str("").u8(0).u32(3).str("d1")
                       .str("d2").b,
                   [](CUpLoadPduBase& p) {
                     auto& r = dynamic_cast<CUploadReloadRequestEx&>(p);
                     EXPECT_EQ("sv", r.savefilename);
                     EXPECT_EQ(4096u, r.filesize);
                     EXPECT_EQ("conf", r.confid);
                     EXPECT_EQ(3, r.uploadtype);
                     EXPECT_EQ("d2", r.description2);
                   }});
  return cases;
}

// Decoding starts from the handwritten bytes and not from Encode's output, so a field order
// mistaken alike in both directions cannot pass.
TEST(UploadPdu, EachMessageMatchesItsWireBytesAndDecodesBack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CUpLoadPduBase> pdu = c.make();
    EXPECT_EQ(static_cast<int>(c.wire.size()), pdu->GetEncodeLength());
    EXPECT_EQ(c.wire, Encoded(*pdu));
    std::unique_ptr<CUpLoadPduBase> back = Decoded(c.wire);
    ASSERT_TRUE(back);
    EXPECT_EQ(pdu->GetType(), back->GetType());
    c.check(*back);
  }
}

// n stops one short of the whole message, so each proper prefix is tried, the empty one included.
// In a cut last string the count still promises bytes that are gone.
TEST(UploadPdu, EveryBodyCutShortYieldsNothing) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (size_t n = 0; n < c.wire.size(); ++n) EXPECT_FALSE(Decoded(c.wire.substr(0, n))) << n;
  }
}

TEST(UploadPdu, LengthsOfEmptyMessages) {
  CUpLoadRequestExPdu request(0, 0, "", "", 0, "", "", false, 0, "");
  // One type byte, two 8-byte ids, five empty strings, the size, the flag byte and the upload
  // type: 1 + 16 + 10 + 4 + 1 + 4 = 36. The resume below has the same parts in another order.
  EXPECT_EQ(36, request.GetEncodeLength());
  EXPECT_EQ(36u, Encoded(request).size());
  CUploadReloadRequestEx reload("", 0, 0, "", "", 0, false, 0, "", "");
  EXPECT_EQ(36, reload.GetEncodeLength());
  CUploadReloadResponse answer(1, 2);
  EXPECT_EQ(9, answer.GetEncodeLength());
  CDataPackage empty(0);
  CUploadSendData data(empty);
  EXPECT_EQ("\x23", Encoded(data));
}

TEST(UploadPdu, DataMessagesLinkTheSendersBytesAndDecodeTheRest) {
  char block[5] = {'a', 'b', 'c', 'd', 'e'};
  CDataPackage window(sizeof(block), block, CDataPackage::DONT_DELETE, sizeof(block));
  CUploadSendData pdu(window);
  // Room for the type byte alone: the five block bytes can only get into the message by being
  // chained behind it.
  CDataPackage* out = new CDataPackage(1, nullptr, CDataPackage::DUPLICATED);
  ASSERT_EQ(0, pdu.Encode(*out));
  // The block is linked, not copied: a change to the sender's bytes shows in the message.
  block[0] = 'A';
  // The literal is split because A, b, c, d and e are hex digits and would be read as part of the
  // \x23 escape.
  EXPECT_EQ("\x23" "Abcde", out->FlattenPackage());
  out->DestroyPackage();

  // n counts the type byte, so the blocks are 0, 1 and 69999 bytes long. The last is over 65535,
  // which works because a block carries no count of its own: it ends where the message ends.
  for (size_t n : {1u, 2u, 70000u}) {
    const std::string bytes = "\x23" + std::string(n - 1, 'x');
    std::unique_ptr<CUpLoadPduBase> back = Decoded(bytes);
    ASSERT_TRUE(As<CUploadSendData>(back)) << n;
    EXPECT_EQ(n - 1, As<CUploadSendData>(back)->GetBlockLength());
  }
}

TEST(UploadPdu, FlagBytesReadBackAsReceivedOnlyInThePlainResume) {
  // wire is the lambda's own copy. With its flag byte set to 2, the decoded field shows whether
  // the value is folded to 1 or kept.
  auto flagOf = [](std::string wire, size_t at) {
    wire[at] = 2;
    return Decoded(wire);
  };
  // The flag's offset is the sum of what precedes it, 1 + 8 + 8 + 2 + 4 = 23. The decoded message
  // is a temporary that lasts to the end of the statement, so its flag is read in time.
  EXPECT_EQ(1, As<CUpLoadRequestPdu>(flagOf(Wire().u8(0x21).i64(0).i64(0).str("").u32(0).u8(1).b, 23))->flag);
  EXPECT_EQ(1, As<CUploadEndRequest>(flagOf(Wire().u8(0x26).str("").u32(0).u8(1).b, 7))->flag);
  EXPECT_EQ(1, As<CUpLoadRequestExPdu>(flagOf(Wire().u8(0x28).i64(0).i64(0).str("").u32(0).str("").str("")
                                                  .str("").u8(1).u32(0).str("").b,
                                              29))
                   ->hastype);
  EXPECT_EQ(1, As<CUploadReloadRequestEx>(flagOf(Wire().u8(0x29).str("").i64(0).i64(0).u32(0).str("").str("")
                                                     .u8(1).u32(0).str("").str("").b,
                                                 27))
                   ->hastype);
  // Here the 2 must stay as it came; the flag is at 1 + 2 + 8 + 8 + 2 = 21.
  EXPECT_EQ(2, As<CUploadReloadRequest>(flagOf(Wire().u8(0x24).str("").i64(0).i64(0).str("").u8(1).u32(0).b, 21))
                   ->flag);
}

TEST(UploadPdu, TypesOutsideTheFamilyAndTooLongStringsFail) {
  // 0x20 and 0x2A are the neighbours just outside the family's 0x21 to 0x29.
  for (unsigned type : {0x00u, 0x20u, 0x2Au, 0xFFu}) EXPECT_FALSE(Decoded(Wire().u8(type).u32(0).u32(0).b)) << type;
  EXPECT_FALSE(Decoded(""));
  // 40000 would still fit a 16-bit count, and the package has room for the whole message, so it is
  // the string's length that Encode refuses.
  CUpLoadResponsePdu tooLong(0, std::string(40000, 'n'));
  CDataPackage pkg(static_cast<unsigned>(tooLong.GetEncodeLength()));
  EXPECT_EQ(RV_ERROR_FAILURE, tooLong.Encode(pkg));
  // This message needs 1 + 4 + 2 + 4 = 11 bytes and gets 4: Encode has to report that.
  CUploadEndResponse roomless(0, "play");
  CDataPackage small(4);
  EXPECT_EQ(RV_ERROR_FAILURE, roomless.Encode(small));
}

}  // namespace
