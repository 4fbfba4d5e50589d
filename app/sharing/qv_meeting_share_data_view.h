// QVMeetingShareDataView: the share chooser panel "数据共享": tiles for a whiteboard (tag 2), the
// desktop (3) and one program (5), with a hidden media tile (4), three to a row from the top.
// A click records the tile's tag in selectTag (read by the meeting window after the modal run),
// sets the return code -1002 and closes the window; "关闭", "取消" or the window's close leave
// selectTag 0. It starts nothing itself. Main thread only.
#pragma once

#include <QtCore/QMap>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/sharing/qv_share_base_button.h"

class QVMeetingShareDataView : public QVMeetingBaseView {
  Q_OBJECT
  Q_PROPERTY(qint64 selectTag READ selectTag)
 public:
  static constexpr qint64 kReturnContinue = -1002;

  void initWithFrame(const platform::Rect& frame) override;
  QString viewTitleString() const override { return QStringLiteral("数据共享"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  QVShareBaseButton* buttonWithRect(const platform::Rect& rect, const QString& title, qint64 tag,
                                    const QString& imageNormal, const QString& imageOver);
  // The tile at that place, nullptr past the end.
  QVShareBaseButton* itemViewAtIndex(qsizetype index) const;
  Q_INVOKABLE void selectButtonDidPressed(const QVariant& sender);
  qint64 selectTag() const { return selectTag_; }
  const QMap<QString, QPointer<QVShareBaseButton>>& itemInfos() const { return itemInfos_; }

 private:
  qint64 selectTag_ = 0;
  QList<QPointer<QVShareBaseButton>> itemList_;
  QMap<QString, QPointer<QVShareBaseButton>> itemInfos_;
};
