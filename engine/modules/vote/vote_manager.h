// CVoteManager: the meeting's votes, in the order they arrived, and the record helpers the vote
// module works with. The model owns every group it holds: Add stores a copy, Del and Clear free
// what they remove. Pointers to held groups stay valid until the group is deleted.
//
// Ids the engine makes are random UUIDs in lower-case 36-character text (CreateUUID). Ids are
// compared as exact byte strings everywhere.
//
// Threads: engine main thread only; no locks.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "engine/include/vote_records.h"

// A fresh random UUID, lower case ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx").
std::string CreateUUID();

class CVoteManager {
 public:
  // What the stream encoders are asked to write.
  enum ACTION { ACTION_QUESTION = 1, ACTION_PUBLISH = 2, ACTION_SUBMIT = 3 };

  CVoteManager() = default;
  ~CVoteManager() { Clear(); }
  CVoteManager(const CVoteManager&) = delete;
  CVoteManager& operator=(const CVoteManager&) = delete;

  CVoteGroup* Query(const std::string& id) const;
  // Fills the empty ids of group itself (options, then questions, then the group), then
  // overwrites the held group of that id (keeping its published, result-published and closed
  // flags) or appends a copy.
  void Add(CVoteGroup* group);
  void Del(const std::string& id);
  void Clear();
  void GetAllVoteGroupId(std::vector<std::string>& ids) const;
  const std::list<CVoteGroup*>& Groups() const { return m_groups; }

  // Appends the user unless listed; null is ignored.
  static void AddUser(CVoteAnwser* answer, long long user);
  static void AddUser(CVoteQuestion* question, long long user);
  static void AddUser(CVoteGroup* group, long long user);
  static void AddUser(std::vector<LONGLONG>& users, long long user);

  // The first option (question) with that id, left unchanged, or a copy appended.
  static CVoteAnwser* Quest_Add(CVoteQuestion* question, const CVoteAnwser* answer);
  static CVoteQuestion* Group_Add(CVoteGroup* group, const CVoteQuestion* question);
  static CVoteAnwser* Quest_Query(CVoteQuestion* question, const std::string& id);
  static CVoteQuestion* Group_Query(CVoteGroup* group, const std::string& id);
  static void Quest_Del(CVoteQuestion* question, const std::string& id);
  static void Group_Del(CVoteGroup* group, const std::string& id);
  static void Quest_Clear(CVoteQuestion* question) { question->vecAnswer.clear(); }
  static void Group_Clear(CVoteGroup* group) { group->vecQuestion.clear(); }
  static size_t Group_GetUserCount(const CVoteGroup* group) { return group->vecUser.size(); }
  static size_t Quest_GetUserCount(const CVoteQuestion* question) { return question->vecUser.size(); }
  static size_t Anwser_GetUserCount(const CVoteAnwser* answer) { return answer->vecUser.size(); }
  // False for a group without questions; else whether the user is listed in the group, a
  // question or an option.
  static bool Group_IsExistUser(const CVoteGroup* group, long long user);

 private:
  std::list<CVoteGroup*> m_groups;
};
