/*
 * Receives files over TP links and writes each to disk while its link sends it. OnReceive decodes
 * a message and hands it by type to a handler. OnStart opens the file and an entry in m_open,
 * OnData appends to it, and OnEnd checks the byte counts, removes the entry and reports the file.
 * Links and uploads are held apart, joined only by the save name in the link, so an upload
 * outlives its connection and OnResume can tie it to another link. Stop discards whatever is still
 * in m_open.
 */
#include "tools/test_conference_server/upload_node.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "engine/base/data_package.h"
#include "engine/net/net_address.h"
#include "engine/tp/tp_mgr.h"
#include "engine/upload/upload_pdu.h"

namespace corvane_test {

namespace {

// A TCP port of host that was free a moment ago; 0 when none could be had.
uint16_t FreeTcpPort(const std::string& host) {
  // Binding to port 0 lets the kernel pick a port, and getsockname reads back which one. The
  // socket is closed before returning so that the listener can bind the same port; a failed bind
  // leaves the result at 0.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = 0;
  uint16_t bound = 0;
  if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) == 1 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    bound = ntohs(a.sin_port);
  }
  close(fd);
  return bound;
}

constexpr const char* kExtensions[] = {"pdf", "doc", "docx", "ppt", "pptx", "txt", "png", "jpg", "jpeg", "bmp"};

}  // namespace

UploadNode::~UploadNode() { Stop(); }

int UploadNode::Start(const std::string& host, uint16_t port) {
  // Makes a second Start begin from a clean state. m_uploads is not reset, so save names go on
  // counting.
  Stop();
  m_host = host;
  m_port = port ? port : FreeTcpPort(host);
  IAcceptor* made = nullptr;
  if (m_port == 0 || CTPMgr::Instance()->Listen(0x10001, made, TS_USER_THREAD, LB_CURRENT_THREAD) != 0 || !made) return -1;
  m_acceptor = made;
  made->ReleaseReference();  // the smart pointer keeps the factory's reference
  CNetAddress address;
  address.SetIpAddrByString(host.c_str());
  address.SetPort(m_port);
  return m_acceptor->StartListen(this, address);
}

void UploadNode::Stop() {
  for (auto& link : m_links) {
    if (link->transport) link->transport->Disconnect(0);
    link->transport = nullptr;
  }
  m_links.clear();
  // Only unfinished uploads are in m_open, so this removes partial files and leaves the stored
  // ones on disk.
  for (auto& [name, upload] : m_open) {
    if (upload.file) std::fclose(upload.file);
    std::remove(upload.stored.path.c_str());
  }
  m_open.clear();
  if (m_acceptor) m_acceptor->StopListen(0);
  m_acceptor = nullptr;
}

std::string UploadNode::AcceptedExtension(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameBytes) return std::string();
  // A bare file name: no folder part, no control bytes, not a dot name.
  for (const char c : name) {
    // The cast matters where char is signed: bytes above 0x7F, as in UTF-8 names, would be
    // negative there and count as control bytes.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return std::string();
  }
  // The last dot decides: "report.PDF" gives "pdf", while "a.pdf." gives an empty extension, which
  // matches nothing in the table.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::string();
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* known : kExtensions) {
    if (ext == known) return ext;
  }
  return std::string();
}

void UploadNode::OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) {
  if (result != 0 || !transport) return;
  // Links are allocated one by one so that a Link reference stays valid when m_links grows.
  auto link = std::make_unique<Link>();
  link->transport = transport;
  transport->OpenWithSink(this);
  m_links.push_back(std::move(link));
}

void UploadNode::OnReceive(CDataPackage& data, ITransport* transport) {
  Link* link = Find(transport);
  std::unique_ptr<CUpLoadPduBase> pdu(CUpLoadPduBase::DecodePackage(data));
  // A link that was closed has no transport, so Find misses it and messages still arriving for it
  // are dropped.
  if (!link) return;
  if (!pdu) {
    m_log.push_back("undecodable message");
    Close(*link);
    return;
  }
  switch (pdu->GetType()) {
    case UPLOAD_REQUEST_EX: OnStart(*link, *pdu); break;
    case UPLOAD_RELOAD_REQUEST_EX: OnResume(*link, *pdu); break;
    case UPLOAD_SEND_DATA: OnData(*link, *pdu); break;
    case UPLOAD_END_REQUEST: OnEnd(*link, *pdu); break;
    default: m_log.push_back("ignored message " + std::to_string(pdu->GetType())); break;
  }
}

