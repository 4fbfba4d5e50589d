// The page player on arbitrary page data: parsing and drawing into 64 x 48 never read outside
// the bytes, never crash, and the bounds keep memory small and each frame's drawing short (an
// input that runs for seconds is a finding: swf_page.options); every open answers a raster of
// the view port's size.
#include <cstddef>
#include <cstdint>

#include "app/documents/swf/swf_player.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  static auto* player = CreateSwfPlayer([](const QString&) {}).release();
  player->OpenFile(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), nullptr, 0, 0);
  player->SetViewPort(0, 0, 64, 48);
  player->SetBkColor(255, 255, 255);
  player->Draw(nullptr);
  Check(player->DrawnImage().size() == QSize(64, 48));
  for (int step = player->NextAnimation(); step > 0 && step < 8; step = player->NextAnimation()) {
    player->GotoAnimation(step, false);
    player->Draw(nullptr);
  }
  player->CloseFile();
  return 0;
}
