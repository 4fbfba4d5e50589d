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

void CHttpGetFile::OnReceive(CDataPackage& data, ITransport* transport) {
  if (transport != static_cast<ITransport*>(m_httpclient.Get()) || !m_url) return;
  m_lastDataTick = TimeOfDayMilliseconds();
  if (m_receiveStep == STEP_HEAD) {
    m_receiveStep = STEP_BODY;
    if (!TakeHead()) return;
  }
  TakeBody(data);
}

bool CHttpGetFile::TakeHead() {
  int status = -1;
  m_httpclient->GetResponseStatus(status);
  if (status == 200 || status == 206) return TakeAnswer(status);
  if (status == 416 || (status == 404 && m_b404ForceGet)) {
    LOG_THIS_INFO("get " << status << ", try get it from begin");
    m_lengthKnown = false;
    StartAgainFromBeginning();
    return false;
  }
  LOG_THIS_INFO("get wrong status, nStatus=" << status);
  DropClient();
  m_watchdog.Cancel();
  if (status == 404 && m_stored == 0) DiscardStored();
  Ending(status == 404 ? RV_ERROR_NOT_FOUND : RV_ERROR_FAILURE);
  return false;
}

void CHttpGetFile::StartAgainFromBeginning() {
  DiscardStored();
  m_stored = 0;
  m_haveAnswer = false;
  m_receiveStep = STEP_HEAD;
  DropClient();
  m_reconnectTimer.Schedule(this, CTimeValueWrapper(1, 0), 1);
}

bool CHttpGetFile::TakeAnswer(int status) {
  const bool first = !m_haveAnswer;
  std::string value;
  uint64_t start = 0;
  uint64_t rangeTotal = 0;
  if (status == 206 && (m_httpclient->GetResponseHeader("Content-Range", value) != 0 ||
                        !ParseContentRange(value, start, rangeTotal) || start != m_stored)) {
    // Not the bytes asked for: what is held cannot be joined to them.
    LOG_THIS_WARN("wrong range=" << CHttpText::LogExcerpt(value)
                                 << ", have=" << static_cast<unsigned long long>(m_stored));
    StartAgainFromBeginning();
    return false;
  }
  if (status == 200 && m_stored) {
    // The whole resource came in place of the range: it replaces what was held.
    LOG_THIS_INFO("whole resource for a range, dropping " << static_cast<unsigned long long>(m_stored));
    DiscardStored();
    m_stored = 0;
  }
  TakeLength(status, rangeTotal, value);
  if (status == 206) {
    m_bSupportContinue = true;
    LOG_THIS_INFO("CONTINUE range=" << CHttpText::LogExcerpt(value));
  } else if (m_httpclient->GetResponseHeader("Accept-Ranges", value) == 0) {
    m_bSupportContinue = !CHttpText::EqualsNoCase(CHttpText::TrimmedView(value), "none");
  } else {
    m_bSupportContinue = false;
  }
  m_haveAnswer = true;
  LOG_THIS_INFO("content length=" << (m_lengthKnown ? static_cast<long long>(m_total) : -1LL)
                                  << ", m_bSupportContinue=" << m_bSupportContinue);
  if (first && m_sink) m_sink->OnDownloadPercent(0, this);
  return true;
}

void CHttpGetFile::TakeLength(int status, uint64_t rangeTotal, std::string& value) {
  unsigned long long length = 0;
  m_lengthKnown =
      m_httpclient->GetResponseHeader("Content-Length", value) == 0 && CHttpText::ParseDecimal(value, length);
  if (m_lengthKnown) {
    m_total = m_stored + length;
    if (status == 206 && rangeTotal && rangeTotal != m_total) {
      LOG_THIS_WARN("Content-Range total " << static_cast<unsigned long long>(rangeTotal) << " against "
                                           << static_cast<unsigned long long>(m_total));
    }
  } else if (status == 206 && rangeTotal) {
    m_total = rangeTotal;
    m_lengthKnown = true;
  }
}

void CHttpGetFile::TakeBody(CDataPackage& data) {
  CHttpClient* client = dynamic_cast<CHttpClient*>(m_httpclient.Get());
  for (const CDataPackage* p = &data; p; p = p->GetNext())
    m_strBuf.append(p->GetTopLevelReadPtr(), p->GetTopLevelLength());
  m_stored += data.GetPackageLength();
  const bool complete = m_lengthKnown ? m_stored >= m_total : (client && client->IsResponseComplete());
  if (m_strBuf.size() > kStoreThreshold || complete) {
    if (!m_strBuf.empty() && !SaveData()) {
      DropClient();
      Ending(RV_ERROR_FAILURE);
      return;
    }
  }
  if (m_lengthKnown && m_stored > m_total) {
    LOG_THIS_INFO("recv complemented, m_dwRecved=" << static_cast<unsigned long long>(m_stored)
                                                   << ",file reallen="
                                                   << static_cast<unsigned long long>(m_total));
    DiscardStored();
    m_stored = 0;
    m_strBuf.clear();
    LostConnection(RV_ERROR_FAILURE);
    return;
  }
  if (complete) {
    m_watchdog.Cancel();
    DropClient();
    Ending(0);
    return;
  }
  if (m_sink && m_lengthKnown) m_sink->OnDownloadPercent(GetDownloadPercent(), this);
}

BYTE CHttpGetFile::GetDownloadPercent() {
  if (!m_haveAnswer || !m_lengthKnown || m_total == 0) return 0;
  return static_cast<BYTE>(
      static_cast<unsigned>(static_cast<float>(m_stored) / static_cast<float>(m_total) * 100.0f));
}

bool CHttpGetFile::SaveData() {
  if (m_strBuf.empty()) {
    UC_ASSERT(m_strBuf.length() > 0);
    return true;
  }
  if (m_memoryMode) {
    const unsigned size = static_cast<unsigned>(m_strBuf.size());
    auto* block = new CDataPackage(size, nullptr, CDataPackage::DUPLICATED);
    if (block->GetTopLevelSpace() != size) {
      delete block;
      LOG_THIS_ERROR("no memory for " << size << " bytes");
      return false;
    }
    block->Write(m_strBuf.data(), size);
    if (m_fileData) {
      m_fileData->Append(block);
    } else {
      m_fileData = block;
    }
    m_strBuf.clear();
    return true;
  }
  FILE* f = fopen(m_saveFile.c_str(), "ab");
  if (!f) {
    LOG_THIS_WARN("can't open the file:" << m_saveFile << ", errorno =" << errno);
    return false;
  }
  const size_t written = fwrite(m_strBuf.data(), 1, m_strBuf.size(), f);
  const bool closed = fclose(f) == 0;
  if (written != m_strBuf.size() || !closed) {
    UC_ASSERT(written == m_strBuf.length());
    LOG_THIS_WARN("short write to " << m_saveFile << ", errno=" << errno);
    return false;
  }
  m_strBuf.clear();
  return true;
}

void CHttpGetFile::DiscardStored() {
  if (m_memoryMode) {
    if (m_fileData) m_fileData->DestroyPackage();
    m_fileData = nullptr;
  } else if (!m_saveFile.empty()) {
    unlink(m_saveFile.c_str());
  }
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
