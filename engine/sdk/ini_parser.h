// IniParser: reads INI text (the launch INI file and the launch parameters) into a set of
// items keyed by section and key, both compared without regard to ASCII case; the first
// occurrence of a key in a section is the one held. Lookups search m_strCurSection, which the
// caller sets directly. A temporary of the caller's thread; no state is shared.
#pragma once

#include <set>
#include <string>

class IniParser {
 public:
  // Texts from the network are held to these before they are read (see Bounded).
  static constexpr size_t kMaxBytes = 256 * 1024;
  static constexpr size_t kMaxLines = 8192;

  struct Item {
    std::string m_strKey;
    std::string m_strValue;
    std::string m_strSection;
  };

  explicit IniParser(const std::string& text);

  // True when text keeps to the size and line limits above.
  static bool Bounded(const std::string& text);

  // The value of key in m_strCurSection; empty when there is none.
  std::string GetString(const std::string& key) const;
  // atoi and atoll of GetString: leading digits, 0 when there are none.
  int GetInt(const std::string& key) const;
  long long GetLongLong(const std::string& key) const;

  size_t ItemCount() const { return m_items.size(); }

  std::string m_strCurSection;

 private:
  struct NoCaseLess {
    bool operator()(const Item& a, const Item& b) const;
  };

  void init();

  std::set<Item, NoCaseLess> m_items;
  std::string m_strText;
};
