// YWTransferString: chat text to its HTML-like mark-up and back, as fixed whole-text
// replacements in a fixed order. Every text gives a text. Stateless; any thread.
#pragma once

#include <QtCore/QString>

class YWTransferString {
 public:
  static QString getEscapeString(const QString& text);
  static QString getOriginaString(const QString& text);
};
