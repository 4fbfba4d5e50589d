/*
 * Finds web links with one precompiled expression, then trims each hit and drops those with
 * nothing left after the scheme.
 */
#include "app/platform/foundation/data_detector.h"

namespace platform {

DataDetector::DataDetector()
    : expression_(QStringLiteral("(?:https?://|www\\.)[^\\s<>\"'\\x{FFFC}]{1,%1}").arg(kMaxLinkLength),
                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption) {}

std::vector<DataDetector::Match> DataDetector::matchesInString(const QString& text) const {
  std::vector<Match> out;
  QRegularExpressionMatchIterator it = expression_.globalMatch(text);
  while (it.hasNext() && int(out.size()) < kMaxMatches) {
    const QRegularExpressionMatch m = it.next();
    QString url = m.captured(0);
    // Closing punctuation belongs to the sentence, not to the link.
    while (!url.isEmpty() && QStringLiteral(".,;:!?)]}。，；：！？）").contains(url.back())) url.chop(1);
    if (url.compare(QLatin1String("www."), Qt::CaseInsensitive) == 0 || url.endsWith(QLatin1String("//"))) continue;
    out.push_back(Match{kLinkResultType, int(m.capturedStart(0)), int(url.size()), url});
  }
  return out;
}

}  // namespace platform
