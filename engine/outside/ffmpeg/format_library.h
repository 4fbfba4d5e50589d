// libavformat, opened at its first use instead of linked (see codec_library.h): only a shared
// media file needs it.
//
// Thread-safe: the first Get() opens the library on the calling thread; the table lives until
// the process ends.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

struct FormatLibrary {
  decltype(&::avformat_open_input) avformat_open_input = nullptr;
  decltype(&::avformat_find_stream_info) avformat_find_stream_info = nullptr;
  decltype(&::avformat_seek_file) avformat_seek_file = nullptr;
  decltype(&::avformat_close_input) avformat_close_input = nullptr;
  decltype(&::av_find_best_stream) av_find_best_stream = nullptr;
  decltype(&::av_read_frame) av_read_frame = nullptr;
  decltype(&::av_guess_sample_aspect_ratio) av_guess_sample_aspect_ratio = nullptr;

  // The functions, or null when the library or one of them is missing (logged at the first call).
  static const FormatLibrary* Get();
};
