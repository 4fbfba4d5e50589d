// The document panel's and the multimedia area's wiring: the media manager made the bridge's,
// so that the engine's media events reach it before the coordinator posts them; the meeting
// window's multimedia area made the QVMeetingMultiMediaView, with the received-share page of
// desktop sharing as its share page and the media page (QVMultimediaLodShare) as its media page,
// each reached by the meeting view controller through the area's hooks. Main thread, at start, after the sharing wiring (which
// installs the title manager).
#pragma once

void installDocPanelWiring();
