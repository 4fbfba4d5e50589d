/*
 * Lists the audio devices of one kind and carries device changes from the device list's thread to
 * the thread that made the enumerator. A change of the matching kind is packed into a message with
 * its own copies of the strings and posted to that thread's queue. The message and the enumerator
 * share a small state block, whose alive flag decides on arrival whether the receiver is still
 * called.
 */
#include "engine/media/audio/audio_device.h"

#include <string>

#include "engine/base/log_wrapper.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

// One device notice on its way to the engine thread.
class CDeviceNoticeMsg : public IMsg {
 public:
  CDeviceNoticeMsg(std::shared_ptr<CAudioDeviceEnum::Shared> shared, const char* name, const char* uniqueId,
                   BYTE mode, int count)
      : m_shared(std::move(shared)),
        m_name(name ? name : ""),
        m_uniqueId(uniqueId ? uniqueId : ""),
        m_mode(mode),
        m_count(count) {}
  // The shared block outlives the enumerator as long as a message holds it, so alive can be read
  // here even after the enumerator is gone.
  int OnMsgHandled() override {
    if (m_shared->alive.load() && m_shared->notify)
      m_shared->notify->OnDeviceChanged(m_name.c_str(), m_uniqueId.c_str(), m_mode, m_count);
    return 0;
  }

 private:
  std::shared_ptr<CAudioDeviceEnum::Shared> m_shared;
  std::string m_name;
  std::string m_uniqueId;
  BYTE m_mode;
  int m_count;
};

}  // namespace

CAudioDeviceEnum::CAudioDeviceEnum(IDeviceNotify* notify, int kind, IVoiceDeviceMgr* mgr)
    : m_nKind(kind), m_pMgr(mgr), m_shared(std::make_shared<Shared>()) {
  m_shared->notify = notify;
  if (CThreadManager* manager = CThreadManager::Existing()) m_pThread = manager->GetCurrentThread();
  // Subscribes only when the creating thread has a message queue, because OnVoiceDeviceChanged
  // posts to that queue without checking it.
  if (m_pMgr && m_pThread && m_pThread->GetMsgQueue()) VOEAddDeviceChangeSink(m_pMgr, this);
}

CAudioDeviceEnum::~CAudioDeviceEnum() {
  m_shared->alive.store(false);
  if (m_pMgr) VOERemoveDeviceChangeSink(m_pMgr, this);
}

// Leaves the old list before joining the new one; null just unsubscribes, after which the device
// count is 0 and GetDevice fails.
void CAudioDeviceEnum::SetDeviceMgr(IVoiceDeviceMgr* mgr) {
  if (m_pMgr) VOERemoveDeviceChangeSink(m_pMgr, this);
  m_pMgr = mgr;
  if (m_pMgr && m_pThread && m_pThread->GetMsgQueue()) VOEAddDeviceChangeSink(m_pMgr, this);
}

int CAudioDeviceEnum::NumberOfCaptureDevices() {
  if (!m_pMgr) return 0;
  if (m_nKind == 2) return m_pMgr->GetNumOfPlayoutDevices();
  if (m_nKind == 1) return m_pMgr->GetNumOfRecordingDevices();
  return 0;
}

bool CAudioDeviceEnum::GetDevice(unsigned int index, char* name, char* uniqueName) {
  if (!m_pMgr) return false;
  if (m_nKind == 1) return m_pMgr->GetRecordingDeviceName(static_cast<int>(index), 2, name, uniqueName) == 0;
  if (m_nKind == 2) return m_pMgr->GetPlayoutDeviceName(static_cast<int>(index), name, uniqueName) == 0;
  return false;
}

void CAudioDeviceEnum::OnVoiceDeviceChanged(bool capture, const char* name, const char* uniqueId, bool removed,
                                            int count) {
  // A capture change belongs to kind 1 and a playout change to kind 2, so each enumerator drops
  // the other's.
  if ((capture ? 1 : 2) != m_nKind || !m_pThread) return;
  LOG_THIS_INFO("CAudioDeviceEnum: device " << (removed ? "removed: " : "added: ") << (uniqueId ? uniqueId : ""));
  m_pThread->GetMsgQueue()->Post(new CDeviceNoticeMsg(m_shared, name, uniqueId, removed ? 1 : 0, count),
                                 IMsgQueue::MP_NORMAL);
}
