// MediaConsent: the question put to the local user before someone else opens the local
// microphone or camera. One question per device, one shown at a time: the other device's waits
// for the answer. "允许" opens the device through the bridge; "拒绝", or closing the question
// without an answer, leaves it closed and tells the requester.
//
// Owned by QVMeetingDelegate, which forwards the engine's requests here on its delegate queue and
// shows the question in its alert over the meeting window. Main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class QVMeetingDelegate;

class MediaConsent {
 public:
  explicit MediaConsent(QVMeetingDelegate& coordinator) : coordinator_(coordinator) {}
  MediaConsent(const MediaConsent&) = delete;
  MediaConsent& operator=(const MediaConsent&) = delete;

  // The question for kind (1 microphone, 3 camera), unless one for it is already open or
  // waiting, or the device is already live.
  void askToOpenMedia(int64_t kind, int64_t requester);

 private:
  void showMediaQuestion(int64_t kind, int64_t requester);
  void answered(int64_t kind, int64_t requester, bool allowed);

  QVMeetingDelegate& coordinator_;
  // Bit 1 << kind while that device's question is open or waiting; the waiting ones, as
  // (kind, requester), while another's shows.
  int64_t mediaAsking_ = 0;
  bool mediaQuestionShown_ = false;
  std::vector<std::pair<int64_t, int64_t>> mediaWaiting_;
};
