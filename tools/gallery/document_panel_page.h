// The gallery's "Document panel" page: the document list with an upload, a document, a
// whiteboard and a media file; the title bar with the document group of a presenter and the
// selectors naming the document, its page and the scale; and the page and scale menus' lists as
// they open (three pages; the twelve scales).
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeDocumentPanelPage();
// The "Document area" page: the multimedia area of a presenter with page 2 of a document shown.
QWidget* makeDocumentAreaPage();

}  // namespace gallery
