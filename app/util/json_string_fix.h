// QVJSONStringFix: a text escaped for use inside a JSON string literal, as UTF-8 bytes or as
// text. The Set forms also escape the solidus. Control characters without a short escape are
// written as \u00XX, and an unpaired surrogate as \uXXXX, so the result is always valid JSON.
// Stateless; any thread.
#pragma once

#include <QtCore/QString>

#include <string>

class QVJSONStringFix {
 public:
  static std::string stringGetByJSON(const QString& text);
  static std::string stringSetToJSON(const QString& text);
  static QString fixStringGetByJSON(const QString& text);
  static QString fixStringSetToJSON(const QString& text);
};
