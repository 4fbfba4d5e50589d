// FaxExt: objects as dictionaries, lists, texts and numbers through their Qt properties, as JSON,
// and JSON text read back. The properties are those the object's own class declares (not its
// base classes'). A QObject* or Q_GADGET value converts to its properties; texts, numbers, null
// and invalid values stay; lists and maps convert element by element; any other value becomes an
// empty map. An object already being converted on the current path gives no entry, so cycles
// end. The caller keeps the objects from changing meanwhile; any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QString>
#include <QtCore/QVariant>

class QObject;

class FaxExt {
 public:
  static QVariantMap getDictionaryFromObject_Ext(const QObject* object);
  static QVariantMap getDictionaryFromObject_Ext(const QVariant& object);
  static QVariant getObjectInternal_Ext(const QVariant& value);
  // The JSON of getDictionaryFromObject_Ext; the writer cannot fail on these values, so `error`
  // is only cleared.
  static QByteArray getJSON_Ext(const QVariant& object, QJsonDocument::JsonFormat options, QString* error);
  // The parsed value (map or list), or an invalid QVariant after logging the parser's error (platform log).
  static QVariant dictionaryWithJsonString(const QString& text);
};
