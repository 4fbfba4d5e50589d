// The quick-login answer on arbitrary bytes, parsed as the HTTP operation parses JSON, then read
// as the entry reads it: the text to show and the meeting options. Options stay inside the
// ranges the engine takes, whatever numbers arrive.
#include <cstddef>
#include <cstdint>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

#include "app/entry/qv_meeting_utility.h"
#include "fuzz/app_fuzz_home.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckAnswer(const QVariant& answer) {
  const std::optional<QString> message = QVMeetingUtility::errorMessage(answer);
  Check(message.has_value() == (answer.typeId() == QMetaType::QVariantMap));
  const std::optional<YWExtraInitParam> options = QVMeetingUtility::sharedUtility().paramWithObject(answer);
  Check(options.has_value() == (answer.isValid() && !answer.isNull()));
  if (!options) return;
  // Every quality names one of the table's sizes.
  Check(options->videoMaxWidth >= 176 && options->videoMaxWidth <= 1920);
  Check(options->videoMaxHeight >= 144 && options->videoMaxHeight <= 1080);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  app_fuzz::useOwnHome();
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QJsonParseError parse{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
  if (parse.error != QJsonParseError::NoError || document.isNull()) return 0;
  CheckAnswer(document.toVariant());
  return 0;
}
