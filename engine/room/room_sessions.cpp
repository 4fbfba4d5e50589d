// RoomImpl, the meeting modules: binding each module session the conference announces to its
// registered module, handing the module its feature record, and deleting the modules at the end.
#include "engine/room/room_impl.h"

#include <mutex>
#include <set>

#include "engine/base/log_wrapper.h"
#include "engine/room/module_features.h"
#include "engine/room/room_modules.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

// The module session types and the order in which the room's end deletes their modules.
enum : SessType {
  kSessAudio = 1,
  kSessVideo = 2,
  kSessDoc = 3,
  kSessChat = 4,
  kSessQa = 5,
  kSessVote = 6,
  kSessAs = 7,
  kSessFt = 8,
  kSessBroadcast = 16,
  kSessLod = 20,
};
constexpr SessType kModuleReleaseOrder[] = {kSessQa,  kSessDoc,       kSessChat,  kSessVote,  kSessLod,
                                            kSessFt,  kSessBroadcast, kSessAudio, kSessVideo, kSessAs};

// A room step for which no module is registered (SetRoomModule): said once in the log.
void NotYet(const char* step) {
  static std::mutex mutex;
  static std::set<std::string> told;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!told.insert(step).second) return;
  }
  LOG_WARN("RoomImpl::" << step << ": not handled by this engine yet");
}

}  // namespace

// ---- the meeting modules ----

void RoomImpl::OnSessionIndication(SessType type, IMeetingSession* session, BOOL) {
  LOG_THIS_INFO("RoomImpl::OnSessionIndication: inSessType=" << type);
  if (type == kSessDoc) m_pDocSession = session;
  const Config* config = Singleton<Config>::instance();
  bool enabled = false;
  switch (type) {
    case kSessAudio:
      enabled = config->m_bAudioEnable != 0;
      break;
    case kSessVideo:
      enabled = config->m_bVideoEnable != 0;
      break;
    case kSessDoc:
    case kSessChat:
      enabled = true;
      break;
    case kSessQa:
      enabled = config->m_bQaEnable != 0;
      break;
    case kSessVote:
      enabled = config->m_bVoteEnable != 0;
      break;
    case kSessAs:
      enabled = config->m_bAsEnable != 0;
      break;
    case kSessFt:
      enabled = config->m_bFtEnable != 0;
      break;
    case kSessBroadcast:
      enabled = config->m_bBroadcastEnable != 0;
      break;
    case kSessLod:
      enabled = config->m_bLodEnable != 0;
      break;
    default:
      return;
  }
  if (!enabled) return;
  const RoomModuleEntry* module = GetRoomModule(type);
  if (!module) {
    NotYet(("the module of session type " + std::to_string(type)).c_str());
    return;
  }
  const BOOL registered = module->init(session, this);
  LOG_THIS_INFO("RoomImpl::OnSessionIndication: inSessType=" << type << ", registered=" << static_cast<int>(registered));
  SetModuleFeature(type, *module);
}

void RoomImpl::SetModuleFeature(SessType type, const RoomModuleEntry& module) {
  const Config* config = Singleton<Config>::instance();
  switch (type) {
    case kSessAudio: {
      AudioFeature feature{static_cast<uint32_t>(config->m_audioCodec)};
      module.setFeature(&feature);
      break;
    }
    case kSessVideo: {
      VideoFeature feature;
      feature.maxFps = static_cast<uint16_t>(config->m_videoMaxFps);
      feature.maxWidth = static_cast<uint16_t>(config->m_videoWidth);
      feature.maxHeight = static_cast<uint16_t>(config->m_videoHeight);
      feature.maxCount = static_cast<uint16_t>(config->m_videoMaxCount);
      feature.autoFpsOff = config->m_bVideoAutoFps == 0 ? 1 : 0;
      feature.algorithm = static_cast<uint32_t>(config->m_videoAlgorithm);
      module.setFeature(&feature);
      break;
    }
    case kSessDoc: {
      DocFeature feature;
      feature.maxCount = static_cast<uint16_t>(config->m_docMaxCount);
      feature.savedOnServer = config->DocServerSaved;
      module.setFeature(&feature);
      break;
    }
    case kSessChat: {
      std::string icon = config->m_strIcon;
      module.setFeature(&icon);
      break;
    }
    case kSessVote: {
      std::list<std::string> templates = config->m_voteRecords;
      module.setFeature(&templates);
      break;
    }
    case kSessAs: {
      AsFeature feature{config->m_bAsDoubleStream, config->m_asMaxFps, config->m_bAsAutoScale,
                        config->m_bAsComposition, config->m_asCompositionFps};
      module.setFeature(&feature);
      break;
    }
    case kSessFt: {
      FtFeature feature{static_cast<uint16_t>(config->m_ftMaxCount), static_cast<uint32_t>(config->m_ftMaxSize)};
      module.setFeature(&feature);
      break;
    }
    case kSessLod: {
      LodFeature feature;
      feature.lods = config->m_lodRecords;
      feature.relays = config->m_relayRecords;
      feature.fps = static_cast<uint16_t>(config->m_videoMaxFps);
      feature.width = static_cast<uint16_t>(config->m_videoWidth);
      feature.height = static_cast<uint16_t>(config->m_videoHeight);
      feature.codec = static_cast<uint32_t>(config->m_audioCodec);
      module.setFeature(&feature);
      break;
    }
    default:
      break;  // questions and broadcasts take no feature record
  }
}

void RoomImpl::ReleaseModules() {
  for (SessType type : kModuleReleaseOrder)
    if (const RoomModuleEntry* module = GetRoomModule(type)) module->release();
  // Modules of other types, if any were registered, after the known ones.
  for (SessType type = 0; type < kRoomModuleTypes; ++type) {
    bool listed = false;
    for (SessType known : kModuleReleaseOrder) listed = listed || known == type;
    if (const RoomModuleEntry* module = GetRoomModule(type); module && !listed) module->release();
  }
}
