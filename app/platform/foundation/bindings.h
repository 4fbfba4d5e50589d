// Bindings (bind:toObject:withKeyPath:options: and unbind:) over Qt properties: a binding ties a
// named binding of an owner to a property of a model object that has a notify signal. The owner
// hears the model's value at once and at every change; it writes its own changes back with
// pushValue. One binding per owner and name; a new bind replaces the old. A binding ends with
// unbind, or when the owner or the model goes away. Main thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <functional>

namespace platform {

class Bindings {
 public:
  using Apply = std::function<void(const QVariant&)>;
  // False (and nothing bound) when the model has no such property or it has no notify signal.
  static bool bind(QObject* owner, const QString& name, QObject* model, const QString& keyPath, Apply apply,
                   const QVariantMap& options = {});
  static void unbind(QObject* owner, const QString& name);
  static bool isBound(const QObject* owner, const QString& name);
  // Writes a value to the bound model property; false when not bound.
  static bool pushValue(QObject* owner, const QString& name, const QVariant& value);
};

}  // namespace platform
