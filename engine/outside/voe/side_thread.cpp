// CSideThread: the voice device's capture and playout threads, each running its pass until
// stopped.
#include <pthread.h>

#include "engine/base/log_wrapper.h"
#include "engine/outside/voe/voice_device_impl.h"

namespace voe {

CSideThread::CSideThread(const char* name, std::function<void()> begin,
                         std::function<void(const std::atomic<bool>&)> pass, std::function<void()> end,
                         std::function<void()> wake)
    : m_name(name),
      m_begin(std::move(begin)),
      m_pass(std::move(pass)),
      m_end(std::move(end)),
      m_wake(std::move(wake)) {
  m_thread = std::thread([this] { Loop(); });
}

CSideThread::~CSideThread() {
  Stop();
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_quit = true;
  }
  m_cond.notify_all();
  m_thread.join();
}

void CSideThread::Start() {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_run) return;
    m_stop.store(false);
    m_run = true;
  }
  m_cond.notify_all();
}

void CSideThread::Stop() {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_run && !m_active) return;
    m_stop.store(true);
  }
  if (std::this_thread::get_id() == m_thread.get_id()) return;  // the pass itself asked
  m_wake();
  std::unique_lock<std::mutex> guard(m_mutex);
  m_cond.wait(guard, [this] { return !m_run && !m_active; });
}

bool CSideThread::Running() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_run;
}

void CSideThread::Loop() {
  pthread_setname_np(pthread_self(), m_name.c_str());
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(m_mutex);
      m_cond.wait(guard, [this] { return m_run || m_quit; });
      if (m_quit) return;
      m_active = true;
    }
    m_begin();
    while (!m_stop.load()) m_pass(m_stop);
    m_end();
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_active = false;
      m_run = false;
    }
    m_cond.notify_all();
  }
}

}  // namespace voe
