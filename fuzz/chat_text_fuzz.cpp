// A received chat message's two texts on arbitrary input: the decoded plain text never grows,
// the kept SPAN part is a piece of the input that starts with a SPAN start tag and ends with
// "</SPAN>", and the engine text's inner span text lies inside the input. Each stays a scan.
#include <cstddef>
#include <cstdint>

#include <QtCore/QString>

#include "app/records/yw_chat_message.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  YWChatMessage message;
  message.setText(text);
  Check(message.text.size() <= text.size());
  message.setRichText(text);
  if (!message.richText.isNull()) {
    Check(text.contains(message.richText));
    Check(message.richText.startsWith(QStringLiteral("<SPAN"), Qt::CaseInsensitive));
    Check(message.richText.endsWith(QStringLiteral("</SPAN>"), Qt::CaseInsensitive));
  }
  const QString inner = YWChatMessage::lastSpanInnerText(text);
  if (!inner.isNull()) {
    Check(text.contains(inner));
    Check(!inner.contains(QLatin1Char('\n')));
  }
  return 0;
}
