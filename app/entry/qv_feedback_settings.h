// The feedback endpoints of a quick-login answer taken into the user defaults, as the shell's
// feedback manager takes them: the answer's "feedbackFileUrl" becomes "feedbackUrl" and its
// "feedbackUrl" becomes "feedbackFileUrl", each only when present, synchronised after each.
// Any thread.
#pragma once

#include <QtCore/QVariantMap>

class QVFeedbackSettings {
 public:
  static void updateFeedbackSettingWithInfo(const QVariantMap& info);
};
