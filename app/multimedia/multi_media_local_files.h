// The multimedia area's local files: a new whiteboard and documents chosen from the disk, shared
// by a host or presenter. Each chosen file name maps to the one local path handed over for it
// (the meeting state's selectDocumentNameMap); a different file under a name still in use is
// refused, never swapped for the first. Main thread only.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QVDocumentItemView;

namespace multi_media_local_files {

// The ten document types, in the order the open panel lists them.
QStringList documentFileTypes();
// The default whiteboard name.
QString getWhiteboardName();
// Where refusals show (the tool bar's share item); logged when unset.
void setPopoverPresenter(std::function<void(const QString&)> show);
// Shows the text where the refusals of these operations show (the share item).
void showPopover(const QString& text);

// Creates a whiteboard (the default name when `name` is empty); YES when the engine took it.
bool DocNewWhiteboard(const QString& name, bool once);
// The path to hand over for a chosen file, entered in the map; empty when there is none, or when
// another existing file was chosen under that name before (*sameName is then set).
QString checkDocumentUploadPath(const QString& path, bool* sameName = nullptr);
// Whether a document of that file name is open in the meeting.
bool isHasSameDocNameWithPath(const QString& path, const QVDocumentItemView* list);
// Hands one document to the engine and lists its upload row; YES when the engine took it.
bool DocOpenRemoteFromPath(const QString& path, QVDocumentItemView* list);
// Shares the chosen files as the open panel gave them, with the rights and same-name checks.
void DocOpenRemoteFiles(const QStringList& paths, QVDocumentItemView* list);

}  // namespace multi_media_local_files
