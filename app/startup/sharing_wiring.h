// Desktop and application sharing in the program: the capture engine (the bridge's and the
// meeting's), the received-share renderer, the three sharing windows in the coordinator's
// registry, the tool bar's share actions, and a multimedia area that holds the received-share
// page until the area of its own comes (it keeps whatever else the installed factory makes).
// In a Wayland session the area shows that sharing is not offered there. Main thread, once at
// start, before the meeting window is made.
#pragma once

void installSharingWiring();
