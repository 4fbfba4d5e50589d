// The shell tests' stand-in for the subsystems above the shell: a cached launch link with its
// fields, recorded alerts with scripted answers, handled links and terminate requests. Installed
// while alive.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QStringList>

#include <optional>

#include "app/platform/foundation/user_defaults.h"
#include "app/shell/shell_collaborators.h"
#include "app/util/file_util.h"

namespace shell_test {

class FakeCollaborators : public QVShellCollaborators {
 public:
  FakeCollaborators() { setShared(this); }
  ~FakeCollaborators() override { setShared(nullptr); }

  std::optional<QString> readLastLauncherCode() override { return link; }
  std::optional<QVariantMap> testLauncherCode(const QString& code) override {
    return code == link ? fields : std::nullopt;
  }
  bool handleURLEvent(const QString& text) override {
    links << text;
    return true;
  }
  std::optional<qint64> runModalAlert(const QString& message, const QString& informative,
                                      const QStringList& buttons) override {
    alerts << QStringList{message, informative, buttons.join('|')};
    return alert_answer;
  }
  void requestTerminate() override { ++terminates; }
  bool presentError(const QString& description, const QString& reason) override {
    errors << description + ": " + reason;
    return error_resolved;
  }

  std::optional<QString> link;
  std::optional<QVariantMap> fields;
  QStringList links;
  QList<QStringList> alerts;
  std::optional<qint64> alert_answer;
  int terminates = 0;
  QStringList errors;
  bool error_resolved = false;
};

// Removes what a case leaves in the user defaults and the diagnosis folder.
inline void clearDefaults(const QStringList& keys) {
  platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  for (const QString& k : keys) d.removeObjectForKey(k);
  d.synchronize();
}

inline QString freshDiagnosisFolder() {
  const QString folder = FileUtil::getDiagnosisRootFilePath();
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  return folder;
}

}  // namespace shell_test
