// libavcodec, opened at its first use instead of linked.
//
// Linked, libavcodec and libavformat bring some eighty libraries of their own (every codec and
// protocol Debian builds them with) into every start of the program: about 35 ms of loading and
// relocating before main(), on the launch's path, for codecs that are needed only once media
// flows. libavutil, libswscale and libswresample are small and stay linked.
//
// Thread-safe: the first Get() opens the library on the calling thread (the first decoder's or
// encoder's, once media flows); the table lives until the process ends.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

struct CodecLibrary {
  decltype(&::avcodec_find_decoder) avcodec_find_decoder = nullptr;
  decltype(&::avcodec_find_encoder) avcodec_find_encoder = nullptr;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
  decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context = nullptr;
  decltype(&::avcodec_open2) avcodec_open2 = nullptr;
  decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
  decltype(&::avcodec_flush_buffers) avcodec_flush_buffers = nullptr;
  decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
  decltype(&::avcodec_send_frame) avcodec_send_frame = nullptr;
  decltype(&::avcodec_receive_packet) avcodec_receive_packet = nullptr;
  decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
  decltype(&::av_packet_free) av_packet_free = nullptr;
  decltype(&::av_packet_unref) av_packet_unref = nullptr;

  // The functions, or null when the library or one of them is missing (logged at the first call).
  static const CodecLibrary* Get();
};
