// QVXMLReader: an XML document in one call as nested dictionaries. An element is a map of its
// attributes, its children under their names (a name met twice under one parent becomes a list
// in document order) and its text under "__node_value__"; after reading, an element that holds
// only text, and is a value of a map, becomes that text. nil (std::nullopt) for a document the
// parser rejects, with the error record filled when one is given.
//
// Outside input reaches neither files nor the network: external entities contribute nothing and
// DTDs are not fetched, an entity expands to at most kMaxEntityChars characters, and elements
// nested deeper than kMaxDepth fail the parse. The cost stays linear in the document: one above
// kMaxBytes is refused (the parser compares each attribute with all before it on its element),
// and so is one that reads as more elements, attributes and text characters than it has bytes,
// which only entities and the DTD's attribute defaults can make (a document of 64 KiB whose
// entity is referenced 20,000 times read as 20 million elements). Stateless; any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

struct QVXMLError {
  int code = 0;  // QXmlStreamReader::Error, or one of the reader's own refusals below
  qint64 line = 0;
  qint64 column = 0;
  QString message;
  static constexpr int kTooDeep = 100;
  static constexpr int kTooLarge = 101;
  static constexpr int kExpands = 102;  // entities or attribute defaults make more than the bytes
};

class QVXMLReader {
 public:
  enum Options {
    kProcessNamespaces = 1,
    kReportNamespacePrefixes = 2,
    kResolveExternalEntities = 4,  // accepted; nothing outside the document is ever read
  };
  static constexpr int kMaxDepth = 256;
  // Answers are a few hundred bytes; one element's attributes cost the parser the square of
  // their number, 50 ms at this size (0.8 s at four times it).
  static constexpr qsizetype kMaxBytes = 64 * 1024;
  // The parser joins what neighbouring references expand to into one text before the reader
  // can count it: at its own limit (4096) an answer of 64 KiB made 64 million characters.
  static constexpr int kMaxEntityChars = 256;
  static inline const QString kTextKey = QStringLiteral("__node_value__");

  static std::optional<QVariantMap> dictionaryForXMLData(const QByteArray& data, QVXMLError* error = nullptr);
  static std::optional<QVariantMap> dictionaryForXMLString(const QString& text, QVXMLError* error = nullptr);
  static std::optional<QVariantMap> dictionaryForXMLData(const QByteArray& data, int options, QVXMLError* error);
  static std::optional<QVariantMap> dictionaryForXMLString(const QString& text, int options, QVXMLError* error);
};
