/*
 * Runs a file dialog set up from the stored options and filters its selection through
 * acceptedPaths. The result replaces the paths of the previous run, and a cancel empties them.
 */
#include "app/platform/appkit/open_panel.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>

#include "app/platform/foundation/run_loop.h"

namespace platform {

QStringList OpenPanel::acceptedPaths(const QStringList& paths) const {
  QStringList out;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.exists() || (info.isDir() ? !directories_ : !files_)) continue;
    // suffix() is the part after the last dot, so "a.tar.gz" matches the type "gz" but not
    // "tar.gz". Folders skip this test.
    if (info.isFile() && !types_.isEmpty() && !types_.contains(info.suffix(), Qt::CaseInsensitive)) continue;
    out << info.absoluteFilePath();
    if (!multiple_) break;
  }
  return out;
}

int OpenPanel::runModal() {
  QFileDialog dialog;
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(directories_ && !files_ ? QFileDialog::Directory
                                             : (multiple_ ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
  if (!prompt_.isEmpty()) dialog.setLabelText(QFileDialog::Accept, prompt_);
  if (!types_.isEmpty()) {
    QStringList patterns;
    // Both cases are listed for name filters that distinguish them: "png" gives "*.png *.PNG".
    for (const QString& type : types_) patterns << QStringLiteral("*.") + type.toLower() << QStringLiteral("*.") + type.toUpper();
    dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
  }
  if (!folder_.isEmpty() && QFileInfo(folder_).isDir()) dialog.setDirectory(folder_);
  RunLoop::ModeScope modal(QString::fromLatin1(kModalPanelRunLoopMode));
  if (dialog.exec() != QDialog::Accepted) {
    chosen_.clear();
    return kCancelButton;
  }
  chosen_ = acceptedPaths(dialog.selectedFiles());
  // An accepted dialog whose paths were all filtered out answers as a cancel, so kOKButton means
  // URLs() has at least one path.
  return chosen_.isEmpty() ? kCancelButton : kOKButton;
}

}  // namespace platform
