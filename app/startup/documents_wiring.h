// The documents' wiring: the document manager and the converters made the bridge's, the meeting
// window's forbid-render flag and end-for-all close reaching the page views and the manager, and,
// until the multimedia area comes, an interim multimedia view: the default container with one
// document panel over it, shown while a document is on show. Main thread, at start.
#pragma once

void installDocumentsWiring();
