/*
 * Turns a launch link into named text fields and keeps two records: the last link stored, and a
 * separate "exception" link with its parsed fields. testLauncherCode drives the parse: it undoes
 * percent escapes, supplies a scheme if needed, has ParseLauncherCode decode the body, and turns
 * to the encrypted code after an underscore when the body gave no user code.
 * cachedExceptionLauncherCode runs that parse and spreads the result over the credential store and
 * the user defaults. Nothing is held between calls except in those stores, so writing, reading and
 * removing must build the same key names.
 */
#include "app/entry/qv_url_schemes_utility.h"

#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/util/value_conversions.h"
#include "app/util/des_manager.h"

namespace peltrix_entry {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;  // a browser may hand the link over upper-cased
  return 0;
}

QByteArray hexDecode(const QByteArray& text, bool keep_zero) {
  QByteArray out;
  out.reserve(text.size() / 2);
  // "414" gives only "A": 4 * 16 + 1 is 65, and the second pair would need index 3, which is past
  // the end.
  for (qsizetype k = 0; 2 * k + 1 < text.size(); ++k) {
    const char byte = static_cast<char>(hexDigit(text[2 * k]) * 16 + hexDigit(text[2 * k + 1]));
    if (byte != 0 || keep_zero) out.append(byte);
  }
  return out;
}

}  // namespace

QByteArray HexToBinary(const QByteArray& text) { return hexDecode(text, true); }
QByteArray HexToText(const QByteArray& text) { return hexDecode(text, false); }

bool ParseLauncherCode(const QByteArray& code, LauncherFields& out) {
  // Clears values from an earlier call, since the early returns below leave the remaining fields
  // untouched.
  out = LauncherFields();
  const qsizetype slashes = code.indexOf("//");
  if (slashes < 0) return false;
  QByteArray body = code.mid(slashes + 2);
  // After both cuts the body ends at whichever of the two characters comes first.
  if (const qsizetype quote = body.indexOf('"'); quote >= 0) body.truncate(quote);
  if (const qsizetype slash = body.indexOf('/'); slash >= 0) body.truncate(slash);
  out.body = body;
  if (const qsizetype dash = body.indexOf('-'); dash >= 0 && dash + 1 < body.size()) {
    out.userCode = HexToText(body.mid(dash + 1));
  }
  // The whole body is decoded, including a user code after the dash, where the dash counts as
  // digit 0. Complete key lines stand before it, so their lookups end earlier.
  const QByteArray block = HexToBinary(body);
  struct Key {
    const char* name;
    QByteArray LauncherFields::*field;
  };
  static const Key keys[] = {{"api=", &LauncherFields::api},
                             {"evtID=", &LauncherFields::evtID},
                             {"userID=", &LauncherFields::userID},
                             {"siteID=", &LauncherFields::siteID},
                             {"updateRoot=", &LauncherFields::updateRoot},
                             {"productName=", &LauncherFields::productName},
                             {"productLang=", &LauncherFields::productLang}};
  // Each search starts at the front of the block, so the lines may come in any order. The order of
  // this table decides what survives a missing key: without "siteID=", api, evtID and userID are
  // filled but updateRoot is not, even if present.
  for (const Key& key : keys) {
    const qsizetype at = block.indexOf(key.name);
    if (at < 0) return false;
    const qsizetype end = block.indexOf('\n', at);
    if (end < 0) return false;
    const qsizetype start = at + qsizetype(qstrlen(key.name));
    // An empty value still counts as found: for "api=\n" at 0, start and end are both 4.
    out.*key.field = start <= end ? block.mid(start, end - start) : QByteArray();
  }
  return true;
}

}  // namespace peltrix_entry

namespace {

constexpr char kLastLauncherCode[] = "sessivo.cached.launchercode";
constexpr char kExceptionPrefix[] = "exception.cached.";
// Kept in the credential store, not the user defaults.
const QStringList& secretExceptionFields() {
  static const QStringList fields{QStringLiteral("userCode"), QStringLiteral("launcherCode")};
  return fields;
}
// These names must match the ones testLauncherCode inserts, because cachedExceptionLauncherCode
// looks values up by them and skips what comes back empty.
const QStringList& resultKeys() {
  static const QStringList keys{"api", "evtID", "userID", "siteID", "userCode", "updateRoot", "productName",
                                "productLang"};
  return keys;
}

QString text(const QByteArray& bytes) { return QVNSStringFromStdString(bytes.toStdString()); }

void storeField(const QString& field, const QString& value) {
  const QString key = QLatin1String(kExceptionPrefix) + field;
  if (secretExceptionFields().contains(field)) {
    platform::CredentialStore::shared().setSecret(key, value);
  } else {
    platform::UserDefaults::standardUserDefaults().setObject(value, key);
  }
}

}  // namespace

QString QVURLSchemesUtility::userCodeKey() {
  const QString key = platform::UserDefaults::standardUserDefaults().stringForKey(
      QString::fromLatin1(peltrix_entry::kUserCodeKeySetting));
  return key.isEmpty() ? QString::fromLatin1(peltrix_entry::kUserCodeKeyDefault) : key;
}

