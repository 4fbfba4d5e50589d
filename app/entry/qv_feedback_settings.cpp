#include "app/entry/qv_feedback_settings.h"

#include "app/platform/foundation/user_defaults.h"

void QVFeedbackSettings::updateFeedbackSettingWithInfo(const QVariantMap& info) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  // The two names cross over: the service and the client named them the other way round.
  for (const auto& [from, to] : {std::pair{"feedbackFileUrl", "feedbackUrl"}, std::pair{"feedbackUrl", "feedbackFileUrl"}}) {
    const QVariant value = info.value(QLatin1String(from));
    if (!value.isValid() || value.isNull()) continue;
    defaults.setObject(value.toString(), QLatin1String(to));
    defaults.synchronize();
  }
}
