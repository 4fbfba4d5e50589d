// UTF-8 in the one-to-six-byte form of RFC 2279, code points, and the XML character checks.
#include "engine/base/log_wrapper.h"
#include "engine/base/util_api.h"

namespace {

// Both ends belong to the range.
struct Range {
  DWORD from;
  DWORD to;
};

constexpr Range kEmoji[] = {{0x2194, 0x2199},   {0x23E9, 0x23F3},   {0x24C2, 0x24C2},
                            {0x2702, 0x27B0},   {0x1F170, 0x1F19A}, {0x1F1E0, 0x1F1FF},
                            {0x1F300, 0x1F5EE}, {0x1F600, 0x1F64F}, {0x1F680, 0x1F6C5}};

constexpr DWORD kReplacement = 0xFFFD;

inline bool IsContinuation(BYTE b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

// Judges by the lead byte alone: 0xE4 is below 0xF0 and gives 3. A continuation byte gives -1,
// while 0xFE and 0xFF fall through to 6, so a caller that refuses them has to do so itself.
int CUtilAPI::GetUTF8Len(BYTE lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return -1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  return 6;
}

// Checks sequence lengths and continuation bits, not the code point they spell. strict also
// refuses control characters below 0x20 other than line feed and carriage return, tab included.
bool CUtilAPI::IsLegalUTF8(const std::string& text, BOOL strict) {
  const size_t size = text.size();
  for (size_t k = 0; k < size;) {
    BYTE lead = static_cast<BYTE>(text[k]);
    if (lead < 0x80) {
      if (strict && lead < 0x20 && lead != '\n' && lead != '\r') return false;
      ++k;
      continue;
    }
    // Continuation bytes cannot lead, and six-byte forms are refused here.
    int follow = GetUTF8Len(lead) - 1;
    // k is below size, so the subtraction cannot wrap; it gives the number of bytes behind the
    // lead.
    if (follow < 0 || follow > 4 || size - k - 1 < static_cast<size_t>(follow)) return false;
    for (int j = 1; j <= follow; ++j) {
      if (!IsContinuation(static_cast<BYTE>(text[k + j]))) return false;
    }
    k += static_cast<size_t>(follow) + 1;
  }
  return true;
}

// Needs len readable bytes at seq and does not check their continuation bits. E4 BD A0 gives 4,
// then 0x13D, then 0x4F60.
void CUtilAPI::UTF82Unicode(const BYTE* seq, int len, DWORD& cp) {
  static const BYTE kLeadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
  if (seq == nullptr || len < 1 || len > 6) {
    UC_ASSERT(FALSE);
    cp = 0;
    return;
  }
  DWORD value = seq[0] & kLeadMask[len];
  for (int j = 1; j < len; ++j) value = (value << 6) | (seq[j] & 0x3F);
  cp = value;
}

// With out null it just counts and ignores max, so a first call can size the array for a second.
int CUtilAPI::UTF82Unicode(const std::string& text, DWORD* out, int max) {
  if (text.empty() || (out != nullptr && max <= 0)) return 0;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(text.data());
  const size_t total = text.size();
  int count = 0;
  for (size_t k = 0; k < total && (out == nullptr || count < max) && count < 0x7FFFFFFF;) {
    int n = GetUTF8Len(bytes[k]);
    const int nSize = total - k > 6 ? 6 : static_cast<int>(total - k);  // bytes left, up to 6
    DWORD cp;
    if (n < 0) {
      // A continuation byte where a character should begin: one replacement character.
      n = 1;
      cp = kReplacement;
    } else if (n > nSize) {
      // clang-format off
      UC_ASSERT(n<=nSize);
      // clang-format on
      n = nSize;  // the cut sequence counts as one character
      cp = kReplacement;
    } else {
      UTF82Unicode(bytes + k, n, cp);
    }
    if (out != nullptr) out[count] = cp;
    ++count;
    k += static_cast<size_t>(n);
  }
  return count;
}

// size is the room on entry and the number of bytes written on return, 0 when nothing was written.
void CUtilAPI::Unicode2UTF8(DWORD cp, BYTE* out, int& size) {
  const int outSize = size;
  BYTE* pOutput = out;
  // clang-format off
  UC_ASSERT(pOutput && outSize>=6);
  // clang-format on
  BYTE bytes[6];
  int n;
  if (cp < 0x80) {
    bytes[0] = static_cast<BYTE>(cp);
    n = 1;
  } else {
    static const BYTE kLead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    if (cp < 0x800) {
      n = 2;
    } else if (cp < 0x10000) {
      n = 3;
    } else if (cp < 0x200000) {
      n = 4;
    } else if (cp < 0x4000000) {
      n = 5;
    } else if (cp < 0x80000000) {
      n = 6;
    } else {
      UC_ASSERT(FALSE);
      size = 0;
      return;
    }
    // Fills from the last byte, six bits at a time, until what is left of cp fits beside the lead
    // mark. 0x4F60 gives A0, then BD, and the remaining 4 makes E4.
    for (int j = n - 1; j > 0; --j) {
      bytes[j] = static_cast<BYTE>(0x80 | (cp & 0x3F));
      cp >>= 6;
    }
    bytes[0] = static_cast<BYTE>(kLead[n] | cp);
  }
  // Never write past the room the caller gave.
  if (pOutput == nullptr || n > outSize) {
    size = 0;
    return;
  }
  for (int j = 0; j < n; ++j) pOutput[j] = bytes[j];
  size = n;
}

// Appends to out without clearing it. A code point that cannot be encoded is left out, and the
// result is still TRUE.
BOOL CUtilAPI::Unicode2UTF8(DWORD* cps, int count, std::string& out) {
  if (cps == nullptr || count == 0) return FALSE;
  if (count < 0) return TRUE;
  for (int k = 0; k < count; ++k) {
    BYTE scratch[6];
    int size = sizeof(scratch);
    Unicode2UTF8(cps[k], scratch, size);
    if (size == 0) {
      UC_ASSERT(FALSE);
      continue;
    }
    out.append(reinterpret_cast<const char*>(scratch), static_cast<size_t>(size));
  }
  return TRUE;
}

bool CUtilAPI::IsEmoji(DWORD cp) {
  for (const Range& r : kEmoji) {
    if (cp >= r.from && cp <= r.to) return true;
  }
  return false;
}

// The character range of XML 1.0 without the ranges of kEmoji: surrogates, 0xFFFE and 0xFFFF fail,
// and so does 0x1F600.
bool CUtilAPI::IsValidXMLChar(DWORD cp) {
  bool isChar = cp == 0x09 || cp == 0x0A || cp == 0x0D || (cp >= 0x20 && cp <= 0xD7FF) ||
                (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
  return isChar && !IsEmoji(cp);
}

// Works in place and keeps the length, since each refused byte becomes one space; a refused
// three-byte character turns into three spaces.
void CUtilAPI::UnLegalXMLUTF82Space(std::string& text) {
  const size_t size = text.size();
  BYTE* bytes = reinterpret_cast<BYTE*>(text.data());
  for (size_t k = 0; k < size;) {
    BYTE lead = bytes[k];
    size_t n;
    if (lead < 0x80) {
      n = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      n = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      n = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      n = 4;
    } else if ((lead & 0xFC) == 0xF8) {
      n = 5;
    } else {
      // Continuation bytes, 0xFE and 0xFF get here too; the test for complete below sorts them out
      // before n is used.
      n = 6;
    }
    // A byte that begins no complete sequence (a stray continuation byte, 0xFE, 0xFF, or a
    // lead whose sequence is broken or cut short) is itself not a character: blank just it,
    // so that the characters after it survive.
    bool complete = lead < 0xFE && !IsContinuation(lead);
    if (complete && n > size - k) {
      UC_ASSERT(FALSE);
      complete = false;
    }
    for (size_t j = 1; complete && j < n; ++j) complete = IsContinuation(bytes[k + j]);
    if (!complete) {
      bytes[k] = ' ';
      ++k;
      continue;
    }
    DWORD cp;
    UTF82Unicode(bytes + k, static_cast<int>(n), cp);
    if (!IsValidXMLChar(cp)) {
      for (size_t j = 0; j < n; ++j) bytes[k + j] = ' ';
    }
    k += n;
  }
}
