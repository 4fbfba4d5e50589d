// An upload node of the tests' own, made of the TP acceptor and the upload message classes: it
// keeps every message it reads, stores the data of each upload under the save name it gave,
// and answers by its settings (accept or refuse, resume from what it holds or refuse, end with
// a result). It can drop a link after a given number of data messages. It runs on the engine
// main thread, which the test pumps.
#pragma once

#include <sys/socket.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/transport.h"
#include "engine/selection/tests/tp_loopback.h"
#include "engine/upload/upload_pdu.h"
#include "tests/support/loopback_peer.h"

namespace corvane_test {

class TestUploadNode : public IAcceptorConnectorSink, public ITransportSink {
 public:
  struct Link {
    CSmartPointer<ITransport> transport;
    std::string saveName;  // the upload the link carries
    size_t dataMessages = 0;
    bool open = true;
  };

  ~TestUploadNode() override { Stop(); }

  // port 0: a free one.
  bool Start(uint16_t port = 0) {
    m_port = port ? port : FreeLoopbackPort(SOCK_STREAM);
    return ListenTpOnLoopback(m_acceptor, this, m_port);
  }
  void Stop() {
    for (auto& link : links)
      if (link->open) link->transport->Disconnect(0);
    if (m_acceptor) m_acceptor->StopListen(0);
    m_acceptor = nullptr;
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
  uint16_t Port() const { return m_port; }

  // Sends a message on the newest link.
  void Send(CUpLoadPduBase& pdu) {
    if (links.empty() || !links.back()->open) return;
    CDataPackage pkg(static_cast<unsigned>(pdu.GetEncodeLength()));
    pdu.Encode(pkg);
    links.back()->transport->SendData(pkg);
  }
  void DropNewest() {
    if (links.empty() || !links.back()->open) return;
    links.back()->open = false;
    links.back()->transport->Disconnect(0);
  }
  size_t OpenLinks() const {
    size_t n = 0;
    for (const auto& link : links) n += link->open;
    return n;
  }
  template <class T>
  std::vector<T*> Received() const {
    std::vector<T*> out;
    for (const auto& pdu : messages)
      if (T* t = dynamic_cast<T*>(pdu.get())) out.push_back(t);
    return out;
  }

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result != 0 || !transport) return;
    auto link = std::make_unique<Link>();
    link->transport = transport;
    transport->OpenWithSink(this);
    links.push_back(std::move(link));
  }
  void OnReceive(CDataPackage& data, ITransport* transport) override {
    Link* link = Find(transport);
    std::unique_ptr<CUpLoadPduBase> pdu(CUpLoadPduBase::DecodePackage(data));
    if (!link || !pdu) return;
    switch (pdu->GetType()) {
      case UPLOAD_REQUEST_EX:
        if (autoAnswer) {
          const std::string name = acceptResult == 0 ? "save" + std::to_string(++m_uploads) : "";
          link->saveName = name;
          if (!name.empty()) stored[name].clear();
          CUpLoadResponsePdu answer(acceptResult, name);
          Answer(*link, answer);
        }
        break;
      case UPLOAD_RELOAD_REQUEST_EX: {
        auto* r = static_cast<CUploadReloadRequestEx*>(pdu.get());
        if (autoAnswer) {
          const bool known = stored.count(r->savefilename) != 0;
          if (resumeResult == 0 && known) link->saveName = r->savefilename;
          CUploadReloadResponse answer(known ? resumeResult : 1,
                                       known ? static_cast<uint32>(stored[r->savefilename].size()) : 0);
          Answer(*link, answer);
        }
        break;
      }
      case UPLOAD_SEND_DATA: {
        auto* d = static_cast<CUploadSendData*>(pdu.get());
        dataSizes.push_back(d->GetBlockLength());
        dataBytes += d->GetBlockLength();
        if (keepData && d->GetBlock()) stored[link->saveName] += d->GetBlock()->FlattenPackage();
        if (++link->dataMessages == dropAfterData && dropsLeft > 0) {
          --dropsLeft;
          link->open = false;
          transport->Disconnect(0);
        }
        break;
      }
      case UPLOAD_END_REQUEST:
        if (autoAnswer) {
          CUploadEndResponse answer(endResult, endResult == 0 ? "play/" + link->saveName : "");
          Answer(*link, answer);
        }
        break;
      default:
        break;
    }
    if (keepData || pdu->GetType() != UPLOAD_SEND_DATA) messages.push_back(std::move(pdu));
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport* transport) override {
    if (Link* link = Find(transport)) link->open = false;
  }

  // Settings.
  bool autoAnswer = true;
  int acceptResult = 0;
  int resumeResult = 0;
  int endResult = 0;
  size_t dropAfterData = 0;  // drop a link on its n-th data message (0: never)
  int dropsLeft = 1;
  bool keepData = true;  // false: data is counted, not stored (and not kept in messages)

  // What it saw.
  std::vector<std::unique_ptr<Link>> links;
  std::vector<std::unique_ptr<CUpLoadPduBase>> messages;  // data messages included, in order
  std::vector<unsigned> dataSizes;
  size_t dataBytes = 0;
  std::map<std::string, std::string> stored;  // save name: the bytes received for it

 private:
  Link* Find(ITransport* transport) {
    for (auto& link : links)
      if (link->transport.Get() == transport) return link.get();
    return nullptr;
  }
  void Answer(Link& link, CUpLoadPduBase& pdu) {
    CDataPackage pkg(static_cast<unsigned>(pdu.GetEncodeLength()));
    pdu.Encode(pkg);
    link.transport->SendData(pkg);
  }

  CSmartPointer<IAcceptor> m_acceptor;
  uint16_t m_port = 0;
  int m_uploads = 0;
};

}  // namespace corvane_test
