// A pulseaudio server a test starts for itself: a user instance (-n: only our configuration,
// as root too) with its configuration, runtime and state folders in the test's scratch folder,
// a unix socket and null sinks, no hardware. Header-only; the test must be listed in
// tests/peer_suites.txt.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/outside/voe/tests/voe_test_support.h"
#include "engine/outside/voe/voe_settings.h"
#include "tests/support/loopback_peer.h"
#include "tools/media_interop/run_program.h"
#include "tests/support/spin_until.h"

// Clang says ThreadSanitizer through __has_feature, GCC through __SANITIZE_THREAD__.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_PULSE_CLANG_TSAN 1
#endif
#endif
#ifndef CORVANE_PULSE_CLANG_TSAN
#define CORVANE_PULSE_CLANG_TSAN 0
#endif

namespace voe_test {

class PulseServer {
 public:
  // Starts the server with the module lines given and waits until it answers; the voice-engine
  // layer's settings then point at it. Skips the test without pulseaudio (fails it under
  // CORVANE_REQUIRE_PEERS) and under ThreadSanitizer. From SetUp, with ASSERT_NO_FATAL_FAILURE
  // and then a return when IsSkipped().
  void Start(const ScratchDir& dir, const std::vector<std::string>& modules) {
#if defined(__SANITIZE_THREAD__) || CORVANE_PULSE_CLANG_TSAN
    // libpulse is not instrumented: ThreadSanitizer takes the receive buffers of its two
    // connections (device list and device) for a race inside the library.
    GTEST_SKIP() << "libpulse under ThreadSanitizer";
#endif
    REQUIRE_PEER("pulseaudio");
    std::ofstream config(dir.File("default.pa"));
    config << "load-module module-native-protocol-unix socket=" << dir.File("native") << " auth-anonymous=1\n";
    for (const std::string& line : modules) config << "load-module " << line << "\n";
    config.close();
    ASSERT_TRUE(m_server.StartProgram(
        {"env", "HOME=" + dir.Path(), "XDG_RUNTIME_DIR=" + dir.Path(), "PULSE_RUNTIME_PATH=" + dir.Path(),
         "PULSE_STATE_PATH=" + dir.Path(), "PULSE_CONFIG_PATH=" + dir.Path(), "pulseaudio", "-n", "-F",
         dir.File("default.pa"), "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
         // into a file: a pipe nobody drains would stall the server
         "--log-target=file:" + dir.File("pulse.log"), "--log-level=info"},
        0));
    m_address = "unix:" + dir.File("native");
    const bool up = corvane_test::spinUntil(
        corvane_test::kSpinDeadline, [&] { return Pactl({"info"}).status == 0; },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    ASSERT_TRUE(up) << "the test's pulseaudio did not answer";
    voe::VoeSettings settings;
    settings.backend = voe::Backend::kPulse;
    settings.pulseServer = m_address;
    voe::SetVoeSettings(settings);
  }
  ~PulseServer() { voe::SetVoeSettings(voe::VoeSettings()); }

  media_interop::ProgramResult Pactl(std::vector<std::string> args, const std::string& program = "pactl") {
    args.insert(args.begin(), {program, "--server=" + m_address});
    return media_interop::RunProgram(args, 30000);
  }
  const std::string& Address() const { return m_address; }

 private:
  corvane_test::LoopbackPeer m_server;
  std::string m_address;
};

}  // namespace voe_test
