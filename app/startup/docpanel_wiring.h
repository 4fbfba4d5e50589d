// The document panel's and the multimedia area's wiring: the media manager made the bridge's,
// so that the engine's media events reach it before the coordinator posts them. Main thread, at
// start, after the sharing wiring (which installs the title manager).
#pragma once

void installDocPanelWiring();
