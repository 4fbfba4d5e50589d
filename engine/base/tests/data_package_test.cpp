/*
 * Exercises chains of CDataPackage headers, where a header is a window with read, write and end
 * positions over a block shared by reference count or over wrapped caller memory. Bytes enter at
 * the write position and leave at the read position, so most calls move positions and leave the
 * data in place. DestroyPackage frees headers that carry DUPLICATED and leaves declared ones
 * without it alone. Many refusals are checked by result code and also by the text that LogCapture
 * collects, so these tests depend on the exact wording and order of the log.
 */
#include "engine/base/data_package.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/tests/record_texts.h"
#include "tests/support/log_capture.h"

using corvane_test::LogCapture;
using corvane_test::RecordTexts;
using Texts = std::vector<std::string>;

namespace {

// A heap header holding a block with the given bytes.
CDataPackage* HeapHeader(const std::string& bytes, unsigned room = 0) {
  // DUPLICATED marks the header as one that DestroyPackage may delete, so it must be set on
  // whatever comes from here. Empty bytes give a header of size zero, for which a write of zero
  // bytes still has to return 0.
  auto* header =
      new CDataPackage(static_cast<unsigned>(bytes.size()) + room, nullptr, CDataPackage::DUPLICATED);
  EXPECT_EQ(0, header->Write(bytes.data(), static_cast<unsigned>(bytes.size())));
  return header;
}

// A chain of heap headers, one per piece, freed with DestroyPackage at the end of the test.
struct HeapChain {
  // Append is called on the first header each time and links the new one at the end of the chain,
  // so the pieces keep their order.
  explicit HeapChain(const std::vector<std::string>& pieces) {
    for (const auto& piece : pieces) {
      CDataPackage* header = HeapHeader(piece);
      if (head)
        head->Append(header);
      else
        head = header;
      headers.push_back(header);
    }
  }
  ~HeapChain() {
    // Frees whatever is still linked behind head. A test that frees or reclaims the first header
    // itself must set head anew before this runs, or the header would be freed twice.
    if (head) head->DestroyPackage();
  }
  CDataPackage* head = nullptr;
  // Plain pointers in the order of the pieces, for looking at a single header. They own nothing
  // and dangle once the chain has freed the header.
  std::vector<CDataPackage*> headers;
};

// Gives the unread length of each header, in chain order. A null chain gives an empty vector,
// which the split tests use for a rest that does not exist.
std::vector<unsigned> TopLengths(const CDataPackage* chain) {
  std::vector<unsigned> lengths;
  for (; chain; chain = chain->GetNext()) lengths.push_back(chain->GetTopLevelLength());
  return lengths;
}

}  // namespace

TEST(DataPackage, ConstructionForms) {
  char buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};

  // Size zero gives a header without memory: its read pointer is null and a write has nowhere to
  // go.
  CDataPackage empty(0);
  EXPECT_EQ(0u, empty.GetTopLevelLength());
  EXPECT_EQ(0u, empty.GetTopLevelSpace());
  EXPECT_EQ(nullptr, empty.GetTopLevelReadPtr());
  // Starts at 99 so that the later zero proves the refused write stored its count.
  unsigned written = 99;
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, empty.Write("x", 1, &written));
  EXPECT_EQ(0u, written);

  // A receive buffer made readable without a copy; the lock bits never survive construction.
  CDataPackage wrapped(8, buffer, CDataPackage::DONT_DELETE | CDataPackage::WRITE_LOCKED, 8);
  // The fourth constructor argument is the number of bytes readable from the start, so 8 of 8
  // leaves no free space.
  EXPECT_EQ(buffer, wrapped.GetTopLevelReadPtr());
  EXPECT_EQ(8u, wrapped.GetTopLevelLength());
  EXPECT_EQ(0u, wrapped.GetTopLevelSpace());
  EXPECT_EQ(unsigned(CDataPackage::DONT_DELETE), wrapped.GetFlag());

  // Given data without DONT_DELETE is still wrapped; DONT_DELETE is set.
  CDataPackage wrappedToo(8, buffer);
  EXPECT_EQ(buffer, wrappedToo.GetTopLevelWritePtr());
  // Without that argument the write position starts at the beginning, so all 8 bytes count as free
  // and none as unread.
  EXPECT_EQ(8u, wrappedToo.GetTopLevelSpace());
  EXPECT_EQ(unsigned(CDataPackage::DONT_DELETE), wrappedToo.GetFlag());

  // The construction bit takes a block of its own and copies nothing.
  CDataPackage own(8, buffer, CDataPackage::kOwnBlock | CDataPackage::DONT_DELETE | CDataPackage::DUPLICATED);
  EXPECT_NE(buffer, own.GetTopLevelReadPtr());
  EXPECT_EQ(0u, own.GetTopLevelLength());
  EXPECT_EQ(8u, own.GetTopLevelSpace());
  EXPECT_EQ(unsigned(CDataPackage::DUPLICATED), own.GetFlag());

  // With no data given the header allocates for itself, so DONT_DELETE is dropped along with the
  // lock bit. Of 16 bytes 5 start as readable, which leaves 16 - 5 = 11 free.
  CDataPackage sized(16, nullptr, CDataPackage::DONT_DELETE | CDataPackage::READ_LOCKED, 5);
  EXPECT_EQ(5u, sized.GetTopLevelLength());
  EXPECT_EQ(11u, sized.GetTopLevelSpace());
  EXPECT_EQ(0u, sized.GetFlag());
}

