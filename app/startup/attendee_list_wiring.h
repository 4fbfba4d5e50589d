// The attendee list's place in the program: its pinyin table for the meeting state's name
// services, its panel in the meeting window's right-hand column, and what its rows ask of the
// meeting window (full-screen state, the tool bar's twin requests and menu, the video tiles).
// Call once from the main thread before the first meeting window and the first join.
#pragma once

void installAttendeeListWiring();
