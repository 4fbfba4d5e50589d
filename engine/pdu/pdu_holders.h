// Holders for what conference messages carry besides plain fields: record arrays (borrowed
// from the sender, adopted, or made by Decode), single records, owned record lists, records sent
// as cached encodings linked behind the package, and payloads that run to the end of a message.
//
// Linked blocks: a message that links heap headers behind the caller's package keeps them and
// frees exactly those headers, one by one, when it is destroyed; so the package must be sent
// (or copied) before the message goes, and whatever the caller links behind them is not touched.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/result_codes.h"

// Heap header chains a message has linked into packages.
class CPduLinkedBlocks {
 public:
  CPduLinkedBlocks() = default;
  CPduLinkedBlocks(const CPduLinkedBlocks&) = delete;
  CPduLinkedBlocks& operator=(const CPduLinkedBlocks&) = delete;
  ~CPduLinkedBlocks() {
    for (auto& chain : m_chains) Free(chain.first, chain.second);
  }

  // Takes the first `headers` headers from head on.
  void Keep(CDataPackage* head, unsigned headers) {
    if (head && headers) m_chains.emplace_back(head, headers);
  }

  static unsigned CountHeaders(const CDataPackage* head) {
    unsigned n = 0;
    for (; head; head = head->GetNext()) ++n;
    return n;
  }
  static CDataPackage* LastHeader(CDataPackage* p) {
    while (p->GetNext()) p = p->GetNext();
    return p;
  }
  static void Free(CDataPackage* head, unsigned headers) {
    while (head && headers--) {
      CDataPackage* next = head->GetNext();
      delete head;
      head = next;
    }
  }

 private:
  std::vector<std::pair<CDataPackage*, unsigned>> m_chains;
};

// An array of records with a count of type N (u16 unless a format says otherwise). BORROWED: the sender's,
// never freed here. ADOPTED: a heap array (new[]) handed over by the sender, freed here unless Encode has
// forgotten it. DECODED: made by Decode, freed here. Encode forgets borrowed and adopted arrays once written.
template <class R, class N = uint16>
class CPduArray {
 public:
  enum Owner : uint8 { BORROWED, ADOPTED, DECODED };

  CPduArray() = default;
  CPduArray(N count, R* records, Owner owner) : m_pRecords(records), m_wCount(count), m_owner(owner) {}
  CPduArray(const CPduArray&) = delete;
  CPduArray& operator=(const CPduArray&) = delete;
  ~CPduArray() { Free(); }

  R* Get() const { return m_pRecords; }
  N Count() const { return m_wCount; }
  // Whether the records are this holder's to free.
  bool Owns() const { return m_owner != BORROWED && m_pRecords; }
  void SetCount(N count) { m_wCount = count; }
  void Forget() {
    if (m_owner != DECODED) m_pRecords = nullptr;
  }
  // Count default records of our own (none for 0).
  R* Make(N count) {
    Free();
    m_pRecords = count ? new R[count] : nullptr;
    m_wCount = count;
    m_owner = DECODED;
    return m_pRecords;
  }

 private:
  void Free() {
    if (m_owner != BORROWED) delete[] m_pRecords;
    m_pRecords = nullptr;
  }

  R* m_pRecords = nullptr;
  N m_wCount = 0;
  Owner m_owner = BORROWED;
};

// One record: the sender's (borrowed, forgotten once encoded) or made by Decode (owned).
template <class R>
class CPduRecordPtr {
 public:
  CPduRecordPtr() = default;
  explicit CPduRecordPtr(R* borrowed) : m_pRecord(borrowed) {}
  CPduRecordPtr(const CPduRecordPtr&) = delete;
  CPduRecordPtr& operator=(const CPduRecordPtr&) = delete;
  ~CPduRecordPtr() {
    if (m_bOwned) delete m_pRecord;
  }

  R* Get() const { return m_pRecord; }
  void Forget() {
    if (!m_bOwned) m_pRecord = nullptr;
  }
  R* Make() {
    if (m_bOwned) delete m_pRecord;
    m_pRecord = new R();
    m_bOwned = true;
    return m_pRecord;
  }
  // An owned copy of rec.
  void Copy(const R& rec) { *Make() = rec; }

 private:
  R* m_pRecord = nullptr;
  bool m_bOwned = false;
};

// A list of records, one heap object each: copies the message owns (of the caller's records,
// or made by Decode), or, when built with Borrow, the caller's own records, never freed here.
template <class R>
class CPduOwnedList {
 public:
  struct Borrow {};

