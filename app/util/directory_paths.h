// The user's folders (XDG) and the size of the file system holding the home folder. A folder the
// platform does not know is a null QString; a size that cannot be read is an invalid QVariant
// (the number forms) or 0. Any thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>

QString QVHomeDirectoryPath();
QString QVTemporaryDirectoryPath();
QString QVCachesDirectoryPath();
// The user's data folder (XDG_DATA_HOME), which stands for Library/Application Support.
QString QVLibraryDirectoryPath();
QString QVDocumentDirectoryPath();
QString QVDownloadsDirectoryPath();
QVariant QVDiskTotalSizeNumber();
int64_t QVDiskTotalSize();
QVariant QVDiskFreeSizeNumber();
int64_t QVDiskFreeSize();
