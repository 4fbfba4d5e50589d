// Question and answer records that cross the interface by pointer. The questions module owns
// them; a question owns its answers.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "corvane_types.h"

struct CQaAnswer {
  std::string strId;
  std::string strContent;
  std::string strOwnerName;
  LONGLONG llOwnerId = 0;
  DWORD dwTime = 0;  // seconds since 1970
};

class CQaQuestion {
 public:
  CQaQuestion() = default;
  CQaQuestion(const CQaQuestion&) = delete;
  CQaQuestion& operator=(const CQaQuestion&) = delete;
  ~CQaQuestion() {
    for (CQaAnswer* answer : answers) delete answer;
  }
  // Takes answer (owned from here): every held answer with that id goes, and it comes last.
  void AddAnswer(const std::string& answerId, CQaAnswer* answer) {
    for (auto it = answers.begin(); it != answers.end();) {
      if ((*it)->strId == answerId) {
        delete *it;
        it = answers.erase(it);
      } else {
        ++it;
      }
    }
    answers.push_back(answer);
  }

  std::string strId;
  std::string strContent;
  std::string strOwnerName;
  LONGLONG llOwnerId = 0;
  DWORD dwSerial = 0xFFFFFFFF;  // given by the server; all ones before it has seen the question
  DWORD dwTime = 0;             // seconds since 1970
  BYTE bPublished = 0;
  BYTE bPushed = 0;
  LONGLONG llAssigneeId = 0;
  std::string strAssigneeName;
  DWORD dwReplyPhase = 0;         // 0 none, 1 under way, 2 over
  std::list<CQaAnswer*> answers;  // owned, in arrival order
  std::vector<LONGLONG> sameQuestionUsers;
  BYTE m_bTaggedAudio = 0;  // bit 0 answer by voice, bit 1 voice reply over, bit 2 under way
};
