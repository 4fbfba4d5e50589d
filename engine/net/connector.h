// Connectors make connections and acceptors take them; both report through
// IAcceptorConnectorSink::OnConnectIndication, a connector exactly once per AsyncConnect
// (none after CancelConnect). The transport handed to the sink carries no reference for it:
// a sink that keeps the transport takes its own. Sinks are raw pointers, never owned.
#pragma once

#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/reference_control.h"

class CNetAddress;
class CTimeValueWrapper;
class ITransport;

// Connection-type bits: the low half names the base connection, the high half (CT_ATTR_MASK)
// holds attributes that the TP manager reads.
typedef unsigned int ConnType;
enum : unsigned int {
  CT_TCP = 1,
  CT_UDP = 2,
  CT_PROXY = 32,           // TCP through the configured HTTP or SOCKS proxy
  CT_PROXY_THEN_TCP = 33,  // through the proxy first, then direct TCP
  CT_ATTR_MASK = 0xFFFF0000u,
  CT_ATTR_TP = 0x10000,       // TP over the connection
  CT_ATTR_TP_RUDP = 0x40000,  // TP over reliable UDP
};

// 0: a user outside the network threads gets thread-proxy transports and its results on its
// own thread; any other value hands over the network transports on the network thread.
typedef int ThreadStrategy;
enum : int { TS_USER_THREAD = 0, TS_NETWORK_THREAD = 1 };

class IAcceptorConnectorId : public IReferenceControl {
 public:
  virtual ~IAcceptorConnectorId() = default;
  // 1 for every connector, 0 for every acceptor.
  virtual int IsConnector() const = 0;
};

class IAcceptorConnectorSink {
 public:
  // result 0: transport is the new connection; otherwise transport is null.
  virtual void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) = 0;
  virtual ~IAcceptorConnectorSink() = default;
};

class IConnector : public IAcceptorConnectorId {
 public:
  // Starts one attempt and returns at once. timeout and local may be null; text is handed on
  // to the layer the connector builds.
  virtual void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer, CTimeValueWrapper* timeout,
                            const std::string& text, CNetAddress* local) = 0;
  // Abandons the attempt; the sink hears nothing after it.
  virtual void CancelConnect() = 0;
};

class IDetectionConnector : public IConnector {
 public:
  virtual int AddConnection(unsigned int type, const CNetAddress& peer, CTimeValueWrapper* delay) = 0;
  virtual void StartDetectionConnect(IAcceptorConnectorSink* sink, CTimeValueWrapper* timeout,
                                     const std::string& text) = 0;
};

class IAcceptor : public IAcceptorConnectorId {
 public:
  // Listens and reports every accepted connection to sink.
  virtual int StartListen(IAcceptorConnectorSink* sink, const CNetAddress& address) = 0;
  virtual int StopListen(int reason) = 0;
};

// The socket-level worker behind a connector front; it reports through its owner's own
// OnConnectIndication(int result, ITransport* transport, IInternalConnector* worker).
class IInternalConnector {
 public:
  // 0 when under way, -1 when the attempt cannot start.
  virtual int Connect(const CNetAddress& peer, CNetAddress* local) = 0;
  // Stops the attempt and frees what it holds; no report follows.
  virtual int Close() = 0;
  virtual ~IInternalConnector() = default;
};

// Makes the connectors of a ConnType; the TP manager is the engine's one factory.
class IConnectorFactory {
 public:
  virtual int Connect(unsigned int type, IConnector*& out, ThreadStrategy strategy) = 0;

 protected:
  ~IConnectorFactory() = default;
};
