// CFakeSvr: the in-process local server that stands for the conference server when the server
// address is "127.0.0.1". It is one link of CArmNet: it takes the conference commands sent on
// it and answers them from a 500 ms timer with real encoded conference messages, handed to
// CArmNet as data received on the command link. Data meant for other participants is dropped;
// messages flagged for loop-back come back to the sender. The one participant is its own
// roster: a room's roster request is answered with the user that registered in it.
//
// Threads: engine main thread only; SendData only queues, the timer does all the work, so an
// answer never re-enters the caller of SendData. Ownership: CArmNet holds the one reference;
// the server owns its queued copies and its resources, never m_pNet.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "engine/conference/arm_transport_interface.h"
#include "engine/pdu/pdu_records.h"
#include "engine/thread/timer_wrapper.h"

class CArmNet;
class CUcPduBase;

namespace local_server {

// The file-handle application carried in session app data: the module header (u8 header byte,
// u16 type 517) and a u32 token, little-endian. In a namespace of its own: the document module's
// record of the same name has another layout, and one name for both let the linker call the
// one's decode on the other's object.
struct pdu_pd_apply {
  static constexpr uint16 kType = 517;
  static constexpr unsigned kLength = 7;
  uint8 m_byHeader = 1;
  uint16 m_wType = kType;
  uint32 m_dwToken = 0;
  // 1 when the stream reported no error.
  int decode(CDataPackage& pkg);
  int encode(CDataPackage& pkg) const;
};

}  // namespace local_server

class CFakeSvr : public IArmTransport, public CTimerWrapperSink {
 public:
  static constexpr unsigned kTickMs = 500;

  CFakeSvr(CArmNet* pNet, uint8 bCmd, uint8);
  ~CFakeSvr() override;

  int Connect(const CNetAddress& addr, const std::string& strOtherAddress) override;
  int SendData(CDataPackage& pkg, uint16 wFlag) override;
  void OnTimer(CTimerWrapper* timer) override;

 private:
  using ResourceList = std::list<std::unique_ptr<CUCResource>>;

  uint32 NextChannel() { return m_dwChannelSeq++ % 1024; }
  uint32 NextRoom() { return ((m_dwRoomSeq++ * 256) & 0x3FFF00) | 0x400000; }
  uint32 NextNode() { return (m_dwNodeSeq++ & 0xFF) | 0x400100; }
  static std::unique_ptr<CUCResource> Channel(const std::string& name, uint32 number);
  static std::vector<CUCResource*> Pointers(const ResourceList& list);
  void AddDefaultRoomChannels();

  // One request: 0 goes on with the queue, anything else ends the tick.
  int Handle(CUcPduBase& pdu);
  int HandleJoin();
  int HandleLeave(CUcPduBase& pdu);
  int HandleCreateRoom(CUcPduBase& pdu);
  int HandleDestroyRoom(CUcPduBase& pdu);
  int HandleRegisterRoom(CUcPduBase& pdu);
  int HandleRosterApply(CUcPduBase& pdu);
  int HandleRoomUpdate(CUcPduBase& pdu);
  int HandleCreateSession(CUcPduBase& pdu);
  int HandleCloseSession(CUcPduBase& pdu);
  int HandleRegisterSession(CUcPduBase& pdu);
  int HandleSessionAppData(CUcPduBase& pdu);
  int HandleSessionUpdate(CUcPduBase& pdu);
  // Encodes an answer and hands it to the owner as received on the command link.
  template <class P>
  void Answer(P& pdu);
  void Deliver(CDataPackage& pkg);
  // Whether CArmNet still holds this server (it may drop it from inside an answer).
  bool Held() const { return GetReference() > 1; }

  CArmNet* m_pNet = nullptr;
  std::list<CDataPackage*> m_rqstQueue;
  std::list<CDataPackage*> m_echoQueue;
  uint8 m_bReady = 0;
  uint8 m_bCmd = 0;
  CTimerWrapper m_timer;
  uint32 m_dwChannelSeq = 1;
  uint32 m_dwRoomSeq = 2;
  uint32 m_dwNodeSeq = 0;
  uint32 m_dwFileHandle = 1;
  ResourceList m_roomReses;
  std::map<uint16, std::unique_ptr<ResourceList>> m_session_reses;
  std::map<uint32, uint16> m_sessionKinds;
  uint8 m_byApplySeq = 0;
  // Per room ID: the user that registered there and the room's all-users channel, which the
  // room takes from the registration answer and on which it reads its roster.
  struct Registration {
    CUCRosterInfo roster;
    uint32 channelAll = 0;
  };
  std::map<uint32, Registration> m_registered;
};
