// QVMeetingTimeCell: the time row of the chat list, 28 points high: a small rounded blue badge
// centred in the row with the date and time as "yyyy/MM/dd HH:mm:ss" (Chinese locale, local
// time). No date: nothing shown. Main thread only.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/qv_table_cell_view.h"
#include "app/viewkit/views/base_view.h"

class QVMeetingTimeCell : public QVTableCellView {
  Q_OBJECT
 public:
  static double cellHeight() { return 28.0; }
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  bool isFlipped() const override { return true; }

  QString timeID() const { return time_id_; }
  void setTimeID(const QString& id) { time_id_ = id; }
  QDateTime timeCellDate() const { return date_; }
  void setTimeCellDate(const QDateTime& date);  // invalid: none
  QString timeCellString() const { return text_; }
  QString getTimeCellString() const;
  QVBaseView* backTextView() const { return badge_.data(); }
  QVBaseLabel* timeTextLabel() const { return label_.data(); }

 private:
  bool built_ = false;
  QString time_id_;
  QDateTime date_;
  QString text_;
  QPointer<QVBaseView> badge_;
  QPointer<QVBaseLabel> label_;
};
