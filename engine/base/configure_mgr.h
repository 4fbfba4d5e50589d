// CConfigureMgr: the write store of the settings file, sections of keys and values kept in
// byte-wise order (case-sensitive). The store owns its sections. One thread at a time.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>

class CConfigureMgr {
 public:
  // Byte-wise; a string that is a prefix of another sorts first.
  struct strltcompare {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using KeyMap = std::map<std::string, std::string, strltcompare>;
  using SectionMap = std::map<std::string, std::unique_ptr<KeyMap>, strltcompare>;

  CConfigureMgr() = default;
  ~CConfigureMgr() { RemoveAll(); }
  CConfigureMgr(const CConfigureMgr&) = delete;
  CConfigureMgr& operator=(const CConfigureMgr&) = delete;

  bool UpdateConfigure(const char* section, const char* key, const char* value);
  // A section left without keys goes as well.
  bool RemoveConfigure(const char* section, const char* key);
  // Merges a settings file into the store; the last occurrence of a key wins.
  void ReadConfigureFromFile(const char* path);
  void ReadConfigure(FILE* fp);
  // Writes the whole store and empties it; false when the file cannot be written.
  bool Save2File(const char* path);
  bool Clear(const char* path);
  void RemoveAll() { m_sections.clear(); }

  const SectionMap& GetSections() const { return m_sections; }

 private:
  SectionMap m_sections;
};