TEST(DataPackage, BlockConstructionAndCounts) {
  LogCapture log;
  CBlobData* block = nullptr;
  // The creator holds the first reference and has to release it, as happens after the inner scope.
  ASSERT_EQ(0, CBlobData::CreateBlobData(block, 4, "wxyz"));
  EXPECT_EQ(1u, block->GetReference());
  {
    // A header over an existing block adds a reference for its own lifetime, so the count goes
    // from 1 to 2 and back. Its window starts empty although the block was created with data.
    // DONT_DELETE contradicts a counted block: it is logged and cleared, and the construction
    // still goes through.
    CDataPackage over(block, CDataPackage::DONT_DELETE | CDataPackage::DUPLICATED | 0x300);
    EXPECT_EQ(2u, block->GetReference());
    EXPECT_EQ(block->GetBuf(), over.GetTopLevelReadPtr());
    EXPECT_EQ(0u, over.GetTopLevelLength());
    EXPECT_EQ(4u, over.GetTopLevelSpace());
    EXPECT_EQ(unsigned(CDataPackage::DUPLICATED), over.GetFlag());
  }
  EXPECT_EQ(1u, block->GetReference());
  block->ReleaseReference();
  EXPECT_EQ((Texts{"ERROR Assert failed: OS_BIT_DISABLED(aFlag, CDataPackage::DONT_DELETE)"}),
            RecordTexts(log));

  log.Clear();
  CBlobData* none = nullptr;
  // A size of zero is refused before a block is made, so the output pointer stays null.
  EXPECT_EQ(RV_ERROR_INVALID_ARG, CBlobData::CreateBlobData(none, 0, nullptr));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ((Texts{"ERROR Assert failed: aSize > 0"}), RecordTexts(log));
}

TEST(DataPackage, TopLevelBoundsRefuseAndLeaveTheWindow) {
  LogCapture log;
  CDataPackage package(6);
  unsigned written = 0;
  // A write that does not fit is not refused as a whole: 6 of the 10 bytes are stored, and
  // RV_ERROR_WOULD_BLOCK together with the count tells the caller where to go on.
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, package.Write("0123456789", 10, &written));
  EXPECT_EQ(6u, written);
  EXPECT_EQ(0u, package.GetTopLevelSpace());
  EXPECT_EQ("012345", package.FlattenPackage());

  // Two of the six bytes are read, so 4 remain. Advancing the read position by 5 would pass the
  // write position, and the write position already stands at the end. Both calls must leave the
  // window at 4 instead of moving as far as they can.
  EXPECT_EQ(0, package.AdvanceTopLevelReadPtr(2));
  EXPECT_EQ(RV_ERROR_CHECK_FAILED, package.AdvanceTopLevelReadPtr(5));
  EXPECT_EQ(4u, package.GetTopLevelLength());
  EXPECT_EQ(RV_ERROR_CHECK_FAILED, package.AdvanceTopLevelWritePtr(1));
  EXPECT_EQ(4u, package.GetTopLevelLength());

  // Five readable bytes in a block of four are refused altogether, so the length is 0 and not 4.
  CDataPackage tooMuch(4, nullptr, 0, 5);
  EXPECT_EQ(0u, tooMuch.GetTopLevelLength());

  // The records follow the order of the calls: the read advance by 5, the write advance by 1, then
  // the constructor. The short write logs nothing, since running out of space is an ordinary
  // result.
  EXPECT_EQ((Texts{"ERROR Assert failed: m_pWritePtr >= m_pReadPtr + aStep",
                   "ERROR Assert failed: m_pWritePtr + aStep <= m_pEndPtr",
                   "ERROR Assert failed: m_pWritePtr + aStep <= m_pEndPtr"}),
            RecordTexts(log));
  // The record names the function and the source it came from.
  EXPECT_NE(std::string::npos, log.Lines()[0].find("[CDataPackage::AdvanceTopLevelReadPtr:"));
  EXPECT_NE(std::string::npos, log.Lines()[0].find("data_package.cpp:"));

  // A null source moves the write position without copying.
  CDataPackage reserve(4);
  EXPECT_EQ(0, reserve.Write(nullptr, 3));
  EXPECT_EQ(3u, reserve.GetTopLevelLength());
}

