// RememberedTextWidths: the widths of texts drawn in one fixed font, measured once. A row lays
// itself out at every reload of the list, and measuring a text lays it out in full; the names,
// role marks and button titles repeat, so each is measured the first time only. The store is
// emptied when it reaches kCapacity texts, which bounds it in a meeting of many names.
//
// Main thread only. Header only.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

class RememberedTextWidths {
 public:
  static constexpr qsizetype kCapacity = 4096;

  // The width of text, from measure(text) the first time.
  template <class Measure>
  double width(const QString& text, Measure measure) {
    if (const auto it = widths_.constFind(text); it != widths_.cend()) return *it;
    if (widths_.size() >= kCapacity) widths_.clear();
    return *widths_.insert(text, measure(text));
  }

 private:
  QHash<QString, double> widths_;
};
