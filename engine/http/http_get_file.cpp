// CHttpGetFile: a file download over HTTP, through a proxy when asked; its requests queue,
// connecting, the lost link and the retry timer, cancelling (http_get_file_answer.cpp takes the
// answer).
#include "engine/http/http_get_file.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/http/http_client.h"
#include "engine/http/http_client_maker.h"
#include "engine/http/http_text.h"

extern "C" IHttpGetFile* CreateHttpGetFile() {
  return new CHttpGetFile();
}

CHttpGetFile::CHttpGetFile() {
  m_strBuf.reserve(65536);
}

CHttpGetFile::~CHttpGetFile() {
  Cancel_i(false);  // a partial file stays for a later resume
  m_reconnectTimer.Cancel();
  m_watchdog.Cancel();
  m_queueTimer.Cancel();
  m_queue.clear();
  if (m_fileData) m_fileData->DestroyPackage();
  m_fileData = nullptr;
}

bool CHttpGetFile::ParseContentRange(const std::string& value, uint64_t& first, uint64_t& total) {
  std::string_view v = CHttpText::TrimmedView(value);
  if (!CHttpText::StartsWithNoCase(v, "bytes ")) return false;
  v.remove_prefix(6);
  const size_t dash = v.find('-');
  const size_t slash = v.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash) return false;
  unsigned long long a = 0, b = 0, t = 0;
  if (!CHttpText::ParseDecimal(v.substr(0, dash), a) ||
      !CHttpText::ParseDecimal(v.substr(dash + 1, slash - dash - 1), b) || b < a)
    return false;
  std::string_view tail = v.substr(slash + 1);
  if (tail == "*") {
    t = 0;
  } else if (!CHttpText::ParseDecimal(tail, t) || t <= b) {
    return false;
  }
  first = a;
  total = t;
  return true;
}

int CHttpGetFile::Downlaod(const std::string& strURL, IHttpGetFileSink* sink, const std::string& strSaveFile,
                           BOOL retry, BOOL b404ForceGet) {
  if (strURL.empty()) {
    UC_ASSERT(strURL.length() > 0);
    return RV_ERROR_INVALID_ARG;
  }
  CWaitRequest request{strURL, std::string(), sink, strSaveFile, retry != 0, b404ForceGet != 0};
  // Waiting requests keep their order also against one made while the object is idle between
  // two of them (from inside a result callback).
  if (m_url || !m_queue.empty()) {
    m_queue.push_back(request);
    if (!m_url) ScheduleQueue();
    return 0;
  }
  return Start(request);
}

int CHttpGetFile::DownloadWithProxy(const std::string& strURL, const std::string& strProxyURL,
                                    IHttpGetFileSink* sink, const std::string& strSaveFile, BOOL retry,
                                    BOOL b404ForceGet) {
  if (strURL.empty() || strProxyURL.empty()) {
    UC_ASSERT(!strURL.empty() && !strProxyURL.empty());
    return RV_ERROR_INVALID_ARG;
  }
  CWaitRequest request{strProxyURL, strURL, sink, strSaveFile, retry != 0, b404ForceGet != 0};
  if (m_url || !m_queue.empty()) {
    m_queue.push_back(request);
    if (!m_url) ScheduleQueue();
    return 0;
  }
  return Start(request);
}