// Headers of 4 and 3 unread bytes with an empty header between them.
class DataPackageChain : public ::testing::Test {
 protected:
  // Must stay declared before head, because members are initialised in this order and head refers
  // into the chain.
  HeapChain chain{{"ABCD", "", "efg"}};
  CDataPackage& head = *chain.head;
};

TEST_F(DataPackageChain, ReadAcrossHeaders) {
  EXPECT_EQ(7u, head.GetPackageLength());
  char out[10] = {};
  unsigned done = 0;
  // The last argument turns advancing off, so the same bytes can be read again. Six bytes take 4
  // from the first header, none from the empty one and 2 from the third.
  EXPECT_EQ(0, head.Read(out, 6, &done, 0));  // without advancing
  EXPECT_EQ(6u, done);
  EXPECT_EQ(std::string("ABCDef"), std::string(out, 6));
  EXPECT_EQ(7u, head.GetPackageLength());

  // Advancing is the default. Ten bytes asked of seven deliver all seven and report
  // RV_ERROR_WOULD_BLOCK. The drained headers stay linked with length 0.
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, head.Read(out, 10, &done));
  EXPECT_EQ(7u, done);
  EXPECT_EQ(std::string("ABCDefg"), std::string(out, 7));
  EXPECT_EQ((std::vector<unsigned>{0, 0, 0}), TopLengths(&head));
}

TEST_F(DataPackageChain, PeekMovesNothing) {
  char out[4] = {};
  unsigned done = 0;
  // The offset counts unread bytes over the whole chain. Offset 3 takes D from the first header
  // and e from the third, while offset 4 skips the first header entirely and starts at e.
  EXPECT_EQ(0, head.Peek(out, 2, 3, &done));
  EXPECT_EQ(2u, done);
  EXPECT_EQ(std::string("De"), std::string(out, 2));
  EXPECT_EQ(0, head.Peek(out, 3, 4, &done));
  EXPECT_EQ(std::string("efg"), std::string(out, 3));
  // Offset 5 leaves 7 - 5 = 2 bytes, so the peek is partial and reports 2.
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, head.Peek(out, 4, 5, &done));
  EXPECT_EQ(2u, done);
  // Offset 8 is past the 7 unread bytes and fails before the count is stored, so the 99 must
  // survive. Callers cannot rely on the count in this case.
  done = 99;
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, head.Peek(out, 1, 8, &done));
  EXPECT_EQ(99u, done);  // the offset lies beyond the data
  EXPECT_EQ(7u, head.GetPackageLength());

  // Offsets follow the read position: after 5 bytes are consumed f is at offset 0 and g at offset
  // 1.
  ASSERT_EQ(0, head.AdvancePackageReadPtr(5, &done));
  EXPECT_EQ(0, head.Peek(out, 1, 1));
  EXPECT_EQ('g', out[0]);
}

