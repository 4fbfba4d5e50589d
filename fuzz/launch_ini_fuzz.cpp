// The launch INI and the launch parameters on arbitrary text: the parser, the version reader
// and the whole reading of the parameters into the configuration.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sdk/config.h"
#include "engine/sdk/ini_parser.h"
#include "engine/sdk/singleton.h"
#include "engine/sdk/version.h"
#include "engine/sdk/web_launch_parser.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class QuietParser : public WebLaunchParser {
 public:
  void OnWebLaunch(unsigned char success, const std::string&) override { ended = success; }
  void SettingSet(const std::string&, int) override {}
  void SettingSet(const std::string&, const std::string&) override {}
  int SettingQuery(const std::string&, int&) override { return 0; }
  BOOL SettingQuery(const std::string&, std::string&) override { return 0; }
  int ended = -1;

 protected:
  void NotifyUpgrade(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  IniParser ini(text);
  ini.m_strCurSection = "osx";
  const std::string range = ini.GetString("VersionRange");
  const size_t comma = range.find(',');
  const CVersion low(range.substr(0, comma).c_str());
  const CVersion high(comma == std::string::npos ? "" : range.substr(comma + 1).c_str());
  Check(low <= low && (low < high || high <= low));
  static QuietParser parser;
  parser.ended = -1;
  parser.ParseWithINI(text);
  Check(parser.ended == (IniParser::Bounded(text) ? 1 : 0));
  Check(Singleton<Config>::instance()->m_initParam.idcList.size() <=
        static_cast<size_t>(WebLaunchParser::kMaxDataCentres));
  return 0;
}
