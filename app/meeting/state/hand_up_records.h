// The records of raised hands: QVContactHandUpItem, one listed hand in the order of the first
// raise; QVHandUpInfo, the latest raise with the participant's session for the hand-up notices.
// Dates are seconds since 2001-01-01 (platform::Clock). Plain values, shared; main thread.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <memory>

#include "app/meeting/state/qv_user_session.h"

struct QVContactHandUpItem {
  int64_t userID = 0;
  double userCallDate = 0;
  QString userExtraData;
};

struct QVHandUpInfo {
  int64_t userID = 0;
  QVUserSessionPtr userSession;
  QString extraData;
  double date = 0;
};

using QVContactHandUpItemPtr = std::shared_ptr<QVContactHandUpItem>;
using QVHandUpInfoPtr = std::shared_ptr<QVHandUpInfo>;
