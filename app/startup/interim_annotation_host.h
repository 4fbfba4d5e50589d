// Until the document title bar and the multimedia area take them: the annotation tool bar
// (303 × 36, above the page) and the pen picker (251 × 36, hidden) on the interim document
// container. The bar shows while the local user is presenter with a document on show, checked
// again on every role and page change; otherwise it hides and drops its selection. The picker
// follows the bar's first click notification: the pen, highlighter, line and rectangle show it
// with the line sizes, the text tool with the font size, under the chosen button; the pointer,
// the eraser, a tool switched off, leaving and joining hide it. Main thread, at start.
#pragma once

class QVDocumentToolbar;
class QVPenSelectView;
namespace platform {
class View;
}

void installInterimAnnotationHost();
// Puts a bar and a picker on the container (also for tests); the container owns both.
void hostAnnotationTools(platform::View* container, QVDocumentToolbar** bar = nullptr, QVPenSelectView** picker = nullptr);
