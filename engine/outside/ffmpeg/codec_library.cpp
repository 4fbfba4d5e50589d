#include "engine/outside/ffmpeg/codec_library.h"

#include <string>

#include "engine/base/log_wrapper.h"
#include "engine/outside/ffmpeg/shared_library.h"

namespace {

const CodecLibrary* OpenCodecLibrary() {
  static CodecLibrary library;
  std::string error;
  if (!OpenSharedLibrary("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                         {
                             {"avcodec_find_decoder", &library.avcodec_find_decoder},
                             {"avcodec_find_encoder", &library.avcodec_find_encoder},
                             {"avcodec_alloc_context3", &library.avcodec_alloc_context3},
                             {"avcodec_parameters_to_context", &library.avcodec_parameters_to_context},
                             {"avcodec_open2", &library.avcodec_open2},
                             {"avcodec_free_context", &library.avcodec_free_context},
                             {"avcodec_flush_buffers", &library.avcodec_flush_buffers},
                             {"avcodec_send_packet", &library.avcodec_send_packet},
                             {"avcodec_receive_frame", &library.avcodec_receive_frame},
                             {"avcodec_send_frame", &library.avcodec_send_frame},
                             {"avcodec_receive_packet", &library.avcodec_receive_packet},
                             {"av_packet_alloc", &library.av_packet_alloc},
                             {"av_packet_free", &library.av_packet_free},
                             {"av_packet_unref", &library.av_packet_unref},
                         },
                         &error)) {
    LOG_ERROR("CodecLibrary: " << error);
    return nullptr;
  }
  return &library;
}

}  // namespace

const CodecLibrary* CodecLibrary::Get() {
  static const CodecLibrary* const library = OpenCodecLibrary();
  return library;
}
