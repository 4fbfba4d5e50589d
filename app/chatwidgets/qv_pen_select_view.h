// QVPenSelectView: the strip of an annotation tool's settings: three line sizes (tags 101-103),
// a font-size pop-up (the text tool) and eight colours (tags 1-8). A choice is stored at once in
// the user defaults under the current tool's key (selectForTag) and then announced, on a later
// pass of the main run loop, as "penSelectView_lineItemButtonPressed:",
// "penSelectView_colorItemButtonPressed:" or "penSelectView_menuItemCommonSelector:" with a
// dictionary as object; leaving the picker posts "penSelectView_didMouseExited:". showState
// picks the front group: 0 the line sizes, 1 the text group with wider gaps, 2 the text group.
// The install, layout and choice steps are virtual so that a variant may replace them.
// Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <vector>

#include "app/platform/appkit/image_view.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/controls/qv_pop_up_button.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/base_view.h"

class QVPenSelectView : public QVBaseView {
  Q_OBJECT
 public:
  static constexpr double kWidth = 251;
  static constexpr double kHeight = 36;
  static constexpr char kLineItemNotification[] = "penSelectView_lineItemButtonPressed:";
  static constexpr char kColorItemNotification[] = "penSelectView_colorItemButtonPressed:";
  static constexpr char kMenuItemNotification[] = "penSelectView_menuItemCommonSelector:";
  static constexpr char kMouseExitedNotification[] = "penSelectView_didMouseExited:";
  static const QStringList& fontSizes();  // "6" … "36", in menu order

  ~QVPenSelectView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initAllVariable();  // empty lists
  void installAllSubviews() override;
  virtual void installLineSubviews();
  virtual void installTextSubviews();
  virtual void installColorSubviews();
  void layoutAllSubviews() override;
  platform::ImageView* toolItemSeparator();
  QVBaseButton* lineItemButton(qint64 tag);
  QVBaseButton* colorItemButton(qint64 tag);
  QVBaseButton* lineItemWithItemID(qint64 tag) const;
  QVBaseButton* colorItemWithItemID(qint64 tag) const;

  qint64 showState() const { return show_state_; }
  void setShowState(qint64 state) { show_state_ = state; }
  qint64 selectForTag() const { return select_for_tag_; }
  void setSelectForTag(qint64 tag) { select_for_tag_ = tag; }
  QVPopUpButton* textPopUp() const { return text_pop_up_.data(); }
  const std::vector<QPointer<QVBaseButton>>& lineBtnList() const { return line_btn_list_; }
  std::vector<QPointer<platform::View>>& textBtnList() { return text_btn_list_; }
  const std::vector<QPointer<QVBaseButton>>& colorBtnList() const { return color_btn_list_; }
  const std::vector<QPointer<platform::ImageView>>& separImgList() const { return separ_img_list_; }

  // Writes the tool's missing defaults and turns on the buttons of its stored values.
  void updatePenSelectShowStateWithTag(qint64 toolTag);
  static QString lineSelectByItemTag(qint64 tag);
  static qint64 lineSelectItemByValue(const QString& value);
  static QString colorSelectByItemTag(qint64 tag);
  static qint64 colorSelectItemByValue(const QString& value);
  static QString lineUserDefaultKeyByAnnoTag(qint64 toolTag);
  static QString colorUserDefaultKeyByAnnoTag(qint64 toolTag);
  void cleanOtherLineSelectStateByNew(QVBaseButton* button);
  void cleanOtherColorSelectStateByNew(QVBaseButton* button);

  static QString saveAnnoTextFontSizeKey() { return QStringLiteral("save.doc.annoText.fontSize"); }
  static QString saveAnnoTextFontSize();
  static void firstCleanSaveAnnoTextFontSize();

  Q_INVOKABLE virtual void lineItemButtonPressed(const QVariant& sender);
  Q_INVOKABLE virtual void colorItemButtonPressed(const QVariant& sender);
  virtual void menuItemCommonSelector(platform::MenuItem* item);
  Q_INVOKABLE void fontSizeItemChosen(const QVariant& sender);  // the pop-up's action
  // The pop-up's face: a pull-down whose face is the present font size.
  void testPopupButtonSelector();
  // Fills the pop-up's menu again (the role has no effect) and answers it.
  platform::Menu* menuFontSizeWithUserRole(qint64 role);
  void popUpButtonWillPopUp(const platform::Notification& notification);

  bool acceptsFirstMouse(const platform::Event*) const override { return true; }
  void resetCursorRects() override;
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event* e) override;
  void mouseMoved(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void fixMousePointEnter();
  bool hitMouseInView() const;

 protected:
  // The font size the pop-up shows and marks; the annotation text tool's stored one here.
  virtual QString currentFontSize() const { return saveAnnoTextFontSize(); }
  // The pop-up's face item shows that size.
  void setPopUpFace(const QString& size);
  // Posts one of the choice notifications on a later pass of the main run loop.
  void postLater(const char* name, QObject* sender, qint64 senderTag, qint64 senderState, const QString& fontSize);

 private:
  void installNotification();
  void uninstallNotification();
  qint64 show_state_ = 0;
  qint64 select_for_tag_ = 0;
  QPointer<QVPopUpButton> text_pop_up_;
  std::vector<QPointer<QVBaseButton>> line_btn_list_;
  std::vector<QPointer<platform::View>> text_btn_list_;
  std::vector<QPointer<QVBaseButton>> color_btn_list_;
  std::vector<QPointer<platform::ImageView>> separ_img_list_;
  std::shared_ptr<platform::TrackingArea> tracking_area_;
};
