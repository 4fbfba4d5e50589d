// platform::UserDefaults: NSUserDefaults over QSettings (IniFormat, ~/.config/Peltrix/Peltrix.conf
// under the user's XDG config folder). Numbers and truth values are stored as text; lists and
// maps as QSettings stores them. Values are read back with NSUserDefaults' readings: boolForKey,
// integerForKey ... answer NO or 0 for a missing key, and registered defaults stand in for keys
// never set. Any thread (QSettings is reentrant; the shared object serialises its calls).
#pragma once

#include <QtCore/QVariant>

#include <memory>
#include <mutex>

class QSettings;

namespace platform {

class UserDefaults {
 public:
  static UserDefaults& standardUserDefaults();
  // A store in its own file (tests, the updater).
  explicit UserDefaults(const QString& file_path);
  ~UserDefaults();

  QVariant objectForKey(const QString& key) const;  // invalid when missing
  QString stringForKey(const QString& key) const;   // null when missing or not text or number
  bool boolForKey(const QString& key) const;
  qint64 integerForKey(const QString& key) const;
  double doubleForKey(const QString& key) const;
  QVariantList arrayForKey(const QString& key) const;
  QVariantMap dictionaryForKey(const QString& key) const;

  void setObject(const QVariant& value, const QString& key);  // invalid removes
  void setBool(bool value, const QString& key);
  void setInteger(qint64 value, const QString& key);
  void setDouble(double value, const QString& key);
  void removeObjectForKey(const QString& key);
  void registerDefaults(const QVariantMap& defaults);
  bool synchronize();  // writes to disk; false on an access or format error
  QString filePath() const;

 private:
  UserDefaults();
  mutable std::mutex lock_;
  std::unique_ptr<QSettings> settings_;
  QVariantMap registered_;
};

}  // namespace platform
