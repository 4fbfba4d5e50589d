// CWebServiceAccess, the sending: the queue's next request sent when the last has answered, the
// answers handed to the sink, the periodic timer (sending, closing an idle link), and the dump
// of the queue to its file.
#include "engine/http/web_service_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/http/http_text.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

bool CWebServiceAccess::TrySendData() {
  if (!m_httprequest) return false;
  if (!m_httprequest->CanSendRequest(static_cast<time_t>(m_sendTimeout))) return true;
  if (!m_strRetry.empty()) {
    m_httprequest->SendRequest(m_strRetry);
    return true;
  }
  if (!m_strRecordReport.empty()) {
    m_strRecordReport += "</confRecordReport>";
    m_httprequest->SendRequest(m_strRecordReport);
    m_strRecordReport.clear();
    return true;
  }
  if (!m_questions.empty()) {
    m_httprequest->SendRequest(m_questions.front());
    m_questions.pop_front();
    m_sendingKind = SK_QUESTION;
    return true;
  }
  if (!m_strStatusReport.empty()) {
    m_strStatusReport += "</confStatusReport>";
    m_httprequest->SendRequest(m_strStatusReport);
    m_strStatusReport.clear();
    return true;
  }
  if (!m_strAnswerReport.empty()) {
    m_strAnswerReport += "</qaAnswer>";
    m_httprequest->SendRequest(m_strAnswerReport);
    m_strAnswerReport.clear();
    return true;
  }
  if (!m_postMsgs.empty()) {
    CPostMsg msg = m_postMsgs.front();
    m_postMsgs.pop_front();
    if (m_postMsgCount > 0) --m_postMsgCount;
    m_strSendingTag = msg.path;
    if (msg.byPath) {
      m_httprequest->SetExPath(msg.path);
      m_sendingKind = SK_POST_BY_PATH;
    } else {
      m_httprequest->SetExPath(std::string());
      m_sendingKind = SK_POST;
    }
    m_httprequest->SendRequest(msg.message);
    return true;
  }
  if (!m_getPaths.empty()) {
    m_httprequest->SetExPath(m_getPaths.front());
    m_getPaths.pop_front();
    m_httprequest->SendRequest();
    m_sendingKind = SK_GET;
    return true;
  }
  if (!m_strVodEnd.empty()) {
    m_strVodEnd += "</tkCreation>";
    m_httprequest->SendRequest(m_strVodEnd);
    m_strVodEnd.clear();
    return true;
  }
  return false;
}

void CWebServiceAccess::OnResponse(int result, CDataPackage* answer, CWebRequest* request) {
  // A failed request with a body goes again; a GET has nothing to repeat and moves on.
  if (result != 0 && m_bRetryOnFailure && request && !request->GetRequestBody().empty()) {
    m_strRetry = request->GetRequestBody();
    m_nextTimer.Cancel();
    m_nextTimer.Schedule(this, CTimeValueWrapper(0, kRetryDelayMs * 1000), 1);
    return;
  }
  if (result == 0) m_strRetry.clear();
  const int kind = m_sendingKind;
  m_sendingKind = SK_NONE;
  if (kind == SK_GET || kind == SK_POST_BY_PATH) m_httprequest->SetExPath(std::string());
  bool scheduleNext = true;
  if (m_sink) {
    const std::string text = answer ? answer->FlattenPackage() : std::string();
    if (kind == SK_QUESTION) {
      if (result == 0 && answer) {
        const size_t open = text.find("<qaId>");
        const size_t close = open == std::string::npos ? std::string::npos : text.find("</qaId>", open + 6);
        if (close != std::string::npos) {
          m_sink->OnSubmitQuestion(0, text.substr(open + 6, close - open - 6));
        } else {
          m_sink->OnSubmitQuestion(RV_ERROR_FAILURE, std::string());
          scheduleNext = false;
        }
      }
    } else if ((kind == SK_POST || kind == SK_POST_BY_PATH) && !m_strSendingTag.empty()) {
      const std::string tag = m_strSendingTag;
      m_strSendingTag.clear();
      m_sink->OnPostMessageResult(result, tag, text);
    }
  }
  if (scheduleNext) {
    m_nextTimer.Cancel();
    m_nextTimer.Schedule(this, CTimeValueWrapper::s_zero, 1);
  }
}

void CWebServiceAccess::OnTimer(CTimerWrapper*) {
  Dump();
  if (TrySendData()) return;
  if (m_idleCount < kIdleChecksBeforeClose) {
    ++m_idleCount;
  } else {
    if (m_httprequest) m_httprequest->Close();
    m_idleCount = 0;
  }
}

void CWebServiceAccess::Dump() {
  if (!m_bDump || Now() - m_lastDumpTime < kDumpEverySeconds) return;
  m_lastDumpTime = Now();
  // The file holds what users wrote: it goes only into a folder of this user's own that nobody
  // else may write, is never reached through a link, and only this user may read it.
  const size_t slash = m_strDumpFile.rfind('/');
  const std::string folder =
      slash == std::string::npos || slash == 0 ? std::string("/") : m_strDumpFile.substr(0, slash);
  struct stat dir;
  if (stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || dir.st_uid != geteuid() ||
      (dir.st_mode & (S_IWGRP | S_IWOTH))) {
    LOG_THIS_WARN("no dump: the folder is not this user's own, folder=" << folder);
    return;
  }
  int fd = open(m_strDumpFile.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 ||
      fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0) {
    LOG_THIS_WARN("no dump: not a file of this user's own, file=" << m_strDumpFile);
    close(fd);
    return;
  }
  std::string text;
  auto line = [&text](const std::string& s) {
    text += s;
    text += '\n';
  };
  if (m_httprequest && !m_httprequest->CanSendRequest(0) && !m_httprequest->GetRequestBody().empty())
    line(m_httprequest->GetRequestBody());
  if (!m_strRetry.empty()) line(m_strRetry);
  if (!m_strStatusReport.empty()) text += m_strStatusReport + "</confStatusReport>";
  if (!m_strAnswerReport.empty()) text += m_strAnswerReport + "</qaAnswer>";
  if (!m_strRecordReport.empty()) text += m_strRecordReport + "</confRecordReport>";
  for (const CPostMsg& msg : m_postMsgs) {
    if (!msg.message.empty()) line(msg.message);
  }
  for (const std::string& q : m_questions) line(q);
  for (const std::string& p : m_getPaths) line(p);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  if (text.empty()) unlink(m_strDumpFile.c_str());
}
