/*
 * Checks whether a version lies in a range by turning version and bounds into arrays of four
 * integers and comparing those, so 5.10 counts as later than 5.9, which a text comparison would
 * reverse.
 */
#include "app/util/version_range.h"

#include <cstdlib>
#include <string>

namespace {

// strtoll stops at the first character that does not fit and gives 0 when there is no digit: "12b"
// reads as 12, "b" as 0.
int32_t number(const std::string& part) {
  const long long value = std::strtoll(part.c_str(), nullptr, 10);
  return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value));
}

}  // namespace

VersionRange::Numbers VersionRange::numbers(const QString& version) {
  Numbers parts{};
  const std::string text = version.toStdString();
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    // The last number is all the text after the third dot, read as far as it is a number.
    const size_t dot = i < 3 ? text.find('.', at) : std::string::npos;
    // "5.1" gives 5, 1, 0, 0; in "1.2.3.4.5" the last part is "4.5" and reads as 4.
    parts[i] = number(text.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  return parts;
}

std::optional<VersionRange> VersionRange::parse(const QString& text) {
  const qsizetype comma = text.indexOf(',');
  if (comma < 0) return std::nullopt;
  return VersionRange{text.left(comma).trimmed(), text.mid(comma + 1).trimmed()};
}

bool VersionRange::contains(const QString& version) const {
  const Numbers v = numbers(version);
  return numbers(lowest) <= v && v <= numbers(highest);
}
