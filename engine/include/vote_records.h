// Vote and answer records that cross the interface. Groups handed to the application stay
// owned by the vote module and are read during the event only.
#pragma once

#include <string>
#include <vector>

#include "corvane_types.h"

struct CVoteAnwser {
  BYTE bCorrect = 0;
  BYTE bSelected = 0;  // the local user chose it
  int nTotal = 0;      // users who chose it
  std::string strId;
  std::string strContent;
  std::vector<LONGLONG> vecUser;
};

struct CVoteQuestion {
  int nScore = 0;
  int nTotal = 0;  // users who answered
  std::string strId;
  std::string strSubject;
  std::string strText;  // the local user's free-text answer
  std::string strType;  // "single", "multi" or "text"
  std::vector<CVoteAnwser> vecAnswer;
  std::vector<LONGLONG> vecUser;
};

class CVoteComment {
 public:
  virtual ~CVoteComment() = default;
  int nType = 0;
  std::string strFirst;
  std::string strLast;
  std::string strComment;
};

struct CVoteGroup {
  BYTE bForce = 0;
  BYTE bPublished = 0;
  BYTE bResultPublished = 0;
  BYTE bDeadline = 0;
  LONGLONG llOwner = 0;
  BYTE bNoStatistics = 0;
  std::string strId;
  std::string strSubject;
  std::vector<CVoteQuestion> vecQuestion;
  std::vector<LONGLONG> vecUser;
  std::string strRank;
  DWORD nSubmitTotal = 0;
  std::vector<CVoteComment> vecComment;
};

// One submitted answer: one item per chosen option, or the free text of a text question.
struct CVoteResultItem {
  std::string strQuestionId;
  std::string strAnswerId;
  std::string strText;
};
