// The bridge's log lines: "CorvaneSDK: <operation> [Line <n>] " and the text, through the
// platform log (standard error). Any thread. A text that would carry a secret (a launch code,
// a key/value start text, a pushed password) is logged as its byte count only.
#pragma once

#include <QtCore/QString>

void bridgeLog(const char* owner, const char* function, int line, const QString& text);
// The line without the prefix.
void bridgeLogPlain(const QString& text);

#define QV_BRIDGE_LOG(...) bridgeLog("QVMeetingManager", __func__, __LINE__, QString::asprintf(__VA_ARGS__))
// The prefix alone.
#define QV_BRIDGE_LOG_EMPTY() bridgeLog("QVMeetingManager", __func__, __LINE__, QString())
