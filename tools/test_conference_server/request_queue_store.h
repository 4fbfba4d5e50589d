// The scripted peer's request queues: the room-module messages a client sends inside the room
// app data 3010 are decoded with the project's codecs and answered as a queue server would.
// 11 creates the queues and announces them (12); 30 answers with the queue (31); 34 adds an
// entry (33, a 53 notice for another user's entry, a publication 32); 35, 36 and 37 cancel
// (37 with a 54 notice); 38 and 39 pause and resume the automatic choice of the current entry
// (42, 43); 40 and 46 choose it by hand (44); 41 clears it with a current-remove notice 50 that
// the entry's user confirms (51); 45 moves an entry to the head (52). Each publication lists the
// queue with its current entry. Every received request is written out as text.
//
// The server chooses the current entry itself, from the head of the queue, while the choice is
// not paused and none is current. Entry IDs are "<index>-<n>". A request beyond the limits of a
// queue is refused (33 with 10001), as is an index out of range.
//
// Alone it answers the client of the server's first link; the meeting host gives it m_send, which
// takes each message to its destination (a user, or every member of the room's channel).
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// test owns; the store must outlive the server's use of it.
#pragma once

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "engine/pdu/room_module_pdu.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class RequestQueueStore {
 public:
  struct Queue {
    CSequenceInfo info;
    std::vector<CSequenceData> entries;
    std::vector<CSequenceData> current;  // none or one
    bool paused = false;
    int nextId = 1;
  };

  // Installs the 3010 handler into server (replacing any); channelAll is the room's common
  // channel, where announcements and publications go.
  void Install(CTestConferenceServer& server, uint32 channelAll);
  // Without a server of its own: messages go out through send (see m_send).
  void Serve(uint32 channelAll, std::function<int(uint32 dst, const std::string& bytes)> send) {
    m_channelAll = channelAll;
    m_send = std::move(send);
  }

  // Sends a room-module message to the client's channel dst inside 3010; 0 or the link's code.
  template <class P>
  int Send(P& module, uint32 dst) {
    CDataPackage body(static_cast<unsigned>(module.GetLength()));
    if (int rv = module.Encode(body)) return rv;
    CUcRoomAppDataBase carrier(m_svrId, dst, body);
    CDataPackage wire(static_cast<unsigned>(carrier.GetLength()));
    if (int rv = carrier.Encode(wire)) return rv;
    if (m_send) return m_send(dst, wire.FlattenPackage());
    if (!m_server || m_server->m_links.empty()) return -1;
    return m_server->m_links.front()->SendBytes(wire.FlattenPackage());
  }
  // Publishes queue index to every user.
  void Publish(int index);
  // Handles the room-module message a 3010 from sender carries: 0, or the code of a message that
  // does not decode (which is also written out).
  int Receive(uint32 sender, CUcRoomAppDataBase& carrier);
  // Announces the queues (12) to dst, as to a user who came after they were made; -1 when there
  // are none.
  int Announce(uint32 dst);

  uint32 m_svrId = 0x10000000;  // the sender of what the store sends
  std::vector<Queue> m_queues;
  // Each received request as "type sender field..." in the order read.
  std::vector<std::string> m_requests;
  std::function<int(uint32 dst, const std::string& bytes)> m_send;

 private:
  void Handle(uint32 sender, CUcRoomModulePduBase& pdu);
  // One function per family of the messages Handle takes (head: the type and the sender, for
  // the request log).
  void CreateQueues(const std::string& head, CUcRoomModulePduBase& pdu);
  void RegisterQueue(const std::string& head, uint32 sender, CUcRoomModulePduBase& pdu);
  void RequestEntry(const std::string& head, uint32 sender, CUcRoomModulePduBase& pdu);
  void CancelOrMoveFirst(const std::string& head, CUcRoomModulePduBase& pdu);
  void ClearPauseOrResume(const std::string& head, uint32 sender, CUcRoomModulePduBase& pdu);
  void CancelUsersEntries(const std::string& head, CUcRoomModulePduBase& pdu);
  void SelectCurrent(const std::string& head, CUcRoomModulePduBase& pdu);
  void UnselectCurrent(const std::string& head, CUcRoomModulePduBase& pdu);
  void ConfirmRemoval(const std::string& head, CUcRoomModulePduBase& pdu);
  void AutoSelect(Queue& q);
  Queue* At(int index);

  CTestConferenceServer* m_server = nullptr;
  uint32 m_channelAll = 0;
};

}  // namespace corvane_test
