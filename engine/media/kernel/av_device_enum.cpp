/*
 * Hands creation and deletion of enumerators on to two function pointers in process-wide atomics,
 * which SetMakers replaces and which are null until then.
 */
#include "engine/media/kernel/av_device_enum.h"

#include <atomic>

namespace {
std::atomic<IAvDeviceEnum* (*)(unsigned char, IDeviceNotify*)> g_create{nullptr};
std::atomic<void (*)(IAvDeviceEnum*, unsigned char)> g_destroy{nullptr};
}  // namespace

void IAvDeviceEnum::SetMakers(const Makers& makers) {
  g_create.store(makers.create);
  g_destroy.store(makers.destroy);
}

IAvDeviceEnum* IAvDeviceEnum::CreateEnum(unsigned char kind, IDeviceNotify* notify) {
  // Loaded once, so the pointer tested is the pointer called.
  auto create = g_create.load();
  if (kind > 2 || !create) return nullptr;
  return create(kind, notify);
}

void IAvDeviceEnum::DeleteEnum(IAvDeviceEnum* e, unsigned char kind) {
  auto destroy = g_destroy.load();
  if (e && kind <= 2 && destroy) destroy(e, kind);
}
