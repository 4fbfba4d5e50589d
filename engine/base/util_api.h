// CUtilAPI: the engine's static utility class: MD5 and Base64, URL and XML text handling,
// UTF-8 and code points, host and file-system queries. It has no instances; every function
// runs on the caller's thread and touches only the caller's records and outputs, except the
// few noted below that keep static data. SHA-1 and HMAC-SHA1 live in sha1.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/base/engine_types.h"

class CUtilAPI {
 public:
  CUtilAPI() = delete;

  // ---- MD5 (RFC 1321) ----
  // The caller owns the record (on its stack as a rule); no pointer to it is kept.
  struct MD5_CTX {
    uint32_t i[2];       // message length in bits, low word first
    uint32_t buf[4];     // chaining words A, B, C, D
    uint8_t in[64];      // bytes of the block not yet transformed
    uint8_t digest[16];  // filled by MD5Final
  };

  static void MD5Init(MD5_CTX* ctx);
  static void MD5Update(MD5_CTX* ctx, const unsigned char* data, unsigned int len);
  // Closes the message; the digest is then in ctx->digest.
  static void MD5Final(MD5_CTX* ctx);
  // The digest of one buffer. With out null it goes into a buffer private to the calling
  // thread, valid until that thread's next such call.
  static unsigned char* MD5(const unsigned char* data, unsigned int len, unsigned char* out);
  // 32 lowercase hexadecimal digits; safe on any thread.
  static void HexMD5(const BYTE* data, DWORD len, std::string& out);

  // ---- Base64 (RFC 4648 section 4) ----
  static const char six2pr[65];                  // the alphabet, value 0 to 63 by position
  static const std::array<int32_t, 256> pr2six;  // each byte's value, 64 outside the alphabet

  static void Base64Encoder(const BYTE* data, DWORD len, std::string& out);
  // Decodes the Base64 characters after leading blanks and tabs up to the first byte outside
  // the alphabet; never fails.
  static void Base64Decoder(const char* text, std::string& out);

  // ---- URL and XML text ----
  static const std::array<uint32_t, 256> netCharType;  // bit 0: URLEncode copies the byte
  static const char hexChars[17];

  static int URLEncode(const BYTE* data, DWORD len, std::string& out);
  static int URLDecode(const char* text, std::string& out);
  static int GetURLParameter(const std::string& url, const std::string& name, std::string& value);
  static int XMLSCEncode(const std::string& text, std::string& out);
  static int XMLSCDecode(const std::string& text, std::string& out);
  // Finds the next element named exactly `name` at or after pos and moves pos just past it.
  static int XMLGetElement(const std::string& xml, unsigned int& pos, const std::string& name,
                           std::string& out, BOOL withTag);
  static int XMLGetAttribute(const std::string& element, const std::string& name, std::string& value);
  // The last occurrence of sub in text, ASCII case ignored; null when there is none.
  static const char* GetLastSubStrNoCase(const char* text, const char* sub);
  // A copy in a new array that the caller frees with delete[]; null for null.
  static char* CopyString(const char* text);

  // ---- UTF-8 (the one-to-six-byte form of RFC 2279) and code points ----
  static int GetUTF8Len(BYTE lead);
  static bool IsLegalUTF8(const std::string& text, BOOL strict);
  static void UTF82Unicode(const BYTE* seq, int len, DWORD& cp);
  // With out null, the number of sequences in text; otherwise up to max code points stored.
  static int UTF82Unicode(const std::string& text, DWORD* out, int max);
  // size: on entry the room in out (at least 6), on return the bytes written.
  static void Unicode2UTF8(DWORD cp, BYTE* out, int& size);
  // Appends to out.
  static BOOL Unicode2UTF8(DWORD* cps, int count, std::string& out);
  static bool IsEmoji(DWORD cp);
  static bool IsValidXMLChar(DWORD cp);
  // Blanks, byte for byte, every character that may not stand in XML.
  static void UnLegalXMLUTF82Space(std::string& text);

  // ---- Host and file system ----
  static unsigned int GetLocalIP();
  static unsigned int GetIPValue(const char* text);
  static int GetMacAddress(std::string& mac);
  // The engine's cache folder, fixed by the first call (which must not race another call);
  // empty when the home is the shared /tmp and what stands there is not a folder of ours.
  static const char* GetCacheTmpPath();
  static const char* GetMaxFreeSpaceDisk();
  static BOOL IsUSBDisk(const char* path);
  // Removes everything inside the folder, and with removeSelf the folder; any thread.
  static int RemoveAllFiles(const std::string& path, BOOL removeSelf);
  static int CopyFile(const std::string& from, const std::string& to, BOOL overwrite);
  static int InitBoxEnv();
  static void GetMachineInfo(std::string& a, std::string& b, unsigned int& c, std::string& d);
  static void GetMachineInfoEx(std::string& a, std::string& b, unsigned int& c, std::string& d);
};
