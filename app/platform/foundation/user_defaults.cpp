/*
 * Keeps settings in an INI file, with one mutex around the reads and writes of its values. The
 * typed readers go through objectForKey(), which prefers a stored value to a registered default,
 * and convert what it returns. The typed setters go through setObject(), which turns single values
 * into text. Registered defaults stay in memory, while synchronize() brings the file up to date
 * and narrows its mode.
 */
#include "app/platform/foundation/user_defaults.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include "app/platform/foundation/private_files.h"
#include "app/platform/foundation/string_values.h"

namespace platform {

UserDefaults& UserDefaults::standardUserDefaults() {
  // Never deleted, so code running during static destruction can still use it. The QSettings
  // destructor, which would write unsaved changes, therefore does not run for this object.
  static UserDefaults* defaults = new UserDefaults();  // lives to the end of the process
  return *defaults;
}

UserDefaults::UserDefaults()
    : settings_(new QSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                  QStringLiteral("/Peltrix/Peltrix.conf"),
                              QSettings::IniFormat)) {
  // The settings hold user names and addresses; an earlier version left them readable to all.
  makePrivateFolder(QFileInfo(settings_->fileName()).path());
  // On a first start there is no file yet, which makePrivate() takes as success.
  makePrivate(settings_->fileName());
}

// Leaves the mode of the file and its folder as found. The file is narrowed at the first
// synchronize().
UserDefaults::UserDefaults(const QString& file_path) : settings_(new QSettings(file_path, QSettings::IniFormat)) {}

UserDefaults::~UserDefaults() = default;

QVariant UserDefaults::objectForKey(const QString& key) const {
  std::lock_guard<std::mutex> hold(lock_);
  QVariant value = settings_->value(key);
  if (!value.isValid()) value = registered_.value(key);
  return value;
}

QString UserDefaults::stringForKey(const QString& key) const {
  const QVariant value = objectForKey(key);
  // A registered default may be a real number: 443 passes canConvert<double>() and is returned as
  // "443".
  if (value.typeId() == QMetaType::QString || value.canConvert<double>()) {
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QVariantMap) return value.toString();
  }
  return QString();
}

bool UserDefaults::boolForKey(const QString& key) const { return variantBoolValue(objectForKey(key)); }
qint64 UserDefaults::integerForKey(const QString& key) const { return variantLongLongValue(objectForKey(key)); }
double UserDefaults::doubleForKey(const QString& key) const { return variantDoubleValue(objectForKey(key)); }

QVariantList UserDefaults::arrayForKey(const QString& key) const {
  const QVariant value = objectForKey(key);
  // QSettings reads a list of strings back from an INI file as a QStringList, so both list types
  // count.
  return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList ? value.toList()
                                                                                                : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const {
  const QVariant value = objectForKey(key);
  return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void UserDefaults::setObject(const QVariant& value, const QString& key) {
  // Handled before the lock is taken: removeObjectForKey() locks the same mutex, which is not
  // recursive, and would deadlock.
  if (!value.isValid()) {
    removeObjectForKey(key);
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  if (value.typeId() == QMetaType::Bool) {
    // toString() would give "true" or "false", so truth values are written as digits explicitly.
    settings_->setValue(key, value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
  } else if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QVariantMap ||
             value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QByteArray) {
    settings_->setValue(key, value);
  } else {
    settings_->setValue(key, value.toString());
  }
}

void UserDefaults::setBool(bool value, const QString& key) { setObject(value, key); }
void UserDefaults::setInteger(qint64 value, const QString& key) { setObject(value, key); }
// Seventeen significant digits bring any double back unchanged. 0.1 is stored as
// "0.10000000000000001".
void UserDefaults::setDouble(double value, const QString& key) { setObject(QString::number(value, 'g', 17), key); }

void UserDefaults::removeObjectForKey(const QString& key) {
  std::lock_guard<std::mutex> hold(lock_);
  // After this a registered default for the key, if there is one, shows through again.
  settings_->remove(key);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
  std::lock_guard<std::mutex> hold(lock_);
  // A key registered before takes the new value, and the other earlier defaults stay.
  for (auto it = defaults.begin(); it != defaults.end(); ++it) registered_.insert(it.key(), it.value());
}

bool UserDefaults::synchronize() {
  std::lock_guard<std::mutex> hold(lock_);
  settings_->sync();
  makePrivate(settings_->fileName());  // the rewrite keeps the mode of the file it replaces
  return settings_->status() == QSettings::NoError;
}

QString UserDefaults::filePath() const { return settings_->fileName(); }

}  // namespace platform