TEST_F(DataPackageChain, UpdateInPlaceAcrossHeaders) {
  LogCapture log;
  // Overwrites unread bytes without moving a position: x and y land on C and D in the first
  // header, z on e in the third.
  EXPECT_EQ(0, head.Update("xyz", 3, 2));
  EXPECT_EQ("ABxyzfg", head.FlattenPackage());
  EXPECT_EQ(7u, head.GetPackageLength());

  // 3 + 5 = 8 is more than the 7 unread bytes, and the call is refused before a byte is written.
  // In the next call 1 + 0xFFFFFFFF would become 0 in 32 bits and pass a simple comparison, so the
  // length must be checked in a way that catches it.
  EXPECT_EQ(RV_ERROR_INVALID_ARG, head.Update("xyz", 3, 5));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, head.Update("x", 1, 0xFFFFFFFFu));  // the sum must not wrap
  EXPECT_EQ(RV_ERROR_INVALID_ARG, head.Update(nullptr, 1, 0));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, head.Update("x", 0, 0));
  EXPECT_EQ("ABxyzfg", head.FlattenPackage());
  EXPECT_EQ((Texts{"ERROR Assert failed: GetPackageLength() >=(aCount + dwOffset)",
                   "ERROR Assert failed: GetPackageLength() >=(aCount + dwOffset)",
                   "ERROR Assert failed: aCount > 0 && aSrc", "ERROR Assert failed: aCount > 0 && aSrc"}),
            RecordTexts(log));
}

TEST_F(DataPackageChain, FillIovSkipsEmptyHeadersAndStopsAtMax) {
  iovec iov[4] = {};
  unsigned total = 0;
  const CDataPackage* rest = &head;
  // Returns the number of entries filled, with the byte total and the first header not covered as
  // outputs. A null rest means that the chain was covered to its end.
  EXPECT_EQ(2u, head.FillIov(iov, 4, total, rest));
  EXPECT_EQ(7u, total);
  EXPECT_EQ(nullptr, rest);
  // The entries point straight into the blocks, so they are valid only as long as the headers keep
  // those blocks alive.
  EXPECT_EQ(head.GetTopLevelReadPtr(), iov[0].iov_base);
  EXPECT_EQ(3u, iov[1].iov_len);
  EXPECT_EQ(chain.headers[2]->GetTopLevelReadPtr(), iov[1].iov_base);

  // With one entry allowed, rest skips the empty header and names the third, where a caller can
  // continue.
  EXPECT_EQ(1u, head.FillIov(iov, 1, total, rest));
  EXPECT_EQ(4u, total);
  EXPECT_EQ(chain.headers[2], rest);
}

TEST_F(DataPackageChain, SavedReadPositionsRewind) {
  LogCapture log;
  char out[8] = {};
  head.AdvancePackageReadPtr(1);
  // The saved position is behind A. The read then takes BCDef, and rewinding with 1 returns to B
  // and not to the start of the window.
  head.SavePackageReadPtr();
  ASSERT_EQ(0, head.Read(out, 5));
  EXPECT_EQ(1u, head.GetPackageLength());
  head.RewindPackage(1);
  EXPECT_EQ("BCDefg", head.FlattenPackage());

  // Without the saved positions the rewind goes back to each window's begin.
  head.RewindPackage(0);
  EXPECT_EQ("ABCDefg", head.FlattenPackage());
  EXPECT_TRUE(RecordTexts(log).empty());

  // A header appended after the save has a read position but none saved.
  head.Append(HeapHeader("hi"));
  // Seven bytes use up A to g and leave the new header untouched. The rewind then restores the
  // older headers and logs only the new one: the empty header has no saved position either, but
  // its null read pointer exempts it.
  head.AdvancePackageReadPtr(7);
  head.RewindPackage(1);
  EXPECT_EQ("BCDefghi", head.FlattenPackage());
  EXPECT_EQ((Texts{"ERROR Assert failed: i->m_pSaveReadPtr || !i->m_pReadPtr"}), RecordTexts(log));
}

TEST(DataPackage, RewindNeverPassesTheData) {
  CDataPackage package(6);
  package.Write("ABCDEF", 6);
  package.AdvanceTopLevelReadPtr(4);
  package.SavePackageReadPtr();
  package.RewindPackage(0);
  // The saved position is at byte 4, and the split at 2 moves the write position to 2. Going back
  // to the saved position would put read behind write, so the window has to come out empty.
  CDataPackage* rest = package.Disjoint(2);  // the header now ends before its saved position
  package.RewindPackage(1);
  EXPECT_EQ(0u, package.GetPackageLength());
  EXPECT_EQ("CDEF", rest->FlattenPackage());
  rest->DestroyPackage();
}

