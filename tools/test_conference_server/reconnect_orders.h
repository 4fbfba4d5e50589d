// Scripts of the conference peer for the ends of a conference: the server's reconnect order
// (143) of each type on the command link, and the loss of a link at a chosen moment.
//
// Threads: engine main thread, like the server. Header only: the scripts are a few lines each.
#pragma once

#include <string>

#include "engine/base/result_codes.h"
#include "engine/pdu/conference_pdu.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

// The types of the order as the client reads them.
enum ReconnectType : int {
  kReconnectSame = 0,        // reconnect, to whichever server the choice gives
  kReconnectOtherIdc = 1,    // move to the named data centre or host
  kReconnectPingInPlace = 2, // ask the load balancer again while staying
  kReconnectNewQuery = 3,    // a new load-balancer query steered by the name
};

// The index of the command link of the last join (the link that sent the last 110); -1: none.
inline int LastCommandLink(const CTestConferenceServer& server) {
  for (auto it = server.m_received.rbegin(); it != server.m_received.rend(); ++it)
    if (it->type == 110) return it->link;
  return -1;
}

// Sends the order on the command link of the last join: 0 or the link's code.
inline int SendReconnectOrder(CTestConferenceServer& server, int type, const std::string& name, int64 userId,
                              uint32 nodeId = 0x400100) {
  const int index = LastCommandLink(server);
  for (auto& link : server.m_links) {
    if (link->Index() != index || !link->IsOpen()) continue;
    CUcUserReconnectNotify order(server.m_svrNodeId, nodeId, userId, type, name);
    return link->Send(order);
  }
  return RV_ERROR_WRONG_STATE;
}

// Drops the link of the given index (0 the command link, 1 the data link) when it is open.
inline bool DropLink(CTestConferenceServer& server, int index) {
  for (auto& link : server.m_links) {
    if (link->Index() == index && link->IsOpen()) {
      link->Drop();
      return true;
    }
  }
  return false;
}

}  // namespace corvane_test
