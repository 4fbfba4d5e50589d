// Launch links on arbitrary bytes: the byte parser and the link decoder never fail, a value
// never holds a line feed, a link behind any scheme word decodes as the bare link, and links
// made by an independent encoder from the input's pieces decode back to those pieces.
#include <cstddef>
#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include "app/entry/qv_url_schemes_utility.h"
#include "fuzz/app_fuzz_home.h"

namespace {

using peltrix_entry::LauncherFields;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const QByteArray LauncherFields::*const kFields[] = {
    &LauncherFields::api,        &LauncherFields::evtID,       &LauncherFields::userID,     &LauncherFields::siteID,
    &LauncherFields::updateRoot, &LauncherFields::productName, &LauncherFields::productLang};
const char* const kKeys[] = {"api=", "evtID=", "userID=", "siteID=", "updateRoot=", "productName=", "productLang="};

void CheckParser(const QByteArray& code) {
  LauncherFields f;
  const bool all = peltrix_entry::ParseLauncherCode(code, f);
  Check(!f.body.contains('"') && !f.body.contains('/'));
  for (const auto field : kFields) Check(!(f.*field).contains('\n'));
  if (!code.contains("//")) Check(f.body.isEmpty() && f.userCode.isEmpty() && !all);
  const QByteArray binary = peltrix_entry::HexToBinary(code);
  Check(binary.size() == code.size() / 2);
  QByteArray withoutZeros = binary;
  withoutZeros.replace(QByteArray(1, '\0'), QByteArray());
  Check(peltrix_entry::HexToText(code) == withoutZeros);
}

// The input's pieces (split at line feeds, '=' left out) as the seven values and a plain code,
// written as the link's issuer writes them.
void CheckRoundTrip(const QByteArray& input) {
  QList<QByteArray> pieces = input.split('\n');
  if (pieces.size() < 8) return;
  QByteArray block;
  for (int k = 0; k < 7; ++k) {
    pieces[k].replace('=', QByteArray());
    block += kKeys[k] + pieces[k] + '\n';
  }
  const QByteArray code = pieces[7].replace('=', QByteArray());
  QByteArray link = "kavrin://" + block.toHex();
  if (!code.isEmpty()) link += "-" + code.toHex();
  LauncherFields f;
  Check(peltrix_entry::ParseLauncherCode(link, f));
  for (int k = 0; k < 7; ++k) Check(f.*kFields[k] == pieces[k]);
  QByteArray plainCode = code;
  plainCode.replace(QByteArray(1, '\0'), QByteArray());
  Check(f.userCode == plainCode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  app_fuzz::useOwnHome();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  CheckParser(bytes);
  CheckRoundTrip(bytes);

  const QString link = QString::fromUtf8(bytes);
  const std::optional<QVariantMap> fields = QVURLSchemesUtility::testLauncherCode(link);
  Check(fields.has_value() == !link.isEmpty());
  if (!fields) return 0;
  Check(fields->size() == 8);
  for (const QVariant& value : *fields) Check(value.typeId() == QMetaType::QString);
  if (!link.contains(QLatin1String("//"))) {
    Check(QVURLSchemesUtility::testLauncherCode(QStringLiteral("meet://") + link) == fields);
  }
  if (const std::optional<QString> once = QVURLSchemesUtility::URLDecodedString(link)) {
    Check(once->toUtf8().size() <= link.toUtf8().size());
  }
  return 0;
}
