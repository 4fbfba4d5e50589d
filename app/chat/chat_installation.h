// The chat's place in the program: the detached chat window's factory under
// "MyChatWindowControllerKey", holding a new chat panel, and the coordinator's mark-up parser.
// Called once by the program's wiring, on the main thread.
#pragma once

void QVInstallChat();
