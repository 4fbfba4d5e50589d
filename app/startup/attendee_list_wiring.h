// The attendee list's place in the program: its pinyin table for the meeting state's name
// services, its panel in the meeting window's right-hand column, and what its rows ask of the
// meeting window (full-screen state, the tool bar's twin requests and menu, the video tiles), and
// the hand-up notices the coordinator asks for after each raised hand.
// Call once from the main thread before the first meeting window and the first join.
#pragma once

void installAttendeeListWiring();
// The launch's step: makes the hand-up notice controller; true.
bool createHandUpViewController();
