// The load-balancer ping messages against bytes written out here field by field (little-endian,
// strings with a u16 length), not against the encoder itself.
#include "engine/selection/alb_ping_pdu.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/smart_pointer.h"

namespace {

// Builds the expected bytes. Each method returns the object itself, so the calls chain in wire
// order.
struct Wire {
  std::string bytes;
  Wire& U8(uint8_t v) {
    bytes += static_cast<char>(v);
    return *this;
  }
  // Low byte first: 13575 is 0x3507 and becomes 07 35. The wider methods split into halves the
  // same way, so 0xA1B2C3D4 becomes D4 C3 B2 A1.
  Wire& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  Wire& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Wire& U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }
  // "bj" becomes 02 00 62 6A, and an empty string is just 00 00.
  Wire& Str(const std::string& s) {
    U16(static_cast<uint16_t>(s.size()));
    bytes += s;
    return *this;
  }
};

// Gives the encoder exactly the room GetEncodeLength asks for and expects it to be filled, so each
// test using this helper also checks that length and encoder agree.
std::string Encoded(CAlbPingBase& pdu) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetEncodeLength()));
  EXPECT_EQ(0, pdu.Encode(pkg));
  EXPECT_EQ(static_cast<unsigned>(pdu.GetEncodeLength()), pkg.GetPackageLength());
  return pkg.FlattenPackage();
}

// The package only borrows the bytes and is gone when the caller reads the result, so the
// message's fields must not depend on it. Null means the factory refused the bytes.
CSmartPointer<CAlbPingBase> Decoded(const std::string& bytes) {
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  return CSmartPointer<CAlbPingBase>(CAlbPingBase::DecodePdu(pkg));
}

TEST(AlbPingPdu, CreateRequestTravelsFieldByField) {
  // The main data centre "bj" is the fifth argument but travels behind the two single bytes that
  // follow "bj_7", so argument order is not wire order.
  CAlbUserPingCreateRequest request(-42, "conf 9", "Physics", "pw", "bj", 0x1234, 5000000000LL, "bj_7", 4,
                                    0xA1B2C3D4, 1400000000, 1400003600, true, true);
  const std::string wire = Wire()
                               .U16(13575)
                               .U64(static_cast<uint64_t>(-42))
                               .Str("conf 9")
                               .Str("Physics")
                               .Str("pw")
                               .U16(0x1234)
                               .U64(5000000000ULL)
                               .Str("bj_7")
                               .U8(4)
                               .U8(1)
                               .Str("bj")
                               .U32(0xA1B2C3D4)
                               .U32(1400000000)
                               .U32(1400003600)
                               .U8(1)
                               .bytes;
  EXPECT_EQ(wire, Encoded(request));
  // 30 is the fixed part up to the second single byte, with the length fields of four strings: 2 +
  // 8 + 6 + 2 + 8 + 2 + 1 + 1. 15 is the rest: a string length, three 32-bit values and one byte.
  // The other terms are the text lengths.
  EXPECT_EQ(30 + 6 + 7 + 2 + 4 + 15 + 2, request.GetEncodeLength());

  // Truth bytes other than 1 still read as 1; the factory decodes what the client sends.
  std::string odd = wire;
  odd[odd.size() - 1] = 7;
  CSmartPointer<CAlbPingBase> back = Decoded(odd);
  ASSERT_TRUE(back.Get());
  auto* r = static_cast<CAlbUserPingCreateRequest*>(back.Get());
  EXPECT_EQ(13575, r->GetType());
  // The negative ID went out as an unsigned 64-bit value beginning with D6 FF and must come back
  // with its sign.
  EXPECT_EQ(-42, r->siteid);
  EXPECT_EQ("Physics", r->confname);
  EXPECT_EQ(0x1234u, r->servicetype);
  EXPECT_EQ("bj_7", r->idc);
  EXPECT_EQ(4u, r->ipowner);
  EXPECT_EQ("bj", r->mainidc);
  EXPECT_EQ(1400003600u, r->endtime);
  EXPECT_EQ(1, r->ishost);
  EXPECT_EQ(1, r->failover);

  CAlbUserPingCreateRequest empty;
  // Only the fixed parts remain: 30 + 15.
  EXPECT_EQ(45, empty.GetEncodeLength());
  // The user request has the layout of the create request's first part under its own type, and
  // ends after the flag byte.
  CAlbUserPingRequest user(1, "c", "", "", 2, 3, "i", 1, false);
  EXPECT_EQ(Wire().U16(13574).U64(1).Str("c").Str("").Str("").U16(2).U64(3).Str("i").U8(1).U8(0).bytes,
            Encoded(user));
}

