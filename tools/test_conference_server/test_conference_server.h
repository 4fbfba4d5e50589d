// CTestConferenceServer: the scripted conference peer for tests and measurements. A TP acceptor
// that decodes every client message with the project's own codecs and answers from a table of
// handlers keyed by message type: join 110 -> 111 (root time, fail-over token, the conference
// channel), bind 119 -> 120, channel join 20210 -> 20211, leave 112 -> 113, time sync 125 ->
// 126. A test replaces a handler, silences a type, drops the link that sends a type, or stops
// accepting after a number of connections. It listens on a given address (127.0.0.2 by default),
// never on the local server's text "127.0.0.1", for TP over TCP and TP over reliable UDP on the
// same port number, so a client reaches it over either as its connection type chooses.
//
// It can keep a log of every message in and out (off by default), end the link of a client whose
// bytes do not decode (off by default), tell a listener when a link closes, and take local links
// without a socket whose bytes are kept (for fuzzing and for tests of the server's own logic).
//
// Threads: created, started, scripted and pumped on the engine main thread; its connections are
// thread proxies reporting there. Ownership: it holds its acceptor and every accepted
// connection; handlers are the test's.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/pdu/pdu_records.h"
#include "engine/pdu/uc_pdu_base.h"

namespace corvane_test {

// A resource as the server hands it out: a number under a description, with no owner.
CUCResource ServerResource(uint16 type, const std::string& desc, uint32 value);

class CTestConferenceServer : public IAcceptorConnectorSink {
 public:
  // One accepted connection (the command link is usually the first, the data link the second).
  class Link : public ITransportSink {
   public:
    // transport null: a local link, whose sent messages are kept in m_sent.
    Link(CTestConferenceServer* server, ITransport* transport, int index, bool udp = false);
    ~Link() override;
    void OnReceive(CDataPackage& data, ITransport*) override;
    // The link can take more: what waited goes out, in order.
    void OnSend(ITransport*) override;
    void OnDisconnect(int reason, ITransport*) override;
    // Sends raw bytes as one TP message; 0 or the transport's code.
    int SendBytes(const std::string& bytes);
    template <class P>
    int Send(P& pdu) {
      CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
      int rv = pdu.Encode(pkg);
      return rv ? rv : SendBytes(pkg.FlattenPackage());
    }
    void Drop();
    bool IsOpen() const { return m_open; }
    int Index() const { return m_index; }
    // Accepted over reliable UDP (else over TCP, or a local link).
    bool IsUdp() const { return m_udp; }

    uint32 m_room = 0;                // the room its client registered in, for the log
    std::vector<std::string> m_sent;  // a local link's messages, in order
    size_t Waiting() const { return m_waiting.size(); }

   private:
    void Closed();
    int Put(const std::string& bytes);

    std::deque<std::string> m_waiting;  // messages a full link has not taken yet

    CTestConferenceServer* m_server = nullptr;
    CSmartPointer<ITransport> m_transport;
    int m_index = 0;
    bool m_open = false;
    bool m_udp = false;
  };

  // One message of the log: its direction, link, type, the room of the link, the sender and the
  // destination (a channel or a user) as the message's header gives them, and its size; or, with
  // type 0, an event of the link in note ("bad input", "closed", "refused 224").
  struct LogRecord {
    bool out = false;
    int link = 0;
    uint16 type = 0;
    uint32 room = 0;
    uint32 sender = 0;
    uint32 channel = 0;
    size_t size = 0;
    std::string note;
  };
  // "in link=1 type=226 room=4194816 channel=1008 sender=4194581 size=21", or
  // "event link=1 bad input".
  static std::string Text(const LogRecord& record);

  using Handler = std::function<void(Link&, CUcPduBase&)>;

  struct Received {
    uint16 type;
    int link;
  };

  CTestConferenceServer();
  ~CTestConferenceServer() override;

  // Listens for TP over TCP and over reliable UDP on host:port (port 0: one free for both). 0 or
  // the failure code; on a failure it listens for neither.
  int Start(const std::string& host = "127.0.0.2", uint16 port = 0);
  void Stop();
  uint16 Port() const { return m_port; }
  const std::string& Host() const { return m_host; }
  // "host:port", the text a client is given as its server.
  std::string Address() const { return m_host + ":" + std::to_string(m_port); }

  // The script.
  void On(uint16 type, Handler handler) { m_handlers[type] = std::move(handler); }
  void Silence(uint16 type) { m_handlers[type] = nullptr; }
  // The handler of a type (null when none), for a script that wraps another.
  Handler HandlerOf(uint16 type) const {
    auto it = m_handlers.find(type);
    return it == m_handlers.end() ? nullptr : it->second;
  }
  // The link that sends a message of this type is closed instead of answered.
  void DropOn(uint16 type);
  // Stops listening once this many connections were accepted (later connects are refused).
  void SetAcceptLimit(int n) { m_acceptLimit = n; }
  void DropAll();

  // Answers of the default script, changeable before the message arrives.
  int m_joinResult = 0;
  int m_bindResult = 0;
  uint32 m_nodeId = 0x400100;
  uint32 m_svrNodeId = 0x10000000;
  uint32 m_rootSvrId = 0x10000000;
  uint32 m_defRoomId = 0x400200;
  uint32 m_confChannel = 1;
  uint32 m_rootTime = 123456;
  uint32 m_token = 777;
  // The UDP addresses the join answer names for the data link ("host:port"; none: TCP only).
  std::vector<std::string> m_joinUdp;

  // What arrived: every decoded message's type and link, messages that failed to decode, and
  // the last join request's password and flags as the server read them.
  std::vector<Received> m_received;
  int m_undecodable = 0;
  std::string m_lastJoinPassword;
  uint32 m_lastJoinFlag = 0;
  int m_accepted = 0;
  int m_acceptedUdp = 0;  // of m_accepted
  int m_disconnects = 0;
  std::vector<std::unique_ptr<Link>> m_links;

  size_t Count(uint16 type) const;

  // The log. With m_logSink set every record also goes there as it is made.
  bool m_log = false;
  std::vector<LogRecord> m_logRecords;
  std::function<void(const LogRecord&)> m_logSink;
  void LogEvent(const Link& link, const std::string& note);
  // End the link that sends bytes that do not decode.
  bool m_dropBadInput = false;
  // Called once when a link closes, by its peer or by the server.
  std::function<void(Link&)> m_onClosed;

  // A link without a socket, and the bytes of one message arriving on it (or on any link).
  Link& AddLocalLink();
  void Feed(Link& link, const std::string& bytes);
  // The message being dispatched, as it arrived (valid inside a handler).
  const std::string& CurrentBytes() const { return m_current ? *m_current : m_none; }

  // IAcceptorConnectorSink
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override;

 private:
  friend class Link;
  void Dispatch(Link& link, CUcPduBase& pdu);
  void Receive(Link& link, std::string bytes);
  void Log(bool out, const Link& link, const std::string& bytes);
  void InstallDefaultScript();

  const std::string* m_current = nullptr;
  std::string m_none;

  int Listen(unsigned int type, IAcceptor*& acceptor, uint16 port);

  IAcceptor* m_acceptor = nullptr;     // TP over TCP
  IAcceptor* m_udpAcceptor = nullptr;  // TP over reliable UDP
  std::string m_host;
  uint16 m_port = 0;
  int m_acceptLimit = -1;
  std::map<uint16, Handler> m_handlers;
};

}  // namespace corvane_test
