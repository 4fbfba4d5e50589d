// The chat's place in the program: the detached chat window's factory under
// "MyChatWindowControllerKey", holding a new chat panel.
// Called once by the program's wiring, on the main thread.
#pragma once

void QVInstallChat();
