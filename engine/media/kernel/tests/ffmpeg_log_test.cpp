// FFmpeg's messages arrive as the engine's own records, at the matching level, each with the
// component that wrote it; those below the log's level are not written at all, and FFmpeg's
// debug chatter only when FFmpeg's own level asks for it.
#include "engine/media/kernel/ffmpeg_log.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

#include <string>
#include <vector>

#include "engine/base/log_wrapper.h"
#include "tests/support/log_capture.h"

namespace {

// The least FFmpeg needs to name a component: av_default_item_name returns class_name, so log
// lines read "probe @" and an address. The empty braces zero the remaining fields, which leaves
// the optional callbacks null.
AVClass ProbeClass() {
  AVClass c{};
  c.class_name = "probe";
  c.item_name = av_default_item_name;
  c.version = LIBAVUTIL_VERSION_INT;
  return c;
}
const AVClass kProbeClass = ProbeClass();

TEST(FfmpegLog, MessagesBecomeEngineRecordsAtTheirLevel) {
  RouteFfmpegLog();
  RouteFfmpegLog();  // a second call keeps the one route
  CLogWrapper* log = CLogWrapper::Instance();
  // The log is one shared instance, so its level is saved here and put back before the first
  // ASSERT, which could leave the test early.
  const int saved = log->GetLogLevel();
  log->SetLogLevel(CLogWrapper::LEVEL_STATE);
  // av_log expects a pointer to a struct whose first member points to its AVClass.
  struct {
    const AVClass* avClass = &kProbeClass;
  } component;
  const struct {
    int level;
    const char* engineLevel;
  } cases[] = {{AV_LOG_PANIC, "ERROR"},  {AV_LOG_FATAL, "ERROR"}, {AV_LOG_ERROR, "ERROR"},
               {AV_LOG_WARNING, "WARN"}, {AV_LOG_INFO, "INFO"},   {AV_LOG_VERBOSE, "STATE"}};
  std::vector<std::string> lines;
  {
    corvane_test::LogCapture capture;
    for (size_t i = 0; i < std::size(cases); ++i) av_log(&component, cases[i].level, "message %zu\n", i);
    av_log(&component, AV_LOG_DEBUG, "below the log's level\n");
    av_log(&component, AV_LOG_INFO, "\n");  // nothing but a line end: no record
    // Flushed while the capture still lives, so pending records are in it when the lines are
    // copied.
    log->Flush();
    lines = capture.Lines();
  }
  log->SetLogLevel(saved);
  // Six lines for eight messages: the debug message and the bare line end must leave none.
  ASSERT_EQ(std::size(cases), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string level;
    const std::string body = corvane_test::LogCapture::Body(lines[i], &level);
    EXPECT_EQ(cases[i].engineLevel, level) << lines[i];
    EXPECT_EQ(0u, body.find("[FFmpeg][[probe @ ")) << lines[i];
    EXPECT_NE(std::string::npos, body.find("] message " + std::to_string(i) + "]")) << lines[i];
  }
}

TEST(FfmpegLog, DebugMessagesWaitForFfmpegsOwnLevelEvenAtTheLogsHighest) {
  RouteFfmpegLog();
  CLogWrapper* log = CLogWrapper::Instance();
  const int saved = log->GetLogLevel();
  // FFmpeg's level is global to the process as well, so it is restored along with the log's.
  const int savedFfmpeg = av_log_get_level();
  log->SetLogLevel(CLogWrapper::LEVEL_FUNC);
  struct {
    const AVClass* avClass = &kProbeClass;
  } component;
  std::vector<std::string> lines;
  {
    corvane_test::LogCapture capture;
    av_log_set_level(AV_LOG_INFO);  // FFmpeg's default
    av_log(&component, AV_LOG_DEBUG, "nal_unit_type: 1\n");
    av_log(&component, AV_LOG_TRACE, "a trace\n");
    // Gets through although verbose is finer than the AV_LOG_INFO set above: FFmpeg's own level
    // holds back debug and trace messages, not this one.
    av_log(&component, AV_LOG_VERBOSE, "verbose stays\n");
    av_log_set_level(AV_LOG_DEBUG);
    av_log(&component, AV_LOG_DEBUG, "asked for\n");
    av_log(&component, AV_LOG_TRACE, "still too fine\n");
    log->Flush();
    lines = capture.Lines();
  }
  av_log_set_level(savedFfmpeg);
  log->SetLogLevel(saved);
  // Of the five messages two remain: the verbose one, and the debug one sent after the level was
  // raised.
  ASSERT_EQ(2u, lines.size());
  std::string level;
  EXPECT_NE(std::string::npos, corvane_test::LogCapture::Body(lines[0], &level).find("] verbose stays]"));
  EXPECT_EQ("STATE", level);
  EXPECT_NE(std::string::npos, corvane_test::LogCapture::Body(lines[1], &level).find("] asked for]"));
  EXPECT_EQ("FUNC", level);
}

}  // namespace
