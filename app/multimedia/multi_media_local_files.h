// The multimedia area's local files: a new whiteboard, and documents and media files chosen from
// the disk, shared by a host or presenter (for media files the rights come before the panel). Each chosen file name maps to the one local path handed over for it
// (the meeting state's selectDocumentNameMap); a different file under a name still in use is
// refused, never swapped for the first. Main thread only.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class QVDocumentItemView;

namespace platform {
class OpenPanel;
}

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

// The 61 media types, in the order the open panel lists them (matched whatever their case).
QStringList mediaFileTypes();
// Runs an open panel modally: the chosen paths, none when it was cancelled. Tests replace it;
// null restores the real panel.
using OpenPanelRunner = std::function<std::optional<QStringList>(platform::OpenPanel& panel)>;
void setOpenPanelRunner(OpenPanelRunner run);
// The share chooser's document tile: the panel with the document types, then DocOpenRemoteFiles.
void DocOpenRemoteFile(const QString& folder, bool multiSelect);
// The same rule as for documents: one local path per file name.
QString checkLiveodItemUploadPath(const QString& path, bool* sameName = nullptr);
// Adds one media file as a media item titled by its name without the last extension; YES when
// the engine took it (the media manager lists it once the engine announces it; a file already
// listed is announced again and opens again). A refusal is told at the share item.
bool LodOpenRemoteFromPath(const QString& path);
// The share chooser's media tile: the rights, then the panel with the media types, then each
// chosen file in the panel's order.
void LodOpenRemoteFile(const QString& folder, bool multiSelect);
// An image button whose delegate is the area, by its tag: 1 a whiteboard, 2 documents, 3 media
// files; any other tag does nothing.
void imageButtonStateButtonPress(int64_t tagValue);

}  // namespace multi_media_local_files
