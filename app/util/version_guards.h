// The safety extensions: QVCheckFloat's geometry checks, the frame and bounds guards of every
// view and layer, and the VersionPrivate accessors of lists and maps that ignore a bad index or a
// nil object or key. C++ cannot replace methods at load time, so installVersionGuards() (called
// by main and by the test main before any view exists) puts the guards into the platform's one
// geometry hook. The platform already has operatingSystemVersion, firstObject, image drawing and
// viewDidLoad, so those fill-ins are not needed. Guards and checks keep no state: any thread on
// which the guarded call may run; the accessors are as thread-safe as their collection.
#pragma once

#include <QtCore/QList>
#include <QtCore/QVariant>

#include <type_traits>

#include "app/platform/foundation/geometry.h"

namespace platform {
class Layer;
class View;
}  // namespace platform

class QVCheckFloat {
 public:
  static bool isNan(double value);
  // YES for a value that is NOT finite (NaN, +inf, -inf), whatever the name says.
  static bool isFinite(double value);
  static bool errorFloat(double value);
  static bool errorPoint(const platform::Point& p);
  static bool errorSize(const platform::Size& s);
  // Minimum x, minimum y, maximum x, maximum y of the standardised rectangle, in that order.
  static bool errorRect(const platform::Rect& r);
};

// Logs "test NSView version" and "test CALayer version" and installs the guards.
void installVersionGuards();
// The guards themselves: a rectangle holding NaN or an infinity is dropped with one log line.
void real_setFrame(platform::View& view, const platform::Rect& r);
void real_setBounds(platform::View& view, const platform::Rect& r);
void real_setFrame(platform::Layer& layer, const platform::Rect& r);
void real_setBounds(platform::Layer& layer, const platform::Rect& r);

namespace VersionPrivate {

// nil for the accessors: an invalid QVariant, a null pointer or a null QString.
template <class T>
bool isNil(const T& value) {
  if constexpr (std::is_pointer_v<T>) {
    return value == nullptr;
  } else if constexpr (std::is_same_v<T, QVariant>) {
    return !value.isValid();
  } else if constexpr (std::is_same_v<T, QString>) {
    return value.isNull();
  } else {
    return false;
  }
}

// Indexes are compared unsigned; out of range answers nil (the value type's empty value).
template <class T>
T add_firstObject(const QList<T>& list) {
  return list.isEmpty() ? T{} : list.first();
}
template <class T>
T add_objectAtIndex(const QList<T>& list, quint64 index) {
  return index < static_cast<quint64>(list.size()) ? list.at(static_cast<qsizetype>(index)) : T{};
}
template <class T>
void add_addObject(QList<T>& list, const T& object) {
  if (!isNil(object)) list.append(object);
}
template <class T>
void add_removeObjectAtIndex(QList<T>& list, quint64 index) {
  if (index < static_cast<quint64>(list.size())) list.removeAt(static_cast<qsizetype>(index));
}
template <class T>
void add_insertObject(QList<T>& list, const T& object, quint64 index) {
  if (isNil(object)) return;
  if (index < static_cast<quint64>(list.size())) {
    list.insert(static_cast<qsizetype>(index), object);
  } else {
    add_addObject(list, object);
  }
}
template <class T>
void add_replaceObjectAtIndex(QList<T>& list, quint64 index, const T& object) {
  if (index < static_cast<quint64>(list.size()) && !isNil(object)) list.replace(static_cast<qsizetype>(index), object);
}
template <class T>
void add_removeFirstObject(QList<T>& list) {
  if (!list.isEmpty()) list.removeFirst();
}
template <class T>
void add_removeLastObject(QList<T>& list) {
  if (!list.isEmpty()) list.removeLast();
}

// Maps: a nil object never removes an entry; a nil key does nothing.
inline void add_setObject(QVariantMap& map, const QVariant& object, const QString& key) {
  if (!key.isNull() && object.isValid()) map.insert(key, object);
}
inline void add_removeObjectForKey(QVariantMap& map, const QString& key) {
  if (!key.isNull()) map.remove(key);
}
inline void add_setObjectForKeyedSubscript(QVariantMap& map, const QVariant& object, const QString& key) {
  add_setObject(map, object, key);
}

}  // namespace VersionPrivate
