/*
 * Races HTTP requests to several data centres and reports the quickest, or a main data centre as
 * the fallback. CheckIDC builds the probes and BeginGet opens a client for each; the transport
 * callbacks update one probe and hand over to CheckFinished, which waits, starts another try or
 * decides. Every decision leaves through GetIDC, which clears the sink before calling it, so at
 * most one result goes out. That can happen inside the constructor, so the sink must be ready by
 * then.
 */
#include "engine/selection/check_idc.h"

#include <random>

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/http/http_manager.h"
#include "engine/thread/assert_as.h"

namespace {

// A fresh number for the cache-busting query, from a generator seeded with the time.
unsigned FreshNumber() {
  // The generator is seeded anew on each call, so the number changes with the second; the tick
  // count that CheckIDC appends gives the finer difference.
  std::minstd_rand generator(static_cast<unsigned>(TimeOfDayMilliseconds() / 1000));
  return static_cast<unsigned>(generator());
}

}  // namespace

CCheckIDC::CCheckIDC(const std::list<CIDCPingInfo>* candidates, const std::string& mainIDC,
                     IIDCCheckResult* sink, WORD threshold, WORD tries)
    : m_pSink(sink) {
  // Zero tries become one, and anything above kMaxTries is cut down to it.
  m_nTryNum = tries == 0 ? 1 : (tries > kMaxTries ? kMaxTries : tries);
  m_threshold = threshold == 0 ? kDefaultThreshold : threshold;
  // Armed before CheckIDC, which may decide at once: GetIDC then cancels the timer, whereas arming
  // it afterwards would leave it running on a finished check.
  m_timer.Schedule(this, CTimeValueWrapper(kCheckLimitMs / 1000, 0), 1);
  // The fallback must exist before CheckIDC runs. A candidate of the same name replaces it there,
  // bringing its own owner bits.
  m_mainIDC = CIDCPingInfo(std::string(), mainIDC, 128);
  CheckIDC(candidates, mainIDC);
}

CCheckIDC::~CCheckIDC() {
  m_timer.Cancel();
  // The clients were given a pointer to this object in AsyncOpen, so they are disconnected before
  // it goes. No result is reported.
  DropProbes();
}

// Reduces a set of bits to one owner. 128 counts only on its own; otherwise the lowest of 1, 2 and
// 4 wins, so 6 gives 2, 129 gives 1 and 8 gives 0.
IPOwner CCheckIDC::OwnerOf(uint16_t bits) {
  if (bits == 128) return static_cast<IPOwner>(128);
  for (uint32 bit : {1u, 2u, 4u})
    if (bits & bit) return static_cast<IPOwner>(bit);
  return static_cast<IPOwner>(0);
}

int CCheckIDC::CheckIDC(const std::list<CIDCPingInfo>* candidates, const std::string& mainIDC) {
  if (!candidates || candidates->empty()) {
    UC_ASSERT_AS(false, "idcping && idcping->size() > 0");
    return RV_ERROR_INVALID_ARG;
  }
  // A lone candidate wins without any request, with time 0.
  if (candidates->size() == 1) {
    GetIDC(candidates->front(), 0);
    return RV_OK;
  }
  for (const CIDCPingInfo& candidate : *candidates) {
    const std::string address =
        candidate.url + "?" + std::to_string(FreshNumber()) + "." + std::to_string(get_tick_count());
    CHttpUrl* url = nullptr;
    if (CHttpManager::Instance()->Url(url, address) != RV_OK || !url) {
      LOG_THIS_WARN(" CCheckIDC::CheckIDC, can't create the url,URL=" << address << ", idcid=" << candidate.name);
      continue;
    }
    CSmartPointer<CHttpUrl> held(url);
    // The smart pointer holds its own reference by now, so the one handed out by Url is given
    // back.
    url->ReleaseReference();
    // The main data centre does not race: it is set aside as the fallback.
    if (!mainIDC.empty() && candidate.name == mainIDC) {
      if (m_bHaveMainIDC) UC_ASSERT_AS(false, "!m_bHaveMainIDC");
      m_mainIDC = candidate;
      m_bHaveMainIDC = true;
      continue;
    }
    CHttpRequestPair probe;
    probe.url = held;
    probe.info = candidate;
    m_probes.push_back(probe);
  }
  // A race needs two probes. With A, B and main M, A and B race; with A and M, M is reported
  // unprobed; with A alone left after a bad address and no main candidate, A is reported.
  if (m_probes.size() >= 2) {
    BeginGet();
  } else if (m_probes.empty() || m_bHaveMainIDC) {
    GetIDC(m_mainIDC, 0);
  } else {
    GetIDC(m_probes.front().info, 0);
  }
  return RV_OK;
}

