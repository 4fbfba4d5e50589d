// Roster notices of the scripted peer's room sent when the test says so: users arriving,
// changing and leaving after the join (the join's roster comes from RoomScript).
//
// Threads: the engine main thread, as the server.
#pragma once

#include <vector>

#include "engine/pdu/pdu_records.h"
#include "tools/test_conference_server/room_script.h"

namespace corvane_test {

// One roster notice with the batch, in order, on the room's common channel; 0 or the link's code.
int SendRoster(RoomScript& script, const std::vector<CUCRosterUpdate>& batch);

// A roster entry: kind 0 arrived, 1 left, 2 changed; node is the user's conference node.
CUCRosterUpdate RosterEntry(uint32 kind, uint32 node, int64 globalId, const std::string& name, uint32 role = 8);

}  // namespace corvane_test
