// UniCXCycleBuffer: a byte ring, first in first out, that keeps the newest data: a write that
// does not fit drops the oldest octets. GetBlock1 and GetBlock2 give the stored data in place
// (the run up to the array's end and the wrapped run); ReleaseBuffer drops it afterwards.
// No lock: one owner thread.
#pragma once

class UniCXCycleBuffer {
 public:
  static constexpr unsigned int kMaxSize = 20971520;

  UniCXCycleBuffer() = default;
  ~UniCXCycleBuffer();
  UniCXCycleBuffer(const UniCXCycleBuffer&) = delete;
  UniCXCycleBuffer& operator=(const UniCXCycleBuffer&) = delete;

  // Empties the ring; a smaller non-zero size keeps the array. 0 frees it.
  bool SetSize(unsigned int size);
  // Grows the capacity, keeping the data (moved to the array's start).
  bool AppendSize(unsigned int extra);
  bool WriteBuffer(const unsigned char* data, unsigned int length);
  // count in: at most that many; out: the number copied.
  bool ReadBuffer(unsigned char* target, unsigned int& count);
  bool GetBlock1(unsigned char*& data, unsigned int& length);
  bool GetBlock2(unsigned char*& data, unsigned int& length);
  bool ReleaseBuffer(unsigned int length);
  bool ReleaseAllBuffer();
  // Moves the other ring's data into this one, from its start.
  void Copy(UniCXCycleBuffer* other);
  // Appends the other ring's data, growing as needed; the other keeps it.
  void Append(UniCXCycleBuffer* other);

  unsigned int GetCapacity() const { return m_nSize; }
  unsigned int GetReadPos() const { return m_nRead; }
  unsigned int GetDataSize() const { return m_nData; }

 private:
  unsigned char* m_pBuffer = nullptr;
  unsigned int m_nSize = 0;
  unsigned int m_nRead = 0;
  unsigned int m_nData = 0;
  bool m_bAllocated = false;
};
