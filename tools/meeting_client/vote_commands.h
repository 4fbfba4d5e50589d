// The vote, answer-card and first-to-answer commands of the client programs of the multi-engine
// tests, on the engine's IRoutine. Each answers "ok <command> <result>" (export adds the number
// of votes in the text); the events go out through VoteEventText with the prefix the program
// gives.
//
//   vote.add <id> <force> <questions> <options> <subject>   a vote of single-choice questions
//                                                 <id>q<n> with options <id>q<n>a<m> ("A<m>")
//   vote.publish <id> <force> | vote.result <id> | vote.finish <id> | vote.del <id>
//   vote.submit <id> <question> <option> [<question> <option> ...]
//   vote.url <address> | vote.export
//   card.publish <type> <timeout> <options>       options 1..n, texts "opt<n>"
//   card.result <correct option> ... | card.submit <option> ... | card.end
//   round.start <duration> <delay> | round.claim | round.end
//
// Threads: the engine main thread. Header only.
#pragma once

#include <list>
#include <sstream>
#include <string>
#include <utility>

#include "engine/include/routine.h"

namespace corvane_test {

inline CVoteGroup MakeTestVote(const std::string& id, bool force, int questions, int options,
                               const std::string& subject) {
  CVoteGroup g;
  g.strId = id;
  g.bForce = force ? 1 : 0;
  g.strSubject = subject;
  for (int q = 1; q <= questions; ++q) {
    CVoteQuestion question;
    question.strId = id + "q" + std::to_string(q);
    question.strType = "single";
    question.strSubject = "Q" + std::to_string(q);
    for (int a = 1; a <= options; ++a) {
      CVoteAnwser answer;
      answer.strId = question.strId + "a" + std::to_string(a);
      answer.strContent = "A" + std::to_string(a);
      question.vecAnswer.push_back(answer);
    }
    g.vecQuestion.push_back(question);
  }
  return g;
}

template <class T>
std::list<T> RestOf(std::istringstream& in) {
  std::list<T> values;
  for (T v; in >> v;) values.push_back(v);
  return values;
}

// Runs the command when it is one of this family: true with the answer set, else false.
inline bool VoteCommand(IRoutine* routine, const std::string& line, std::string& answer) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  auto done = [&](BOOL result, const std::string& more = std::string()) {
    answer = "ok " + verb + " " + std::to_string(result) + more;
    return true;
  };
  std::string id;
  if (verb == "vote.add") {
    int force = 0, questions = 0, options = 0;
    std::string subject;
    in >> id >> force >> questions >> options >> std::ws;
    std::getline(in, subject);
    CVoteGroup g = MakeTestVote(id, force != 0, questions, options, subject);
    return done(routine->VoteAdd(&g));
  }
  if (verb == "vote.publish") {
    int force = 0;
    in >> id >> force;
    return done(routine->VotePublish(id, force));
  }
  if (verb == "vote.result") return in >> id, done(routine->VotePublishResult(id));
  if (verb == "vote.finish") return in >> id, done(routine->VoteDeadline(id));
  if (verb == "vote.del") return in >> id, done(routine->VoteDel(id));
  if (verb == "vote.submit") {
    in >> id;
    std::list<CVoteResultItem> items;
    for (std::string q, a; in >> q >> a;) items.push_back({q, a, ""});
    return done(routine->VoteSubmit(id, items));
  }
  if (verb == "vote.url") return in >> id, done(routine->VoteAddThirdUrl(id));
  if (verb == "vote.export") {
    std::string text;
    const BOOL rv = routine->VoteExport(text);
    size_t votes = 0;
    for (size_t at = 0; (at = text.find("<module ", at)) != std::string::npos; ++at) ++votes;
    return done(rv, " " + std::to_string(votes));
  }
  if (verb == "card.publish") {
    int type = 0, timeout = 0, options = 0;
    in >> type >> timeout >> options;
    std::list<std::pair<int, std::string>> items;
    for (int i = 1; i <= options; ++i) items.emplace_back(i, "opt" + std::to_string(i));
    return done(routine->CardPublish(type, items, timeout));
  }
  if (verb == "card.result") return done(routine->CardPublishResult(RestOf<int>(in)));
  if (verb == "card.submit") return done(routine->CardSubmit(RestOf<int>(in)));
  if (verb == "card.end") return done(routine->CardEnd());
  if (verb == "round.start") {
    int duration = 0, delay = 0;
    in >> duration >> delay;
    return done(routine->VieToAnswerFirstStart(duration, delay));
  }
  if (verb == "round.claim") return done(routine->VieToAnswerFirstSubmit());
  if (verb == "round.end") return done(routine->VieToAnswerFirstEnd());
  return false;
}

}  // namespace corvane_test
