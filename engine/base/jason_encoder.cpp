#include "engine/base/jason_encoder.h"

#include <cstdio>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

CJasonEncoder::CJasonEncoder(const std::string& callback) : m_strCallback(callback) {
  m_strBody.reserve(1024);
}

std::string CJasonEncoder::StringRepr(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    switch (c) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '/':
        out += "\\/";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
        break;
    }
  }
  out += '"';
  return out;
}

void CJasonEncoder::AddKeyValue(const std::string& key, const std::string& encoded, std::string& body) {
  if (!body.empty()) body += ',';
  body += '"';
  body += key;
  body += "\":";
  body += encoded;
}

int CJasonEncoder::AddEncoded(const std::string& key, const std::string& encoded) {
  const std::string& strKey = key;
  UC_ASSERT_RETURN(!strKey.empty(), RV_ERROR_FAILURE);
  AddKeyValue(key, encoded, m_strBody);
  return RV_OK;
}

int CJasonEncoder::Add(const std::string& key, const std::string& value) {
  return AddEncoded(key, StringRepr(value));
}

int CJasonEncoder::Add(const std::string& key, long value) {
  return AddEncoded(key, std::to_string(value));
}

int CJasonEncoder::Add(const std::string& key, unsigned int value) {
  return AddEncoded(key, std::to_string(value));
}

int CJasonEncoder::Add(const std::string& key, double value) {
  // Big values print hundreds of digits in "%f".
  char text[512];
  snprintf(text, sizeof(text), "%f", value);
  return AddEncoded(key, text);
}

int CJasonEncoder::AddArray(const std::string& type, const std::string& content) {
  m_items.push_back(std::make_unique<CData>(CData{type, content}));
  return RV_OK;
}

int CJasonEncoder::End() {
  bool call = !m_strCallback.empty();
  std::string result = call ? m_strCallback + "({" : "{";
  result += m_strBody;
  if (!m_items.empty()) {
    if (!m_strBody.empty()) result += ',';
    result += "\"data\":[";
    for (size_t i = 0; i < m_items.size(); ++i) {
      if (i > 0) result += ',';
      std::string item;
      AddKeyValue("type", StringRepr(m_items[i]->type), item);
      AddKeyValue("content", StringRepr(m_items[i]->content), item);
      result += '{';
      result += item;
      result += '}';
    }
    result += ']';
  }
  result += call ? "})" : "}";
  m_strBody = std::move(result);
  return RV_OK;
}

void CJasonEncoder::Clear() {
  m_items.clear();
  m_strCallback.clear();
  m_strBody.clear();
}
