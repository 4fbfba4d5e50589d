/*
 * Turns a text script into settings and a list of steps in order of time, then plays those steps
 * against the meeting as time passes. Parse fills the fields, the two Apply calls hand the untimed
 * ones to the host, server and telephone gateway, and Run is called repeatedly with the elapsed
 * time to carry out what has come due. The gateway must be applied before a hang-up step runs, or
 * that step passes without effect. After a move, steps go to the new host, whichever host Run is
 * given.
 */
#include "tools/test_conference_server/meeting_script.h"

#include <algorithm>
#include <sstream>

namespace corvane_test {
namespace {

// The whole word must be a number within low and high: "12x" fails because stoll stops after two
// characters, and a word without digits or too large for the type makes it throw. value may have
// been changed even when the result is false.
bool Number(const std::string& text, int64_t& value, int64_t low, int64_t high) {
  if (text.empty()) return false;
  size_t used = 0;
  try {
    value = std::stoll(text, &used, 10);
  } catch (...) {
    return false;
  }
  return used == text.size() && value >= low && value <= high;
}

}  // namespace

bool MeetingScript::Parse(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    // Gives false so that a branch can return it directly. Settings read from earlier lines stay
    // in the fields after a failure.
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (words[0] == "log" && words.size() == 1) {
      m_log = true;
    } else if (words[0] == "documents" && words.size() == 1) {
      m_documents = true;
      if (std::find(m_sessions.begin(), m_sessions.end(), uint16{3}) == m_sessions.end()) m_sessions.push_back(3);
    } else if (words[0] == "drop" && words.size() == 2 && words[1] == "handups") {
      m_dropHandUps = true;
    } else if (words.size() == 4 && words[0] == "room" && words[1] == "keys" && words[2] == "from" &&
               words[3] == "anyone") {
      m_roomKeysFromAnyone = true;
    } else if (words[0] == "sessions" && words.size() > 1) {
      for (size_t i = 1; i < words.size(); ++i) {
        int64_t type = 0;
        if (!Number(words[i], type, 0, 200)) return fail("bad session type " + words[i]);
        // A type named twice is kept twice here; Apply skips those the host already has.
        m_sessions.push_back(static_cast<uint16>(type));
      }
    } else if (words[0] == "phone" && words.size() == 3 && words[1] == "service" &&
               (words[2] == "on" || words[2] == "off")) {
      m_phoneService = words[2] == "on";
    } else if (words[0] == "phone" && words.size() >= 3 && words[1] != "service") {
      PhoneGateway::Answer answer;
      int64_t value = 0;
      if (words[2] == "answer" && words.size() == 4 && Number(words[3], value, 0, INT64_C(1) << 40)) {
        answer.kind = PhoneGateway::Answer::kAnswer;
        answer.afterMs = value;
      } else if (words[2] == "busy" && words.size() == 3) {
        answer.kind = PhoneGateway::Answer::kBusy;
      } else if (words[2] == "fail" && words.size() == 4 && Number(words[3], value, 0, 255)) {
        answer.kind = PhoneGateway::Answer::kFail;
        answer.reason = static_cast<int>(value);
      } else if (words[2] == "silent" && words.size() == 3) {
        answer.kind = PhoneGateway::Answer::kSilent;
      } else {
        return fail("bad phone answer");
      }
      // A later line for the same number replaces the earlier answer.
      m_phoneAnswers[words[1]] = answer;
    } else if (words[0] == "at" && words.size() == 5 && words[2] == "phone" && words[3] == "hangup") {
      // Hang-ups and moves are matched before the general form below, which would read the fourth
      // word, here "hangup", as a user ID.
      Step step;
      if (!Number(words[1], step.atMs, 0, INT64_C(1) << 40)) return fail("bad time " + words[1]);
      step.hangup = true;
      step.number = words[4];
      m_steps.push_back(step);
    } else if (words[0] == "at" && words.size() == 3 && words[2] == "move") {
      Step step;
      if (!Number(words[1], step.atMs, 0, INT64_C(1) << 40)) return fail("bad time " + words[1]);
      step.move = true;
      m_steps.push_back(step);
    } else if (words[0] == "at" && words.size() >= 4) {
      Step step;
      if (!Number(words[1], step.atMs, 0, INT64_C(1) << 40)) return fail("bad time " + words[1]);
      int64_t user = 0;
      if (!Number(words[3], user, INT64_MIN, INT64_MAX)) return fail("bad user " + words[3]);
      step.user = user;
      // A drop sets no flag: Run takes a step with none set as a drop.
      if (words[2] == "drop" && words.size() == 4) {
      } else if (words[2] == "reconnect" && (words.size() == 5 || words.size() == 6)) {
        int64_t type = 0;
        if (!Number(words[4], type, 0, 255)) return fail("bad order type " + words[4]);
        step.reconnect = true;
        step.type = static_cast<int>(type);
        if (words.size() == 6) step.name = words[5];
      } else if (words[2] == "role" && words.size() == 5) {
        int64_t role = 0;
        if (!Number(words[4], role, 0, UINT32_MAX)) return fail("bad role " + words[4]);
        step.role = true;
        // A role above INT32_MAX turns negative here, and Run's cast to uint32 restores it:
        // 4294967295 is held as -1.
        step.type = static_cast<int>(role);
      } else {
        return fail("unknown step " + words[2]);
      }
      m_steps.push_back(step);
    } else {
      return fail("unknown command " + words[0]);
    }
  }
  // The sort is stable, so steps with the same time run in the order the script gives them.
  std::stable_sort(m_steps.begin(), m_steps.end(), [](const Step& a, const Step& b) { return a.atMs < b.atMs; });
  return true;
}

