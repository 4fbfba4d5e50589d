// YWLiveodItem: one media item of the meeting's media list, as the media manager, the media
// tool bar and the bridge keep it. A fresh item plays once from 0 and is stamped with the time
// it was made. A plain value shared through std::shared_ptr; one thread at a time. The bridge
// converts the engine's items into these, so this header sits below it (scripts/layers.txt).
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

#include "app/platform/foundation/clock.h"

class YWLiveodItem {
 public:
  // lodState bits.
  static constexpr int64_t kFailed = 1;
  static constexpr int64_t kStarted = 2;
  static constexpr int64_t kPlaying = 4;
  static constexpr int64_t kPaused = 8;

  YWLiveodItem() : lodReceiveDate(QDateTime::fromMSecsSinceEpoch(platform::Clock::wallUs() / 1000, Qt::UTC)) {}

  int32_t type = 0;  // 1 a local file
  QString strID;
  QString strName;
  QString strUrl;
  uint64_t dwTotalTime = 0;  // milliseconds
  uint64_t dwCurrentTime = 0;
  int64_t nPlayTimes = 1;
  bool bLocalFile = false;
  int64_t lodState = 0;
  int64_t lodLoopState = 0;
  QDateTime lodReceiveDate;
};

using YWLiveodItemPtr = std::shared_ptr<YWLiveodItem>;
