// VersionRange: the versions a site's launch accepts, "LOW,HIGH" as its launch INI names them
// ("VersionRange"): split at the first comma, each side up to four dot-separated numbers read as
// the launch's version check reads them (each part a decimal number as far as it is one,
// saturating at the 32-bit bounds, a missing part 0), so that what is checked here after an
// update agrees with what asked for it. Ends included. A value; any thread.
#pragma once

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

struct VersionRange {
  QString lowest, highest;  // as given, without surrounding blanks

  // nullopt for a text without a comma (the launch check refuses such a range too).
  static std::optional<VersionRange> parse(const QString& text);
  bool contains(const QString& version) const;
  // "LOW–HIGH", for the texts that name the range.
  QString text() const { return lowest + QStringLiteral("–") + highest; }
  // "LOW,HIGH", as it is handed on.
  QString toString() const { return lowest + ',' + highest; }

  using Numbers = std::array<int32_t, 4>;
  static Numbers numbers(const QString& version);
};
