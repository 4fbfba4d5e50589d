// CJasonDecoder: splits a flat JSON object into a key to value map, or a JSON array of
// objects into the texts of its elements, by scanning for quotes, colons, commas and braces.
// Not a general JSON parser: nested values come back as raw text. One thread.
#pragma once

#include <list>
#include <map>
#include <string>

class CJasonDecoder {
 public:
  // Byte-wise order of the texts up to their first NUL.
  struct strltcompare {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using ValueMap = std::map<std::string, std::string, strltcompare>;

  CJasonDecoder() = default;
  explicit CJasonDecoder(const std::string& text) { Parse(text); }

  int Parse(const std::string& text);
  // The output is untouched when the key is missing; 0 in both cases.
  int GetValue(const std::string& key, std::string& value) const;
  int GetValue(const std::string& key, int& value) const;

  const ValueMap& GetValues() const { return m_values; }
  const std::list<std::string>& GetArray() const { return m_array; }

  // Undoes the eight escapes of the encoder; any other escape is kept as it stands.
  static std::string StringRepr(const std::string& text);

 private:
  void ParseArray(const std::string& text);

  ValueMap m_values;
  std::list<std::string> m_array;
};
