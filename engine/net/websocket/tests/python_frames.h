// Runs a script under Debian's python3 (the one python3-websockets is installed for) as an
// independent implementation of the framing: the input goes to its standard input and its
// standard output comes back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace corvane_test {

inline const char* DebianPython() {
  return "/usr/bin/python3";
}

// False when the script could not run: a failure under CORVANE_REQUIRE_PEERS, else the caller
// skips.
inline bool RunPythonScript(const std::string& script, const std::string& input, std::string& output) {
  char dir[] = "/tmp/corvane-ws-XXXXXX";
  if (mkdtemp(dir) == nullptr) return false;
  const std::string scriptPath = std::string(dir) + "/peer.py";
  const std::string inputPath = std::string(dir) + "/input.bin";
  bool written = false;
  if (FILE* f = std::fopen(scriptPath.c_str(), "wb")) {
    written = std::fwrite(script.data(), 1, script.size(), f) == script.size();
    std::fclose(f);
  }
  if (FILE* f = std::fopen(inputPath.c_str(), "wb")) {
    written = std::fwrite(input.data(), 1, input.size(), f) == input.size() && written;
    std::fclose(f);
  }
  output.clear();
  int status = -1;
  if (written) {
    const std::string command = std::string(DebianPython()) + " " + scriptPath + " < " + inputPath;
    if (FILE* p = popen(command.c_str(), "r")) {
      char chunk[65536];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof(chunk), p)) > 0) output.append(chunk, n);
      status = pclose(p);
    }
  }
  unlink(scriptPath.c_str());
  unlink(inputPath.c_str());
  rmdir(dir);
  if (status == 0) return true;
  if (std::getenv("CORVANE_REQUIRE_PEERS") != nullptr)
    ADD_FAILURE() << "python3 peer failed, status " << status;
  return false;
}

}  // namespace corvane_test
