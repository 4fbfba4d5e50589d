// The program's start: the application object, the wiring a main interface file would hold (the
// entry windows' factories in the coordinator's registry, the entry's services and flows, the
// coordinator's launch-link and terminate hooks, the shell's collaborators), then the
// application delegate's launch handlers and the main loop. Every quit goes through the
// delegate's quit decision, also the one after the last window closed.
//
// Main thread, once per process.
#pragma once

struct EngineEntry;

// The delegate's start-up order with the given engine (nullptr: the engine bound already);
// answers the exit status.
int QVApplicationMain(int argc, char** argv, const EngineEntry* engine);

// The wiring alone (the program's and the start-up tests'); installs the collaborators.
void installApplicationWiring(const EngineEntry* engine);

// Asks the application to terminate: the quit decision, then, when it lets the application go,
// the termination handler and the end of the main loop.
void QVRequestApplicationTermination();

// After the main loop, before the application object and the process go: stops the camera's
// capture and releases the engine, whose threads end with it. Left running, an engine's
// microphone posted to its encoder thread after the exit's thread-manager tear-down had freed
// it, and a camera frame was painted with no application object left.
void QVReleaseCaptureAndEngine();
