// The camera's MJPEG decoder from libavcodec, opened at its first use instead of linked: linked,
// libavcodec brings some sixty libraries of its own (every codec Debian builds it with) into
// every start of the program, for a decoder only an MJPEG camera needs. The engine opens its
// own codecs the same way, behind its interface.
//
// Thread-safe: the first get() opens the library on the calling thread (the capture queue);
// the table lives until the process ends.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform {

struct CodecLibrary {
  decltype(&::avcodec_find_decoder) avcodec_find_decoder = nullptr;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
  decltype(&::avcodec_open2) avcodec_open2 = nullptr;
  decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
  decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
  decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
  decltype(&::av_packet_free) av_packet_free = nullptr;
  decltype(&::av_packet_unref) av_packet_unref = nullptr;

  // The functions, or null when the library or one of them is missing (logged at the first call).
  static const CodecLibrary* get();
};

}  // namespace platform
