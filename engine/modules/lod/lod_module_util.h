// What the media-file module's units share: the facade, a media-file ID's parts and the local
// user's role.
#pragma once

#include <string>

#include "engine/modules/lod/module_lod.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace lod_module {

inline CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::instance();
}

struct DecodedId {
  VOD_TYPE type = VOD_TYPE_LOCAL;
  long long owner = 0;
  std::string name, url, conferenceId, siteId, serviceType;
};

inline DecodedId Decode(const std::string& id) {
  DecodedId d;
  ILivedemandSink::DecodeID(id, d.type, d.owner, d.name, d.url, d.conferenceId, d.siteId, d.serviceType);
  return d;
}

inline DWORD MyRole() {
  return Singleton<UserMgr>::instance()->m_myInfo.dwRole;
}

}  // namespace lod_module
