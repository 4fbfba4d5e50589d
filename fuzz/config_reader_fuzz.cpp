// The INI reader over any file: the first line names a section and a key (split at a tab),
// the rest is the settings file, looked up and loaded into the write store.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/config_reader.h"
#include "engine/base/configure_mgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t newline = input.find('\n');
  std::string query = newline == std::string::npos ? input : input.substr(0, newline);
  std::string file = newline == std::string::npos ? std::string() : input.substr(newline + 1);
  size_t tab = query.find('\t');
  std::string section = query.substr(0, tab);
  std::string key = tab == std::string::npos ? std::string() : query.substr(tab + 1);

  char value[64];
  FILE* fp = fmemopen(file.data(), file.size(), "r");
  if (fp) {
    if (CConfigReader::ScanConfig(fp, section.c_str(), key.c_str(), value, sizeof(value)) &&
        strnlen(value, sizeof(value)) == sizeof(value)) {
      __builtin_trap();  // the value must be terminated inside the buffer
    }
    fclose(fp);
  }
  fp = fmemopen(file.data(), file.size(), "r");
  if (fp) {
    CConfigureMgr store;
    store.ReadConfigure(fp);
    fclose(fp);
    for (const auto& [name, keys] : store.GetSections()) {
      if (keys->empty()) __builtin_trap();  // sections without keys are not kept
    }
  }
  std::string line = input;
  char* name = nullptr;
  char* text = nullptr;
  CConfigReader::ParseLine(line.data(), &name, &text);
  return 0;
}
