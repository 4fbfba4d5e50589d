// The meeting configuration document on arbitrary text; the first byte says whether it is the
// configuration of the join or a later broadcast. The downloads are taken away so nothing
// leaves the process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sdk/config.h"

namespace {

Config* Quiet() {
  static Config* config = [] {
    Config* c = new Config();
    for (IHttpGetFile** file : {&c->m_pMusicGet, &c->m_pLogoGet, &c->m_pCobrowseGet}) {
      if (*file) (*file)->ReleaseReference();
      *file = nullptr;
    }
    return c;
  }();
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Quiet()->OnConfigUpdate(std::string(reinterpret_cast<const char*>(data + 1), size - 1), data[0] & 1);
  return 0;
}
