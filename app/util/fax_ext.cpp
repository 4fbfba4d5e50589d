/*
 * Converts objects with Qt meta-object properties into variant maps, writes such maps as JSON, and
 * parses JSON text back into variants. Two functions call each other: one sorts values into plain
 * ones, containers and objects, and the other reads an object's properties and passes each value
 * back to the first. They share a set of the objects being walked, which stops cycles.
 */
#include "app/util/fax_ext.h"

#include <QtCore/QJsonParseError>
#include <QtCore/QMetaProperty>
#include <QtCore/QObject>

#include <set>

#include "app/platform/foundation/log.h"
#include "app/util/value_conversions.h"

namespace {

class Converter {
 public:
  QVariant convert(const QVariant& value);
  QVariantMap objectMap(const QVariant& object);

 private:
  // Addresses of the objects now being walked, not of all those seen: an object reached twice side
  // by side is converted twice, and only a loop is cut.
  std::set<const void*> path_;
};

bool IsPlain(const QVariant& value) {
  return !value.isValid() || peltrix_util::IsText(value) || peltrix_util::IsNumber(value) ||
         value.typeId() == QMetaType::Nullptr;
}

QVariantMap Converter::objectMap(const QVariant& object) {
  QVariantMap map;
  const QMetaType type = object.metaType();
  const QMetaObject* meta = nullptr;
  const void* identity = nullptr;
  QObject* qobject = nullptr;
  const void* gadget = nullptr;
  if (type.flags() & QMetaType::PointerToQObject) {
    qobject = object.value<QObject*>();
    if (qobject == nullptr) return map;
    meta = qobject->metaObject();
    identity = qobject;
  } else if (type.flags() & QMetaType::IsGadget) {
    meta = type.metaObject();
    gadget = object.constData();
    identity = gadget;
  } else if (type.flags() & QMetaType::PointerToGadget) {
    meta = type.metaObject();
    // The variant holds a pointer here, so one dereference gives the gadget's address.
    gadget = *static_cast<const void* const*>(object.constData());
    identity = gadget;
  }
  // Also catches a loop that runs through a list or map, where the check on properties below does
  // not apply; the repeated object becomes an empty map.
  if (meta == nullptr || identity == nullptr || !path_.insert(identity).second) return map;
  // Starting at propertyOffset leaves out inherited properties, such as objectName from QObject.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    const QVariant value = qobject != nullptr ? property.read(qobject) : property.readOnGadget(gadget);
    // An object already on the path gives no entry, nor does an absent value.
    if (value.metaType().flags() & QMetaType::PointerToQObject) {
      QObject* child = value.value<QObject*>();
      if (child == nullptr || path_.count(child) != 0) continue;
    }
    const QVariant converted = convert(value);
    if (converted.isValid()) map.insert(QString::fromUtf8(property.name()), converted);
  }
  // Must be undone on leaving, or a later sibling that refers to the same object would lose it.
  path_.erase(identity);
  return map;
}

QVariant Converter::convert(const QVariant& value) {
  if (IsPlain(value)) return value;
  const int type = value.typeId();
  if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
    const QVariantList list = value.toList();
    QVariantList converted;
    converted.reserve(list.size());
    for (const QVariant& element : list) converted.append(convert(element));
    return converted;
  }
  if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
    const QVariantMap map = value.toMap();
    QVariantMap converted;
    // Hashes arrive here as maps too, so their entries come out ordered by key.
    for (auto it = map.begin(); it != map.end(); ++it) converted.insert(it.key(), convert(it.value()));
    return converted;
  }
  // Whatever is left is treated as an object; a type without a meta-object gives an empty map.
  return objectMap(value);
}

}  // namespace

QVariantMap FaxExt::getDictionaryFromObject_Ext(const QObject* object) {
  // The cast is needed because the variant carries a non-const QObject*; the conversion only reads
  // properties.
  return getDictionaryFromObject_Ext(QVariant::fromValue(const_cast<QObject*>(object)));
}

// Each call makes its own Converter, so no path is shared between calls or threads.
QVariantMap FaxExt::getDictionaryFromObject_Ext(const QVariant& object) { return Converter().objectMap(object); }

QVariant FaxExt::getObjectInternal_Ext(const QVariant& value) { return Converter().convert(value); }

QByteArray FaxExt::getJSON_Ext(const QVariant& object, QJsonDocument::JsonFormat options, QString* error) {
  if (error != nullptr) error->clear();
  // The top level is always a JSON object, empty when the value has no properties to read.
  return QJsonDocument::fromVariant(getDictionaryFromObject_Ext(object)).toJson(options);
}

QVariant FaxExt::dictionaryWithJsonString(const QString& text) {
  // A null text is answered without a log entry, while an empty one goes to the parser and is
  // logged as an error.
  if (text.isNull()) return QVariant();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) {
    platform::log(QString::fromUtf8("json解析失败：") + error.errorString());
    return QVariant();
  }
  // The result follows the JSON: an object gives a map, an array gives a list.
  return document.toVariant();
}
