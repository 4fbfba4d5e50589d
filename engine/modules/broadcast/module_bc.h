// ModuleBC: the meeting module of the broadcast session (type 16). It carries the host's
// lottery commands (start a draw, announce the winners, cancel the draw) to everybody and
// reports received ones through the room as lottery events (IRoomEvent slot 26), and passes on
// the public broadcast messages that arrive on the session as "ems" XML (slot 11).
//
// A process-wide singleton (Singleton<ModuleBC>) that the room makes at the session's
// announcement and deletes when it ends; no state beyond ModuleBase.
//
// Decision beyond the message format, tested: a received lottery command is obeyed only from
// the server (sender 0) or a sender whose room role has bit 1, 2 or 4 (host, presenter,
// panelist); others are dropped with a WARN naming sender and command.
//
// Threads: engine main thread only.
#pragma once

#include <string>

#include "engine/modules/base/module_base.h"

class ModuleBC : public ModuleBase {
 public:
  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* fileBlock) override;
  void OnUnicast(DATAFLAG flag, LONGLONG senderId, const BYTE* data, DWORD length) override;
  void OnBroadcast(DATAFLAG flag, LONGLONG senderId, DWORD channel, const BYTE* data, DWORD length) override;
  // Takes no feature record.
  virtual void SetFeature(void*) {}

  // 1 start, 2 result with the winners, any other type cancels; 1 when the multicast went.
  BOOL Lottery(int type, const std::string& userList);

  void ReceiveData(DATAFLAG flag, LONGLONG senderId, const BYTE* data, DWORD length);

 private:
  void ReceiveXml(const std::string& text);
  void ReceiveLottery(LONGLONG senderId, const BYTE* data, DWORD length);
  void NotifyLottery(unsigned char type, const std::string& userList);
};
