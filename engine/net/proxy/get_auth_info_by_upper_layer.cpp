#include "engine/net/proxy/get_auth_info_by_upper_layer.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/singleton_t.h"
#include "engine/net/observer.h"
#include "engine/thread/thread_id.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

// How often a waiting request looks at its thread's stop flag.
const CTimeValueWrapper kStopCheck(0, 100000);

// The waiting engine thread has been told to stop.
bool CallerStopping() {
  CThreadManager* manager = CThreadManager::Existing();
  CThreadWrapper* thread = manager ? manager->GetCurrentThread() : nullptr;
  return thread && thread->IsStopped();
}

// The prompt without its realm, for the log: host and port only.
std::string ProxyOf(const std::string& prompt) {
  return prompt.substr(0, prompt.find('\n'));
}

}  // namespace

int CAuthInfoGetterEvent::OnMsgHandled() {
  if (m_observer) m_observer->OnObserve(m_topic, const_cast<char*>(m_text.c_str()));
  return 0;
}

CGetAuthInfoByUpperLayer* CGetAuthInfoByUpperLayer::Instance() {
  return CSingletonT<CGetAuthInfoByUpperLayer>::Instance();
}

CGetAuthInfoByUpperLayer::CGetAuthInfoByUpperLayer() : m_condition(m_mutex) {}

CGetAuthInfoByUpperLayer::~CGetAuthInfoByUpperLayer() = default;

void CGetAuthInfoByUpperLayer::RegisterNotifaction(IObserver* observer) {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  m_upper = observer;
}

bool CGetAuthInfoByUpperLayer::PostToMain(IObserver* observer, const char* topic, const std::string& text) {
  CThreadManager* manager = CThreadManager::Existing();
  CThreadWrapper* mainThread = manager ? manager->GetMainThread() : nullptr;
  IMsgQueue* queue = mainThread ? mainThread->GetMsgQueue() : nullptr;
  if (!queue) return false;
  return queue->Post(new CAuthInfoGetterEvent(observer, topic, text), IMsgQueue::MP_NORMAL) == 0;
}

IGetAuthInfo::GETTER_RESULT CGetAuthInfoByUpperLayer::StoredAnswer(const std::string& prompt,
                                                                   std::string& user, std::string& password) {
  auto found = m_answers.find(prompt);
  if (found == m_answers.end() || found->second.user.empty()) return GR_CANCELLED;
  user = found->second.user;
  password = found->second.password;
  return GR_OK;
}

IGetAuthInfo::GETTER_RESULT CGetAuthInfoByUpperLayer::GetAuthInfoBlocked(const std::string& prompt, int mode,
                                                                         std::string& user,
                                                                         std::string& password,
                                                                         IObserver* observer) {
  if (mode == -1) {
    CLockObjT<CMutexWrapper> guard(m_mutex);
    return StoredAnswer(prompt, user, password);
  }
  CThreadManager* manager = CThreadManager::Existing();
  CThreadWrapper* mainThread = manager ? manager->GetMainThread() : nullptr;
  bool onMain = mainThread && IsThreadEqual(mainThread->GetId(), GetCurrentThreadId());
  IObserver* upper = nullptr;
  {
    CLockObjT<CMutexWrapper> guard(m_mutex);
    upper = m_upper;
  }
  // The main thread never waits: it is the one that would deliver the question.
  if (!upper || onMain) {
    CLockObjT<CMutexWrapper> guard(m_mutex);
    return StoredAnswer(prompt, user, password);
  }

  CWaiter waiter{prompt, observer};
  {
    CLockObjT<CMutexWrapper> guard(m_mutex);
    m_waiters.push_back(&waiter);
    m_lastPrompt = prompt;
    m_asked = true;
  }
  LOG_THIS_INFO("asking for the credentials of " << ProxyOf(prompt));
  bool stopping = false;
  if (PostToMain(upper, kAskTopic, prompt)) {
    CLockObjT<CMutexWrapper> guard(m_mutex);
    while (!waiter.answered && !waiter.interrupted) {
      // A stopping thread must not stay here: its join would wait for ever.
      if (CallerStopping()) {
        stopping = true;
        break;
      }
      CTimeValueWrapper slice = kStopCheck;
      m_condition.Wait(&slice);
    }
  } else {
    LOG_THIS_WARN("can't ask the upper layer");
  }
  CLockObjT<CMutexWrapper> guard(m_mutex);
  m_waiters.remove(&waiter);
  if (stopping) {
    LOG_THIS_WARN("thread stopping, question withdrawn");
    PostToMain(m_upper, kWithdrawTopic, std::string());
    return GR_INTERRUPTED;
  }
  return StoredAnswer(prompt, user, password);
}

void CGetAuthInfoByUpperLayer::InterruptGetAuthInfoBlocked(IObserver* observer) {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  bool any = false;
  for (CWaiter* waiter : m_waiters) {
    if (observer && waiter->observer && waiter->observer != observer) continue;
    if (waiter->answered || waiter->interrupted) continue;
    waiter->interrupted = true;
    any = true;
  }
  if (!any) return;
  PostToMain(m_upper, kWithdrawTopic, std::string());
  m_condition.Broadcast();
}

void CGetAuthInfoByUpperLayer::SetUserNameAndPassword(const std::string& user, const std::string& password) {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  auto waiting = std::find_if(m_waiters.begin(), m_waiters.end(),
                              [](CWaiter* waiter) { return !waiter->answered && !waiter->interrupted; });
  std::string prompt;
  if (waiting != m_waiters.end()) {
    prompt = (*waiting)->prompt;
  } else if (m_asked) {
    prompt = m_lastPrompt;
  } else {
    LOG_THIS_WARN("no question asked, answer dropped, user=" << user);
    return;
  }
  LOG_THIS_INFO("answer for " << ProxyOf(prompt) << ", user=" << user);
  m_answers[prompt] = CAnswer{user, password};
  for (CWaiter* waiter : m_waiters)
    if (waiter->prompt == prompt) waiter->answered = true;
  m_condition.Broadcast();
}

int CGetAuthInfoByUpperLayer::GetWaitingCount() {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  return static_cast<int>(m_waiters.size());
}
