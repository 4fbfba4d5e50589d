// The byte ring: wrap-around runs, overwriting the oldest data, growth and moving between rings.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/media/audio/uni_cx_cycle_buffer.h"

using Bytes = std::vector<unsigned char>;

namespace {
// Consecutive values let an order mistake show up at once: Seq(10, 5) gives 10, 11, 12, 13, 14.
Bytes Seq(unsigned char first, size_t n) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), first);
  return b;
}
// Drains the ring. ReadBuffer takes the wanted length in n and writes back the length it
// delivered, so the result is cut to what really came out.
Bytes ReadAll(UniCXCycleBuffer& ring) {
  Bytes out(ring.GetDataSize());
  unsigned int n = static_cast<unsigned int>(out.size());
  ring.ReadBuffer(out.data(), n);
  out.resize(n);
  return out;
}
}  // namespace

TEST(CycleBuffer, RunsWrapAtTheEndOfTheArray) {
  UniCXCycleBuffer ring;
  ring.SetSize(8);
  Bytes six = Seq(1, 6);
  ASSERT_TRUE(ring.WriteBuffer(six.data(), 6));
  unsigned char out[8];
  unsigned int n = 4;
  ASSERT_TRUE(ring.ReadBuffer(out, n));
  EXPECT_EQ(4u, n);
  EXPECT_EQ((Bytes{1, 2, 3, 4}), Bytes(out, out + 4));
  EXPECT_EQ(2u, ring.GetDataSize());
  EXPECT_EQ(4u, ring.GetReadPos());
  Bytes five = Seq(10, 5);
  // Bytes 5 and 6 sit at offsets 4 and 5, so 10 and 11 fill offsets 6 and 7 and the other three
  // land at 0 to 2. That is why the first run is 4 bytes and the second 3.
  ring.WriteBuffer(five.data(), 5);
  unsigned char* p = nullptr;
  unsigned int len = 0;
  ASSERT_TRUE(ring.GetBlock1(p, len));
  EXPECT_EQ(4u, len);
  EXPECT_EQ((Bytes{5, 6, 10, 11}), Bytes(p, p + len));
  ASSERT_TRUE(ring.GetBlock2(p, len));
  EXPECT_EQ(3u, len);
  EXPECT_EQ((Bytes{12, 13, 14}), Bytes(p, p + len));
  EXPECT_EQ((Bytes{5, 6, 10, 11, 12, 13, 14}), ReadAll(ring));
  // Advancing by 7 from offset 4 would give 3; the position is 0 because a ring read empty starts
  // over at the front.
  EXPECT_EQ(0u, ring.GetReadPos());
}

TEST(CycleBuffer, OverflowKeepsTheNewestData) {
  UniCXCycleBuffer ring;
  ring.SetSize(8);
  Bytes seven = Seq(1, 7);
  ring.WriteBuffer(seven.data(), 7);
  Bytes three = Seq(20, 3);
  // 7 stored and 3 more make 10 in a ring of 8, so the two oldest bytes give way and reading
  // starts at offset 2.
  ring.WriteBuffer(three.data(), 3);
  EXPECT_EQ(2u, ring.GetReadPos());
  EXPECT_EQ(8u, ring.GetDataSize());
  EXPECT_EQ((Bytes{3, 4, 5, 6, 7, 20, 21, 22}), ReadAll(ring));

  testing::internal::CaptureStdout();
  Bytes ten = Seq(30, 10);
  // A single write larger than the whole ring keeps only its last 8 bytes, 32 to 39, and prints
  // the message captured here.
  ring.WriteBuffer(ten.data(), 10);
  EXPECT_EQ("CXCycleBuffer lost data\r\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(0u, ring.GetReadPos());
  EXPECT_EQ((Bytes{32, 33, 34, 35, 36, 37, 38, 39}), ReadAll(ring));
}

TEST(CycleBuffer, EmptyAndUnallocatedRingsRefuse) {
  UniCXCycleBuffer ring;
  unsigned char out[4] = {};
  unsigned int n = 4;
  EXPECT_FALSE(ring.WriteBuffer(out, 4));
  EXPECT_FALSE(ring.ReadBuffer(out, n));
  EXPECT_EQ(0u, n);
  EXPECT_FALSE(ring.ReleaseBuffer(1));
  ring.SetSize(8);
  // The refused read set n to 0, so the wanted length has to be given again.
  n = 4;
  EXPECT_FALSE(ring.ReadBuffer(out, n));
  EXPECT_EQ(0u, n);
  EXPECT_TRUE(ring.WriteBuffer(out, 0));
  Bytes five = Seq(1, 5);
  ring.WriteBuffer(five.data(), 5);
  ring.ReleaseBuffer(2);
  EXPECT_EQ(2u, ring.GetReadPos());
  ring.ReleaseBuffer(100);  // more than stored: empty, back at 0
  EXPECT_EQ(0u, ring.GetDataSize());
  EXPECT_EQ(0u, ring.GetReadPos());
  ring.WriteBuffer(five.data(), 5);
  ring.SetSize(4);  // smaller: keeps the array and capacity, empties
  EXPECT_EQ(8u, ring.GetCapacity());
  EXPECT_EQ(0u, ring.GetDataSize());
  ring.SetSize(0);
  EXPECT_FALSE(ring.WriteBuffer(five.data(), 5));
}

TEST(CycleBuffer, GrowthCopyAndAppendKeepTheOrder) {
  UniCXCycleBuffer ring;
  ring.SetSize(8);
  Bytes six = Seq(1, 6);
  ring.WriteBuffer(six.data(), 6);
  ring.ReleaseBuffer(4);
  Bytes five = Seq(10, 5);
  ring.WriteBuffer(five.data(), 5);  // wraps
  // Growing from 8 to 16 also straightens the data: all 7 bytes now form one run from offset 0, so
  // GetBlock1 alone returns them.
  ring.AppendSize(8);
  EXPECT_EQ(16u, ring.GetCapacity());
  EXPECT_EQ(0u, ring.GetReadPos());
  unsigned char* p = nullptr;
  unsigned int len = 0;
  ring.GetBlock1(p, len);
  EXPECT_EQ((Bytes{5, 6, 10, 11, 12, 13, 14}), Bytes(p, p + len));

  UniCXCycleBuffer small;
  small.SetSize(4);
  // Nothing stored here plus 7 in the other makes 7, doubled to 14.
  small.Append(&ring);  // grows to twice the sum; the other keeps its data
  EXPECT_EQ(14u, small.GetCapacity());
  EXPECT_EQ(7u, ring.GetDataSize());
  EXPECT_EQ((Bytes{5, 6, 10, 11, 12, 13, 14}), ReadAll(small));

  UniCXCycleBuffer target;
  target.SetSize(2);
  target.Copy(&ring);  // moves: the other is emptied
  EXPECT_EQ(0u, ring.GetDataSize());
  // The target had room for 2 and ends with the source's capacity of 16, not just enough for the 7
  // bytes.
  EXPECT_EQ(16u, target.GetCapacity());
  EXPECT_EQ((Bytes{5, 6, 10, 11, 12, 13, 14}), ReadAll(target));
  target.Copy(nullptr);
  target.Append(nullptr);
}