// Headers on different threads share a block; its count alone is guarded.
TEST(DataPackage, HeadersOnTwoThreadsShareABlock) {
  // Keeps its own reference through the whole test, so the block cannot be freed by either thread.
  CDataPackage original(1024);
  original.Write(std::string(1024, 'm').data(), 1024);
  std::vector<CDataPackage*> mine, theirs;
  // All 200 duplicates are made before the thread starts, 100 for each side. From then on no
  // header is touched by two threads, and only the block's count is contended.
  for (int i = 0; i < 200; ++i) (i % 2 ? mine : theirs).push_back(original.DuplicateTopLevel());
  std::thread other([&theirs] {
    for (CDataPackage* p : theirs) {
      // The original goes before its duplicate here and after it in the other loop, so both
      // release orders run against each other.
      CDataPackage* again = p->DuplicatePackage();
      p->DestroyPackage();
      again->DestroyPackage();
    }
  });
  for (CDataPackage* p : mine) {
    CDataPackage* again = p->DuplicatePackage();
    again->DestroyPackage();
    p->DestroyPackage();
  }
  other.join();
  EXPECT_EQ(std::string(1024, 'm'), original.FlattenPackage());
}

TEST(DataPackage, DuplicateWrappedCopiesAndBlockShares) {
  char buffer[6] = {'1', '2', '3', '4', '5', '6'};
  // Five of six bytes are readable and one is consumed, which leaves 2345 unread and one byte
  // free.
  CDataPackage wrapped(6, buffer, CDataPackage::DONT_DELETE, 5);
  wrapped.AdvanceTopLevelReadPtr(1);
  // Wrapped memory has no reference count, so the duplicate gets a block of its own. The later
  // change to the buffer shows in the wrapped header only, and the free byte is carried over.
  CDataPackage* copy = wrapped.DuplicateTopLevel();
  buffer[2] = 'X';
  EXPECT_EQ("2345", copy->FlattenPackage());
  EXPECT_EQ("2X45", wrapped.FlattenPackage());
  EXPECT_EQ(1u, copy->GetTopLevelSpace());
  EXPECT_EQ(unsigned(CDataPackage::DUPLICATED), copy->GetFlag());
  EXPECT_EQ(nullptr, copy->GetNext());
  copy->DestroyPackage();

  CDataPackage owned(8);
  owned.Write("abcdef", 6);
  owned.AdvanceTopLevelReadPtr(2);
  // A header with its own block shares it instead: both have the same read pointer, and an update
  // through one is seen through the other.
  CDataPackage* shared = owned.DuplicateTopLevel();
  EXPECT_EQ(owned.GetTopLevelReadPtr(), shared->GetTopLevelReadPtr());
  EXPECT_EQ(2u, shared->GetTopLevelSpace());
  shared->Update("Z", 1, 0);
  EXPECT_EQ("Zdef", owned.FlattenPackage());
  shared->DestroyPackage();
  EXPECT_EQ("Zdef", owned.FlattenPackage());  // the block outlives the duplicate
}

TEST_F(DataPackageChain, DuplicatePackageSharesEveryBlock) {
  head.AdvancePackageReadPtr(1);
  CDataPackage* dup = head.DuplicatePackage();
  EXPECT_EQ("BCDefg", dup->FlattenPackage());
  // One consumed byte makes the lengths 3, 0, 3. The empty header is duplicated as well, so both
  // chains can be walked in step.
  EXPECT_EQ((std::vector<unsigned>{3, 0, 3}), TopLengths(dup));
  size_t i = 0;
  for (const CDataPackage* p = dup; p; p = p->GetNext(), ++i) {
    EXPECT_EQ(chain.headers[i]->GetTopLevelReadPtr(), p->GetTopLevelReadPtr());
    EXPECT_NE(chain.headers[i], p);
  }
  dup->AdvancePackageReadPtr(6);
  EXPECT_EQ(6u, head.GetPackageLength());  // positions are the duplicate's own
  dup->DestroyPackage();
}

TEST(DataPackage, DestroyPackageFreesOnlyHeapHeaders) {
  LogCapture log;
  CDataPackage local(4);
  local.Write("ab", 2);
  // A declared header lacks DUPLICATED, so it is logged and kept with its data instead of being
  // deleted.
  local.DestroyPackage();
  EXPECT_EQ((Texts{"ERROR Assert failed: OS_BIT_ENABLED(pMbMove->m_Flag, DUPLICATED)"}), RecordTexts(log));
  EXPECT_EQ("ab", local.FlattenPackage());

  // Heap headers behind a local one are freed, and the local one no longer points at them.
  log.Clear();
  local.Append(HeapHeader("cd"));
  local.Append(HeapHeader("ef"));
  local.DestroyPackage();
  // The one record is for the declared header; the two heap headers behind it are freed silently.
  EXPECT_EQ(1u, RecordTexts(log).size());
  EXPECT_EQ(nullptr, local.GetNext());
  EXPECT_EQ("ab", local.FlattenPackage());
}

