// Shared pieces of the installation tests: a scratch folder, the archives of make_archives.py,
// Ed25519 keys and signatures made by the openssl tool, and a digest of a whole tree.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "corvane_source_dir.h"
#include "updater/install/update_signature.h"

namespace install_test {

inline bool run(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0; }

inline std::string output(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), p)) > 0) text.append(chunk, n);
    pclose(p);
  }
  return text;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Paths, names, types, modes and contents of everything under `path`.
inline std::string treeDigest(const std::string& path) {
  return output("cd '" + path + "' && find . -printf '%p %y %m %l\\n' | sort && "
                "find . -type f -print0 | sort -z | xargs -0 -r sha256sum");
}

inline std::string archives(const QTemporaryDir& dir) {
  const std::string out = dir.path().toStdString();
  const std::string script = std::string(CORVANE_SOURCE_DIR) + "/updater/install/tests/make_archives.py";
  EXPECT_TRUE(run("python3 '" + script + "' '" + out + "'"));
  return out;
}

// A new key pair: key.pem (private) and key.pub.pem under `dir` with the given stem.
inline bool makeKey(const std::string& dir, const std::string& stem) {
  return run("cd '" + dir + "' && openssl genpkey -algorithm ed25519 -out " + stem + ".pem && openssl pkey -in " +
             stem + ".pem -pubout -out " + stem + ".pub.pem");
}

// Signs `file` into file.sig with the release script, as a release would be.
inline bool sign(const std::string& file, const std::string& private_key) {
  return run(std::string(CORVANE_SOURCE_DIR) + "/scripts/make_update.sh --key '" + private_key + "' --sign-only '" +
             file + "'");
}

}  // namespace install_test
