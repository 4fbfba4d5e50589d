#include "app/records/yw_chat_message.h"

#include <QtCore/QStringView>

#include <atomic>

#include "app/platform/foundation/clock.h"
#include "app/records/yw_chat_message_info.h"

namespace {

struct Decode {
  const char* from;
  const char* to;
};

constexpr Decode kDecode[] = {
    {"&lt;", "<"},   {"&gt;", ">"},  {"&amp;", "&"},  {"&nbsp;", " "}, {"&#47;", "/"},
    {"&#92;", "\\"}, {"&#39;", "'"}, {"&quot;", "\""}, {"<br>", " "},
};

// The next occurrence of a needle at or after a position that only ever grows, remembered, so
// repeated questions over one text scan it once in all.
class ForwardFinder {
 public:
  ForwardFinder(QStringView text, QStringView needle) : text_(text), needle_(needle) {}
  qsizetype from(qsizetype start) {
    if (found_ == kUnsearched || (found_ >= 0 && found_ < start)) {
      found_ = text_.indexOf(needle_, start, Qt::CaseInsensitive);
    }
    return found_;  // -1 stays -1: nothing lies further on either
  }

 private:
  static constexpr qsizetype kUnsearched = -2;
  QStringView text_;
  QStringView needle_;
  qsizetype found_ = kUnsearched;
};

}  // namespace

QString YWChatMessage::escapedString(const QString& value) {
  QString result(value);
  for (const Decode& step : kDecode) result.replace(QLatin1String(step.from), QLatin1String(step.to));
  return result;
}

QString YWChatMessage::spanPart(const QString& value) {
  const QStringView text(value);
  static const QString close = QStringLiteral("</SPAN>");
  const qsizetype last_close = text.lastIndexOf(close, -1, Qt::CaseInsensitive);
  if (last_close < 0) return QString();
  ForwardFinder open(text, u"<SPAN");
  ForwardFinder gt(text, u">");
  ForwardFinder newline(text, u"\n");
  qsizetype pos = 0;
  while (true) {
    const qsizetype start = open.from(pos);
    if (start < 0) return QString();
    const qsizetype end = gt.from(start + 5);
    if (end < 0 || end >= last_close) return QString();  // later starts only move the ">" on
    const qsizetype nl = newline.from(start + 5);
    if (nl >= 0 && nl < end) {
      pos = nl + 1;  // every start before this line break meets it before its ">"
      continue;
    }
    return value.mid(start, last_close + close.size() - start);
  }
}

QString YWChatMessage::lastSpanInnerText(const QString& value) {
  const QStringView text(value);
  ForwardFinder open(text, u"<span>");
  ForwardFinder close(text, u"</span>");
  ForwardFinder newline(text, u"\n");
  QString last;
  qsizetype pos = 0;
  while (true) {
    const qsizetype start = open.from(pos);
    if (start < 0) break;
    const qsizetype inner = start + 6;
    const qsizetype end = close.from(inner);
    if (end < 0) break;
    const qsizetype nl = newline.from(inner);
    if (nl >= 0 && nl < end) {
      pos = nl + 1;
      continue;
    }
    last = value.mid(inner, end - inner);
    if (last.isNull()) last = QStringLiteral("");
    pos = end + 7;
  }
  return last;
}

uint64_t YWChatMessageInfo::nextIdValue() {
  static std::atomic<uint64_t> last{0};
  const uint64_t tick = static_cast<uint64_t>(platform::Clock::steadyNs());
  uint64_t previous = last.load(std::memory_order_relaxed);
  uint64_t next = 0;
  do {
    next = tick > previous ? tick : previous + 1;
  } while (!last.compare_exchange_weak(previous, next, std::memory_order_relaxed));
  return next;
}
