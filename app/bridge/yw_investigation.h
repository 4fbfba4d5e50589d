// The application's votes ("investigations"), their questions and options, the local user's
// answers and the items of a published answer-card result. YWConverter turns the engine's vote
// records into these and back. Plain values shared through std::shared_ptr; one thread at a
// time. Arrays keep the engine's order.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

class YWInvestigationOption {
 public:
  QString ID;
  QString content;
  bool isCorrectItem = false;
  bool isSelected = false;  // the local user chose it
  uint64_t totalSumOfUsers = 0;
  QList<int64_t> users;
};

class YWInvestigationQuestion {
 public:
  QString ID;
  QString content;
  QString essayAnswer;        // the answer of a text question
  uint64_t questionType = 0;  // 0 single choice, 1 multiple choice, 2 free text
  QList<std::shared_ptr<YWInvestigationOption>> options;
  uint64_t totalSumOfUsers = 0;  // users who answered
  QList<int64_t> users;
  uint64_t score = 0;
};

class YWInvestigation {
 public:
  QString ID;
  int64_t ownerID = 0;
  QString theme;
  bool isForce = false;  // answering is compulsory
  bool isPublished = false;
  bool isResultPublished = false;
  bool hasTerminated = false;
  QList<int64_t> users;  // who submitted
  QList<std::shared_ptr<YWInvestigationQuestion>> questions;
  bool isHaveAnswer = false;  // kept for its owner; no conversion touches it
};

class YWInvestigationMyAnswer {
 public:
  QString questionID;
  QString optionID;     // choice questions
  QString essayAnswer;  // text questions
};

// One item of a published answer-card result; its position is the item's position.
class YWCardAnswerInfo {
 public:
  int32_t choosedNum = 0;
  bool isRigth = false;
};

using YWInvestigationPtr = std::shared_ptr<YWInvestigation>;
using YWInvestigationQuestionPtr = std::shared_ptr<YWInvestigationQuestion>;
using YWInvestigationOptionPtr = std::shared_ptr<YWInvestigationOption>;
using YWInvestigationMyAnswerPtr = std::shared_ptr<YWInvestigationMyAnswer>;
using YWCardAnswerInfoPtr = std::shared_ptr<YWCardAnswerInfo>;
