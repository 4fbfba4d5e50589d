// The media-file sharing kernel's ReceivedData over arbitrary media-on-demand bytes: a kernel with
// a sink that takes everything, as the local user, so that answers naming one of the user's files
// go down the player paths (no player is made from an answer).
#include <cstddef>
#include <cstdint>

#include "engine/base/data_package.h"
#include "engine/media/mediafile/live_on_demand.h"
#include "tests/support/quiet_livedemand_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  corvane_test::QuietLivedemandSink sink;
  CUcLiveOnDemand kernel;
  kernel.Init(&sink);
  long long me = 7;
  kernel.SetOpt(MULTIFILE_OPT_USERID, &me);
  // Two messages from one input: the first may set the active item the second refers to.
  size_t half = size / 2;
  for (int i = 0; i < 2; ++i) {
    const uint8_t* part = i == 0 ? data : data + half;
    size_t length = i == 0 ? half : size - half;
    CDataPackage wire(static_cast<unsigned>(length), reinterpret_cast<const char*>(part), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(length));
    kernel.ReceivedData(wire);
  }
  return 0;
}
