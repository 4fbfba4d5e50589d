#include "app/platform/foundation/xml_source.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QXmlStreamReader>

namespace platform {
namespace {

// The document is decoded in one piece: a character cut short at its end is a fault, not a state
// kept for bytes to come.
constexpr QStringConverter::Flag kWhole = QStringConverter::Flag::Stateless;

bool isXmlSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A DOCTYPE whose name and outside identifiers (quoted, so they may hold '[' or '>') end at '>'
// has no subset of its own; one reaching '[' first has, and so, to be safe, has one never closed.
XmlSource::Dtd doctypeKind(QStringView text, qsizetype from) {
  for (qsizetype i = from; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'"' || c == u'\'') {
      i = text.indexOf(c, i + 1);
      if (i < 0) break;
    } else if (c == u'[') {
      return XmlSource::Dtd::kInternalSubset;
    } else if (c == u'>') {
      return XmlSource::Dtd::kExternal;
    }
  }
  return XmlSource::Dtd::kInternalSubset;
}

// The prolog is what may stand before the document element: white space, the declaration,
// processing instructions, comments and one DOCTYPE. Whatever else comes first ends it (an
// unclosed instruction or comment too: the parser fails there). The keyword is matched in any
// letter case, so that no spelling the parser might take slips by.
XmlSource::Dtd prologDtd(QStringView text) {
  qsizetype i = 0;
  while (i < text.size()) {
    const QStringView rest = text.sliced(i);
    if (isXmlSpace(rest.front())) {
      ++i;
    } else if (rest.startsWith(u"<?")) {
      const qsizetype end = text.indexOf(u"?>", i + 2);
      if (end < 0) break;
      i = end + 2;
    } else if (rest.startsWith(u"<!--")) {
      const qsizetype end = text.indexOf(u"-->", i + 4);
      if (end < 0) break;
      i = end + 3;
    } else if (rest.startsWith(u"<!DOCTYPE", Qt::CaseInsensitive)) {
      return doctypeKind(text, i + 9);
    } else {
      break;
    }
  }
  return XmlSource::Dtd::kNone;
}

}  // namespace

std::optional<XmlSource> XmlSource::fromData(const QByteArray& data, QString* why) {
  auto fail = [why](const QString& reason) -> std::optional<XmlSource> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  QStringDecoder decoder;
  if (const auto marked = QStringConverter::encodingForData(data, u'<')) {
    decoder = QStringDecoder(*marked, kWhole);
  } else {
    // The parser's first step reads the declaration, if there is one, and nothing after it.
    QXmlStreamReader probe(data);
    probe.readNext();
    if (probe.hasError() && probe.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
      return fail(probe.errorString());  // an encoding it does not know, or a broken declaration
    }
    const QByteArray declared = probe.documentEncoding().toLatin1();
    decoder = declared.isEmpty() ? QStringDecoder(QStringDecoder::Utf8, kWhole)
                                 : QStringDecoder(declared.constData(), kWhole);
    if (!decoder.isValid())
      return fail(QStringLiteral("Encoding %1 is unsupported").arg(QString::fromLatin1(declared)));
  }
  QString text = decoder.decode(data);
  if (decoder.hasError()) return fail(QStringLiteral("Encountered incorrectly encoded content."));
  const Dtd dtd = prologDtd(text);
  return XmlSource(std::move(text), dtd);
}

}  // namespace platform