TEST(AlbPingPdu, ResponsesCarryTheirStringsByResultAndType) {
  // With a result other than 0 the two server strings are left out, so only six bytes remain.
  CAlbPingResponse busy(81, "ignored", "ignored");
  EXPECT_EQ(Wire().U16(13571).U32(81).bytes, Encoded(busy));
  CAlbPingResponse ok(0, "10.0.0.1:443", "top");
  EXPECT_EQ(Wire().U16(13571).U32(0).Str("10.0.0.1:443").Str("top").bytes, Encoded(ok));

  struct Case {
    std::string config, hostid, others;
    uint16_t type;
  };
  // The strings that are filled decide the type: none gives 13572, the configuration alone 13577,
  // and a host ID or other servers 13578, with or without a configuration.
  const Case cases[] = {{"", "", "", 13572}, {"<conf/>", "", "", 13577}, {"", "h1", "", 13578},
                        {"", "", "<other/>", 13578}, {"<conf/>", "h1", "<other/>", 13578}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The owner value 0x180 needs more than one byte, so a field cut to eight bits would show up.
    CAlbPingResponseEx ex(0, "svr", "top", 0x180, "idc", c.config, c.hostid, c.others);
    EXPECT_EQ(c.type, ex.GetType());
    Wire w;
    w.U16(c.type).U32(0).Str("svr").Str("top").U16(0x180).Str("idc");
    if (c.type != 13572) w.Str(c.config);
    // Type 13578 always carries all three strings; an empty one still takes its two length bytes.
    if (c.type == 13578) w.Str(c.hostid).Str(c.others);
    EXPECT_EQ(w.bytes, Encoded(ex));
    CSmartPointer<CAlbPingBase> back = Decoded(w.bytes);
    ASSERT_TRUE(back.Get());
    auto* r = static_cast<CAlbPingResponseEx*>(back.Get());
    EXPECT_EQ("svr", r->connectsvr);
    EXPECT_EQ(0x180u, r->ipowner);
    EXPECT_EQ(c.config, r->config);
    EXPECT_EQ(c.hostid, r->hostid);
    EXPECT_EQ(c.others, r->othersvrxml);
  }
  // A failure still carries the owner, the data centre and what its type asks for.
  CAlbPingResponseEx failed(5, "", "", 2, "bj", "<conf/>", "", "");
  EXPECT_EQ(Wire().U16(13577).U32(5).U16(2).Str("bj").Str("<conf/>").bytes, Encoded(failed));

  CAlbPingInfo info("<pinginfo/>");
  EXPECT_EQ(Wire().U16(13573).Str("<pinginfo/>").bytes, Encoded(info));
}

TEST(AlbPingPdu, TheFactoryRefusesWhatItCannotDecode) {
  // One-letter strings keep the message at 26 bytes, so the loop below can try every shorter
  // length from 0 to 25.
  const std::string good = Wire().U16(13578).U32(0).Str("s").Str("t").U16(1).Str("i").Str("c").Str("h").Str("o").bytes;
  ASSERT_TRUE(Decoded(good).Get());
  // Every cut of a good message is refused, never half decoded.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(Decoded(good.substr(0, n)).Get()) << n;
  // The first two put another type before an otherwise good body, and the third is a bare type.
  // The last announces a string of 40000 bytes with none following.
  const std::string others[] = {Wire().U16(13574).bytes + good.substr(2), Wire().U16(13576).bytes + good.substr(2),
                                Wire().U16(1).bytes, Wire().U16(13573).U16(40000).bytes};
  for (const std::string& bytes : others) EXPECT_FALSE(Decoded(bytes).Get());

  // A package too small for the message: 10001.
  CAlbPingInfo info("0123456789");
  // The message needs 2 + 2 + 10 = 14 bytes.
  CDataPackage small(5);
  EXPECT_EQ(RV_ERROR_FAILURE, info.Encode(small));
}

}  // namespace
