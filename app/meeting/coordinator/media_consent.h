// MediaConsent: the questions put to the local user before the local microphone or camera opens
// other than by the user's own press: another's request, and the local user being made
// presenter. Each question names its cause: a request its requester ("主持人请求…" only when the
// host asked), a new presenter's the role change. One question per device, one shown at a time:
// a request for a device already in an open or waiting question adds none.
// "允许" or "打开" opens the device through the bridge; "拒绝", "暂不打开" or closing the question
// without an answer leaves it closed, and a requester hears of the refusal. An allowed camera that
// would pass the meeting's limit of videos stays closed, and the user is told so. A bound
// telephone line carries the local user's audio: the questions about the microphone then name the
// line, and a yes opens the line, the computer's microphone staying muted.
//
// Owned by QVMeetingDelegate, which forwards the engine's requests and the role change here on its
// delegate queue and shows the question in its alert over the meeting window. Main thread only.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

class QVMeetingDelegate;
class QVMeetingManager;

class MediaConsent {
 public:
  explicit MediaConsent(QVMeetingDelegate& coordinator) : coordinator_(coordinator) {}
  MediaConsent(const MediaConsent&) = delete;
  MediaConsent& operator=(const MediaConsent&) = delete;

  // The question for kind (1 microphone, 3 camera), unless one for it is already open or
  // waiting, or the device is already live.
  void askToOpenMedia(int64_t kind, int64_t requester);
  // The local user became presenter: one question for the devices given that are not live or
  // already in a question ("您已被设为主讲人，是否打开…？"); none when none is left. The devices
  // are held at once, so that the host's requests that come with the grant join this question,
  // which shows with showNext. True when it waits for that.
  bool askAsNewPresenter(bool audio, bool camera);
  // The presenter role went before the answer: the question goes with it, from the screen or
  // from the queue, and opens nothing.
  void withdrawPresenterQuestion();
  // The first waiting question, unless one shows.
  void showNext();

  // The devices named in a text: "麦克风", "摄像头" or "麦克风和摄像头"; with `telephone` the
  // audio is "电话语音".
  static QString devicesText(bool audio, bool camera, bool telephone = false);
  // The texts, for the question's own words and its tests.
  static QString requestText(int64_t kind, int64_t requester, bool telephone = false);
  static QString presenterText(bool audio, bool camera, bool telephone = false);

 private:
  struct Question {
    int64_t kinds = 0;  // bit 1 << kind of each device it asks about; 0 once withdrawn
    int64_t requester = 0;  // 0: the role change, nobody's request
  };
  void ask(const Question& question);
  void show(const Question& question);
  void answered(bool allowed);
  void openCameraWithinLimit(QVMeetingManager& manager);

  QVMeetingDelegate& coordinator_;
  // Bit 1 << kind while that device is in a question open or waiting.
  int64_t mediaAsking_ = 0;
  // The question on the screen, and its words (to take it off again).
  std::optional<Question> shown_;
  QString shownText_;
  std::vector<Question> mediaWaiting_;
};
