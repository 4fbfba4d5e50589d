// platform::OpenPanel: NSOpenPanel over QFileDialog: a prompt for the accept button, files or
// folders, single or multiple selection, allowed file types matched case-insensitively, and a
// start folder used only when it exists. runModal runs in the modal-panel run-loop mode, so
// timers of the common modes (heartbeat, banners, wheels) keep firing. The chosen paths are
// checked again after the dialog: only existing entries of the allowed kinds and types are
// answered. Native through the desktop portal's platform theme where one runs, else Qt's own
// dialog. Main thread only.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace platform {

class OpenPanel {
 public:
  static constexpr int kOKButton = 1;
  static constexpr int kCancelButton = 0;

  void setPrompt(const QString& prompt) { prompt_ = prompt; }
  void setCanChooseFiles(bool on) { files_ = on; }
  void setCanChooseDirectories(bool on) { directories_ = on; }
  void setAllowsMultipleSelection(bool on) { multiple_ = on; }
  // Extensions without the dot; empty allows every type.
  void setAllowedFileTypes(const QStringList& types) { types_ = types; }
  void setDirectoryURL(const QString& folder) { folder_ = folder; }

  int runModal();
  QStringList URLs() const { return chosen_; }
  // What the panel answers for paths a dialog gave: the existing ones of the allowed kinds.
  QStringList acceptedPaths(const QStringList& paths) const;

 private:
  QString prompt_;
  bool files_ = true;
  bool directories_ = false;
  bool multiple_ = false;
  QStringList types_;
  QString folder_;
  QStringList chosen_;
};

}  // namespace platform
