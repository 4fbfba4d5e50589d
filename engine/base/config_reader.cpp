#include "engine/base/config_reader.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/base/configure_mgr.h"
#include "engine/base/home_files.h"

namespace {

constexpr size_t kHomeBytes = 1024;
constexpr size_t kEnvBytes = 512;
constexpr size_t kExecBytes = 512;
constexpr size_t kLineBytes = 4096;

char s_run_home[kHomeBytes];
char s_env[kEnvBytes] = "YW_RUN_HOME";
char s_exec_name[kExecBytes];
std::once_flag s_home_once;
std::once_flag s_exec_once;
std::mutex s_env_mutex;
std::mutex s_store_mutex;
CConfigureMgr* s_configure_mgr = nullptr;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Copies as much as fits with the terminator; the length copied.
size_t CopyCut(char* dst, unsigned size, const char* src) {
  if (size == 0) return 0;
  size_t length = strnlen(src, size - 1);
  memcpy(dst, src, length);
  dst[length] = '\0';
  return length;
}

// A signed decimal number from the leading digits, wrapping instead of overflowing.
bool ParseNumber(const char* text, int64_t& number) {
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  uint64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint64_t>(*p - '0');
  number = static_cast<int64_t>(negative ? 0 - value : value);
  return true;
}

// The value of a key for a numeric or boolean lookup; false when the key is missing.
bool ReadShortValue(const char* section, const char* key, char (&value)[CConfigReader::kNumberBytes]) {
  value[0] = '\0';
  return CConfigReader::ReadConfigFile(section, key, value, sizeof(value));
}

FILE* OpenForReading(const char* path) {
  int fd = CHomeFiles::Open(path, O_RDONLY);
  if (fd < 0) return nullptr;
  FILE* fp = fdopen(fd, "r");
  if (!fp) close(fd);
  return fp;
}

}  // namespace

const char* CConfigReader::GetProcRunHome() {
  std::call_once(s_home_once, [] {
    const char* home = getenv("HOME");
    if (home && strlen(home) < kHomeBytes && access(home, F_OK) == 0) {
      strcpy(s_run_home, home);
      size_t length = strlen(s_run_home);
      if (length > 0 && s_run_home[length - 1] == '/') s_run_home[length - 1] = '\0';
    }
    if (s_run_home[0] == '\0') strcpy(s_run_home, CHomeFiles::kSharedHome);
  });
  return s_run_home;
}

void CConfigReader::SetHomeEvn(const char* name) {
  if (!name) return;
  std::lock_guard<std::mutex> guard(s_env_mutex);
  CopyCut(s_env, sizeof(s_env), name);
}

bool CConfigReader::GetConfigFileName(char* path) {
  std::string name = GetProcRunHome();
  if (name.empty() || name.back() != '/') name += '/';
  name += "conf/setup.cfg";
  if (!CHomeFiles::Exists(name)) {
    std::string variable;
    {
      std::lock_guard<std::mutex> guard(s_env_mutex);
      variable = s_env;
    }
    if (const char* value = getenv(variable.c_str())) {
      std::string folder = value;
      if (!folder.empty() && folder.back() == '/') folder.pop_back();
      name = folder + "/conf/setup.cfg";
    }
  }
  if (name.size() >= kFileNameBytes) {
    path[0] = '\0';
    return false;
  }
  memcpy(path, name.c_str(), name.size() + 1);
  return true;
}

