// The video panel's place in the program: the meeting window's video panel factory makes the
// panel with its tile region, the region answers the window's region hooks and its records the
// tile-record hooks (through small adapters, the window's hooks being a layer above the tiles),
// and the tiles read the meeting view's full-screen and display state through their own hooks.
// Call once from the main thread before the first meeting window.
#pragma once

void installVideoPanelFactory();
