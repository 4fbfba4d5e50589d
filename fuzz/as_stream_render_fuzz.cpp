// Received desktop-share frames as the engine could hand them over: a width, a height, a length
// and bytes, through the renderer's four entries. The sizes and lengths are the engine's word,
// so nothing may read past the bytes given, and whatever is delivered is of the size claimed.
#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/platform/foundation/log.h"
#include "app/sharing/yw_as_stream_render.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::setLogSink([](const QString&) {});
    static int argc = 1;
    static char name[] = "as_stream_render_fuzz";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  static YWASStreamRender* render = new YWASStreamRender();
  if (size < 13 || size > (1 << 20) + 13) return 0;
  int32_t width = 0, height = 0;
  uint32_t claimed = 0;
  std::memcpy(&width, data, 4);
  std::memcpy(&height, data + 4, 4);
  std::memcpy(&claimed, data + 8, 4);
  const uint8_t entry = data[12] % 4;
  // The bytes are copied into a buffer of their own size, so a read past them is caught; the
  // claimed length is at most what is there, as the engine's own buffer would hold.
  const size_t have = size - 13;
  std::vector<char> bytes(data + 13, data + size);
  const uint32_t length = static_cast<uint32_t>(std::min<size_t>(claimed, have));
  const char* p = bytes.empty() ? nullptr : bytes.data();
  switch (entry) {
    case 0: render->OnAsStreamData(p, length, width, height); break;
    case 1: render->OnAsStreamDataYUV(p, length, width, height); break;
    case 2: render->OnAsStreamDataRGB(p, length, width, height); break;
    default: render->OnAsStreamDataIMG(p, length, width, height); break;
  }
  const QByteArray wide = YWASStreamRender::copyFrameRGB32Algin(p, length, width, height);
  if (!wide.isNull()) Check(wide.size() == int64_t{(width + 3) / 4 * 4} * height * 4);
  // The render queue's work is waited for, then the conversions and deliveries it queued run:
  // nothing of one input is left in flight when the next comes or the run ends.
  render->renderQueue()->sync([] {});
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  return 0;
}
