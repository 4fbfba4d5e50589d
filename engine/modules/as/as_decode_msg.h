// AsDecodeMsg: one unit of the watching side's work. Stream information (type 0), a frame to
// decode (1) and the quit (100) run on the module's decode thread in posting order; a decoded
// picture (2) runs on the engine main thread, where it reaches the application. The stream
// information travels by value inside its message, so the decode thread never reads what the
// main thread writes.
//
// Threads: made on the main or decode thread, handled on the thread it was posted to, then
// deleted there (the IMsg default). Ownership: the message owns its copies.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/modules/as/as_pdu.h"
#include "engine/thread/msg_queue.h"

class ModuleAs;

class AsDecodeMsg : public IMsg {
 public:
  enum Type { kInfo = 0, kFrame = 1, kPicture = 2, kQuit = 100 };

  // sn 0 takes the next serial number (they start at 1).
  AsDecodeMsg(Type type, ModuleAs* module, int sn = 0);
  ~AsDecodeMsg() override;

  int OnMsgHandled() override;

  Type m_MsgType;
  std::string m_DecData;
  int m_Width = 0;
  int m_Height = 0;
  pdu_as_data m_AsData;
  pdu_as_info m_AsInfo;
  int m_Sn;
  ModuleAs* m_pModule;
  // A queued frame counts in the module's backlog until it is handled or dropped.
  bool m_counted = false;
  // A decoded picture's bytes count in the pictures waiting for the main thread until it is
  // handled; the count outlives the module, which may go first.
  std::shared_ptr<std::atomic<uint64_t>> m_pictureBacklog;
};
