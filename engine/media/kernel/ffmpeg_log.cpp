#include "engine/media/kernel/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/base/log_wrapper.h"

namespace {

unsigned EngineLevel(int level) {
  if (level <= AV_LOG_ERROR) return CLogWrapper::LEVEL_ERROR;
  if (level <= AV_LOG_WARNING) return CLogWrapper::LEVEL_WARN;
  if (level <= AV_LOG_INFO) return CLogWrapper::LEVEL_INFO;
  if (level <= AV_LOG_VERBOSE) return CLogWrapper::LEVEL_STATE;
  return CLogWrapper::LEVEL_FUNC;
}

// The component's prefix ("[aac @ 0x...] ") before a message.
void FormatLine(void* object, int level, char* out, int size, const char* format, ...) {
  int prefix = 1;
  va_list args;
  va_start(args, format);
  av_log_format_line2(object, level, format, args, out, size, &prefix);
  va_end(args);
}

void OnFfmpegLog(void* object, int level, const char* format, va_list args) {
  if (level == AV_LOG_QUIET) return;
  // Debug and trace only when FFmpeg's own level asks for them, as FFmpeg's own printer has it:
  // its H.264 decoder writes a debug line for every NAL unit, which at the engine's highest level
  // were hundreds of records a second with sixteen cameras, formatted on the decode threads.
  if ((level & 0xFF) > AV_LOG_VERBOSE && (level & 0xFF) > av_log_get_level()) return;
  const unsigned engineLevel = EngineLevel(level);
  CLogWrapper* log = CLogWrapper::Instance();
  if (!log->IsEnabled(engineLevel)) return;
  char message[1024];
  va_list copy;
  va_copy(copy, args);
  vsnprintf(message, sizeof(message), format, copy);
  va_end(copy);
  size_t length = strnlen(message, sizeof(message));
  while (length > 0 && (message[length - 1] == '\n' || message[length - 1] == '\r')) message[--length] = '\0';
  if (length == 0) return;  // the end of a line written in parts
  char line[1200];
  FormatLine(object, level, line, sizeof(line), "%s", message);
  char buffer[1300];
  CLogWrapper::CRecorder record(buffer, sizeof(buffer));
  record << "[FFmpeg][" << line << "]";
  log->WriteLog(engineLevel, 0, record);
}

}  // namespace

void RouteFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(OnFfmpegLog); });
}
