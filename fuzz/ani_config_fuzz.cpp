// The animation configuration on arbitrary text: every answer is a rising list of frames of the
// page, never empty, and every log line stays short: 256 characters of outside text at most
// beside the line's own words.
#include <cstddef>
#include <cstdint>

#include "app/documents/swf/swf_ani_config.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const QByteArray config(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QHash<QString, int> labels{{QStringLiteral("end"), 4}, {QStringLiteral("mid"), 2}};
  const std::vector<int> steps = swf::stepFrames(config, 5, labels, [](const QString& line) { Check(line.size() < 320); });
  Check(!steps.empty());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Check(steps[i] >= 0 && steps[i] < 5);
    if (i > 0) Check(steps[i] > steps[i - 1]);
  }
  return 0;
}
