// The rule by which a document's name and an upload's file name name the same file: equal, or
// equal once one of them loses its last extension ("report" and "report.pptx"), as the server may
// publish a converted file under its name without the extension. A bare prefix never matches
// ("ab.pdf" is not "a"), nor does an empty name. Pure; any thread.
#pragma once

#include <QtCore/QString>

bool QVDocumentNamesMatch(const QString& a, const QString& b);