int CHttpGetFile::Start(const CWaitRequest& request) {
  LOG_THIS_INFO("strSaveFile=" << request.saveFile << ", strURL=" << CHttpText::LogExcerpt(request.url, 200)
                               << ",b404ForceGet=" << request.b404ForceGet
                               << ",realurl=" << CHttpText::LogExcerpt(request.realUrl, 200));
  CSmartPointer<CHttpUrl> url(new CHttpUrl());
  if (!url->Initialize(request.url)) {
    LOG_THIS_WARN("wrong url, strURL=" << CHttpText::LogExcerpt(request.url, 200));
    return RV_ERROR_INVALID_ARG;
  }
  m_retry = request.retry;
  m_b404ForceGet = request.b404ForceGet;
  m_url = url.Get();
  m_realUrl = request.realUrl;
  m_direct = false;
  int rv = HttpConnect();
  if (rv) {
    m_url = nullptr;
    DropClient();
    LOG_THIS_WARN("can't open, strURL=" << CHttpText::LogExcerpt(request.url, 200));
    return rv;
  }
  m_sink = request.sink;
  m_total = 0;
  m_lengthKnown = false;
  m_haveAnswer = false;
  m_bSupportContinue = true;
  m_receiveStep = STEP_HEAD;
  m_strBuf.clear();
  if (m_fileData) m_fileData->DestroyPackage();
  m_fileData = nullptr;
  if (!request.saveFile.empty()) {
    FILE* f = fopen(request.saveFile.c_str(), "ab");
    if (!f) {
      m_url = nullptr;
      DropClient();
      LOG_THIS_WARN("can't open, strSaveFile=" << request.saveFile << ", errno=" << errno);
      return RV_ERROR_FAILURE;
    }
    fseeko(f, 0, SEEK_END);
    const off_t size = ftello(f);
    fclose(f);
    m_saveFile = request.saveFile;
    m_stored = size > 0 ? static_cast<uint64_t>(size) : 0;
    m_memoryMode = false;
    if (m_stored) LOG_THIS_INFO("have get size=" << static_cast<unsigned long long>(m_stored));
  } else {
    m_saveFile.clear();
    m_stored = 0;
    m_memoryMode = true;
  }
  m_uri = request.url;
  m_urlPath = m_url->m_path;
  m_watchdogCount = 0;
  return 0;
}

int CHttpGetFile::HttpConnect() {
  if (m_httpclient) {
    UC_ASSERT(!m_httpclient.Get());
    return RV_ERROR_WRONG_STATE;
  }
  CSmartPointer<CHttpUrl> target = m_url;
  if (m_direct && !m_realUrl.empty()) {
    target = new CHttpUrl();
    if (!target->Initialize(m_realUrl)) return RV_ERROR_INVALID_ARG;
  }
  IHttpClient* client = nullptr;
  int rv = MakeHttpClient(client, target.Get(), 0);
  if (rv) return rv;
  m_httpclient = client;
  client->ReleaseReference();
  rv = m_httpclient->AsyncOpen(this);
  if (rv) DropClient();
  return rv;
}

void CHttpGetFile::DropClient() {
  if (!m_httpclient) return;
  m_httpclient->Disconnect(0);
  m_httpclient = nullptr;
}

void CHttpGetFile::OnConnect(int result, IHttpClient* client) {
  LOG_THIS_INFO("inResult=" << result << ", m_dwRecved=" << static_cast<unsigned long long>(m_stored));
  if (client != m_httpclient.Get()) return;
  if (result == 0) {
    unsigned char on = 1;
    m_httpclient->SetOption(TP_OPT_HTTP_NO_CONTENT_LENGTH, &on);
    m_httpclient->SetOption(TP_OPT_HTTP_PART_CALLBACK, &on);
    // Exactly the bytes held are asked for again; none means the whole resource.
    if (m_stored) {
      char range[48];
      snprintf(range, sizeof(range), "bytes=%" PRIu64 "-", m_stored);
      m_httpclient->SetOrAddRequestHeader("RANGE", range);
      LOG_THIS_INFO("set range=" << range);
    } else {
      m_httpclient->SetOrAddRequestHeader("RANGE", "");
    }
    CDataPackage empty(0);
    m_httpclient->SendData(empty);
    m_receiveStep = STEP_HEAD;
    m_lastDataTick = TimeOfDayMilliseconds();
    if (!m_watchdog.IsScheduled()) m_watchdog.Schedule(this, CTimeValueWrapper(kWatchdogSeconds, 0), 0);
    return;
  }
  DropClient();
  LOG_THIS_WARN("can't create connect, url=" << CHttpText::LogExcerpt(m_uri, 200) << ", result=" << result);
  if (m_stored == 0) DiscardStored();
  if (m_direct) {
    m_direct = false;
  } else if (!m_realUrl.empty()) {
    m_direct = true;
    m_reconnectTimer.Schedule(this, CTimeValueWrapper::s_zero, 1);
    return;
  }
  if (m_retry) {
    m_reconnectTimer.Schedule(this, CTimeValueWrapper(1, 0), 1);
    return;
  }
  Ending(result);
}

