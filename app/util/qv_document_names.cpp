#include "app/util/qv_document_names.h"

namespace {

QString withoutLastExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? name.left(dot) : name;
}

}  // namespace

bool QVDocumentNamesMatch(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  return a == b || withoutLastExtension(a) == b || a == withoutLastExtension(b);
}
