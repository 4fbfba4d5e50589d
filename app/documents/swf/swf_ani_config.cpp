#include "app/documents/swf/swf_ani_config.h"

#include <QtCore/QXmlStreamReader>

#include <algorithm>

#include "app/platform/foundation/xml_source.h"

namespace swf {
namespace {

// At most 256 characters of outside text in a log line, counted after control characters are
// escaped (four for one), never cutting an escape or a surrogate pair.
QString shown(const QString& text) {
  constexpr qsizetype kMax = 256;
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F;
    QString piece = control ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) piece += text[++i];
    if (out.size() + piece.size() > kMax) break;
    out += piece;
  }
  return out;
}

std::vector<int> everyFrame(int frameCount) {
  std::vector<int> steps;
  for (int i = 0; i < std::max(frameCount, 1); ++i) steps.push_back(i);
  return steps;
}

}  // namespace

std::vector<int> stepFrames(const QByteArray& config, int frameCount, const QHash<QString, int>& labels,
                            const SwfLog& log) {
  std::vector<int> steps;
  auto warn = [&](const QString& line) {
    if (log) log(QStringLiteral("SwfPlayer: ") + line);
  };
  if (config.size() > kMaxConfigBytes) {
    warn(QStringLiteral("animation configuration of %1 bytes is above %2; every frame is a step")
             .arg(config.size())
             .arg(kMaxConfigBytes));
  } else if (!config.trimmed().isEmpty()) {
    // A configuration declares nothing: one with a DTD is refused before the parser reads it,
    // whose entities and attribute defaults are what could make it read as far more than it holds
    // (a default of 250-character entities on each of 10,000 steps as 20 billion characters).
    QString why;
    const std::optional<platform::XmlSource> source = platform::XmlSource::fromData(config, &why);
    if (!source) {
      warn(QStringLiteral("animation configuration unreadable: %1").arg(shown(why)));
      return everyFrame(frameCount);
    }
    if (source->dtd() != platform::XmlSource::Dtd::kNone) {
      warn(QStringLiteral("animation configuration refused: it carries a DTD"));
      return everyFrame(frameCount);
    }
    QXmlStreamReader xml(source->text());
    int count = 0;
    while (!xml.atEnd() && count < 65536) {
      const QXmlStreamReader::TokenType token = xml.readNext();
      if (token == QXmlStreamReader::DTD) {  // the prolog's check found none; the parser's word is final
        warn(QStringLiteral("animation configuration refused: it carries a DTD"));
        return everyFrame(frameCount);
      }
      if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("step")) continue;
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
  return steps.empty() ? everyFrame(frameCount) : steps;
}

}  // namespace swf
