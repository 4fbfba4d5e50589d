// Selectors: an operation named by text becomes a Qt invokable method looked up by name (slots
// and Q_INVOKABLE methods, with no argument or one). Main thread or the target's own thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariant>

namespace platform {

// Whether the target has an invokable method of that name ("responds to selector").
bool respondsToSelector(const QObject* target, const char* selector);
// Calls it now with `argument` (converted to the parameter's type, or left out for a method
// without one). False when the target is null, has no such method or the argument cannot be
// converted.
bool performSelector(QObject* target, const char* selector, const QVariant& argument = {});

}  // namespace platform
