#include "engine/base/configure_mgr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "engine/base/config_reader.h"
#include "engine/base/home_files.h"

namespace {

constexpr size_t kStoreLineBytes = 1024;
constexpr mode_t kFolderMode = 0755;

FILE* OpenStream(const char* path, int flags, const char* mode) {
  int fd = CHomeFiles::Open(path, flags, 0666);
  if (fd < 0) return nullptr;
  FILE* fp = fdopen(fd, mode);
  if (!fp) close(fd);
  return fp;
}

}  // namespace

bool CConfigureMgr::strltcompare::operator()(const std::string& a, const std::string& b) const {
  size_t common = a.size() < b.size() ? a.size() : b.size();
  int order = memcmp(a.data(), b.data(), common);
  return order != 0 ? order < 0 : a.size() < b.size();
}

bool CConfigureMgr::UpdateConfigure(const char* section, const char* key, const char* value) {
  if (!section || !key || !value) return false;
  std::unique_ptr<KeyMap>& keys = m_sections[section];
  if (!keys) keys = std::make_unique<KeyMap>();
  (*keys)[key] = value;
  return true;
}

bool CConfigureMgr::RemoveConfigure(const char* section, const char* key) {
  if (!section || !key) return false;
  auto found = m_sections.find(section);
  if (found == m_sections.end()) return false;
  if (found->second->erase(key) == 0) return false;
  if (found->second->empty()) m_sections.erase(found);
  return true;
}

void CConfigureMgr::ReadConfigureFromFile(const char* path) {
  if (!path) return;
  FILE* fp = OpenStream(path, O_RDONLY, "r");
  if (!fp) return;
  ReadConfigure(fp);
  fclose(fp);
}

void CConfigureMgr::ReadConfigure(FILE* fp) {
  if (!fp) return;
  char line[kStoreLineBytes];
  KeyMap* current = nullptr;
  std::unique_ptr<KeyMap> fresh;  // a section the store does not have yet
  std::string freshName;
  auto commit = [&] {
    // A new section without keys is not kept.
    if (fresh && !fresh->empty()) m_sections[freshName] = std::move(fresh);
    fresh.reset();
  };
  while (fgets(line, sizeof(line), fp)) {
    char* name = nullptr;
    char* value = nullptr;
    CConfigReader::LineKind kind = CConfigReader::ParseLine(line, &name, &value);
    if (kind == CConfigReader::LINE_SECTION) {
      commit();
      auto found = m_sections.find(name);
      if (found != m_sections.end()) {
        current = found->second.get();
      } else {
        fresh = std::make_unique<KeyMap>();
        freshName = name;
        current = fresh.get();
      }
    } else if (kind == CConfigReader::LINE_ENTRY && current) {
      (*current)[name] = value;
    }
  }
  commit();
}

bool CConfigureMgr::Save2File(const char* path) {
  if (!path) return false;
  FILE* fp = OpenStream(path, O_WRONLY | O_CREAT | O_TRUNC, "w");
  if (!fp) {
    // The folder above may be missing: create that one level and try once more.
    std::string folder(path);
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    folder.resize(slash);
    CHomeFiles::MakeFolder(folder, kFolderMode);
    fp = OpenStream(path, O_WRONLY | O_CREAT | O_TRUNC, "w");
    if (!fp) return false;
  }
  bool ok = true;
  for (const auto& [section, keys] : m_sections) {
    if (keys->empty()) continue;
    ok = fprintf(fp, "[%s]\n", section.c_str()) >= 0 && ok;
    for (const auto& [key, value] : *keys) {
      if (key.empty() || value.empty()) continue;
      ok = fprintf(fp, "%s=%s\n", key.c_str(), value.c_str()) >= 0 && ok;
    }
  }
  ok = fclose(fp) == 0 && ok;
  RemoveAll();
  return ok;
}

bool CConfigureMgr::Clear(const char* path) {
  if (path) CHomeFiles::Remove(path);
  return true;
}
