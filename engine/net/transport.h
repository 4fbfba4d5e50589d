// ITransport: every byte stream of the engine (TCP, UDP, thread proxy, TP, HTTP, WebSocket) as
// its user sees it; ITransportSink: where a transport reports. A transport is reference counted;
// its sink is a raw pointer that the transport never owns. All sink calls come on the thread
// that owns the transport. Packages handed to OnReceive are valid only during the call.
#pragma once

#include "engine/base/engine_types.h"
#include "engine/base/reference_control.h"

class CDataPackage;
class ITransport;

// The kind of a SendDataByUDP send.
typedef int DataFlag;
enum : int { DF_PLAIN = 0, DF_RELIABLE = 3 };

class ITransportSink {
 public:
  virtual void OnReceive(CDataPackage& data, ITransport* transport) = 0;
  // Queued data has gone out; sending may resume.
  virtual void OnSend(ITransport* transport) = 0;
  virtual void OnDisconnect(int reason, ITransport* transport) = 0;
  virtual ~ITransportSink() = default;
};

class ITransport : public IReferenceControl {
 public:
  virtual ~ITransport() = default;
  // Attaches the receiver of events and starts delivery; 0 on success.
  virtual int OpenWithSink(ITransportSink* sink) = 0;
  virtual ITransportSink* GetSink() const = 0;
  // 0 when all was sent; RV_ERROR_WOULD_BLOCK when the rest is owed and OnSend follows.
  virtual int SendData(CDataPackage& data) = 0;
  // TP over reliable UDP overrides it; every other transport sends plain data.
  virtual int SendDataByUDP(CDataPackage& data, DataFlag, int, unsigned char) { return SendData(data); }
  virtual int SetOption(unsigned int id, void* value) = 0;
  virtual int GetOption(unsigned int id, void* value) = 0;
  // Closes; a local disconnect is never reported back to the sink.
  virtual int Disconnect(int reason) = 0;
};
