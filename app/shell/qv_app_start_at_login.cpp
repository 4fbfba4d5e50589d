/*
 * Turns starting at login on and off by writing or removing one desktop autostart entry. No
 * separate flag is kept: the state is worked out each time by reading the entry's Exec value,
 * taking the program out of it and comparing resolved paths. Switching asks that same question
 * first, so a request that is already met leaves the file alone.
 */
#include "app/shell/qv_app_start_at_login.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

namespace {

// The Exec value quoted for a desktop entry: inside double quotes, `"`, `` ` ``, `$` and `\` escaped.
QString quoted(const QString& path) {
  QString out;
  for (QChar c : path) {
    // The backslash goes in front, so /opt/a$b becomes "/opt/a\$b"; execProgram undoes exactly
    // this.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return "\"" + out + "\"";
}

QString entryExec(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  bool in_entry = false;
  for (int lines = 0; lines < 1000 && !f.atEnd(); ++lines) {
    const QString line = QString::fromUtf8(f.readLine(8192)).trimmed();
    // Other groups, such as desktop actions, can have Exec lines of their own, so each group
    // header switches the flag on or off.
    if (line.startsWith('[')) in_entry = line == QLatin1String("[Desktop Entry]");
    if (in_entry && line.startsWith(QLatin1String("Exec="))) return line.mid(5);
  }
  return {};
}

}  // namespace

QUrl QVAppStartAtLogin::getAppMainBundlePathURL() { return QUrl::fromLocalFile(QCoreApplication::applicationFilePath()); }

bool QVAppStartAtLogin::isAppStartAtLogin(const QUrl& bundle) { return !bundle.isEmpty() && willStartAtLogin(bundle); }

int QVAppStartAtLogin::setAppStartAtLogin(const QUrl& bundle, bool enabled) {
  if (bundle.isEmpty()) return -1;
  setStartAtLogin(bundle, enabled);
  return 0;
}

QString QVAppStartAtLogin::loginItemPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/peltrix.desktop";
}

QString QVAppStartAtLogin::execProgram(const QString& exec_line) {
  QString program;
  bool in_quotes = false;
  for (qsizetype i = 0; i < exec_line.size(); ++i) {
    const QChar c = exec_line.at(i);
    if (in_quotes && c == '\\' && i + 1 < exec_line.size()) {
      program += exec_line.at(++i);
    } else if (c == '"') {
      in_quotes = !in_quotes;
    } else if (c.isSpace() && !in_quotes) {
      // Leading spaces are skipped; the first one after the program ends it. "/opt/my app/run"
      // --quiet, quoted so, gives /opt/my app/run.
      if (!program.isEmpty()) break;
    } else {
      program += c;
    }
  }
  return program;
}

bool QVAppStartAtLogin::willStartAtLogin(const QUrl& bundle) {
  const QString program = execProgram(entryExec(loginItemPath()));
  // An entry whose program is gone does not resolve and never matches.
  if (program.isEmpty() || !QFileInfo::exists(program)) return false;
  // Canonical paths make a symbolic link and its target match.
  return QFileInfo(program).canonicalFilePath() == QFileInfo(bundle.toLocalFile()).canonicalFilePath();
}

void QVAppStartAtLogin::setStartAtLogin(const QUrl& bundle, bool enabled) {
  // An entry for another program counts as absent: enabling replaces it, disabling leaves it.
  const bool present = willStartAtLogin(bundle);
  if (enabled && !present) {
    QDir().mkpath(QFileInfo(loginItemPath()).path());
    // QSaveFile replaces the old entry only at commit, so a failed write does not leave half an
    // entry.
    QSaveFile file(loginItemPath());
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(("[Desktop Entry]\nType=Application\nName=Peltrix\nExec=" + quoted(bundle.toLocalFile()) +
                "\nX-GNOME-Autostart-enabled=true\n")
                   .toUtf8());
    file.commit();
  } else if (!enabled && present) {
    QFile::remove(loginItemPath());
  }
}
