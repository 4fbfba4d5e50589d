// The documents' wiring: the document manager and the converters made the bridge's, and the
// meeting window's forbid-render flag and end-for-all close reaching the page views and the
// manager. The document page itself is the multimedia area's (docpanel_wiring). Main thread, at
// start.
#pragma once

void installDocumentsWiring();
