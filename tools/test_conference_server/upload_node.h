// UploadNode: the meeting's upload node for the test server. It listens for TP over TCP and speaks
// the engine's upload messages: a start request, data blocks, an end request (and a resume
// request for an upload it holds). It takes an upload only from a present member (the site, user
// and meeting of the request are asked of m_isMember; a resume only from the same site and user),
// a name of at most 255 bytes that is a bare
// file name (no folder part) with one of the ten document and picture extensions, and a declared
// size of at most 100 MiB; anything else gets an error result and nothing is kept. Bytes beyond
// the declared size end the link. An upload is stored under the node's own name ("saveN" and
// the extension) in m_folder, the end is answered once the file is complete on disk, and
// m_onStored then hears of it.
//
// Threads: the engine main thread, as the test server. Ownership: owned by the program or test;
// Stop (or the destructor) closes the links and the listener.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/transport.h"

class CUpLoadPduBase;

namespace corvane_test {

class UploadNode : public IAcceptorConnectorSink, public ITransportSink {
 public:
  static constexpr size_t kMaxNameBytes = 255;
  static constexpr uint64_t kMaxFileSize = 100ull << 20;
  // Results of a refused start (0 is accepted).
  enum Refusal : int { kNotAMember = 1, kBadName = 2, kTooLarge = 3, kUnknownUpload = 4, kIncomplete = 5 };

  struct Stored {
    std::string name;      // the name the uploader gave
    std::string saveName;  // the node's name for it
    std::string path;      // where the bytes are
    int64_t site = 0;
    int64_t user = 0;
    uint64_t size = 0;
  };
  using MemberCheck = std::function<bool(int64_t site, int64_t user, const std::string& meeting)>;

  ~UploadNode() override;

  // Listens on host:port (0: a free one). 0 on success.
  int Start(const std::string& host, uint16_t port);
  void Stop();
  std::string Address() const { return m_host + ":" + std::to_string(m_port); }

  // The lower-case extension (without the dot) of a name the node takes, or empty.
  static std::string AcceptedExtension(const std::string& name);

  MemberCheck m_isMember;
  std::function<void(const Stored&)> m_onStored;
  std::string m_folder = "/tmp";
  std::vector<std::string> m_log;  // "refused <result> <name>", "stored <saveName> <name>"

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override;
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;

 private:
  // One upload as it arrives.
  struct Upload {
    Stored stored;
    uint64_t declared = 0;
    uint64_t received = 0;
    FILE* file = nullptr;
  };
  struct Link {
    CSmartPointer<ITransport> transport;
    std::string saveName;  // the upload it carries
  };
  void OnStart(Link& link, CUpLoadPduBase& pdu);
  void OnResume(Link& link, CUpLoadPduBase& pdu);
  void OnData(Link& link, CUpLoadPduBase& pdu);
  void OnEnd(Link& link, CUpLoadPduBase& pdu);
  void Send(Link& link, CUpLoadPduBase& pdu);
  void Refuse(Link& link, int result, const std::string& name);
  void Close(Link& link);
  Link* Find(ITransport* transport);

  CSmartPointer<IAcceptor> m_acceptor;
  std::string m_host;
  uint16_t m_port = 0;
  int m_uploads = 0;
  std::vector<std::unique_ptr<Link>> m_links;
  std::map<std::string, Upload> m_open;  // by save name, until stored
};

}  // namespace corvane_test
