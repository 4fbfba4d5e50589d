// The meeting's start parameters as the launch parameters give them: the conference, the
// local user's site and role, and the data centres. The room copies them into the meeting
// facade's own start record when it joins.
#pragma once

#include <cstdint>
#include <list>
#include <string>

struct LaunchAccessInfo {
  std::string strId;
  std::string strName;
  int32_t nType = 0;
  std::string strUrl;
};

struct MeetLaunchParam {
  std::string strConfId;
  std::string strConfName;
  std::string strConfPassword;
  uint32_t dwServiceType = 0;
  int64_t llSiteId = 0;
  int64_t llUserId = 0;
  uint32_t dwUserRole = 0;
  std::string strTopIdc;  // the preferred data centre
  std::string strAlbAddress;
  std::string strAlbAddress2;
  std::list<LaunchAccessInfo> idcList;
};
