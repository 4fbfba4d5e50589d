// The tool bar's part of the test state file's "controls" (QVAttendeeStateFile::setControls):
//   "toolBar": [{"item": "audio" | "video" | "share" | "chat" | "handUp" | "more" | "netState",
//                "state": N, "button": R, "triangle": R or null, "wheel": true | false,
//                "message": TEXT or null}, …]
// for every item that shows, R a screen rectangle {"x", "y", "w", "h"}: where a test clicks the
// item's main button or its drop-down triangle. "wheel": the busy wheel turns in the button's
// place; "message": the text of the message that stands whole at the item (faded in, not yet
// fading out), so that a test takes its picture in that state rather than after a guessed time.
// Main thread only.
#pragma once

class QVLeftToolBarView;

namespace toolbar_controls {

// Reports `bar`'s items for as long as it lives.
void attach(QVLeftToolBarView* bar);

}  // namespace toolbar_controls
