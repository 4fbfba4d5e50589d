// The privilege table on arbitrary text: every role set's mask is the OR of its roles'.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sdk/prvg_strategy.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrvgStrategy strategy(nullptr);
  strategy.Load(std::string(reinterpret_cast<const char*>(data), size));
  Check(strategy.GetPrvg(0) == 0);
  Check((strategy.GetPrvg(1) | strategy.GetPrvg(2)) == strategy.GetPrvg(3));
  for (int i = 0; i < strategy.GetPrvgCount(); ++i) Check(strategy.IdByPos(i) != nullptr);
  return 0;
}
