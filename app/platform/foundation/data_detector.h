// platform::DataDetector: NSDataDetector's link finding, as far as the chat views use it: web
// links written out ("http://", "https://") or starting "www.". The expression's repetitions
// are bounded, and a text gives at most kMaxMatches results, so outside text costs linear time.
// Stateless after construction; any thread.
#pragma once

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <vector>

namespace platform {

class DataDetector {
 public:
  static constexpr int kLinkResultType = 32;  // NSTextCheckingTypeLink
  static constexpr int kMaxMatches = 1024;
  static constexpr int kMaxLinkLength = 2048;
  struct Match {
    int resultType = kLinkResultType;
    int start = 0;
    int length = 0;
    QString url;  // the link's relative string, as the text writes it
  };
  DataDetector();
  std::vector<Match> matchesInString(const QString& text) const;

 private:
  QRegularExpression expression_;
};

}  // namespace platform
