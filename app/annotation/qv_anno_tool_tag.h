// The annotation tool tags the tool bar's buttons carry and the annotation layer keeps as its
// selected tool: modes 1-5, 7 and 9; 6 and 8 are one-shot actions, never the selected tool.
#pragma once

enum QVAnnoToolTag : int {
  kAnnoToolNone = -1,
  kAnnoToolPointer = 1,
  kAnnoToolPen = 2,
  kAnnoToolHighlighter = 3,
  kAnnoToolLine = 4,
  kAnnoToolRect = 5,
  kAnnoToolUndo = 6,
  kAnnoToolEraser = 7,
  kAnnoToolClear = 8,
  kAnnoToolText = 9,
};
