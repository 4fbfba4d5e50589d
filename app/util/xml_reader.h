// QVXMLReader: an XML document in one call as nested dictionaries. An element is a map of its
// attributes, its children under their names (a name met twice under one parent becomes a list
// in document order) and its text under "__node_value__"; after reading, an element that holds
// only text, and is a value of a map, becomes that text. nil (std::nullopt) for a document the
// parser rejects, with the error record filled when one is given.
//
// Outside input reaches neither files nor the network, and costs in proportion to its bytes: the
// answers read here never carry a DTD, so a document that does is refused before the parser reads
// it (its entities and attribute defaults are what multiply a document: a default of 250-character
// entities on 10,000 elements of a 64 KiB answer read as 20 billion characters). Elements nested
// deeper than kMaxDepth fail the parse, and a document above kMaxBytes is refused (the parser
// compares each attribute with all before it on its element). Stateless; any thread.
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
  static constexpr int kHasDtd = 103;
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
  static inline const QString kTextKey = QStringLiteral("__node_value__");

  static std::optional<QVariantMap> dictionaryForXMLData(const QByteArray& data, QVXMLError* error = nullptr);
  static std::optional<QVariantMap> dictionaryForXMLString(const QString& text, QVXMLError* error = nullptr);
  static std::optional<QVariantMap> dictionaryForXMLData(const QByteArray& data, int options, QVXMLError* error);
  static std::optional<QVariantMap> dictionaryForXMLString(const QString& text, int options, QVXMLError* error);
};
