// QVPropertyList: dictionaries (or arrays) in the XML property-list form (plist version 1.0),
// written and read back; shared by the application and the updater. Values: texts (<string>), truth values
// (<true/>, <false/>), integers (<integer>), floating-point numbers (<real>), bytes (<data>,
// Base64), dates (<date>, UTC), lists (<array>) and maps (<dict>, keys in order). A value of any
// other type is left out of the file.
//
// Reading is bounded: files above kMaxFileBytes, nesting deeper than kMaxDepth and anything that
// is not a well-formed property list give nil (std::nullopt), as does a document whose DTD
// declares anything of its own (entities, attribute defaults): nothing outside a file is ever
// read, and nothing in it reads as more than it holds.
// Stateless; any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

class QVPropertyList {
 public:
  static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
  static constexpr int kMaxDepth = 64;

  static QByteArray dataWithDictionary(const QVariantMap& dictionary);
  static QByteArray dataWithArray(const QVariantList& array);
  // Atomically: into a temporary file beside the path, then renamed over it.
  static bool writeDictionary(const QVariantMap& dictionary, const QString& path);
  // The top-level value must be a dictionary.
  static std::optional<QVariantMap> dictionaryWithData(const QByteArray& data);
  static std::optional<QVariantMap> dictionaryWithContentsOfFile(const QString& path);
  // The same with an array as the top-level value.
  static std::optional<QVariantList> arrayWithData(const QByteArray& data);

 private:
  static QByteArray dataWithTop(const QVariant& top);
  static std::optional<QVariant> topWithData(const QByteArray& data, QStringView kind);
};