std::optional<QVariantMap> QVURLSchemesUtility::testLauncherCode(const QString& link) {
  if (link.isEmpty()) return std::nullopt;
  // A browser may hand the link over percent-escaped: its fields are read as URLs are decoded.
  // The user code after "_" keeps its own two decodings of the link as given.
  const QString readable = link.contains(QLatin1Char('%')) ? URLDecodedString(link).value_or(link) : link;
  QByteArray code = readable.toUtf8();
  if (!code.contains("://")) code.prepend("kavrin://");
  peltrix_entry::LauncherFields f;
  // The result is not checked: fields found before a missing key are kept and the others stay
  // empty.
  peltrix_entry::ParseLauncherCode(code, f);
  QString userCode = text(f.userCode);
  if (f.userCode.isEmpty()) {
    // Taken from the link as given, because the readable form has already lost one layer of
    // escapes. For example "%252B" becomes "%2B" and then "+". A failed step leaves the user code
    // empty.
    if (const qsizetype under = link.lastIndexOf(QLatin1Char('_')); under >= 0) {
      const std::optional<QString> once = URLDecodedString(link.mid(under + 1));
      const std::optional<QString> twice = once ? URLDecodedString(*once) : std::nullopt;
      const std::optional<QString> plain = twice ? DESManager().decryptUseDES(*twice, userCodeKey()) : std::nullopt;
      userCode = plain.value_or(QString());
    }
  }
  QVariantMap result;
  result.insert(QStringLiteral("api"), text(f.api));
  result.insert(QStringLiteral("evtID"), text(f.evtID));
  result.insert(QStringLiteral("userID"), text(f.userID));
  result.insert(QStringLiteral("siteID"), text(f.siteID));
  result.insert(QStringLiteral("userCode"), userCode);
  result.insert(QStringLiteral("updateRoot"), text(f.updateRoot));
  result.insert(QStringLiteral("productName"), text(f.productName));
  result.insert(QStringLiteral("productLang"), text(f.productLang));
  return result;
}

std::optional<QString> QVURLSchemesUtility::URLDecodedString(const QString& input) {
  const QByteArray bytes = input.toUtf8();
  QByteArray out;
  out.reserve(bytes.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Unlike hexDigit, a bad digit is reported, so the caller can refuse the whole text.
    return -1;
  };
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '%') {
      out.append(bytes[i]);
      continue;
    }
    // Two characters must follow the percent sign: in "a%4" it is at index 1, and 1 + 2 reaches
    // the size 3.
    if (i + 2 >= bytes.size()) return std::nullopt;
    const int high = hex(bytes[i + 1]);
    const int low = hex(bytes[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.append(static_cast<char>(high * 16 + low));
    // Decoded bytes are not scanned again, so "%2541" yields "%41" in one pass.
    i += 2;
  }
  QString decoded = QString::fromUtf8(out);
  // fromUtf8 replaces invalid bytes instead of failing, so encoding the text again shows whether
  // anything was changed.
  if (decoded.toUtf8() != out) return std::nullopt;  // not UTF-8
  return decoded;
}

QString QVURLSchemesUtility::readLastLauncherCode() {
  return platform::CredentialStore::shared().secret(QString::fromLatin1(kLastLauncherCode)).value_or(QString());
}

void QVURLSchemesUtility::cachedLauncherCode(const QString& code) {
  if (code.isEmpty()) return;
  platform::CredentialStore::shared().setSecret(QString::fromLatin1(kLastLauncherCode), code);
}

QString QVURLSchemesUtility::readExceptionLauncherCode() {
  return platform::CredentialStore::shared()
      .secret(QLatin1String(kExceptionPrefix) + QStringLiteral("launcherCode"))
      .value_or(QString());
}

void QVURLSchemesUtility::cleanExceptionLauncherCodeInfo() {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  QStringList fields = resultKeys();
  fields << QStringLiteral("launcherCode");
  for (const QString& field : fields) {
    const QString key = QLatin1String(kExceptionPrefix) + field;
    // Uses the same test as storeField, so each field is removed from the store it was written to.
    if (secretExceptionFields().contains(field)) {
      platform::CredentialStore::shared().removeSecret(key);
    } else {
      defaults.removeObjectForKey(key);
    }
  }
}

void QVURLSchemesUtility::cachedExceptionLauncherCode(const QString& link) {
  // Clearing first means that an empty link just erases the record, and that a field empty in the
  // new link keeps no value from the previous one.
  cleanExceptionLauncherCodeInfo();
  if (link.isEmpty()) return;
  const std::optional<QVariantMap> fields = testLauncherCode(link);
  for (const QString& field : resultKeys()) {
    const QString value = fields ? fields->value(field).toString() : QString();
    if (!value.isEmpty()) storeField(field, value);
  }
  storeField(QStringLiteral("launcherCode"), link);
  platform::UserDefaults::standardUserDefaults().synchronize();
}
