/*
 * Sends bridge lines to the platform log, appending the text after the prefix is formatted so its
 * percent signs stay literal.
 */
#include "app/bridge/bridge_log.h"

#include "app/platform/foundation/log.h"

void bridgeLog(const char* owner, const char* function, int line, const QString& text) {
  platform::log(QString::asprintf("CorvaneSDK: %s::%s [Line %d] ", owner, function, line) + text);
}

void bridgeLogPlain(const QString& text) { platform::log(text); }
