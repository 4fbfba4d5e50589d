/*
 * Fills one process-wide table of libavformat functions by name and hands every caller of Get()
 * the same pointer, or the same null.
 */
#include "engine/outside/ffmpeg/format_library.h"

#include <string>

#include "engine/base/log_wrapper.h"
#include "engine/outside/ffmpeg/shared_library.h"

namespace {

const FormatLibrary* OpenFormatLibrary() {
  static FormatLibrary library;
  std::string error;
  // The major version comes from the headers compiled against (59 would give libavformat.so.59),
  // so the slots' types fit the library loaded. Slots pass as void*, so the compiler cannot catch
  // a name paired with the wrong one.
  if (!OpenSharedLibrary("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
                         {
                             {"avformat_open_input", &library.avformat_open_input},
                             {"avformat_find_stream_info", &library.avformat_find_stream_info},
                             {"avformat_seek_file", &library.avformat_seek_file},
                             {"avformat_close_input", &library.avformat_close_input},
                             {"av_find_best_stream", &library.av_find_best_stream},
                             {"av_read_frame", &library.av_read_frame},
                             {"av_guess_sample_aspect_ratio", &library.av_guess_sample_aspect_ratio},
                         },
                         &error)) {
    LOG_ERROR("FormatLibrary: " << error);
    return nullptr;
  }
  return &library;
}

}  // namespace

const FormatLibrary* FormatLibrary::Get() {
  // Concurrent first calls wait for one initialization; a null result is kept too, so a failed
  // open is never retried.
  static const FormatLibrary* const library = OpenFormatLibrary();
  return library;
}
