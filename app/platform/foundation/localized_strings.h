// Localised strings (NSLocalizedStringFromTable): tables <resources>/<language>.lproj/<Table>.strings
// in the format of the platform: lines of "key" = "value"; with C comments, \" \\ \n \t and
// \Uxxxx escapes, in UTF-8 or UTF-16 (with its byte-order mark). Each table is read once per
// resource folder and language; a missing key, table or folder gives the key itself. The
// language is the first of the preferred ones that has a folder ("zh_CN" tries "zh_CN.lproj",
// "zh-Hans.lproj", "zh.lproj"), then "en.lproj" and "Base.lproj". Main thread (view code).
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace platform {

class LocalizedStrings {
 public:
  static LocalizedStrings& shared();

  // The resource folder; PELTRIX_RESOURCES when it is not set.
  void setResourcePath(const QString& path);
  QString resourcePath() const;
  // The preferred languages, first first; the system locale's when not set.
  void setPreferredLanguages(const QStringList& languages);

  QString localizedStringForKey(const QString& key, const QString& table);
  // Parses one table's text; nullopt when it is not a strings table.
  static std::optional<QHash<QString, QString>> parseStrings(const QByteArray& bytes);

 private:
  QString resource_path_;
  QStringList languages_;
  QHash<QString, QHash<QString, QString>> tables_;  // by folder/language/table
};

inline QString localizedStringFromTable(const QString& key, const QString& table) {
  return LocalizedStrings::shared().localizedStringForKey(key, table);
}

}  // namespace platform
