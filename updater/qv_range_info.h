// QVRangeInfo: a byte range, first and last inclusive, both -1 when unset, and the reading of a
// Content-Range header, which the download checks a resumed answer by. Any thread; a value type.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QVRangeInfo {
 public:
  static QVRangeInfo rangeWith(qint64 first, qint64 last);
  qint64 first() const { return first_; }
  qint64 last() const { return last_; }
  void setFirst(qint64 first) { first_ = first; }
  void setLast(qint64 last) { last_ = last; }
  bool isValid() const { return first_ != -1 && last_ != -1 && last_ >= first_; }
  qint64 length() const { return isValid() ? last_ - first_ + 1 : 0; }
  // "first-last" when valid, else "0-".
  QString string() const;
  // The first byte of a 206 answer's "Content-Range: bytes <first>-<last>/<size or *>", or -1
  // when the header is not of that form or last is below first.
  static qint64 contentRangeStart(const QByteArray& header);
  // The size of the whole file that header names, or -1 (not of that form, or "*").
  static qint64 contentRangeTotal(const QByteArray& header);

 private:
  qint64 first_ = -1;
  qint64 last_ = -1;
};
