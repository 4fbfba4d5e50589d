// The vote family of corvane_engine_client: votes, answer cards and first-to-answer rounds, with
// the commands of vote_commands.h (each answered with its IRoutine result; vote.export adds the
// number of votes in the text). Events: "vote <event>" as vote_event_text.h writes them, e.g.
//   vote vote.add <optUser> <id> p<published><result><closed> f<force> owner=<id> users=<n> ...
//   vote card.publish <type> <timeout> <n>=<text> ...      vote round.claim <user> <name>
#include <string>

#include "engine/include/corvane.h"
#include "engine/modules/vote/module_vote.h"
#include "engine/sdk/singleton.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/engine_client_commands.h"
#include "tools/meeting_client/vote_commands.h"
#include "tools/meeting_client/vote_event_text.h"

namespace {

corvane_test::VoteEventText g_lines{[](const std::string& line) { corvane_test::Out("vote " + line); }};

// The command word's handler: the rest of its line goes to the vote commands as they are.
corvane_test::EngineCommand Vote(const char* word) {
  return {word, [word](corvane_test::EngineCommandContext& c) {
            std::string rest, answer;
            std::getline(c.args, rest);
            corvane_test::VoteCommand(&c.routine, word + rest, answer);
            const std::string head = std::string("ok ") + word + " ";
            return answer.compare(0, head.size(), head) == 0 ? answer.substr(head.size()) : answer;
          }};
}

const corvane_test::EngineCommandFamily g_family(
    {Vote("vote.add"), Vote("vote.publish"), Vote("vote.result"), Vote("vote.finish"), Vote("vote.del"),
     Vote("vote.submit"), Vote("vote.url"), Vote("vote.export"), Vote("card.publish"), Vote("card.result"),
     Vote("card.submit"), Vote("card.end"), Vote("round.start"), Vote("round.claim"), Vote("round.end")},
    [](IRoutine& routine, bool on) { routine.SetVoteEvent(on ? &g_lines : nullptr); });

// The vote module, for the resource look-ups of the client's core.
const corvane_test::EngineModule g_module(6, []() -> ModuleBase* { return Singleton<ModuleVote>::existing(); });

}  // namespace
