// The switches of the audio and video modules that the room's user-control commands throw
// (open or close the local microphone or camera). The modules live above the room: the one
// that has them installs itself here; until then the commands are logged and do nothing.
//
// Threads: installed from a static initializer or a test's set-up; called on the engine main
// thread. Not owned.
#pragma once

#include "engine/base/engine_types.h"

class IRoomMediaControl {
 public:
  virtual BOOL MicOpen() = 0;
  virtual BOOL MicClose() = 0;
  virtual BOOL OpenCamera() = 0;
  virtual BOOL CloseCamera() = 0;
  // The room lost its link for the reason given and will reconnect.
  virtual void OnUnRegisterByRoom(int reason) = 0;

 protected:
  ~IRoomMediaControl() = default;
};

// null withdraws.
void SetRoomMediaControl(IRoomMediaControl* control);
IRoomMediaControl* GetRoomMediaControl();