void UploadNode::OnStart(Link& link, CUpLoadPduBase& pdu) {
  auto& rq = static_cast<CUpLoadRequestExPdu&>(pdu);
  // Membership is asked first, so a non-member gets kNotAMember whatever the name or size.
  if (!m_isMember || !m_isMember(rq.siteid, rq.userid, rq.confid)) return Refuse(link, kNotAMember, rq.filename);
  const std::string ext = AcceptedExtension(rq.filename);
  if (ext.empty()) return Refuse(link, kBadName, rq.filename);
  if (rq.filesize > kMaxFileSize) return Refuse(link, kTooLarge, rq.filename);
  Upload upload;
  upload.stored.name = rq.filename;
  // The number is taken after the checks, so a start refused by them uses up none.
  upload.stored.saveName = "save" + std::to_string(++m_uploads) + "." + ext;
  upload.stored.path = m_folder + "/" + upload.stored.saveName;
  upload.stored.site = rq.siteid;
  upload.stored.user = rq.userid;
  upload.declared = rq.filesize;
  upload.file = std::fopen(upload.stored.path.c_str(), "wb");
  if (!upload.file) {
    m_log.push_back("cannot write " + upload.stored.path);
    return Refuse(link, kIncomplete, rq.filename);
  }
  // Set before the move below, which empties upload.
  link.saveName = upload.stored.saveName;
  CUpLoadResponsePdu answer(0, link.saveName);
  m_open[link.saveName] = std::move(upload);
  Send(link, answer);
}

void UploadNode::OnResume(Link& link, CUpLoadPduBase& pdu) {
  auto& rq = static_cast<CUploadReloadRequestEx&>(pdu);
  auto found = m_open.find(rq.savefilename);
  // Only the uploader itself goes on with an upload.
  if (found == m_open.end() || found->second.stored.user != rq.userid || found->second.stored.site != rq.siteid) {
    CUploadReloadResponse answer(kUnknownUpload, 0);
    Send(link, answer);
    return;
  }
  link.saveName = rq.savefilename;
  // The answer is the count of bytes already written, where the sender goes on. It fits 32 bits
  // because received never passes declared, at most 104857600.
  CUploadReloadResponse answer(0, static_cast<uint32>(found->second.received));
  Send(link, answer);
}

void UploadNode::OnData(Link& link, CUpLoadPduBase& pdu) {
  auto& d = static_cast<CUploadSendData&>(pdu);
  // The block is matched to its upload by the link alone, so a start or resume must have come
  // first on this link.
  auto found = m_open.find(link.saveName);
  if (found == m_open.end()) {
    m_log.push_back("data without an upload");
    return Close(link);
  }
  Upload& upload = found->second;
  const std::string bytes = d.GetBlock() ? d.GetBlock()->FlattenPackage() : std::string();
  // Checked before writing: with 10 declared and 8 received, a block of 3 makes 11 and closes the
  // link, with the file still at 8 bytes.
  if (upload.received + bytes.size() > upload.declared) {
    m_log.push_back("more than declared " + upload.stored.saveName);
    return Close(link);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), upload.file) != bytes.size()) {
    m_log.push_back("cannot write " + upload.stored.path);
    return Close(link);
  }
  upload.received += bytes.size();
}

void UploadNode::OnEnd(Link& link, CUpLoadPduBase& pdu) {
  auto& rq = static_cast<CUploadEndRequest&>(pdu);
  auto found = m_open.find(rq.savefilename);
  // A link can end only the upload it carries, even if the other name exists.
  if (found == m_open.end() || found->first != link.saveName) {
    CUploadEndResponse answer(kUnknownUpload, "");
    Send(link, answer);
    return;
  }
  Upload& upload = found->second;
  const bool flushed = std::fflush(upload.file) == 0;
  // The declared size, the bytes counted here and the size in the end request must all agree.
  // Otherwise the entry stays open, and further data or another end request can follow.
  if (!flushed || upload.received != upload.declared || rq.filesize != upload.declared) {
    CUploadEndResponse answer(kIncomplete, "");
    Send(link, answer);
    return;
  }
  std::fclose(upload.file);
  upload.file = nullptr;
  upload.stored.size = upload.received;
  // Copied because the erase below destroys upload, and the answer and the callback still need
  // these values.
  const Stored stored = upload.stored;
  m_open.erase(found);
  // Data sent after the end now finds no upload and closes the link.
  link.saveName.clear();
  m_log.push_back("stored " + stored.saveName + " " + stored.name);
  CUploadEndResponse answer(0, stored.saveName);
  Send(link, answer);
  if (m_onStored) m_onStored(stored);
}

void UploadNode::Send(Link& link, CUpLoadPduBase& pdu) {
  if (!link.transport) return;
  CDataPackage pkg(static_cast<unsigned>(pdu.GetEncodeLength()));
  pdu.Encode(pkg);
  link.transport->SendData(pkg);
}

void UploadNode::Refuse(Link& link, int result, const std::string& name) {
  // The tests compare this text exactly, for example "refused 2 z.exe". The link itself stays open
  // after a refusal.
  m_log.push_back("refused " + std::to_string(result) + " " + name);
  CUpLoadResponsePdu answer(result, "");
  Send(link, answer);
}

void UploadNode::Close(Link& link) {
  // The Link object stays in m_links until Stop, so a handler's reference remains valid after this
  // call.
  if (link.transport) link.transport->Disconnect(0);
  link.transport = nullptr;
}

void UploadNode::OnSend(ITransport*) {}

void UploadNode::OnDisconnect(int, ITransport* transport) {
  // The upload is left in m_open with its file open, which is what makes a later resume possible.
  if (Link* link = Find(transport)) link->transport = nullptr;
}

UploadNode::Link* UploadNode::Find(ITransport* transport) {
  for (auto& link : m_links) {
    if (link->transport.Get() == transport) return link.get();
  }
  return nullptr;
}

}  // namespace corvane_test
