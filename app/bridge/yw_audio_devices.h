// YWAudioDevices: the engine's microphones and speakers as the audio menu lists them, read
// through the entry table each time (nothing is kept). An engine that is not bound, or that
// lacks the list, has none. Main thread only.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

struct YWAudioDevice {
  QString name;
  QString uniqueId;
  bool current = false;  // the one in use
};

class YWAudioDevices {
 public:
  static QList<YWAudioDevice> microphones();
  static QList<YWAudioDevice> speakers();
};
