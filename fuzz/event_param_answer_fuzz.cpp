// The site's "getEventParam" answer as the launch-link flow reads it: any bytes give usable (a
// user name without a line feed), refused or unreadable, and the answer's "param", which holds
// the meeting's launch parameters, never reaches the log.
#include <cstddef>
#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include "app/entry/qv_base_launcher_helper.h"
#include "app/platform/foundation/log.h"
#include "app/util/xml_reader.h"
#include "fuzz/app_fuzz_home.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

QStringList& logged() {
  static QStringList lines;
  return lines;
}

// The answer's "param" as the reader gives it; empty when the answer's result or reason, which
// are logged, hold the same text.
QString secretParam(const QString& text) {
  QVXMLError error;
  const std::optional<QVariantMap> doc = QVXMLReader::dictionaryForXMLString(text, &error);
  if (!doc) return {};
  const QVariantMap fields = doc->value(QStringLiteral("getEventParamResponse")).toMap();
  const QString param = fields.value(QStringLiteral("param")).toString();
  for (const char* logged : {"result", "reason"}) {
    if (fields.value(QLatin1String(logged)).toString().contains(param)) return {};
  }
  return param;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  app_fuzz::useOwnHome();
  // One flow for the whole run, kept to the end: its destructor logs, after the sink is gone.
  static std::shared_ptr<QVBaseLauncherHelper>* const flow = [] {
    platform::setLogSink([](const QString& line) { logged() << line; });
    return new std::shared_ptr<QVBaseLauncherHelper>(QVBaseLoginEvent::create<QVBaseLauncherHelper>());
  }();
  QVBaseLauncherHelper* const helper = flow->get();
  logged().clear();
  helper->initAllVariable();
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const int result = helper->checkResponseXMLString(text);
  Check(result >= -1 && result <= 1);
  Check(helper->userName().isEmpty() == (result != 1));
  Check(!helper->userName().contains(QLatin1Char('\n')));
  const QString param = secretParam(text);
  if (param.size() >= 8) {
    for (const QString& line : logged()) Check(!line.contains(param));
  }
  return 0;
}
