// The tool bar's part of the test state file's "controls" (QVAttendeeStateFile::setControls):
//   "toolBar": [{"item": "audio" | "video" | "share" | "chat" | "handUp" | "more" | "netState",
//                "state": N, "button": R, "triangle": R or null}, …]
// for every item that shows, R a screen rectangle {"x", "y", "w", "h"}: where a test clicks the
// item's main button or its drop-down triangle. Main thread only.
#pragma once

class QVLeftToolBarView;

namespace toolbar_controls {

// Reports `bar`'s items for as long as it lives.
void attach(QVLeftToolBarView* bar);

}  // namespace toolbar_controls
