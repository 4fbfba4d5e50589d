// The questions-and-answers and lottery family of corvane_engine_client.
//   ask <text>                              QaAddQuestion: its result (1: sent to the server)
//   answer <question ID> <text>             QaAddAnswer
//   qapublish <question ID> <0|1>           QaPublish
//   qapush <question ID> | qadelete <question ID> | qasame <question ID> | qaexist <question ID>
//   lottery begin | lottery end <users> | lottery cancel
// Events:
//   qa join <ready>                         qa settings <push><publish><enable>
//   qa q<state> <id> #<serial> by <owner>:<name> pub<0|1> push<0|1> answers [<id>@<owner>=<text>]...
//      same [<user>]...                     a question event (received data comes on the module's
//                                           task thread, the listing after a registration on the
//                                           main thread; Out writes whole lines from either)
// The room's lottery events are the room family's ("room lottery <type> <users>").
#include <string>

#include "engine/include/corvane.h"
#include "engine/include/qa_event.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/engine_client_commands.h"

namespace {

using corvane_test::EngineCommandContext;
using corvane_test::Out;

class QaLines : public IQaEvent {
 public:
  void OnQaJoinConfirm(int result) override { Out("qa join " + std::to_string(result)); }
  void OnQaSettingUpdate(unsigned char push, unsigned char publish, unsigned char enable) override {
    Out("qa settings " + std::to_string(push) + std::to_string(publish) + std::to_string(enable));
  }
  void OnQaQuestion(CQaQuestion* q, QA_STATE state) override {
    std::string line = "qa q" + std::to_string(state) + " " + q->strId + " #" + std::to_string(q->dwSerial) +
                       " by " + std::to_string(q->llOwnerId) + ":" + q->strOwnerName + " pub" +
                       std::to_string(q->bPublished) + " push" + std::to_string(q->bPushed) + " answers";
    for (const CQaAnswer* a : q->answers)
      line += " " + a->strId + "@" + std::to_string(a->llOwnerId) + "=" + a->strContent;
    line += " same";
    for (LONGLONG user : q->sameQuestionUsers) line += " " + std::to_string(user);
    Out(line);
  }
};

QaLines g_lines;

std::string Rest(EngineCommandContext& c) {
  std::string rest;
  std::getline(c.args >> std::ws, rest);
  return rest;
}

std::string Id(EngineCommandContext& c) {
  std::string id;
  c.args >> id;
  return id;
}

std::string R(BOOL rv) {
  return std::to_string(rv);
}

const corvane_test::EngineCommandFamily g_family(
    {
        {"ask", [](EngineCommandContext& c) { return R(c.routine.QaAddQuestion(Rest(c))); }},
        {"answer",
         [](EngineCommandContext& c) {
           const std::string id = Id(c);
           return R(c.routine.QaAddAnswer(id, Rest(c)));
         }},
        {"qapublish",
         [](EngineCommandContext& c) {
           const std::string id = Id(c);
           int on = 0;
           c.args >> on;
           return R(c.routine.QaPublish(id, on ? 1 : 0));
         }},
        {"qapush", [](EngineCommandContext& c) { return R(c.routine.QaPush2Panelist(Id(c))); }},
        {"qadelete", [](EngineCommandContext& c) { return R(c.routine.QaDeleteQuestion(Id(c))); }},
        {"qasame", [](EngineCommandContext& c) { return R(c.routine.QaAddSameQuestion(Id(c))); }},
        {"qaexist", [](EngineCommandContext& c) { return R(c.routine.QaAskExistQuestion(Id(c))); }},
        {"lottery",
         [](EngineCommandContext& c) {
           const std::string what = Id(c);
           if (what == "begin") return R(c.routine.LotteryBegin());
           if (what == "end") return R(c.routine.LotteryEnd(Rest(c)));
           if (what == "cancel") return R(c.routine.LotteryCancel());
           return std::string("-1");
         }},
    },
    [](IRoutine& routine, bool on) { routine.SetQaEvent(on ? &g_lines : nullptr); });

}  // namespace
