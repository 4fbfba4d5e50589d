#include "engine/base_services/temp_file_mgr.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/system_clock.h"
#include "engine/base/util_api.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

time_t Now() {
  int64_t seconds = 0;
  int32_t microseconds = 0;
  CSystemClock::TimeOfDay(seconds, microseconds);
  return static_cast<time_t>(seconds);
}

std::string WithoutTrailingSlashes(const std::string& name) {
  size_t end = name.find_last_not_of('/');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

}  // namespace

int CTempFileMgr::CRemoveFileMsg::OnMsgHandled() {
  if (m_dwDelay != 0) return m_pManager->RemoveFile(m_strName, m_bPath, m_dwDelay);
  return m_pManager->UnRemoveFile(m_strName, m_bPath);
}

CTempFileMgr::CTempFileMgr() {
  CThreadManager* manager = CThreadManager::Instance();
  UC_ASSERT(manager);
  if (!manager) return;
  CThreadWrapper* thread = nullptr;
  if (manager->CreateTaskThread(thread, 0, CThreadManager::TF_JOINABLE, -1) != RV_OK || !thread) return;
  m_pThread = thread;
  m_threadId = thread->GetId();
  m_pMsgQueue = thread->GetMsgQueue();
}

CTempFileMgr::~CTempFileMgr() {
  if (m_pThread) {
    // At engine shutdown the thread manager has stopped and joined it already.
    if (!m_pThread->IsStopped()) m_pThread->Stop(nullptr);
    m_pThread->Join(0);
    m_pThread->Destory(0);
    m_pThread = nullptr;
    m_pMsgQueue = nullptr;
  }
  LOG_INFO("RemoveAll");
  RemoveAll();
}

bool CTempFileMgr::OnTaskThread() const {
  return !m_pThread || IsEqualCurrentThread(m_threadId);
}

int CTempFileMgr::Post(const std::string& name, BOOL bPath, DWORD delay) {
  // The queue owns the message from here, handled or not.
  return m_pMsgQueue->Post(new CRemoveFileMsg(this, name, bPath, delay), IMsgQueue::MP_NORMAL);
}

int CTempFileMgr::RemoveFile(const std::string& strFileName, BOOL bPath, DWORD dwAfterSecond2Remove) {
  size_t nLen = strFileName.size();
  UC_ASSERT_RETURN(nLen > 0, RV_ERROR_FAILURE);
  std::string strOkFileName = WithoutTrailingSlashes(strFileName);
  if (dwAfterSecond2Remove == 0) return RemoveFile_i(strOkFileName, bPath);
  if (!OnTaskThread()) return Post(strFileName, bPath, dwAfterSecond2Remove);
  LOG_INFO("strFileName=" << strFileName << ", strOkFileName=" << strOkFileName << ", bPath=" << bPath
                          << ", dwAfterSecond2Remove=" << dwAfterSecond2Remove << ",size=" << m_files.size());
  OnTimer(nullptr);
  for (const auto& info : m_files) {
    if (info->name == strOkFileName) return RV_OK;
  }
  auto info = std::make_unique<CFileInfo>();
  info->name = strOkFileName;
  info->bPath = bPath;
  info->due = Now() + static_cast<time_t>(dwAfterSecond2Remove);
  m_files.push_back(std::move(info));
  return RV_OK;
}

int CTempFileMgr::UnRemoveFile(const std::string& strFileName, BOOL bPath) {
  UC_ASSERT_RETURN(!strFileName.empty(), RV_OK);
  if (!OnTaskThread()) return Post(strFileName, bPath, 0);
  LOG_INFO("strFileName=" << strFileName << ",size=" << m_files.size());
  if (bPath) CUtilAPI::RemoveAllFiles(strFileName, FALSE);
  if (!m_files.empty()) {
    // Records are kept without trailing "/", so the name is compared the same way: a cancel
    // of "dir/" must not leave the removal of "dir" standing.
    std::string name = WithoutTrailingSlashes(strFileName);
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
      if ((*it)->name == name) {
        m_files.erase(it);
        break;
      }
    }
    OnTimer(nullptr);
  }
  return RV_OK;
}

int CTempFileMgr::RemoveFile_i(const std::string& name, BOOL bPath) {
  LOG_INFO("strFileName=" << name);
  if (bPath) return CUtilAPI::RemoveAllFiles(name, TRUE);
  return remove(name.c_str()) == 0 ? RV_OK : RV_ERROR_FAILURE;
}

void CTempFileMgr::OnTimer(CTimerWrapper*) {
  time_t now = Now();
  for (auto it = m_files.begin(); it != m_files.end();) {
    CFileInfo& info = **it;
    if (info.due > now) {
      ++it;
      continue;
    }
    struct stat st {};
    if (stat(info.name.c_str(), &st) == 0 && st.st_mtime + kRecentSeconds >= now) {
      info.attempts = 1;  // still in use: put off
      ++it;
      continue;
    }
    if (RemoveFile_i(info.name, info.bPath) == RV_OK || info.attempts >= kMaxAttempts) {
      it = m_files.erase(it);
      continue;
    }
    ++info.attempts;
    ++it;
  }
}

void CTempFileMgr::RemoveAll() {
  for (const auto& info : m_files) RemoveFile_i(info->name, info->bPath);
  m_files.clear();
}
