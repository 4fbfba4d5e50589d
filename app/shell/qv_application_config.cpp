/*
 * Prepares stored user settings and reads some of them back as typed values. The start-up pass
 * supplies the notification switches and moves a stored old server host to the present default; a
 * separate reset puts the page scale and annotation tools back to fixed values. Most access goes
 * through QVShellCollaborators, while the host move writes to the standard defaults directly and
 * synchronizes them.
 */
#include "app/shell/qv_application_config.h"

#include <cmath>

#include "app/platform/foundation/user_defaults.h"
#include "app/shell/shell_collaborators.h"
#include "app/util/value_conversions.h"

#ifndef PELTRIX_DEFAULT_SERVER_HOST
// A build may define either host itself; the value must be a string literal, since QStringLiteral
// needs one.
#define PELTRIX_DEFAULT_SERVER_HOST "localhost"
#endif
#ifndef PELTRIX_OLD_DEFAULT_SERVER_HOST
#define PELTRIX_OLD_DEFAULT_SERVER_HOST "meeting.kavrin.com"
#endif

QVApplicationConfig* QVApplicationConfig::sharedInstance() {
  static QVApplicationConfig* instance = new QVApplicationConfig();  // lives until exit
  return instance;
}

QString QVApplicationConfig::defaultServerHost() { return QStringLiteral(PELTRIX_DEFAULT_SERVER_HOST); }
QString QVApplicationConfig::oldDefaultServerHost() { return QStringLiteral(PELTRIX_OLD_DEFAULT_SERVER_HOST); }

void QVApplicationConfig::initlizeAllUserDefaultsConfigForKeyValues() {
  QVShellCollaborators& state = QVShellCollaborators::shared();
  for (const char* key : {"save.msg.notif.user.system", "save.msg.notif.user.handup", "save.msg.notif.chat.public",
                          "save.msg.notif.chat.private"}) {
    state.checkDefaults(QString::fromLatin1(key), QStringLiteral("1"));
  }
  const QVariant server = state.userDefaults(QStringLiteral("ServerIP"));
  // Only an exact match is moved, and the port goes with it: the old host with port 8443 becomes
  // the default host with port 443, while a host of the user's own keeps its port.
  if (peltrix_util::IsText(server) && server.toString() == oldDefaultServerHost()) {
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(defaultServerHost(), QStringLiteral("ServerIP"));
    defaults.setObject(QStringLiteral("443"), QStringLiteral("ServerPort"));
    defaults.synchronize();
  }
}

bool QVApplicationConfig::switchOn(const char* key) {
  // Any nonzero integer counts as on, so the "1" given at start-up reads as true.
  return QVIntegerValue(QVShellCollaborators::shared().userDefaults(QString::fromLatin1(key))) != 0;
}

bool QVApplicationConfig::isNotifUserSystem() { return switchOn("save.msg.notif.user.system"); }
bool QVApplicationConfig::isNotifUserHandup() { return switchOn("save.msg.notif.user.handup"); }
bool QVApplicationConfig::isNotifChatPublic() { return switchOn("save.msg.notif.chat.public"); }
bool QVApplicationConfig::isNotifChatPrivate() { return switchOn("save.msg.notif.chat.private"); }

QFont QVApplicationConfig::chatInputFontOfSize(double size) {
  // NaN needs its own test because NaN <= 0 is false. Sizes of 0, -3 or NaN give 12 points; 14.5
  // stays, as the point size need not be whole.
  const double points = (std::isnan(size) || size <= 0) ? 12.0 : size;
  QFont font(QStringLiteral("Helvetica"));
  font.setPointSizeF(points);
  font.setBold(false);
  font.setItalic(false);
  return font;
}

void QVApplicationConfig::cleanAllSessivoInfoWhenLogin() {
  QVShellCollaborators& state = QVShellCollaborators::shared();
  // Numbers are stored as text; a further tool setting to be reset needs only a row here.
  const std::pair<const char*, const char*> values[] = {
      {"save.doc.annoPen.lineSize", "3"},    {"save.doc.annoPen.lineColor", "0"},
      {"save.doc.annoBrush.lineSize", "6"},  {"save.doc.annoBrush.lineColor", "0"},
      {"save.doc.annoLine.lineSize", "3"},   {"save.doc.annoLine.lineColor", "0"},
      {"save.doc.annoRect.lineSize", "3"},   {"save.doc.annoRect.lineColor", "0"},
      {"save.doc.annoText.fontSize", "12"},  {"save.doc.annoText.textColor", "0"},
  };
  state.resetDefaults(QStringLiteral("save.doc.pageScale.value"), QVStringFromLongLong(10));
  for (const auto& [key, value] : values) state.resetDefaults(QString::fromLatin1(key), QString::fromLatin1(value));
}
