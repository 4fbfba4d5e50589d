// Media item IDs from the network through the owner reader that the delete right rests on: no
// crash on any text, and an owner field of an optional sign and up to 18 digits reads as its
// value, so no other attendee's ID passes for the local user's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <QtCore/QString>

#include "app/multimedia/yw_lod_manager.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool plainNumber(const std::string& field) {
  size_t i = field.empty() || (field[0] != '-' && field[0] != '+') ? 0 : 1;
  if (field.size() == i || field.size() - i > 18) return false;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const QString id = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const std::optional<int64_t> owner = lodItemOwnerOfID(id);
  const qsizetype a = id.indexOf(QLatin1Char('*'));
  if (a < 0) {
    Check(!owner.has_value());
    return 0;
  }
  const qsizetype b = id.indexOf(QLatin1Char('*'), a + 1);
  const std::string field = id.mid(a + 1, b < 0 ? -1 : b - a - 1).toStdString();
  if (plainNumber(field)) Check(owner.has_value() && *owner == std::stoll(field));
  return 0;
}
