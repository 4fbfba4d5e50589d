// The tap family of corvane_engine_client (session_tap.h, started by --tap DIR):
//   tap counts        "<datagrams written> <refused for their size>" of the session capture
#include <string>

#include "tools/meeting_client/engine_client_commands.h"
#include "tools/meeting_client/session_tap.h"

namespace {

std::string Counts(corvane_test::EngineCommandContext& c) {
  std::string what;
  c.args >> what;
  if (what != "counts") return "-1";
  return std::to_string(corvane_test::SessionTapWritten()) + " " +
         std::to_string(corvane_test::SessionTapRefused());
}

const corvane_test::EngineCommandFamily g_family({{"tap", Counts}});

}  // namespace
