/*
 * Turns QVariant trees into XML property-list bytes and reads such bytes back. Writing runs from a
 * dictionary or array through dataWithTop(), which frames the document, to the recursive
 * writeValue(). Reading goes the other way: topWithData() checks size, DTD and root, then the
 * recursive readValue() builds the tree. A fault at any level comes back up as nullopt, so a
 * caller gets a whole value or nothing.
 */
#include "app/util/property_list.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTimeZone>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include "app/platform/foundation/xml_source.h"

namespace {

bool isInteger(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

void writeValue(QXmlStreamWriter& w, const QVariant& v) {
  const int type = v.typeId();
  if (type == QMetaType::QString) {
    w.writeTextElement("string", v.toString());
  } else if (type == QMetaType::Bool) {
    w.writeEmptyElement(v.toBool() ? "true" : "false");
  } else if (isInteger(v)) {
    // ULongLong needs its own branch: 18446744073709551615 sent through toLongLong() would be
    // written as -1.
    w.writeTextElement("integer", type == QMetaType::ULongLong ? QString::number(v.toULongLong())
                                                               : QString::number(v.toLongLong()));
  } else if (type == QMetaType::Double || type == QMetaType::Float) {
    // 17 significant digits bring every finite double back unchanged; 0.1 is written as
    // 0.10000000000000001.
    w.writeTextElement("real", QString::number(v.toDouble(), 'g', 17));
  } else if (type == QMetaType::QByteArray) {
    w.writeTextElement("data", QString::fromLatin1(v.toByteArray().toBase64()));
  } else if (type == QMetaType::QDateTime) {
    // Noon at UTC+2 is written as 10:00:00Z. This format has no milliseconds, so fractions of a
    // second are dropped.
    w.writeTextElement("date", v.toDateTime().toUTC().toString(Qt::ISODate));
  } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
    w.writeStartElement("array");
    for (const QVariant& e : v.toList()) writeValue(w, e);
    w.writeEndElement();
  } else if (type == QMetaType::QVariantMap) {
    w.writeStartElement("dict");
    const QVariantMap map = v.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
      w.writeTextElement("key", it.key());
      writeValue(w, it.value());
    }
    w.writeEndElement();
  }
}

