/*
 * Implements the worker thread on std::thread and the event on a mutex, a flag and a condition.
 * Start returns once the new thread has published its system id; the loop then runs until the
 * function returns false or the alive flag is cleared. Ending a thread takes two steps: the flag
 * lets the loop leave, and the join in Stop collects the thread.
 */
#include "engine/outside/voe/voe_thread_wrapper.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

namespace voe {

namespace {

class CPosixThread : public ThreadWrapper {
 public:
  CPosixThread(ThreadRunFunction function, void* object, const char* name)
      : m_function(function), m_object(object), m_name(name ? name : "") {
    // pthread_setname_np refuses names of 16 characters or more.
    if (m_name.size() > 15) m_name.resize(15);
  }
  // Stop cannot join from the thread itself, and a std::thread still joinable at destruction ends
  // the process, so the owner deletes this object from another thread.
  ~CPosixThread() override { Stop(); }

  void SetNotAlive() override { m_alive.store(false); }

  bool Start(unsigned int& id) override {
    std::unique_lock<std::mutex> guard(m_mutex);
    // A thread whose function has returned false stays joinable until Stop, so Start refuses until
    // then.
    if (m_thread.joinable()) return false;
    // Set before the thread exists, so that the loop's first look does not find the old false.
    m_alive.store(true);
    m_started = false;
    m_thread = std::thread([this] { Loop(); });
    // The wait releases m_mutex, which Loop needs to publish m_id.
    m_startedCond.wait(guard, [this] { return m_started; });
    id = m_id;
    return true;
  }

  bool Stop() override {
    m_alive.store(false);
    if (!m_thread.joinable()) return true;
    if (m_thread.get_id() == std::this_thread::get_id()) return false;
    m_thread.join();
    return true;
  }

 private:
  void Loop() {
    if (!m_name.empty()) pthread_setname_np(pthread_self(), m_name.c_str());
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_id = static_cast<unsigned int>(syscall(SYS_gettid));
      m_started = true;
    }
    m_startedCond.notify_all();
    while (m_alive.load() && m_function(m_object)) {
    }
  }

  ThreadRunFunction m_function;
  void* m_object;
  std::string m_name;
  std::thread m_thread;
  std::atomic<bool> m_alive{false};
  std::mutex m_mutex;
  std::condition_variable m_startedCond;
  bool m_started = false;
  unsigned int m_id = 0;
};

class CConditionEvent : public EventWrapper {
 public:
  bool Set() override {
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_set = true;
    }
    m_cond.notify_one();
    return true;
  }

  EventTypeWrapper Wait(unsigned long ms) override {
    std::unique_lock<std::mutex> guard(m_mutex);
    bool set = m_cond.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_set; });
    if (!set) return kEventTimeout;
    // Two sets before a wait leave one flag, so they release one wait.
    m_set = false;
    return kEventSignaled;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cond;
  bool m_set = false;
};

}  // namespace

// Every priority runs as a normal thread: raising one needs rights a desktop client lacks.
ThreadWrapper* ThreadWrapper::CreateThread(ThreadRunFunction function, void* object, ThreadPriority,
                                           const char* name) {
  if (!function) return nullptr;
  return new CPosixThread(function, object, name);
}

EventWrapper* EventWrapper::Create() { return new CConditionEvent(); }

}  // namespace voe