void MeetingScript::Apply(MeetingHost& host, CTestConferenceServer& server) const {
  for (uint16 type : m_sessions)
    if (std::find(host.m_sessionTypes.begin(), host.m_sessionTypes.end(), type) == host.m_sessionTypes.end())
      host.m_sessionTypes.push_back(type);
  if (m_log) server.m_log = true;
  if (m_dropHandUps) host.m_dropHandUps = true;
  if (m_roomKeysFromAnyone) host.m_roomKeysFromAnyone = true;
}

// The gateway is kept by pointer, so it must outlive the runs of this script.
void MeetingScript::Apply(PhoneGateway& phone) {
  phone.m_serviceOn = m_phoneService;
  phone.m_answers = m_phoneAnswers;
  m_phone = &phone;
}

int MeetingScript::Run(MeetingHost& host, int64_t elapsedMs) {
  // Only the first call's host is taken; from then on a move step alone changes it.
  if (!m_current) m_current = &host;
  int ran = 0;
  // With steps at 0, 200 and 500, a call at 300 runs two and the next call starts at the third. A
  // step that had no effect is counted as well.
  for (; m_next < m_steps.size() && m_steps[m_next].atMs <= elapsedMs; ++m_next, ++ran) {
    const Step& step = m_steps[m_next];
    if (step.hangup) {
      if (m_phone) m_phone->Hangup(step.number);
    } else if (step.move) {
      if (MeetingHost* next = m_onMove ? m_onMove() : nullptr) m_current = next;
    } else if (step.role) {
      m_current->SetRole(step.user, static_cast<uint32>(step.type));
    } else if (step.reconnect) {
      m_current->SendReconnect(step.user, step.type, step.name);
    } else {
      m_current->DropMember(step.user);
    }
  }
  return ran;
}

bool MeetingScript::BringForward() {
  if (m_next >= m_steps.size()) return false;
  // Only the next step changes, so the order holds and the steps after it keep their times. A
  // second call before Run changes nothing more.
  m_steps[m_next].atMs = 0;
  return true;
}

}  // namespace corvane_test
