// CCheckIDC: picks the data centre that answers fastest. Every candidate but the main data
// centre gets one HTTP GET at the same time; the first 200 answer wins the try and cuts the
// others off. After the last try (at most five) the best race time decides, unless it is above
// the threshold, when the main data centre is preferred; the main data centre is also the
// answer when every probe fails or the whole check outlasts 15 s. One report, then it waits to
// be deleted.
//
// Threads: made, driven and deleted on one engine thread; its HTTP clients and its timer report
// there. The owner (not the sink's concern) deletes it, also from inside OnIDCResult: nothing of
// the object is touched after the report. Deleting it earlier abandons the check unreported.
#pragma once

#include <list>
#include <string>

#include "engine/base/smart_pointer.h"
#include "engine/http/http_interfaces.h"
#include "engine/http/http_url.h"
#include "engine/selection/idc_ping_info.h"
#include "engine/thread/timer_wrapper.h"

class CCheckIDC : public IHttpClientSink, public CTimerWrapperSink {
 public:
  static constexpr unsigned kCheckLimitMs = 15000;
  static constexpr WORD kDefaultThreshold = 400;
  static constexpr WORD kMaxTries = 5;

  // Starts at once; the sink (not owned) may hear the result before the constructor returns.
  CCheckIDC(const std::list<CIDCPingInfo>* candidates, const std::string& mainIDC, IIDCCheckResult* sink,
            WORD threshold, WORD tries);
  ~CCheckIDC() override;
  CCheckIDC(const CCheckIDC&) = delete;
  CCheckIDC& operator=(const CCheckIDC&) = delete;

  // Builds the probes; 10008 when the list is missing or empty (the timer then ends the check).
  int CheckIDC(const std::list<CIDCPingInfo>* candidates, const std::string& mainIDC);

  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnConnect(int result, IHttpClient* client) override;
  void OnTimer(CTimerWrapper* timer) override;

  // The owner code reported for an entry's owner bits: 128, else the lowest of 1, 2 and 4, else 0.
  static IPOwner OwnerOf(uint16_t bits);

 private:
  enum class ProbeState { kOutstanding, kAnswered, kFailed };
  struct CHttpRequestPair {
    CSmartPointer<IHttpClient> client;
    CSmartPointer<CHttpUrl> url;  // the address as built; a redirect may not leave its scheme
    CIDCPingInfo info;
    ProbeState state = ProbeState::kOutstanding;
    DWORD stopTime = 0;
  };

  void BeginGet();
  CHttpRequestPair* Find(ITransport* transport);
  static void Cut(CHttpRequestPair& probe);
  // Ends the try or the check when the probes say so; the caller touches nothing afterwards.
  void CheckFinished();
  // The one report; the caller touches nothing afterwards.
  void GetIDC(const CIDCPingInfo& info, DWORD time);
  void DropProbes();

  IIDCCheckResult* m_pSink = nullptr;
  std::list<CHttpRequestPair> m_probes;
  CIDCPingInfo m_mainIDC;
  bool m_bHaveMainIDC = false;
  WORD m_nTryNum = 1;
  WORD m_threshold = kDefaultThreshold;
  DWORD m_dwBeginPingTime = 0;
  DWORD m_min = 0xFFFFFFFF;
  CIDCPingInfo m_best;
  CTimerWrapper m_timer;
};