void CHttpGetFile::OnDisconnect(int reason, ITransport* transport) {
  if (transport != static_cast<ITransport*>(m_httpclient.Get())) return;
  LostConnection(reason);
}

void CHttpGetFile::LostConnection(int reason) {
  LOG_THIS_INFO("CHttpGetFile::OnDisconnect, inReason="
                << reason << ", m_dwRecved=" << static_cast<unsigned long long>(m_stored)
                << ", m_dwLength=" << static_cast<unsigned long long>(m_total));
  DropClient();
  m_watchdog.Cancel();
  if (!m_url) return;
  if (!m_strBuf.empty() && !SaveData()) {
    Ending(RV_ERROR_FAILURE);
    return;
  }
  if (!m_haveAnswer && !m_retry) {
    Ending(reason);
    return;
  }
  if (m_bSupportContinue) {
    m_receiveStep = STEP_HEAD;
    m_reconnectTimer.Schedule(this, CTimeValueWrapper(1, 0), 1);
    return;
  }
  DiscardStored();
  m_stored = 0;
  Ending(RV_ERROR_FAILURE);
}

void CHttpGetFile::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_reconnectTimer) {
    if (!m_url || m_httpclient) return;
    int rv = HttpConnect();
    if (rv) {
      // Without a client nothing would ever end the download.
      LOG_THIS_WARN("reconnect failed, rv=" << rv);
      Ending(rv);
    }
    return;
  }
  if (timer == &m_queueTimer) {
    // A download started meanwhile (from a result callback) goes first; its end schedules us.
    if (m_url || m_queue.empty()) return;
    CWaitRequest next = m_queue.front();
    m_queue.pop_front();
    int rv = Start(next);
    if (rv) {
      if (!m_queue.empty()) ScheduleQueue();
      if (next.sink) next.sink->OnDownloadResult(rv, this);
    }
    return;
  }
  if (timer == &m_watchdog) {
    if (!m_url) return;
    if (TimeOfDayMilliseconds() - m_lastDataTick < kStallMilliseconds) return;
    LOG_THIS_INFO("CHttpGetFile::OnTimer, too long don't get data, some wrong, re-connect");
    if (++m_watchdogCount >= kMaxWatchdogEvents) m_retry = false;
    LostConnection(RV_ERROR_FAILURE);
  }
}

void CHttpGetFile::OnSend(ITransport*) {
  UC_ASSERT(FALSE);
}

void CHttpGetFile::ScheduleQueue() {
  if (!m_queueTimer.IsScheduled()) m_queueTimer.Schedule(this, CTimeValueWrapper(0, 500000), 1);
}

void CHttpGetFile::Ending(int result) {
  m_url = nullptr;
  m_watchdog.Cancel();
  m_reconnectTimer.Cancel();
  if (!m_queue.empty()) ScheduleQueue();
  if (m_sink) m_sink->OnDownloadResult(result, this);
}

int CHttpGetFile::Cancel() {
  Cancel_i(true);
  return 0;
}

void CHttpGetFile::Cancel_i(bool discard) {
  DropClient();
  m_url = nullptr;
  m_watchdog.Cancel();
  m_reconnectTimer.Cancel();
  m_strBuf.clear();
  if (discard) DiscardStored();
}
