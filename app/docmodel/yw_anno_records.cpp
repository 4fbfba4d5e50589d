/*
 * Keeps the installed source of the local user's ID and tests record ownership against it.
 */
#include "app/docmodel/yw_anno_records.h"

namespace {

std::function<int64_t()>& source() {
  static std::function<int64_t()> current;
  return current;
}

}  // namespace

int64_t ywLocalUserID() { return source() ? source()() : 0; }
void ywSetLocalUserIDSource(std::function<int64_t()> s) { source() = std::move(s); }

bool YWAnnoBase::isOwnerAnnotation() const {
  const int64_t me = ywLocalUserID();
  // An unknown ID 0 must not match the default ownerID 0.
  return me != 0 && me == ownerID;
}
