// The room's data from other clients and the server, after a join with a host, a presenter, an
// attendee and a web user in the list. Input: a selector byte, a sender byte, then the payload.
// The selector's low three bits pick the path: 0 data to this client (a room record, flag
// 0x0001), 1 an "ems" text (flag 0x4001), 2 channel data, 3 server data, 4 the server's
// broadcast message, 5 the roll-call parameter text, 6 a room record decoded on its own (each
// record that decodes must encode to the bytes it read). The sender byte picks the host, the
// presenter, the attendee, the web user or someone unknown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/room/room_impl.h"
#include "engine/room/room_records.h"
#include "engine/room/tests/room_test_support.h"
#include "engine/thread/thread_manager.h"

namespace {

// A record that decodes from the input writes the same bytes again.
template <class R>
void RoundTrip(const std::string& bytes) {
  CDataPackage in(static_cast<DWORD>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                  static_cast<DWORD>(bytes.size()));
  R record;
  if (!record.decode(in)) return;
  const std::string again = RecordBytes(record);
  if (again.size() > bytes.size() || bytes.compare(0, again.size(), again) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  const std::string payload(reinterpret_cast<const char*>(data) + 2, size - 2);
  const int path = data[0] & 7;
  if (path == 6) {
    RoundTrip<pdu_room_user_ctrl>(payload);
    RoundTrip<pdu_room_user_ctrl2>(payload);
    RoundTrip<pdu_room_query_user_log>(payload);
    RoundTrip<pdu_room_rollcall_result>(payload);
    return 0;
  }
  CThreadManager::Instance();
  corvane_test::FakeMeeting meeting;
  auto facade = corvane_test::FacadeWithoutRoom();
  {
    RoomImpl room(*facade, &meeting);
    corvane_test::JoinAs(*facade, room, 4711, 8);
    const LONGLONG senders[] = {11, 12, 22, 33, 999};
    corvane_test::AddRosterUser(room, 11, "host", 1);
    corvane_test::AddRosterUser(room, 12, "presenter", 2);
    corvane_test::AddRosterUser(room, 22, "attendee", 8);
    corvane_test::AddRosterUser(room, 33, "web user", 8 | 0x10);
    const LONGLONG sender = senders[data[1] % 5];
    const auto* bytes = reinterpret_cast<const BYTE*>(payload.data());
    const auto length = static_cast<DWORD>(payload.size());
    switch (path) {
      case 0:
        room.OnUnicast(0x0001, sender, bytes, length);
        break;
      case 1:
        room.OnUnicast(0x4001, sender, bytes, length);
        break;
      case 2:
        room.OnBroadcast(data[1] & 0x40 ? 0x4001 : 0x0001, sender, 0x3F0, bytes, length);
        break;
      case 3:
        room.OnSvrData(data[1] & 0x40 ? 0x4001 : 0x0001, bytes, length);
        break;
      case 4:
        room.OnBroadMsgEx(payload);
        break;
      default:
        room.OnSetUserData("udk.roll.call.publish.param", payload);
        room.IsRollCalling();
        break;
    }
    facade->SetRoomPort(nullptr);
  }
  return 0;
}
