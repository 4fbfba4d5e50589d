// CHttpGetFile, the answer: its head (status, length and range), the body written to the file as
// it arrives, the progress, and a download begun again from the start.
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