// Reads the value whose start element the reader is on; nullopt on any fault.
std::optional<QVariant> readValue(QXmlStreamReader& r, int depth) {
  // topWithData() starts at depth 1 and each container adds one, so a value at depth 64 is read
  // and one at 65 is refused. The limit also bounds the recursion on the stack.
  if (depth > QVPropertyList::kMaxDepth) return std::nullopt;
  const QStringView name = r.name();
  if (name == u"dict") {
    QVariantMap map;
    while (r.readNextStartElement()) {
      if (r.name() != u"key") return std::nullopt;
      const QString key = r.readElementText();
      // readElementText() raises an error on a child element inside a key, and a key with no value
      // after it makes readNextStartElement() return false; both refuse the document.
      if (r.hasError() || !r.readNextStartElement()) return std::nullopt;
      // On success readValue() leaves the reader on the value's end element, which lets this loop
      // step to the next sibling.
      std::optional<QVariant> value = readValue(r, depth + 1);
      if (!value) return std::nullopt;
      // A repeated key replaces the earlier value.
      map.insert(key, *value);
    }
    // readNextStartElement() returns false both at the closing tag and on a parse error; only
    // hasError() tells a complete dictionary from a broken one.
    if (r.hasError()) return std::nullopt;
    return QVariant(map);
  }
  if (name == u"array") {
    QVariantList list;
    while (r.readNextStartElement()) {
      std::optional<QVariant> value = readValue(r, depth + 1);
      if (!value) return std::nullopt;
      list.append(*value);
    }
    if (r.hasError()) return std::nullopt;
    return QVariant(list);
  }
  if (name == u"true" || name == u"false") {
    // Compared before skipCurrentElement(), because name is a view into the reader's data and
    // moving on may invalidate it.
    const bool truth = name == u"true";
    r.skipCurrentElement();
    if (r.hasError()) return std::nullopt;
    return QVariant(truth);
  }
  // Copied for the same reason: readElementText() moves the reader on, and kind is still needed
  // below.
  const QString kind = name.toString();
  const QString text = r.readElementText();
  if (r.hasError()) return std::nullopt;
  if (kind == "string") return QVariant(text);
  bool ok = false;
  if (kind == "integer") {
    // Signed comes first, so numbers that fit come back as qlonglong whatever integer type was
    // written. 9223372036854775808 overflows it and is retried as unsigned; anything over
    // 18446744073709551615 fails both.
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (ok) return QVariant(n);
    const qulonglong u = text.trimmed().toULongLong(&ok);
    return ok ? std::optional<QVariant>(QVariant(u)) : std::nullopt;
  }
  if (kind == "real") {
    const double d = text.trimmed().toDouble(&ok);
    return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
  }
  if (kind == "data") {
    // AbortOnBase64DecodingErrors refuses white space too, so line breaks and indents are stripped
    // first: "AQ ID" becomes "AQID", the bytes 1, 2, 3.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1().simplified().replace(' ', ""),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional<QVariant>(QVariant(*decoded)) : std::nullopt;
  }
  if (kind == "date") {
    QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return date.isValid() ? std::optional<QVariant>(QVariant(date)) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

QByteArray QVPropertyList::dataWithDictionary(const QVariantMap& dictionary) { return dataWithTop(QVariant(dictionary)); }

QByteArray QVPropertyList::dataWithArray(const QVariantList& array) { return dataWithTop(QVariant(array)); }

QByteArray QVPropertyList::dataWithTop(const QVariant& top) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(-1);  // one tab a level
  w.writeStartDocument("1.0");
  w.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
  w.writeStartElement("plist");
  w.writeAttribute("version", "1.0");
  writeValue(w, top);
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

bool QVPropertyList::writeDictionary(const QVariantMap& dictionary, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray data = dataWithDictionary(dictionary);
  // A short or failed write must not replace a good file: cancelWriting() gives up the temporary
  // file, and path keeps its old content.
  if (file.write(data) != data.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::optional<QVariantMap> QVPropertyList::dictionaryWithData(const QByteArray& data) {
  std::optional<QVariant> top = topWithData(data, u"dict");
  return top ? std::optional<QVariantMap>(top->toMap()) : std::nullopt;
}

std::optional<QVariantList> QVPropertyList::arrayWithData(const QByteArray& data) {
  std::optional<QVariant> top = topWithData(data, u"array");
  return top ? std::optional<QVariantList>(top->toList()) : std::nullopt;
}

std::optional<QVariant> QVPropertyList::topWithData(const QByteArray& data, QStringView kind) {
  if (data.size() > kMaxFileBytes) return std::nullopt;
  // A property list names its outside DTD, which is never read, and declares nothing of its own:
  // one that does is refused before the parser reads the declarations, whose entities and
  // attribute defaults are what could make a file read as far more than it holds.
  const std::optional<platform::XmlSource> source = platform::XmlSource::fromData(data);
  if (!source || source->dtd() == platform::XmlSource::Dtd::kInternalSubset) return std::nullopt;
  QXmlStreamReader r(source->text());
  while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartElement) {
    if (r.tokenType() == QXmlStreamReader::DTD && !r.entityDeclarations().isEmpty()) return std::nullopt;
  }
  if (r.tokenType() != QXmlStreamReader::StartElement || r.name() != u"plist") return std::nullopt;
  if (!r.readNextStartElement() || r.name() != kind) return std::nullopt;
  std::optional<QVariant> top = readValue(r, 1);
  if (!top) return std::nullopt;
  if (r.readNextStartElement()) return std::nullopt;  // a second value in <plist>
  if (r.hasError()) return std::nullopt;
  return top;
}

std::optional<QVariantMap> QVPropertyList::dictionaryWithContentsOfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return std::nullopt;
  // One byte over the limit is asked for, so a file that grew after the size check arrives as
  // 16777217 bytes and is refused by topWithData() instead of being cut short and parsed.
  return dictionaryWithData(file.read(kMaxFileBytes + 1));
}
