#include "engine/outside/ffmpeg/shared_library.h"

#include <dlfcn.h>

#include <cstring>

bool OpenSharedLibrary(const char* soname, const std::vector<std::pair<const char*, void*>>& functions,
                       std::string* error) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    *error = why != nullptr ? why : std::string(soname) + ": cannot be opened";
    return false;
  }
  std::vector<void*> found;
  found.reserve(functions.size());
  for (const auto& [name, slot] : functions) {
    void* function = dlsym(handle, name);
    if (function == nullptr) {
      *error = std::string(soname) + " has no " + name;
      dlclose(handle);
      return false;
    }
    found.push_back(function);
  }
  // A slot is a function pointer; its bytes are the address dlsym gave (POSIX makes them the same).
  for (size_t i = 0; i < functions.size(); ++i) std::memcpy(functions[i].second, &found[i], sizeof(void*));
  return true;
}
