// The switches of the audio and video modules that the room throws: the user-control commands
// (open or close the local microphone or camera), and the loss of the room's link before a
// reconnect (leave reasons 7, 8 and 13). The modules live above the room: each installs its
// control in its own slot; until then the commands are logged and do nothing. The microphone
// commands go to the audio slot, the camera commands to the video slot, and a link loss to the
// audio slot first, then the video slot.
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

enum class RoomMediaSlot { kAudio = 0, kVideo = 1 };

// null withdraws.
void SetRoomMediaControl(RoomMediaSlot slot, IRoomMediaControl* control);
IRoomMediaControl* GetRoomMediaControl(RoomMediaSlot slot);
// One control in both slots (a test's or a tool's); null withdraws both.
void SetRoomMediaControl(IRoomMediaControl* control);
