// platform::log: NSLog's stand-in. One line to standard error (where the shell's log redirection
// picks it up); tests may capture the lines instead. Any thread.
#pragma once

#include <QtCore/QString>

#include <functional>

namespace platform {

void log(const QString& line);
// Receives every line instead of standard error while set (nullptr restores it).
void setLogSink(std::function<void(const QString&)> sink);

}  // namespace platform
