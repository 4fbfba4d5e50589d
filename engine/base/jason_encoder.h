// CJasonEncoder: builds one flat JSON object from key and value members and an optional
// "data" array of type and content records, optionally wrapped as a JSONP call. Keys are
// written as given; string values are escaped. One thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CJasonEncoder {
 public:
  struct CData {
    std::string type;
    std::string content;
  };

  explicit CJasonEncoder(const std::string& callback);
  ~CJasonEncoder() = default;

  // RV_ERROR_FAILURE for an empty key.
  int Add(const std::string& key, const std::string& value);
  int Add(const std::string& key, long value);
  int Add(const std::string& key, unsigned int value);
  int Add(const std::string& key, double value);  // "%f"
  int AddArray(const std::string& type, const std::string& content);
  // Composes the result into the body; a second End wraps it again.
  int End();
  void Clear();

  const std::string& GetBody() const { return m_strBody; }

  static std::string StringRepr(const std::string& text);
  static void AddKeyValue(const std::string& key, const std::string& encoded, std::string& body);

 private:
  int AddEncoded(const std::string& key, const std::string& encoded);

  std::string m_strCallback;
  std::string m_strBody;
  std::vector<std::unique_ptr<CData>> m_items;
};
