// The camera subsystem's place in the program: its three collaborators in the bridge's table
// (and the camera engine as the meeting's camera service) and the factory of the video
// settings window in the coordinator's registry. Main thread, before the engine object exists.
#pragma once

void installCameraSubsystem();
