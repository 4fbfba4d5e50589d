/*
 * Keeps bytes in one heap array described by a read position and a fill count; the write position
 * is derived from the two, and the count tells a full ring from an empty one. While an array
 * exists, m_nRead stays below m_nSize and m_nData never exceeds it. SetSize, AppendSize or Append
 * must provide the array before WriteBuffer accepts data. A reader either copies out with
 * ReadBuffer or looks at both blocks in place and then calls ReleaseBuffer for what it used.
 */
#include "engine/media/audio/uni_cx_cycle_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

UniCXCycleBuffer::~UniCXCycleBuffer() { delete[] m_pBuffer; }

bool UniCXCycleBuffer::SetSize(unsigned int size) {
  m_nRead = 0;
  m_nData = 0;
  // The capacity is not reduced: after SetSize(1000), SetSize(200) still leaves 1000. A size equal
  // to the current one does allocate again.
  if (size != 0 && size < m_nSize) return true;
  delete[] m_pBuffer;
  m_pBuffer = nullptr;
  m_nSize = std::min(size, kMaxSize);
  if (m_nSize) m_pBuffer = new unsigned char[m_nSize];
  m_bAllocated = m_nSize != 0;
  return true;
}

bool UniCXCycleBuffer::AppendSize(unsigned int extra) {
  // Added in 64 bits, so a huge extra ends at kMaxSize instead of wrapping to a small size.
  unsigned int size = static_cast<unsigned int>(std::min<unsigned long long>(
      static_cast<unsigned long long>(m_nSize) + extra, kMaxSize));
  if (size <= m_nSize) return m_bAllocated;
  unsigned char* grown = new unsigned char[size];
  unsigned int count = m_nData;
  // The data may wrap: with capacity 8, read position 6 and 5 octets stored, 2 come from the end
  // and 3 from the start.
  unsigned int first = std::min(m_nSize - m_nRead, count);
  if (first) memcpy(grown, m_pBuffer + m_nRead, first);
  if (count > first) memcpy(grown + first, m_pBuffer, count - first);
  delete[] m_pBuffer;
  m_pBuffer = grown;
  m_nSize = size;
  m_nRead = 0;
  m_bAllocated = true;
  return true;
}

bool UniCXCycleBuffer::WriteBuffer(const unsigned char* data, unsigned int length) {
  // Also guards the modulo below, since an allocated ring has a non-zero m_nSize.
  if (!m_bAllocated) return false;
  if (length == 0 || !data) return true;
  if (length >= m_nSize) {
    // Only the last m_nSize octets can survive, so the earlier input and all stored data are given
    // up.
    memcpy(m_pBuffer, data + (length - m_nSize), m_nSize);
    m_nRead = 0;
    m_nData = m_nSize;
    printf("CXCycleBuffer lost data\r\n");
    return true;
  }
  unsigned int write = (m_nRead + m_nData) % m_nSize;
  unsigned int first = std::min(m_nSize - write, length);
  memcpy(m_pBuffer + write, data, first);
  if (length > first) memcpy(m_pBuffer, data + first, length - first);
  unsigned long long fill = static_cast<unsigned long long>(m_nData) + length;
  if (fill > m_nSize) {
    // The read position skips what was overwritten. With size 10, read 4 and 8 stored, writing 5
    // starts at 2 and makes 13, so read moves by 3 to 7, where the write ended.
    m_nRead = static_cast<unsigned int>((m_nRead + (fill - m_nSize)) % m_nSize);
    m_nData = m_nSize;
  } else {
    m_nData = static_cast<unsigned int>(fill);
  }
  return true;
}

bool UniCXCycleBuffer::ReadBuffer(unsigned char* target, unsigned int& count) {
  if (!m_bAllocated || m_nData == 0 || !target) {
    count = 0;
    return false;
  }
  count = std::min(count, m_nData);
  unsigned int first = std::min(m_nSize - m_nRead, count);
  memcpy(target, m_pBuffer + m_nRead, first);
  if (count > first) memcpy(target + first, m_pBuffer, count - first);
  m_nData -= count;
  // An emptied ring goes back to position 0, so the next write that fits lies in one piece.
  m_nRead = m_nData == 0 ? 0 : (m_nRead + count) % m_nSize;
  return true;
}

bool UniCXCycleBuffer::GetBlock1(unsigned char*& data, unsigned int& length) {
  if (m_nData == 0) {
    data = nullptr;
    length = 0;
    return false;
  }
  data = m_pBuffer + m_nRead;
  length = std::min(m_nSize - m_nRead, m_nData);
  return true;
}

// With capacity 10, read position 7 and 5 stored, GetBlock1 gives 3 octets and this gives 12 - 10
// = 2 from the array's start.
bool UniCXCycleBuffer::GetBlock2(unsigned char*& data, unsigned int& length) {
  unsigned long long end = static_cast<unsigned long long>(m_nRead) + m_nData;
  if (end <= m_nSize) {
    data = nullptr;
    length = 0;
    return false;
  }
  data = m_pBuffer;
  length = static_cast<unsigned int>(end - m_nSize);
  return true;
}

bool UniCXCycleBuffer::ReleaseBuffer(unsigned int length) {
  if (!m_bAllocated) return false;
  // Releasing more than is stored simply empties the ring.
  if (length >= m_nData) {
    m_nData = 0;
    m_nRead = 0;
  } else {
    m_nData -= length;
    m_nRead = (m_nRead + length) % m_nSize;
  }
  return true;
}

bool UniCXCycleBuffer::ReleaseAllBuffer() {
  m_nRead = 0;
  m_nData = 0;
  return true;
}

void UniCXCycleBuffer::Copy(UniCXCycleBuffer* other) {
  if (!other || other == this) return;
  // Data already in this ring is discarded, whether or not the array is replaced.
  if (m_nSize < other->m_nData) SetSize(other->m_nSize);
  m_nRead = 0;
  unsigned int count = other->m_nData;
  if (!m_bAllocated) count = 0;
  // ReadBuffer empties the other ring and sets count to what it copied, 0 if there was nothing, so
  // m_nData is right in both cases.
  other->ReadBuffer(m_pBuffer, count);
  m_nData = count;
}

void UniCXCycleBuffer::Append(UniCXCycleBuffer* other) {
  if (!other || other == this) return;
  unsigned long long sum = static_cast<unsigned long long>(m_nData) + other->m_nData;
  // Grows to twice the need to spare later growth: capacity 100 with 60 + 80 octets becomes 280.
  // At kMaxSize the writes below drop the oldest data instead.
  if (sum > m_nSize) AppendSize(static_cast<unsigned int>(std::min<unsigned long long>(2 * sum, kMaxSize) - m_nSize));
  unsigned char* data = nullptr;
  unsigned int length = 0;
  if (other->GetBlock1(data, length)) WriteBuffer(data, length);
  if (other->GetBlock2(data, length)) WriteBuffer(data, length);
}