const char* CConfigReader::GetEexecName() {
  std::call_once(s_exec_once, [] {
    char proc[64];
    snprintf(proc, sizeof(proc), "/proc/%d/cmdline", static_cast<int>(getpid()));
    int fd = open(proc, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t n = read(fd, s_exec_name, sizeof(s_exec_name) - 1);
    close(fd);
    s_exec_name[n > 0 ? n : 0] = '\0';  // the text up to the first NUL is the command
  });
  return s_exec_name;
}

const char* CConfigReader::GetProcessName() {
  const char* name = GetEexecName();
  const char* slash = strrchr(name, '/');
  return slash ? slash + 1 : name;
}

char* CConfigReader::TrimString(char* text) {
  if (!text) return nullptr;
  size_t length = strlen(text);
  while (length > 0 && IsBlank(text[length - 1])) text[--length] = '\0';
  while (IsBlank(*text)) ++text;
  return text;
}

bool CConfigReader::IsCommentLine(const char* text) {
  if (!text) return false;
  while (IsBlank(*text)) ++text;
  return *text == '#';
}

CConfigReader::LineKind CConfigReader::ParseLine(char* line, char** name, char** value) {
  char* text = TrimString(line);
  if (!text || *text == '\0' || *text == '#') return LINE_IGNORED;
  size_t length = strlen(text);
  if (text[0] == '[' && text[length - 1] == ']') {
    text[length - 1] = '\0';
    *name = text + 1;
    return LINE_SECTION;
  }
  char* equals = strchr(text, '=');
  if (!equals) return LINE_IGNORED;
  *equals = '\0';
  *name = TrimString(text);
  char* rest = TrimString(equals + 1);
  size_t n = strlen(rest);
  if (n >= 2 && (rest[0] == '\'' || rest[0] == '"') && rest[n - 1] == rest[0]) {
    rest[n - 1] = '\0';
    rest = TrimString(rest + 1);
    n = strlen(rest);
  }
  if (n > 0 && rest[n - 1] == ';') rest[n - 1] = '\0';
  *value = rest;
  return LINE_ENTRY;
}

bool CConfigReader::ScanConfig(FILE* fp, const char* section, const char* key, char* dst, unsigned size) {
  if (!fp || !section || !key || !dst) return false;
  char line[kLineBytes];
  bool inside = false;
  while (fgets(line, sizeof(line), fp)) {
    char* name = nullptr;
    char* value = nullptr;
    LineKind kind = ParseLine(line, &name, &value);
    if (kind == LINE_SECTION) {
      if (inside) return false;  // only the first section of the name is searched
      inside = strcasecmp(name, section) == 0;
    } else if (kind == LINE_ENTRY && inside && strcasecmp(name, key) == 0) {
      CopyCut(dst, size, value);
      return true;
    }
  }
  return false;
}

bool CConfigReader::ReadConfigFile(const char* section, const char* key, char* dst, unsigned size) {
  if (!section || !key || !dst) return false;
  char path[kFileNameBytes];
  if (!GetConfigFileName(path)) return false;
  FILE* fp = OpenForReading(path);
  if (!fp) return false;
  bool found = ScanConfig(fp, section, key, dst, size);
  fclose(fp);
  return found;
}

int CConfigReader::ReadStringFromConfigFile(const char* section, const char* key, const char* def, char* dst,
                                            unsigned size) {
  if (!dst) return 0;
  if (ReadConfigFile(section, key, dst, size)) return size == 0 ? 0 : static_cast<int>(strlen(dst));
  if (!def) return 0;
  return static_cast<int>(CopyCut(dst, size, def));
}

int CConfigReader::ReadIntFromConfigFile(const char* section, const char* key, int def) {
  char value[kNumberBytes];
  int64_t number = 0;
  if (!ReadShortValue(section, key, value) || !ParseNumber(value, number)) return def;
  return static_cast<int>(static_cast<uint32_t>(number));
}

unsigned short CConfigReader::GetWordParam(const char* section, const char* key, unsigned short def) {
  char value[kNumberBytes];
  int64_t number = 0;
  if (!ReadShortValue(section, key, value) || !ParseNumber(value, number)) return def;
  return static_cast<unsigned short>(number);
}

unsigned int CConfigReader::GetDWordParam(const char* section, const char* key, unsigned int def) {
  char value[kNumberBytes];
  int64_t number = 0;
  if (!ReadShortValue(section, key, value) || !ParseNumber(value, number)) return def;
  return static_cast<unsigned int>(number);
}

unsigned char CConfigReader::GetBOOLParam(const char* section, const char* key, unsigned char def) {
  char value[kNumberBytes];
  if (!ReadShortValue(section, key, value) || value[0] == '\0') return def;
  return strcasecmp(value, "true") == 0 || strcmp(value, "1") == 0 ? 1 : 0;
}

long long CConfigReader::GetLongLongParam(const char* section, const char* key, long long def) {
  char value[kNumberBytes];
  if (!ReadShortValue(section, key, value) || value[0] == '\0') return def;
  int64_t number = 0;
  return ParseNumber(value, number) ? number : 0;
}

bool CConfigReader::WriteStringParam(const char* section, const char* key, const char* value) {
  if (!section || !key || !value) return false;
  std::lock_guard<std::mutex> guard(s_store_mutex);
  if (!s_configure_mgr) {
    s_configure_mgr = new CConfigureMgr();
    char path[kFileNameBytes];
    if (GetConfigFileName(path)) s_configure_mgr->ReadConfigureFromFile(path);
  }
  return s_configure_mgr->UpdateConfigure(section, key, value);
}

bool CConfigReader::WriteDWORDParam(const char* section, const char* key, unsigned int value) {
  char text[kNumberBytes];
  snprintf(text, sizeof(text), "%u", value);
  return WriteStringParam(section, key, text);
}

bool CConfigReader::WriteBOOLParam(const char* section, const char* key, unsigned char value) {
  return WriteStringParam(section, key, value ? "true" : "false");
}

bool CConfigReader::WriteLongLongParam(const char* section, const char* key, long long value) {
  char text[kNumberBytes];
  snprintf(text, sizeof(text), "%lld", value);
  return WriteStringParam(section, key, text);
}

void CConfigReader::Save() {
  std::lock_guard<std::mutex> guard(s_store_mutex);
  if (!s_configure_mgr) return;
  char path[kFileNameBytes];
  if (GetConfigFileName(path)) s_configure_mgr->Save2File(path);
  // Writes that could not be saved are gone; the next write starts a new store.
  delete s_configure_mgr;
  s_configure_mgr = nullptr;
}

void CConfigReader::Clear() {
  std::lock_guard<std::mutex> guard(s_store_mutex);
  char path[kFileNameBytes];
  bool named = GetConfigFileName(path);
  if (!s_configure_mgr) s_configure_mgr = new CConfigureMgr();
  if (named) s_configure_mgr->Clear(path);
}
