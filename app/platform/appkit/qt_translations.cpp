#include "app/platform/appkit/qt_translations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>

#include <memory>

namespace platform {
namespace {

// The installed catalogue; the application keeps a pointer to it, so it lives to the end.
std::unique_ptr<QTranslator>& installed() {
  static auto* translator = new std::unique_ptr<QTranslator>();
  return *translator;
}

}  // namespace

bool installQtTranslations(const QString& language, const QString& folder) {
  if (QCoreApplication::instance() == nullptr || language.isEmpty()) return false;
  const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  auto translator = std::make_unique<QTranslator>();
  // "qtbase" holds the widgets' and the dialogs' texts.
  if (!translator->load(QStringLiteral("qtbase_") + language, where)) return false;
  if (installed()) QCoreApplication::removeTranslator(installed().get());
  QCoreApplication::installTranslator(translator.get());
  installed() = std::move(translator);
  return true;
}

}  // namespace platform
