#include "engine/modules/vote/vote_manager.h"

#include <uuid/uuid.h>

#include <algorithm>

std::string CreateUUID() {
  uuid_t raw;
  uuid_generate(raw);
  char text[37];
  uuid_unparse_lower(raw, text);
  return text;
}

namespace {

template <class T>
T* FirstWithId(std::vector<T>& list, const std::string& id) {
  for (T& item : list)
    if (item.strId == id) return &item;
  return nullptr;
}

template <class T>
void EraseFirstWithId(std::vector<T>& list, const std::string& id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const T& item) { return item.strId == id; });
  if (it != list.end()) list.erase(it);
}

bool Lists(const std::vector<LONGLONG>& users, long long user) {
  return std::find(users.begin(), users.end(), user) != users.end();
}

}  // namespace

CVoteGroup* CVoteManager::Query(const std::string& id) const {
  for (CVoteGroup* group : m_groups)
    if (group->strId == id) return group;
  return nullptr;
}

void CVoteManager::Add(CVoteGroup* group) {
  for (CVoteQuestion& question : group->vecQuestion) {
    for (CVoteAnwser& answer : question.vecAnswer)
      if (answer.strId.empty()) answer.strId = CreateUUID();
    if (question.strId.empty()) question.strId = CreateUUID();
  }
  if (group->strId.empty()) group->strId = CreateUUID();
  CVoteGroup* held = Query(group->strId);
  if (!held) {
    m_groups.push_back(new CVoteGroup(*group));
    return;
  }
  const BYTE published = held->bPublished, resultPublished = held->bResultPublished, deadline = held->bDeadline;
  *held = *group;
  held->bPublished = published;
  held->bResultPublished = resultPublished;
  held->bDeadline = deadline;
}

void CVoteManager::Del(const std::string& id) {
  for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
    if ((*it)->strId != id) continue;
    delete *it;
    m_groups.erase(it);
    return;
  }
}

void CVoteManager::Clear() {
  for (CVoteGroup* group : m_groups) delete group;
  m_groups.clear();
}

void CVoteManager::GetAllVoteGroupId(std::vector<std::string>& ids) const {
  for (const CVoteGroup* group : m_groups) ids.push_back(group->strId);
}

void CVoteManager::AddUser(std::vector<LONGLONG>& users, long long user) {
  if (!Lists(users, user)) users.push_back(user);
}
void CVoteManager::AddUser(CVoteAnwser* answer, long long user) {
  if (answer) AddUser(answer->vecUser, user);
}
void CVoteManager::AddUser(CVoteQuestion* question, long long user) {
  if (question) AddUser(question->vecUser, user);
}
void CVoteManager::AddUser(CVoteGroup* group, long long user) {
  if (group) AddUser(group->vecUser, user);
}

CVoteAnwser* CVoteManager::Quest_Add(CVoteQuestion* question, const CVoteAnwser* answer) {
  if (CVoteAnwser* held = FirstWithId(question->vecAnswer, answer->strId)) return held;
  question->vecAnswer.push_back(*answer);
  return &question->vecAnswer.back();
}

CVoteQuestion* CVoteManager::Group_Add(CVoteGroup* group, const CVoteQuestion* question) {
  if (CVoteQuestion* held = FirstWithId(group->vecQuestion, question->strId)) return held;
  group->vecQuestion.push_back(*question);
  return &group->vecQuestion.back();
}

CVoteAnwser* CVoteManager::Quest_Query(CVoteQuestion* question, const std::string& id) {
  return FirstWithId(question->vecAnswer, id);
}

CVoteQuestion* CVoteManager::Group_Query(CVoteGroup* group, const std::string& id) {
  return FirstWithId(group->vecQuestion, id);
}

void CVoteManager::Quest_Del(CVoteQuestion* question, const std::string& id) {
  EraseFirstWithId(question->vecAnswer, id);
}

void CVoteManager::Group_Del(CVoteGroup* group, const std::string& id) {
  EraseFirstWithId(group->vecQuestion, id);
}

bool CVoteManager::Group_IsExistUser(const CVoteGroup* group, long long user) {
  if (group->vecQuestion.empty()) return false;
  if (Lists(group->vecUser, user)) return true;
  for (const CVoteQuestion& question : group->vecQuestion) {
    if (Lists(question.vecUser, user)) return true;
    for (const CVoteAnwser& answer : question.vecAnswer)
      if (Lists(answer.vecUser, user)) return true;
  }
  return false;
}
