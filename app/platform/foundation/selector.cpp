/*
 * Finds a Qt method by its bare name in the target's meta-object and calls it at once on the
 * calling thread. Both public functions share one lookup, so a target that responds to a selector
 * is one for which performSelector finds a method, though the argument may still fail to convert.
 */
#include "app/platform/foundation/selector.h"

#include <QtCore/QMetaMethod>

namespace platform {
namespace {

int findMethod(const QMetaObject* meta, const char* selector) {
  if (meta == nullptr || selector == nullptr) return -1;
  const QByteArray name(selector);
  // The most derived class first, as a subclass's method overrides its base's.
  for (int i = meta->methodCount() - 1; i >= 0; --i) {
    const QMetaMethod m = meta->method(i);
    // Signals and constructors are excluded by type, and methods with two or more parameters are
    // passed over.
    if (m.name() == name && m.parameterCount() <= 1 &&
        (m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method)) {
      return i;
    }
  }
  return -1;
}

}  // namespace

bool respondsToSelector(const QObject* target, const char* selector) {
  return target != nullptr && findMethod(target->metaObject(), selector) >= 0;
}

bool performSelector(QObject* target, const char* selector, const QVariant& argument) {
  if (target == nullptr) return false;
  const int index = findMethod(target->metaObject(), selector);
  if (index < 0) return false;
  const QMetaMethod m = target->metaObject()->method(index);
  if (m.parameterCount() == 0) {
    return m.invoke(target, Qt::DirectConnection);
  }
  const QMetaType type = m.parameterMetaType(0);
  if (type == QMetaType::fromType<QVariant>()) {
    // A QVariant parameter takes the argument as it is, even an invalid one.
    return m.invoke(target, Qt::DirectConnection, Q_ARG(QVariant, argument));
  }
  QVariant converted = argument;
  if (!converted.isValid()) {
    converted = QVariant(type);  // nil: the type's empty value
  } else if (!converted.convert(type)) {
    return false;
  }
  // The argument points into the local variant, which is enough because the direct call ends
  // before it is destroyed. Text "42" reaches an int parameter as 42.
  return m.invoke(target, Qt::DirectConnection, QGenericArgument(type.name(), converted.constData()));
}

}  // namespace platform
