// Base64 as RFC 4648 section 4 defines it, without line breaks.
#include "engine/base/util_api.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int32_t, 256> MakeDecodeTable() {
  std::array<int32_t, 256> table{};
  for (auto& v : table) v = 64;
  for (int k = 0; k < 64; ++k) table[static_cast<unsigned char>(kAlphabet[k])] = k;
  return table;
}

}  // namespace

const char CUtilAPI::six2pr[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constinit const std::array<int32_t, 256> CUtilAPI::pr2six = MakeDecodeTable();

void CUtilAPI::Base64Encoder(const BYTE* data, DWORD len, std::string& out) {
  out.resize((static_cast<size_t>(len) + 2) / 3 * 4);
  char* p = out.data();
  DWORD k = 0;
  for (; k + 2 < len; k += 3) {
    *p++ = six2pr[data[k] >> 2];
    *p++ = six2pr[((data[k] & 0x03) << 4) | (data[k + 1] >> 4)];
    *p++ = six2pr[((data[k + 1] & 0x0F) << 2) | (data[k + 2] >> 6)];
    *p++ = six2pr[data[k + 2] & 0x3F];
  }
  if (k < len) {
    *p++ = six2pr[data[k] >> 2];
    if (k + 1 == len) {
      *p++ = six2pr[(data[k] & 0x03) << 4];
      *p++ = '=';
    } else {
      *p++ = six2pr[((data[k] & 0x03) << 4) | (data[k + 1] >> 4)];
      *p++ = six2pr[(data[k + 1] & 0x0F) << 2];
    }
    *p++ = '=';
  }
}

void CUtilAPI::Base64Decoder(const char* text, std::string& out) {
  out.clear();
  if (text == nullptr) return;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
  while (*in == ' ' || *in == '\t') ++in;
  size_t n = 0;
  while (pr2six[in[n]] < 64) ++n;

  out.resize((n + 3) / 4 * 3);
  char* p = out.data();
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    int32_t a = pr2six[in[k]], b = pr2six[in[k + 1]], c = pr2six[in[k + 2]], d = pr2six[in[k + 3]];
    *p++ = static_cast<char>((a << 2) | (b >> 4));
    *p++ = static_cast<char>(((b & 0x0F) << 4) | (c >> 2));
    *p++ = static_cast<char>(((c & 0x03) << 6) | d);
  }
  // A last group of two or three characters gives one or two bytes; a lone character, which
  // is not Base64, gives nothing.
  size_t rest = n - k;
  if (rest >= 2) {
    int32_t a = pr2six[in[k]], b = pr2six[in[k + 1]];
    *p++ = static_cast<char>((a << 2) | (b >> 4));
    if (rest == 3) *p++ = static_cast<char>(((b & 0x0F) << 4) | (pr2six[in[k + 2]] >> 2));
  }
  out.resize(static_cast<size_t>(p - out.data()));
}
