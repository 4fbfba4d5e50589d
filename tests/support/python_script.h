// Runs a python3 script as an independent implementation of what a test checks: the input bytes
// go to its standard input and its standard output comes back. A run to completion, not a peer
// on a port (for those see loopback_peer.h).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace corvane_test {

// Debian's interpreter, the one its python3 packages are installed for, when there is one.
inline const char* DebianPython() {
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// False when the script could not run: a failure under CORVANE_REQUIRE_PEERS, else the caller
// skips.
inline bool RunPythonScript(const std::string& script, const std::string& input, std::string& output) {
  char dir[] = "/tmp/corvane-python-XXXXXX";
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
    ADD_FAILURE() << "python3 script failed, status " << status;
  return false;
}

// Length-prefixed framing of test inputs for the python side: 4-byte little-endian length.
inline void AppendFramed(std::string& stream, const std::string& bytes) {
  uint32_t n = static_cast<uint32_t>(bytes.size());
  for (int k = 0; k < 4; ++k) stream += static_cast<char>((n >> (8 * k)) & 0xFF);
  stream += bytes;
}

// The python side of the framing.
inline const char* PythonFramedReader() {
  return "import sys, struct\n"
         "data = sys.stdin.buffer.read()\n"
         "def frames():\n"
         "    pos = 0\n"
         "    while pos < len(data):\n"
         "        (n,) = struct.unpack_from('<I', data, pos)\n"
         "        yield data[pos + 4:pos + 4 + n]\n"
         "        pos += 4 + n\n";
}

}  // namespace corvane_test
