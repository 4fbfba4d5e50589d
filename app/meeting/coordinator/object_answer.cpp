/*
 * Looks a name up on a QObject through Qt's meta-object system, first as a property and then as a
 * method without parameters.
 */
#include "app/meeting/coordinator/object_answer.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QVariant>

QObject* objectAnswerOf(QObject* object, const char* name) {
  if (object == nullptr) return nullptr;
  const QVariant property = object->property(name);
  // The declared type decides, not the value: a QObject property holding nullptr answers nullptr
  // and the methods are not tried.
  if (property.metaType().flags() & QMetaType::PointerToQObject) return property.value<QObject*>();
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.name() != name || method.parameterCount() != 0) continue;
    if (!(method.returnMetaType().flags() & QMetaType::PointerToQObject)) continue;
    QObject* answer = nullptr;
    if (method.invoke(object, Qt::DirectConnection, QGenericReturnArgument(method.typeName(), &answer))) {
      return answer;
    }
  }
  return nullptr;
}
