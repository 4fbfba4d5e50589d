// What the meeting configuration hands to the meeting modules: the feature records of the
// sharing, file-transfer and media-file modules, the video logo, and the records of media files
// and relayed meetings. Each module registers its sink with Config (not owned); until a module
// has, its records are logged and dropped. Engine main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "engine/include/corvane_types.h"

// One media file of the configuration's "lod" element.
struct LiveOnDemandInfo {
  std::string strId;  // left empty here; the media module writes it
  std::string strUrl;
  std::string strName;
  std::string strDesc;
  int32_t nCodecType = 0;
};

// One relayed meeting of the configuration's "relay" element.
struct RelayInfo {
  std::string strId;  // left empty here; the media module writes it
  std::string strConfId;
  std::string strSiteId;
  std::string strName;
  std::string strServiceType;
  int32_t nCodecType = 0;
};

struct AsFeature {
  BYTE doubleStream = 0;
  int32_t maxFps = 0;
  BYTE autoScale = 0;
  BYTE composition = 0;
  int32_t compositionFps = 0;
};

struct FtFeature {
  uint16_t maxCount = 0;
  uint32_t maxSize = 0;
};

struct LodFeature {
  std::list<LiveOnDemandInfo> lods;
  std::list<RelayInfo> relays;
  uint16_t fps = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t codec = 0;
};

class IAsFeatureSink {
 public:
  virtual void SetFeature(const AsFeature& feature) = 0;
  virtual void AsLogoNotity(const std::string& image) = 0;

 protected:
  ~IAsFeatureSink() = default;
};

class IFtFeatureSink {
 public:
  virtual void SetFeature(const FtFeature& feature) = 0;

 protected:
  ~IFtFeatureSink() = default;
};

class ILodFeatureSink {
 public:
  virtual void SetFeature(const LodFeature& feature) = 0;

 protected:
  ~ILodFeatureSink() = default;
};

class IVideoLogoSink {
 public:
  virtual void VideoLogoNotity(const std::string& image) = 0;

 protected:
  ~IVideoLogoSink() = default;
};