TEST(DataPackage, AppendRefusesALoop) {
  LogCapture log;
  HeapChain chain{{"ab", "cd"}};
  // Linking a header that is already in the chain would close a loop, and any walk to the end
  // would never finish. Both a later header and the head itself are refused, while a null argument
  // changes nothing.
  chain.head->Append(chain.headers[1]);
  chain.head->Append(chain.head);
  EXPECT_EQ((Texts{"ERROR Assert failed: aMb != pMbMove", "ERROR Assert failed: aMb != pMbMove"}),
            RecordTexts(log));
  EXPECT_EQ("abcd", chain.head->FlattenPackage());
  chain.head->Append(nullptr);
  EXPECT_EQ(2u, TopLengths(chain.head).size());
}

TEST(DataPackage, DisjointSplitsWithoutCopying) {
  // The start counts unread bytes of the whole chain, and restLengths holds the length expected of
  // each header in the rest.
  struct Case {
    unsigned start;
    std::string kept;
    std::string rest;
    std::vector<unsigned> restLengths;
  };
  // A start of 4 is the end of the first header, so nothing is cut and the rest begins with the
  // empty header. Start 2 cuts the first header into 2 and 2, start 5 cuts the third after 4 + 0 +
  // 1 bytes, and start 7 keeps everything, so the rest is null.
  const Case cases[] = {
      {4, "ABCD", "efg", {0, 3}}, {2, "AB", "CDefg", {2, 0, 3}}, {0, "", "ABCDefg", {4, 0, 3}},
      {5, "ABCDe", "fg", {2}},    {7, "ABCDefg", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    LogCapture log;
    HeapChain chain{{"ABCD", "", "efg"}};
    // Both pointers are taken before the split, to compare with the rest afterwards.
    char* first = chain.headers[0]->GetTopLevelReadPtr();
    char* secondEnd = chain.headers[2]->GetTopLevelWritePtr();
    CDataPackage* rest = chain.head->Disjoint(c.start);
    EXPECT_EQ(c.kept, chain.head->FlattenPackage());
    EXPECT_EQ(c.restLengths, TopLengths(rest));
    EXPECT_TRUE(RecordTexts(log).empty());
    if (!rest) continue;
    EXPECT_EQ(c.rest, rest->FlattenPackage());
    // The rest looks into the same blocks.
    if (c.start < 4) {
      EXPECT_EQ(first + c.start, rest->GetTopLevelReadPtr());
    }
    const CDataPackage* last = rest;
    while (last->GetNext()) last = last->GetNext();
    EXPECT_EQ(secondEnd, last->GetTopLevelWritePtr());
    for (CDataPackage* p = rest; p; p = p->GetNext())
      EXPECT_EQ(unsigned(CDataPackage::DUPLICATED), p->GetFlag());
    // The rest belongs to the caller, and the chain's destructor frees only the part that was
    // kept.
    rest->DestroyPackage();
  }
}

TEST(DataPackage, DisjointReplacesDeclaredHeadersInTheRest) {
  LogCapture log;
  CDataPackage first(4);
  first.Write("ABCD", 4);
  CDataPackage second(3);
  second.Write("efg", 3);
  char buffer[2] = {'h', 'i'};
  CDataPackage third(2, buffer, CDataPackage::DONT_DELETE, 2);
  first.Append(&second);
  second.Append(&third);

  // The split falls between two headers, yet the rest may not contain declared ones, because its
  // owner frees it with DestroyPackage. Each is replaced by a heap duplicate, which brings one
  // warning per header.
  CDataPackage* rest = first.Disjoint(4);
  ASSERT_NE(nullptr, rest);
  EXPECT_NE(&second, rest);
  EXPECT_EQ(second.GetTopLevelReadPtr(), rest->GetTopLevelReadPtr());  // shared block
  EXPECT_NE(buffer, rest->GetNext()->GetTopLevelReadPtr());            // wrapped memory is copied
  EXPECT_EQ("efghi", rest->FlattenPackage());
  EXPECT_EQ(nullptr, first.GetNext());
  EXPECT_EQ(nullptr, second.GetNext());  // replaced headers are unlinked
  const std::string warn =
      "WARN CDataPackage::Disjoint, there are not DUPLICATED blocks behind the disjointed block.";
  EXPECT_EQ((Texts{warn, warn}), RecordTexts(log));
  rest->DestroyPackage();

  // A split inside a wrapped header copies it; the original keeps its first bytes.
  log.Clear();
  char text[5] = {'v', 'w', 'x', 'y', 'z'};
  CDataPackage wrapped(5, text, CDataPackage::DONT_DELETE, 5);
  CDataPackage* tail = wrapped.Disjoint(2);
  // Changed after the split, so that xyz in the tail proves a copy.
  text[3] = '!';
  EXPECT_EQ("xyz", tail->FlattenPackage());
  EXPECT_EQ("vw", wrapped.FlattenPackage());
  EXPECT_TRUE(RecordTexts(log).empty());
  tail->DestroyPackage();

  // Asking for more than there is.
  EXPECT_EQ(nullptr, wrapped.Disjoint(3));
  EXPECT_EQ((Texts{"ERROR Assert failed: aStart <= GetPackageLength()"}), RecordTexts(log));
}

TEST(DataPackage, AdvancePackageWritePtrFillsFreeSpace) {
  LogCapture log;
  CDataPackage head(3);
  auto* next = new CDataPackage(4, nullptr, CDataPackage::DUPLICATED);
  head.Append(next);
  EXPECT_EQ(7u, head.GetPackageSpace());
  unsigned done = 0;
  // The first header takes 3 and the next one 2, leaving 2 free. The second call asks for 4, gets
  // those 2 and reports the shortfall.
  EXPECT_EQ(0, head.AdvancePackageWritePtr(5, &done));
  EXPECT_EQ(5u, done);
  EXPECT_EQ((std::vector<unsigned>{3, 2}), TopLengths(&head));
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, head.AdvancePackageWritePtr(4, &done));
  EXPECT_EQ(2u, done);
  EXPECT_EQ(0u, head.GetPackageSpace());
  EXPECT_TRUE(RecordTexts(log).empty());

  // A header that was read from cannot take bytes filled behind its back.
  CDataPackage partly(4);
  partly.Write("ab", 2);
  partly.AdvanceTopLevelReadPtr(1);
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, partly.AdvancePackageWritePtr(1, &done));
  EXPECT_EQ(0u, done);
  EXPECT_EQ(1u, partly.GetTopLevelLength());
  std::ostringstream expected;
  // One byte was read, so the begin position is the read pointer minus 1. The casts are needed
  // because a stream would print a char pointer as text.
  expected << "ERROR CDataPackage::AdvancePackageWritePtr, can't advance. m_pBeginPtr="
           << static_cast<const void*>(partly.GetTopLevelReadPtr() - 1)
           << " m_pReadPtr=" << static_cast<const void*>(partly.GetTopLevelReadPtr());
  EXPECT_EQ((Texts{"ERROR Assert failed: pCurrent->m_pBeginPtr == pCurrent->m_pReadPtr", expected.str()}),
            RecordTexts(log));
  head.GetNext()->DestroyPackage();
}

