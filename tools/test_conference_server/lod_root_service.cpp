#include "tools/test_conference_server/lod_root_service.h"

#include "engine/base/smart_pointer.h"
#include "engine/pdu/live_on_demand_pdu.h"
#include "engine/pdu/session_pdu.h"

namespace corvane_test {

namespace {

// Each message class has an encoder of its own (the base's writes the type only).
template <class Pdu>
std::string Encoded(const Pdu& pdu) {
  CDataPackage pkg(1024);
  return pdu.Encode(pkg) == 0 ? pkg.FlattenPackage() : std::string();
}

}  // namespace

void LodRootService::Install(CTestConferenceServer& server, MeetingHost& host) {
  m_server = &server;
  m_host = &host;
  CTestConferenceServer::Handler relay = server.HandlerOf(1015);
  server.On(1015, [this, relay](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    auto& d = static_cast<CUcSvrSessAppData&>(pdu);
    if (d.GetDstId() != MeetingHost::SessionRootId(kLodSession) || !m_host->ByLink(link.Index())) {
      if (relay) relay(link, pdu);
      return;
    }
    Answer(d.GetData() ? d.GetData()->FlattenPackage() : std::string());
  });
}

void LodRootService::Answer(const std::string& message) {
  CDataPackage in(static_cast<unsigned>(message.size()), message.data(), CDataPackage::DONT_DELETE,
                  static_cast<unsigned>(message.size()));
  CUcLiveOnDemandBase* raw = nullptr;
  if (CUcLiveOnDemandBase::DecodePdu(in, raw) != 0 || !raw) return;
  CSmartPointer<CUcLiveOnDemandBase> pdu(raw);
  switch (raw->GetType()) {
    case 2020: {
      const auto* file = static_cast<CUcLiveOnDemandLocalFileInfo*>(raw);
      m_requests.push_back("file " + file->GetFileUrl());
      ToSession(Encoded(CUcLiveOnDemandLiveFileRspnEx1(0, uc_live_on_demand_opt_play, file->GetFileUrl(),
                                                       static_cast<unsigned>(file->GetTotalTime()),
                                                       static_cast<unsigned>(file->GetLoopCount()),
                                                       file->GetTimeStamp())));
      break;
    }
    case 2022: {
      const auto* rq = static_cast<CUcLiveOnDemandLiveFile_extension*>(raw);
      const char* names[] = {"play ", "skip ", "stop "};
      const auto op = rq->GetOperation();
      if (op > uc_live_on_demand_opt_stop) return;
      m_requests.push_back(names[op] + rq->GetFileUrl() + " " + std::to_string(rq->GetTimeStamp()));
      if (op == uc_live_on_demand_opt_play)
        ToSession(Encoded(CUcLiveOnDemandLiveFileRspnEx1(0, op, rq->GetFileUrl(), 0,
                                                         static_cast<unsigned>(rq->GetExtenValue()),
                                                         rq->GetTimeStamp())));
      else
        ToSession(Encoded(CUcLiveOnDemandLiveFileRspn(0, op, rq->GetFileUrl(), rq->GetTimeStamp())));
      break;
    }
    case 2007:
      ++m_positions;
      ToSession(message);
      break;
    case 2021:
      m_units.push_back(message);
      break;
    default:
      break;
  }
}

void LodRootService::ToSession(const std::string& bytes) {
  if (bytes.empty()) return;
  for (const auto& [node, member] : m_host->Members()) {
    if (!member.registered || !member.sessions.count(kLodSession) || member.command < 0) continue;
    CDataPackage payload(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(bytes.size()));
    CUcSvrSessAppData data(MeetingHost::SessionRootId(kLodSession), MeetingHost::SessionChannel(kLodSession), 1,
                           payload);
    m_server->m_links[static_cast<size_t>(member.command)]->Send(data);
  }
}

}  // namespace corvane_test
