#include "engine/base/file_compression.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "engine/base/error_text.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/zip_archive.h"

extern char** environ;

std::string CFileCompression::ToolOperand(const std::string& name) {
  return !name.empty() && name[0] == '-' ? "./" + name : name;
}

std::string CFileCompression::UnzipLiteral(const std::string& archive) {
  std::string name = ToolOperand(archive);
  size_t slash = name.rfind('/');
  size_t begin = slash == std::string::npos ? 0 : slash + 1;
  // Only the last name is a pattern; the folders before it are taken literally.
  std::string out = name.substr(0, begin);
  for (size_t i = begin; i < name.size(); ++i) {
    char c = name[i];
    if (c == '*' || c == '?' || c == '[') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> CFileCompression::ZipArguments(const std::string& file, const std::string& archive) {
  return {"zip", ToolOperand(archive), "--", ToolOperand(file)};
}

std::vector<std::string> CFileCompression::UnzipArguments(const std::string& archive,
                                                          const std::string& folder) {
  // -o: a newer entry replaces the older file without asking on standard input.
  return {"unzip", "-q", "-u", "-o", UnzipLiteral(archive), "-d", ToolOperand(folder)};
}

int CFileCompression::RunTool(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return RV_ERROR_FAILURE;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    LOG_WARN("cannot run " << arguments[0] << ", err=" << ErrorText(err));
    return RV_ERROR_FAILURE;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      LOG_WARN("cannot wait for " << arguments[0] << ", err=" << ErrorText(errno));
      return RV_ERROR_FAILURE;
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    LOG_WARN(arguments[0] << " failed, status=" << status);
    return RV_ERROR_FAILURE;
  }
  return RV_OK;
}

int CompressFile(const std::string& file, const std::string& archive, const std::string& password) {
  if (!password.empty()) return CZipArchive::AddFile(file, archive, password);
  return CFileCompression::RunTool(CFileCompression::ZipArguments(file, archive));
}

int DecompressFile(const std::string& archive, const std::string& folder, const std::string& password) {
  if (!password.empty()) return CZipArchive::ExtractAll(archive, std::string(), password);
  if (folder.empty()) return RV_OK;
  return CFileCompression::RunTool(CFileCompression::UnzipArguments(archive, folder));
}

int CompressPath2File(const std::string&, const std::string&, const std::string&) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

int DecompressFile2Path(const std::string&, const std::string&, const std::string&) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

int DecompressOneFile(const std::string&, const std::string&, const std::string&) {
  return RV_ERROR_NOT_IMPLEMENTED;
}
