// Qt's own texts (the standard dialogs' buttons and labels, the line edit's menu) in the
// program's language: the translation catalogues Qt ships, installed on the application object.
// Main thread, after the QApplication exists.
#pragma once

#include <QtCore/QString>

namespace platform {

// The language the program's texts are written in.
inline constexpr char kProgramLanguage[] = "zh_CN";

// Loads Qt's catalogue for `language` ("zh_CN") from Qt's translations folder, or from `folder`
// when given, and installs it; false (and nothing installed) when no catalogue is there. A second
// call replaces the first one's catalogue.
bool installQtTranslations(const QString& language, const QString& folder = QString());

}  // namespace platform
