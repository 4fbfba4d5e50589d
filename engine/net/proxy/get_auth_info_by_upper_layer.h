// CGetAuthInfoByUpperLayer: user names and passwords for proxies, asked of the layer above the
// engine. A request from a thread other than the engine main thread, with an upper-layer
// observer registered, posts the question ("HttpAuthInfoGetterByUpperLayer_g" with the prompt)
// to the main thread and waits there until the upper layer answers with
// SetUserNameAndPassword, the request is interrupted, or the waiting engine thread is told to
// stop (it then withdraws the question, "HttpAuthInfoGetterByUpperLayer_i", and gives up).
//
// Answers are kept per prompt, that is per proxy host, port and realm: an answer belongs to
// the question it was given for and is handed out only to a request with the same prompt.
// Passwords are held in memory only and never logged.
//
// Process-wide (Instance). Requests come from network or task threads, questions are delivered
// on the engine main thread, answers may come from any thread; the state is under one lock.
#pragma once

#include <list>
#include <map>
#include <string>

#include "engine/base/condition_var_wrapper.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/net/proxy/get_auth_info.h"
#include "engine/thread/msg_queue.h"

class IObserver;

// A question (or its withdrawal) on its way to the upper layer on the engine main thread.
class CAuthInfoGetterEvent : public IMsg {
 public:
  CAuthInfoGetterEvent(IObserver* observer, const char* topic, const std::string& text)
      : m_observer(observer), m_topic(topic), m_text(text) {}
  int OnMsgHandled() override;

 private:
  IObserver* m_observer = nullptr;
  const char* m_topic = nullptr;
  std::string m_text;
};

class CGetAuthInfoByUpperLayer : public IGetAuthInfo {
 public:
  static constexpr const char* kAskTopic = "HttpAuthInfoGetterByUpperLayer_g";
  static constexpr const char* kWithdrawTopic = "HttpAuthInfoGetterByUpperLayer_i";

  static CGetAuthInfoByUpperLayer* Instance();

  CGetAuthInfoByUpperLayer();
  ~CGetAuthInfoByUpperLayer() override;

  // Sets (null: clears) the upper layer's observer; not owned.
  void RegisterNotifaction(IObserver* observer);
  // GR_OK with the answer kept for prompt, else GR_CANCELLED; GR_INTERRUPTED when the waiting
  // thread was told to stop. Mode -1 never asks.
  GETTER_RESULT GetAuthInfoBlocked(const std::string& prompt, int mode, std::string& user,
                                   std::string& password, IObserver* observer) override;
  void InterruptGetAuthInfoBlocked(IObserver* observer) override;
  // The answer to the oldest question still waiting (or, when none waits, to the last one
  // asked); an answer given before any question is dropped. An empty user name is a cancel.
  void SetUserNameAndPassword(const std::string& user, const std::string& password);

  // For tests: requests waiting now.
  int GetWaitingCount();

 private:
  struct CAnswer {
    std::string user;
    std::string password;
  };
  struct CWaiter {
    std::string prompt;
    IObserver* observer;
    bool answered = false;
    bool interrupted = false;
  };

  static bool PostToMain(IObserver* observer, const char* topic, const std::string& text);
  GETTER_RESULT StoredAnswer(const std::string& prompt, std::string& user, std::string& password);

  CMutexWrapper m_mutex;
  CConditionVarWrapper m_condition;
  std::map<std::string, CAnswer> m_answers;  // by prompt
  std::list<CWaiter*> m_waiters;             // oldest first
  std::string m_lastPrompt;
  bool m_asked = false;
  IObserver* m_upper = nullptr;
};
