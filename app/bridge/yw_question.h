// YWQuestion and YWAnswer: one question of the meeting's questions and answers with its
// answers, as a snapshot made by YWConverter::convertFromQuestion for one event. Plain values
// shared through std::shared_ptr; they hold nothing of the engine. One thread at a time.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class YWAnswer {
 public:
  QString answerID;
  int64_t ownerID = 0;
  QString ownerName;
  uint64_t answerTime = 0;  // seconds since 1970
  QString answerContent;
};

using YWAnswerPtr = std::shared_ptr<YWAnswer>;

class YWQuestion {
 public:
  QString questionID;  // handed back to the question commands
  QString questionContent;
  int64_t ownerID = 0;
  QString ownerName;
  uint64_t questionTime = 0;  // seconds since 1970
  QList<YWAnswerPtr> answers;  // in the engine's order
  bool isPublished = false;
  bool isAssignedToPanelist = false;  // pushed to the panelists
  // Nothing fills or reads these two; the engine keeps them in its voice-flag bits.
  bool isNowReplyingByVoice = false;
  bool isRepliedByVoice = false;
};

using YWQuestionPtr = std::shared_ptr<YWQuestion>;
