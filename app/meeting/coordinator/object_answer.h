// What an object answers for a name: its property of that name, else its invokable method of
// that name without arguments, when either gives a pointer to a QObject. Lets the coordinator
// reach views and controllers of the folders above it without compiling against them.
#pragma once

#include <QtCore/QObject>

// nullptr when the object is nullptr, has neither, or answers nullptr.
QObject* objectAnswerOf(QObject* object, const char* name);