void CCheckIDC::BeginGet() {
  // From here on m_nTryNum counts the tries still left after this one, which is how CheckFinished
  // reads it.
  --m_nTryNum;
  m_dwBeginPingTime = get_tick_count();
  bool anyFailed = false;
  for (CHttpRequestPair& probe : m_probes) {
    probe.state = ProbeState::kOutstanding;
    probe.stopTime = 0;
    // A client of its own for every try: nothing of the last try's connection carries over.
    IHttpClient* client = nullptr;
    if (CHttpManager::Instance()->Client(client, probe.url.Get(), CHttpManager::FLAG_VIA_PROXY) != RV_OK ||
        !client) {
      probe.state = ProbeState::kFailed;
      anyFailed = true;
      continue;
    }
    probe.client = client;
    client->ReleaseReference();
    if (client->AsyncOpen(this) != RV_OK) {
      Cut(probe);
      anyFailed = true;
    }
  }
  // Waits until the loop is over, because CheckFinished may start the next try or clear the very
  // list being walked.
  if (anyFailed) CheckFinished();
}

// A probe that was cut or has answered has no client any more, so a late callback for it finds
// nothing and gets null.
CCheckIDC::CHttpRequestPair* CCheckIDC::Find(ITransport* transport) {
  for (CHttpRequestPair& probe : m_probes)
    if (probe.client && static_cast<ITransport*>(probe.client.Get()) == transport) return &probe;
  UC_ASSERT_AS(false, "bFound");
  return nullptr;
}

void CCheckIDC::Cut(CHttpRequestPair& probe) {
  if (probe.client) probe.client->Disconnect(0);
  probe.client = nullptr;
  probe.state = ProbeState::kFailed;
}

void CCheckIDC::OnConnect(int result, IHttpClient* client) {
  CHttpRequestPair* probe = Find(client);
  if (probe) {
    CHttpUrl* now = nullptr;
    bool sameScheme = true;
    // If the current address cannot be read, the scheme counts as unchanged and the probe goes on.
    if (result == RV_OK && client->GetUrl(now) == RV_OK && now) {
      // An https probe stays on TLS: a redirect to plain http is not followed.
      sameScheme = now->GetScheme() == probe->url->GetScheme() || probe->url->GetScheme() != CHttpUrl::s_schemeHttps;
      now->ReleaseReference();
    }
    if (result != RV_OK || !sameScheme) {
      if (!sameScheme) LOG_THIS_WARN("CCheckIDC::OnConnect, https probe redirected to http, name=" << probe->info.name);
      Cut(*probe);
    } else {
      CDataPackage empty(0);
      const int rv = client->SendData(empty);
      // A would-block result counts as sent. The probe stays outstanding and a later callback
      // settles it, so CheckFinished is not needed yet.
      if (rv == RV_OK || rv == RV_ERROR_WOULD_BLOCK) return;
      Cut(*probe);
    }
  }
  CheckFinished();
}

