// Launch links: the parser over byte strings (ParseLauncherCode with its hexadecimal decoders)
// and QVURLSchemesUtility, which decodes a link into its eight fields and keeps the last link
// the application connected with.
//
// A link is "scheme://" (assumed "kavrin://" when missing), a body of hexadecimal (either case)
// ended by the first '"' or '/', read after its percent escapes are decoded, whose bytes are "key=value\n" lines, and the user code either
// after a "-" in the body (hexadecimal) or after the link's last "_" (Base64 of its DES
// encryption, percent-encoded twice). DES key: the user default "des.userCodeKey" (default
// "#=kQr%7w"); vector: "des.iv" (app/util/des_utility.h).
//
// The link and its user code are secrets: "sessivo.cached.launchercode",
// "exception.cached.launcherCode" and "exception.cached.userCode" live in the credential store
// under those names; the seven other "exception.cached." fields are user defaults.
//
// Stateless class operations; any thread (the stores are thread-safe).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace peltrix_entry {

inline constexpr char kUserCodeKeySetting[] = "des.userCodeKey";
inline constexpr char kUserCodeKeyDefault[] = "#=kQr%7w";

struct LauncherFields {
  QByteArray body;
  QByteArray api;
  QByteArray evtID;
  QByteArray userID;
  QByteArray siteID;
  QByteArray updateRoot;
  QByteArray productName;
  QByteArray productLang;
  QByteArray userCode;  // the plain ("-") user code
};

// Pairs of characters from the start; 0-9, a-f and A-F count, every other character counts 0; a last
// unpaired character is ignored. HexToText leaves out zero bytes.
QByteArray HexToBinary(const QByteArray& text);
QByteArray HexToText(const QByteArray& text);
// True when all seven keys were found; a missing key (or its line feed) leaves it and every
// later key empty.
bool ParseLauncherCode(const QByteArray& code, LauncherFields& out);

}  // namespace peltrix_entry

class QVURLSchemesUtility {
 public:
  // "api", "evtID", "userID", "siteID", "userCode", "updateRoot", "productName", "productLang",
  // always all eight; nil for an empty link.
  static std::optional<QVariantMap> testLauncherCode(const QString& link);
  // Percent escapes replaced, read as UTF-8 ('+' stays); nil for a malformed escape or bytes
  // that are not UTF-8.
  static std::optional<QString> URLDecodedString(const QString& text);
  static QString readLastLauncherCode();
  // Keeps the earlier link for an empty one.
  static void cachedLauncherCode(const QString& code);
  static QString readExceptionLauncherCode();
  static void cleanExceptionLauncherCodeInfo();
  static void cachedExceptionLauncherCode(const QString& link);
  // The DES key of encrypted user codes (the setting, or its default).
  static QString userCodeKey();
};
