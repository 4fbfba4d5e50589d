// QVApplicationConfig: the application's own settings in the user defaults: the four
// message-notification switches ("1" on), the one-time move of the old built-in server host to
// the current one, the reset of the document and annotation tool settings, and the chat input
// font. Reads and writes go through the meeting state's defaults operations. Main thread.
#pragma once

#include <QtGui/QFont>
#include <QtCore/QString>

class QVApplicationConfig {
 public:
  static QVApplicationConfig* sharedInstance();
  // The current and the old built-in server hosts (build settings).
  static QString defaultServerHost();
  static QString oldDefaultServerHost();

  void initlizeAllUserDefaultsConfigForKeyValues();
  bool isNotifUserSystem();
  bool isNotifUserHandup();
  bool isNotifChatPublic();
  bool isNotifChatPrivate();
  // Helvetica, neither bold nor italic; a size of 0, below 0 or not a number gives 12.
  QFont chatInputFontOfSize(double size);
  void cleanAllSessivoInfoWhenLogin();

 private:
  QVApplicationConfig() = default;
  bool switchOn(const char* key);
};