// The body is ignored: the first data with status 200 settles the probe, and any other status
// fails it.
void CCheckIDC::OnReceive(CDataPackage&, ITransport* transport) {
  CHttpRequestPair* probe = Find(transport);
  if (probe) {
    int status = 0;
    probe->client->GetResponseStatus(status);
    if (status != 200) {
      LOG_THIS_WARN("CCheckIDC::OnReceive, wrong status=" << status);
      Cut(*probe);
    } else {
      probe->stopTime = get_tick_count();
      probe->client->Disconnect(0);
      probe->client = nullptr;
      probe->state = ProbeState::kAnswered;
      // The first answer wins the try: the others are cut off.
      for (CHttpRequestPair& other : m_probes)
        if (&other != probe && other.state == ProbeState::kOutstanding) Cut(other);
    }
  }
  CheckFinished();
}

void CCheckIDC::OnSend(ITransport*) {}

void CCheckIDC::OnDisconnect(int reason, ITransport* transport) {
  CHttpRequestPair* probe = Find(transport);
  if (probe) {
    LOG_THIS_INFO("CCheckIDC::OnDisconnect, reason=" << reason << ", name=" << probe->info.name);
    Cut(*probe);
  }
  CheckFinished();
}

// Relies on OnReceive cutting the other outstanding probes after an answer: the first probe that
// has not failed then settles what happens next.
void CCheckIDC::CheckFinished() {
  if (m_probes.empty()) return;  // reported already
  for (CHttpRequestPair& probe : m_probes) {
    if (probe.state == ProbeState::kFailed) continue;
    if (probe.state == ProbeState::kOutstanding) return;  // the try is still open
    if (probe.stopTime < m_dwBeginPingTime) UC_ASSERT_AS(false, "rp.m_dwStopTime >= m_dwBeginPingTime");
    const DWORD race = probe.stopTime - m_dwBeginPingTime;
    if (race == 0xFFFFFFFF) break;  // counts as if every probe failed
    // The best time and its data centre carry over between tries: 80 ms and then 50 ms leaves 50
    // with the second winner.
    if (race < m_min) {
      m_min = race;
      m_best = probe.info;
    }
    if (m_nTryNum > 0) {
      BeginGet();
      return;
    }
    // The main data centre is preferred only if the best time is above the threshold. With a
    // threshold of 100, 140 reports the main one with time 140, while 100 still reports the
    // winner.
    if (!m_mainIDC.name.empty() && m_min > m_threshold) {
      GetIDC(m_mainIDC, m_min);
    } else {
      GetIDC(m_best, m_min);
    }
    return;
  }
  if (m_nTryNum > 0) {
    BeginGet();
    return;
  }
  GetIDC(m_mainIDC, 0);
}

// The limit covers all tries together, counted from construction.
void CCheckIDC::OnTimer(CTimerWrapper*) {
  LOG_THIS_WARN("CCheckIDC::OnTimer, no answer in time, probes=" << m_probes.size());
  GetIDC(m_mainIDC, 0);
}

void CCheckIDC::DropProbes() {
  for (CHttpRequestPair& probe : m_probes)
    if (probe.client) probe.client->Disconnect(0);
  // The empty list also tells CheckFinished that the check is over.
  m_probes.clear();
}

void CCheckIDC::GetIDC(const CIDCPingInfo& info, DWORD time) {
  m_timer.Cancel();
  // info may be one of the probes: copied before they go.
  const CIDCPingInfo chosen = info;
  DropProbes();
  IIDCCheckResult* sink = m_pSink;
  // Cleared before the call, so a further GetIDC, even one from inside the sink, reports nothing.
  m_pSink = nullptr;
  if (!sink) return;
  const IPOwner owner = OwnerOf(chosen.ipOwner);
  LOG_THIS_INFO("CCheckIDC::GetIDC, idc=" << chosen.name << ", owner=" << owner << ", time=" << time);
  sink->OnIDCResult(chosen.name, owner, time);
}
