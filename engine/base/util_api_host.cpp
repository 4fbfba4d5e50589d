// Host and file-system queries. The members that do nothing on this platform keep their
// fixed results.
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/base/config_reader.h"
#include "engine/base/home_files.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/util_api.h"

namespace {

constexpr size_t kCachePathBytes = 512;
constexpr size_t kEntryPathBytes = 1024;

// One of the first three parts of a dotted address: at most three characters.
bool ReadShortPart(const char* begin, const char* end, unsigned& value) {
  size_t n = static_cast<size_t>(end - begin);
  if (n > 3) return false;
  char part[4] = {};
  std::memcpy(part, begin, n);
  value = static_cast<unsigned>(std::atoi(part)) & 0xFF;
  return true;
}

}  // namespace

unsigned int CUtilAPI::GetLocalIP() {
  char name[257] = {};
  if (gethostname(name, 256) != 0) return 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* answer = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &answer) != 0 || answer == nullptr) return 0;
  unsigned int address = reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(answer);
  return address;
}

unsigned int CUtilAPI::GetIPValue(const char* text) {
  if (text == nullptr) return 0;
  const char* dot1 = std::strchr(text, '.');
  const char* dot2 = dot1 ? std::strchr(dot1 + 1, '.') : nullptr;
  const char* dot3 = dot2 ? std::strchr(dot2 + 1, '.') : nullptr;
  if (dot3 == nullptr) return 0;
  unsigned a, b, c;
  // A longer part is no dotted address.
  if (!ReadShortPart(text, dot1, a) || !ReadShortPart(dot1 + 1, dot2, b) || !ReadShortPart(dot2 + 1, dot3, c))
    return 0;
  unsigned d = static_cast<unsigned>(std::strtol(dot3 + 1, nullptr, 10)) & 0xFF;
  return (a << 24) | (b << 16) | (c << 8) | d;
}

int CUtilAPI::GetMacAddress(std::string&) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

const char* CUtilAPI::GetCacheTmpPath() {
  static char s_path[kCachePathBytes];
  static std::once_flag s_once;
  std::call_once(s_once, [] {
    char path[kCachePathBytes];
    int n = std::snprintf(path, sizeof(path), "%s/cache", CConfigReader::GetProcRunHome());
    if (n < 0 || static_cast<size_t>(n) >= sizeof(path)) return;
    // In a shared home such as /tmp, where anybody may have put a link, a file or a folder of
    // their own in our place, only a folder of ours is used. Elsewhere a failure to create
    // the folder is left to the callers, as before.
    if (CHomeFiles::MakeFolder(path, 0755) != 0 && !CHomeFiles::SharedFolderOf(path).empty()) {
      LOG_ERROR("cache folder refused, path=" << path << ",errno=" << errno);
      return;
    }
    std::memcpy(s_path, path, static_cast<size_t>(n) + 1);
  });
  return s_path;
}

const char* CUtilAPI::GetMaxFreeSpaceDisk() {
  static const char s_path[64] = "/tmp";
  return s_path;
}

BOOL CUtilAPI::IsUSBDisk(const char*) {
  return FALSE;
}

int CUtilAPI::RemoveAllFiles(const std::string& strPath, BOOL removeSelf) {
  UC_ASSERT_RETURN(strPath.length() > 0, RV_ERROR_INVALID_ARG);
  std::string prefix = strPath;
  if (prefix.back() == '/') prefix.pop_back();
  DIR* dir = opendir(strPath.c_str());
  if (dir == nullptr) return RV_ERROR_INVALID_ARG;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    std::string child = prefix + "/" + name;
    if (child.size() >= kEntryPathBytes) continue;  // too long to compose: left alone
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      isFolder = lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (isFolder) {
      RemoveAllFiles(child, TRUE);
    } else {
      std::remove(child.c_str());
    }
  }
  closedir(dir);
  if (removeSelf) std::remove(strPath.c_str());
  return RV_OK;
}

int CUtilAPI::CopyFile(const std::string&, const std::string&, BOOL) {
  return RV_OK;
}

int CUtilAPI::InitBoxEnv() {
  return RV_OK;
}

void CUtilAPI::GetMachineInfo(std::string&, std::string&, unsigned int&, std::string&) {}

void CUtilAPI::GetMachineInfoEx(std::string&, std::string&, unsigned int&, std::string&) {}
