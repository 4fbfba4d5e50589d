/*
 * Turns chat text and mark-up into their stored forms, and makes two kinds of identity: UUIDs that
 * carry a send time, and increasing numbers that hold within one process. The mark-up scans only
 * walk forward and remember their search positions, so their cost stays linear in the text.
 * Message IDs are written and read with the same byte layout, so sendTimeOfID recovers what
 * timeOrderedID stored.
 */
#include "app/records/yw_chat_message.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QStringView>
#include <QtCore/QUuid>

#include <atomic>

#include "app/platform/foundation/clock.h"
#include "app/records/yw_chat_message_info.h"

namespace {

struct Decode {
  const char* from;
  const char* to;
};

// The order matters: "&amp;" comes after "&lt;", so "&amp;lt;" ends as "&lt;", yet "&amp;quot;"
// still becomes a quote because that step comes later.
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
    // A remembered hit at or past start is still the nearest one, which holds only while callers
    // never move start backwards.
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
      // A pair must lie on one line, and this end tag is also the nearest for any start before the
      // break, so all of those can be skipped.
      pos = nl + 1;
      continue;
    }
    // An inner start tag counts as content: "<span>a<span>b</span>" gives "a<span>b".
    last = value.mid(inner, end - inner);
    // An empty pair gives an empty string, since null means no pair was found.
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
    // A failed exchange reloads previous, so next is worked out afresh; with tick and previous
    // both 100 it gives 101.
    next = tick > previous ? tick : previous + 1;
  } while (!last.compare_exchange_weak(previous, next, std::memory_order_relaxed));
  return next;
}

QString YWChatMessage::timeOrderedID(int64_t unixMs) {
  QByteArray bytes(16, '\0');
  const uint64_t ms = static_cast<uint64_t>(unixMs) & 0xFFFFFFFFFFFFULL;
  // The highest byte goes first, so IDs of different milliseconds sort by time as text.
  for (int i = 0; i < 6; ++i) bytes[i] = static_cast<char>((ms >> (8 * (5 - i))) & 0xFF);
  QRandomGenerator* random = QRandomGenerator::global();
  for (int i = 6; i < 16; ++i) bytes[i] = static_cast<char>(random->bounded(256));
  bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x70);  // version 7
  bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);  // the RFC's variant
  return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}

std::optional<int64_t> YWChatMessage::sendTimeOfID(const QString& id) {
  const QUuid uuid = QUuid::fromString(id);
  if (uuid.isNull() || uuid.variant() != QUuid::DCE || (uuid.data3 >> 12) != 7) return std::nullopt;
  const QByteArray bytes = uuid.toRfc4122();
  int64_t ms = 0;
  // The cast stops a byte such as 0xE2 from being sign-extended where char is signed, which would
  // overwrite the higher bits.
  for (int i = 0; i < 6; ++i) ms = (ms << 8) | static_cast<uint8_t>(bytes[i]);
  return ms;
}
