// QVDocumentToolbar: the presenter's strip of annotation tools above a shared page: separator,
// pointer, pen, highlighter, text, line, rectangle, separator, undo, eraser, clear, separator,
// laid out from x = 4 with gaps of 4 (the last item ends at 303). A click toggles its button,
// turns the other mode tools off (undo and clear leave them) and, on a later pass of the main run
// loop, posts "notification.toolbaritem.anno.touchup.inside" and then "…inside2" with
// {"itemID", "itemView", "toolbarView"} as object. With no document open a click is refused with
// a warning banner and posts nothing. When the local user stops being presenter the selection is
// dropped. The bar is transparent and self-contained: a host only makes it (303 × 36), shows or
// hides it and calls cleanToolBarSelectItemSelectState. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <vector>

#include "app/platform/appkit/image_view.h"
#include "app/platform/appkit/view.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/views/base_button.h"

class QVDocumentToolbar : public platform::View {
  Q_OBJECT
 public:
  static constexpr double kWidth = 303;
  static constexpr double kHeight = 36;
  static constexpr char kTouchUpInside[] = "notification.toolbaritem.anno.touchup.inside";
  static constexpr char kTouchUpInside2[] = "notification.toolbaritem.anno.touchup.inside2";
  static constexpr char kNoDocumentWarning[] = "当前数据共享为空，请选择共享白板或共享文档";

  ~QVDocumentToolbar() override;
  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }

  void installAllSubviews();
  void layoutAllSubviews();
  static QString imageNameWithTag(qint64 tag);
  QVBaseButton* toolItemButton(qint64 tag);
  platform::ImageView* toolItemSeparator();
  Q_INVOKABLE void toolItemButtonPressed(const QVariant& sender);
  void cleanOtherSelectStateByNew(QVBaseButton* button);
  QVBaseButton* selectItemByToolBarSelectState() const;
  void cleanToolBarSelectItemSelectState();

  const std::vector<QPointer<platform::View>>& toolList() const { return tool_list_; }
  const std::vector<QPointer<QVBaseButton>>& itemList() const { return item_list_; }
  QVBaseButton* toolItemPoint = nullptr;
  QVBaseButton* toolItemPen = nullptr;
  QVBaseButton* toolItemLight = nullptr;
  QVBaseButton* toolItemWord = nullptr;
  QVBaseButton* toolItemLine = nullptr;
  QVBaseButton* toolItemRect = nullptr;
  QVBaseButton* toolItemUndo = nullptr;
  QVBaseButton* toolItemEraser = nullptr;
  QVBaseButton* toolItemClean = nullptr;
  // The button of a tool tag, or null.
  QVBaseButton* itemWithTag(qint64 tag) const;

 private:
  void updateItemButtonList();
  void updateItemButtonTips();
  void installNotification();
  void uninstallNotification();
  void roleCheck(const platform::Notification& n);
  bool is_init_ = false;
  std::vector<QPointer<platform::View>> tool_list_;
  std::vector<QPointer<QVBaseButton>> item_list_;
};