TEST(DataPackage, ReclaimGarbageFreesLeadingEmptyHeapHeaders) {
  HeapChain chain{{"ab", "", "cd"}};
  CDataPackage* head = chain.head;
  // Three bytes empty the first header and take c from the third, so the first two headers can go.
  head->AdvancePackageReadPtr(3);
  // Returns the first header that still has data and frees the empty ones before it, including the
  // one it was called on. The old head pointer must not be used afterwards.
  CDataPackage* first = head->ReclaimGarbage();
  chain.head = first;  // the two before it are gone
  ASSERT_NE(nullptr, first);
  EXPECT_EQ("d", first->FlattenPackage());
  EXPECT_EQ(first, first->ReclaimGarbage());
  first->AdvancePackageReadPtr(1);
  // With no data left the last header is freed too and null comes back, so the chain's head is
  // cleared to keep the destructor from freeing it again.
  EXPECT_EQ(nullptr, first->ReclaimGarbage());
  chain.head = nullptr;

  // A declared header is passed over and kept, linked past what was freed.
  CDataPackage local(0);
  local.Append(HeapHeader(""));
  local.Append(HeapHeader("x"));
  CDataPackage* data = local.ReclaimGarbage();
  EXPECT_EQ("x", data->FlattenPackage());
  EXPECT_EQ(data, local.GetNext());
  data->DestroyPackage();
}
