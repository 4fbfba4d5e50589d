// The application's XML reader on arbitrary bytes with every option combination: it answers a
// dictionary or nil with an error, never reads outside the document, and stays within its depth.
// A prolog the source finds without a DTD is one the parser reads none in, so no DTD is ever
// read by a reader that refuses them (a slow input here is a finding too).
#include <cstddef>
#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QXmlStreamReader>

#include "app/platform/foundation/xml_source.h"
#include "app/util/xml_reader.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

int Depth(const QVariant& value) {
  int deepest = 0;
  if (value.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) deepest = qMax(deepest, Depth(it.value()));
    return deepest + 1;
  }
  if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant& item : value.toList()) deepest = qMax(deepest, Depth(item));
    return deepest + 1;
  }
  return 0;
}

bool ParserSeesDtd(const QString& text) {
  QXmlStreamReader xml(text);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::DTD) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<platform::XmlSource> source = platform::XmlSource::fromData(bytes);
  if (source && source->dtd() == platform::XmlSource::Dtd::kNone) Check(!ParserSeesDtd(source->text()));
  for (int options = 0; options < 8; ++options) {
    QVXMLError error;
    const std::optional<QVariantMap> result = QVXMLReader::dictionaryForXMLData(bytes, options, &error);
    if (result) {
      Check(source && source->dtd() == platform::XmlSource::Dtd::kNone);
      Check(result->size() == 1);  // the document element
      // Each level is a map, and repeated elements add a list level.
      Check(Depth(*result) <= 2 * QVXMLReader::kMaxDepth + 2);
    } else {
      Check(error.code != 0 && !error.message.isEmpty());
    }
  }
  return 0;
}
