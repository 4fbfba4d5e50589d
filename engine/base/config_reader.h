// CConfigReader: the engine's home directory and its optional INI settings file
// "conf/setup.cfg" below it (or below the folder named by YW_RUN_HOME), typed lookups with a
// caller's default, and a write store that Save writes back.
//
// Static operations only. The home directory is fixed by the first GetProcRunHome; lookups
// re-read the file every time and may run on any thread. The write store (WriteXxxParam,
// Save, Clear) is process-wide and serialised internally.
#pragma once

#include <cstdio>

class CConfigReader {
 public:
  static constexpr unsigned kFileNameBytes = 512;
  static constexpr unsigned kNumberBytes = 64;

  CConfigReader() {}
  ~CConfigReader() {}

  // Home and file.
  static const char* GetProcRunHome();
  static void SetHomeEvn(const char* name);
  // The settings file's full name into a buffer of kFileNameBytes; false (and an empty
  // name) when it does not fit.
  static bool GetConfigFileName(char* path);
  static const char* GetEexecName();
  static const char* GetProcessName();
  // Cuts blanks off the end in place; the first non-blank character (null for null).
  static char* TrimString(char* text);
  static bool IsCommentLine(const char* text);

  // Lookups. Section and key ignore letter case; only the first section of a name counts.
  static bool ReadConfigFile(const char* section, const char* key, char* dst, unsigned size);
  static int GetStringParam(const char* section, const char* key, char* dst, unsigned size, const char* def) {
    return ReadStringFromConfigFile(section, key, def, dst, size);
  }
  static int ReadStringFromConfigFile(const char* section, const char* key, const char* def, char* dst,
                                      unsigned size);
  // A value without leading digits gives the default.
  static int GetIntParam(const char* section, const char* key, int def) {
    return ReadIntFromConfigFile(section, key, def);
  }
  static int ReadIntFromConfigFile(const char* section, const char* key, int def);
  static unsigned short GetWordParam(const char* section, const char* key, unsigned short def);
  static unsigned int GetDWordParam(const char* section, const char* key, unsigned int def);
  static unsigned char GetBOOLParam(const char* section, const char* key, unsigned char def);
  static long long GetLongLongParam(const char* section, const char* key, long long def);

  // Writes go to the store; nothing reaches the file before Save.
  static bool WriteStringParam(const char* section, const char* key, const char* value);
  static bool WriteDWORDParam(const char* section, const char* key, unsigned int value);
  static bool WriteBOOLParam(const char* section, const char* key, unsigned char value);
  static bool WriteLongLongParam(const char* section, const char* key, long long value);
  static void Save();
  static void Clear();

  // One line of a settings file, classified in place: a section header gives its name, an
  // entry its key and unquoted value, both pointing into the line.
  enum LineKind { LINE_IGNORED = 0, LINE_SECTION = 1, LINE_ENTRY = 2 };
  static LineKind ParseLine(char* line, char** name, char** value);
  // The lookup over an open settings file, read from its current position.
  static bool ScanConfig(FILE* fp, const char* section, const char* key, char* dst, unsigned size);
};
