#include "app/documents/swf/swf_ani_config.h"

#include <QtCore/QXmlStreamReader>

#include <algorithm>

namespace swf {
namespace {

// At most 256 bytes of outside text in a log line, control characters escaped.
QString shown(const QString& text) {
  QString out;
  for (const QChar c : text.left(256)) {
    out += c.unicode() < 0x20 || c.unicode() == 0x7F ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                                     : QString(c);
  }
  return out;
}

}  // namespace

std::vector<int> stepFrames(const QByteArray& config, int frameCount, const QHash<QString, int>& labels,
                            const SwfLog& log) {
  std::vector<int> steps;
  auto warn = [&](const QString& line) {
    if (log) log(QStringLiteral("SwfPlayer: ") + line);
  };
  if (!config.trimmed().isEmpty()) {
    QXmlStreamReader xml(config);
    int count = 0;
    while (!xml.atEnd() && count < 65536) {
      if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("step")) continue;
      ++count;
      const QString frame = xml.attributes().value(QLatin1String("frame")).toString();
      bool number = false;
      const int index = frame.toInt(&number);
      int at = -1;
      if (number && index >= 1 && index <= frameCount) {
        at = index - 1;
      } else if (!number && labels.contains(frame)) {
        at = labels.value(frame);
      }
      if (at < 0 || at >= frameCount) {
        warn(QStringLiteral("animation step \"%1\" names no frame of the page").arg(shown(frame)));
        continue;
      }
      steps.push_back(at);
    }
    if (xml.hasError()) warn(QStringLiteral("animation configuration unreadable: %1").arg(shown(xml.errorString())));
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  }
  if (steps.empty()) {
    for (int i = 0; i < std::max(frameCount, 1); ++i) steps.push_back(i);
  }
  return steps;
}

}  // namespace swf
