/*
 * Asks the engine's entry table for the audio devices of one kind, 1 for microphones and 2 for
 * speakers, and returns them as a new list.
 */
#include "app/bridge/yw_audio_devices.h"

#include "app/bridge/engine_entry.h"

namespace {

QList<YWAudioDevice> ofKind(int kind) {
  QList<YWAudioDevice> devices;
  const auto list = engineEntry().list_audio_devices;
  if (list == nullptr) return devices;
  // The callback captures nothing, so the list it fills travels through context.
  list(
      kind,
      [](void* context, const char* name, const char* unique_id, int current) {
        static_cast<QList<YWAudioDevice>*>(context)->append(
            {QString::fromUtf8(name != nullptr ? name : ""), QString::fromUtf8(unique_id != nullptr ? unique_id : ""),
             current != 0});
      },
      &devices);
  return devices;
}

}  // namespace

QList<YWAudioDevice> YWAudioDevices::microphones() { return ofKind(1); }

QList<YWAudioDevice> YWAudioDevices::speakers() { return ofKind(2); }
