// The chat's entity text and the JSON escape on arbitrary text: output stays within the bound
// the tables allow, escaping then restoring gives a text without ampersands back, and the JSON
// escape never leaves a raw control character or an unescaped quotation mark.
#include <cstddef>
#include <cstdint>

#include <QtCore/QString>

#include "app/util/json_string_fix.h"
#include "app/util/transfer_string.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString escaped = YWTransferString::getEscapeString(text);
  Check(escaped.size() <= 6 * text.size());  // "&nbsp;" is the longest replacement
  const QString restored = YWTransferString::getOriginaString(text);
  Check(restored.size() <= text.size());  // every restore step shortens or keeps
  // Restoring an escaped text without ampersands gives it back, but for the line endings, which
  // all become "\n" (an escaped entity is restored one step too far, as the tables order it).
  if (!text.contains(u'&')) {
    QString plain = text;
    plain.replace("\r\n", "\n").replace(u'\r', u'\n');
    Check(YWTransferString::getOriginaString(escaped) == plain);
  }

  const std::string json = QVJSONStringFix::stringSetToJSON(text);
  Check(json.size() <= 6 * static_cast<size_t>(text.size()));
  for (size_t i = 0; i < json.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(json[i]);
    Check(c >= 0x20);
    if (c == '\\') {
      ++i;  // the escaped character
    } else {
      Check(c != '"');
    }
  }
  return 0;
}
