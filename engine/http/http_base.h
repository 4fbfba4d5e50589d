// CHttpBase: the lower half shared by the HTTP client and the HTTP server connection. It sits
// between a byte transport below and the HTTP object's user above: holds the request and
// response heads, queues what the transport cannot take yet (the user is held back once
// m_sendBufferLimit bytes wait and told with OnSend), hands each read to the derived parsing
// step, and turns a parsing error or a lost transport into one disconnect report.
//
// The derived object is itself the user's ITransport and passes itself as m_transportId; every
// event raised upwards names it. All calls run on the thread that owns the lower transport's
// events; nothing is locked. The last release deletes the object from a zero-delay timer of the
// releasing thread, so a user may release it inside its own callback.
#pragma once

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_header_mgr.h"
#include "engine/net/transport.h"
#include "engine/thread/reference_control_timer_delete.h"

// A received HTTP message refused by the parser or by the client acting on it.
#define RV_ERROR_HTTP_MESSAGE_REFUSED 10018

class CHttpBase : public ITransportSink, public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper> {
 public:
  static constexpr int kDefaultSendBufferLimit = 0x100000;

  CHttpBase(ITransport* transportId, unsigned char isServerSide);
  ~CHttpBase() override;

  // The lower transport's events.
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;

  virtual void OnResponseFinished() { m_bResponseFinished = true; }
  // The derived class's parsing of one read: 0 done (what is left of data goes to the user),
  // RV_ERROR_WOULD_BLOCK more bytes needed, anything else closes with that code and reports 10018.
  virtual int ParserHttpProtocol_t(CDataPackage& data) = 0;
  // Disconnects and releases the lower transport, forgets the user. The derived classes
  // extend it and call it last.
  virtual int Close_t(int reason);

  int SetContentLength_i(CHttpHeaderMgr& head, CDataPackage* data);
  // 0 taken (sent or queued), RV_ERROR_WOULD_BLOCK held back until OnSend, RV_ERROR_NOT_OPEN without a lower
  // transport.
  int SendData_i(CDataPackage& data);
  int SetOption_i(unsigned int id, void* value);
  int GetOption_i(unsigned int id, void* value);

 protected:
  unsigned char m_isServerSide = 0;
  CHttpRequestHeaderMgr m_requestHead;
  CHttpResponseHeaderMgr m_responseHead;
  ITransport* m_transportId = nullptr;
  ITransportSink* m_sink = nullptr;
  CSmartPointer<ITransport> m_transport;
  bool m_bSendHead = true;
  CDataPackage* m_pendingData = nullptr;
  int m_sendBufferLimit = kDefaultSendBufferLimit;
  bool m_bNoContentLength = false;
  bool m_bPartSend = false;
  bool m_bResponseFinished = false;
  bool m_bSendBlocked = false;
};