  CPduOwnedList() = default;
  // Copies of the caller's records; the count on the wire is a u16, so at most size mod 65536.
  explicit CPduOwnedList(const std::vector<R*>& records) {
    const size_t count = records.size() & 0xFFFF;
    m_items.reserve(count);
    for (size_t i = 0; i < count; ++i) m_items.push_back(new R(*records[i]));
  }
  CPduOwnedList(Borrow, const std::vector<R*>& records)
      : m_items(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(records.size() & 0xFFFF)),
        m_bOwned(false) {}
  CPduOwnedList(const CPduOwnedList&) = delete;
  CPduOwnedList& operator=(const CPduOwnedList&) = delete;
  ~CPduOwnedList() { Clear(); }

  const std::vector<R*>& Items() const { return m_items; }
  R* Add() {
    if (!m_bOwned) m_items.clear();  // a borrowed list is never mixed with records of our own
    m_bOwned = true;
    m_items.push_back(nullptr);  // the slot first, so a failed allocation leaks nothing
    return m_items.back() = new R();
  }
  void Clear() {
    if (m_bOwned) {
      for (R* rec : m_items) delete rec;
    }
    m_items.clear();
    m_bOwned = true;
  }

 private:
  std::vector<R*> m_items;
  bool m_bOwned = true;
};

// Records sent as their cached encodings, linked behind the package (R is CUCResource: it has
// GetEncoding and EncodeSelf), and received into an array of the message's own.
template <class R>
class CPduAttached {
 public:
  CPduAttached() = default;
  explicit CPduAttached(std::vector<R*> sent) : m_sent(std::move(sent)) {}

  // Sent records as the sender listed them (borrowed: they must live until the package is sent).
  const std::vector<R*>& Sent() const { return m_sent; }
  CPduArray<R>& Received() { return m_received; }
  const CPduArray<R>& Received() const { return m_received; }

  // What goes on the wire: the sent list, or for a decoded message what it received.
  uint16 Count() const { return m_sent.empty() ? m_received.Count() : static_cast<uint16>(m_sent.size()); }
  R* At(uint16 i) const { return m_sent.empty() ? m_received.Get() + i : m_sent[i]; }

  // Links the records' encodings behind pkg; 10001 when one cannot be made (nothing is linked).
  int Link(CDataPackage& pkg) {
    CDataPackage* head = nullptr;
    CDataPackage* tail = nullptr;
    unsigned headers = 0;
    const uint16 count = Count();
    for (uint16 i = 0; i < count; ++i) {
      R* rec = At(i);
      if (!rec || (!rec->GetEncoding() && rec->EncodeSelf() != RV_OK)) {
        CPduLinkedBlocks::Free(head, headers);
        return RV_ERROR_FAILURE;
      }
      CDataPackage* dup = rec->GetEncoding()->DuplicatePackage();
      headers += CPduLinkedBlocks::CountHeaders(dup);
      if (tail) {
        tail->Append(dup);
      } else {
        head = dup;
      }
      tail = CPduLinkedBlocks::LastHeader(dup);
    }
    if (head) {
      m_linked.Keep(head, headers);
      pkg.Append(head);
    }
    return RV_OK;
  }

 private:
  std::vector<R*> m_sent;
  CPduArray<R> m_received;
  CPduLinkedBlocks m_linked;
};

// A payload running to the end of a message: a duplicate of a package's unread data, sharing
// its blocks (bytes in memory the package does not own are copied once, by the duplication).
class CPduPayload {
 public:
  CPduPayload() = default;
  CPduPayload(const CPduPayload&) = delete;
  CPduPayload& operator=(const CPduPayload&) = delete;
  ~CPduPayload() { CPduLinkedBlocks::Free(m_pData, m_nHeaders); }

  // Keeps a duplicate of src from its read position on, without moving it; none when empty.
  void Take(const CDataPackage& src) {
    CPduLinkedBlocks::Free(m_pData, m_nHeaders);
    m_pData = nullptr;
    m_nHeaders = 0;
    if (src.GetPackageLength() == 0) return;
    m_pData = src.DuplicatePackage();
    m_nHeaders = CPduLinkedBlocks::CountHeaders(m_pData);
  }
  // Links the payload behind pkg; the payload still belongs to this holder.
  void LinkBehind(CDataPackage& pkg) const {
    if (m_pData) pkg.Append(m_pData);
  }

  CDataPackage* Get() const { return m_pData; }
  unsigned GetLength() const { return m_pData ? m_pData->GetPackageLength() : 0; }

 private:
  CDataPackage* m_pData = nullptr;
  unsigned m_nHeaders = 0;
};
