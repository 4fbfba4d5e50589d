#include "app/platform/capture/codec_library.h"

#include <dlfcn.h>

#include <cstring>
#include <utility>

#include "app/platform/foundation/log.h"

namespace platform {

namespace {

const CodecLibrary* open() {
  static CodecLibrary library;
  const char* soname = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
  // RTLD_LOCAL: its own dependencies stay out of the program's symbol scope.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    log(QStringLiteral("camera: %1").arg(QString::fromLocal8Bit(dlerror())));
    return nullptr;
  }
  const std::pair<const char*, void*> functions[] = {
      {"avcodec_find_decoder", &library.avcodec_find_decoder},
      {"avcodec_alloc_context3", &library.avcodec_alloc_context3},
      {"avcodec_open2", &library.avcodec_open2},
      {"avcodec_free_context", &library.avcodec_free_context},
      {"avcodec_send_packet", &library.avcodec_send_packet},
      {"avcodec_receive_frame", &library.avcodec_receive_frame},
      {"av_packet_alloc", &library.av_packet_alloc},
      {"av_packet_free", &library.av_packet_free},
      {"av_packet_unref", &library.av_packet_unref},
  };
  for (const auto& [name, slot] : functions) {
    void* function = dlsym(handle, name);
    if (function == nullptr) {
      log(QStringLiteral("camera: %1 has no %2").arg(QLatin1String(soname), QLatin1String(name)));
      return nullptr;
    }
    // A slot is a function pointer; its bytes are the address dlsym gave (POSIX makes them the same).
    std::memcpy(slot, &function, sizeof function);
  }
  return &library;
}

}  // namespace

const CodecLibrary* CodecLibrary::get() {
  static const CodecLibrary* const library = open();
  return library;
}

}  // namespace platform
