// QVDocumentTitleView: the strip of controls above the multimedia area's content: the document
// pop-up on the left; in the middle either the document group (annotation tool bar or a
// separator, previous page, page pop-up, next page, scale pop-up) or the media group (separator,
// play/pause, stop, progress slider, time text), which share one frame; the full-screen button on
// the right. The area shows one group or neither. Layout and building here; the document side in
// qv_document_title_view_doc.cpp, the media side in qv_document_title_view_lod.cpp. Unflipped.
// Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <vector>

#include "app/annotation/qv_document_toolbar.h"
#include "app/docpanel/my_lod_slider_view.h"
#include "app/platform/appkit/image_view.h"
#include "app/records/yw_liveod_item.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/qv_pop_up_button.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/base_view.h"

class QVDocumentTitleView : public QVView {
  Q_OBJECT
 public:
  static constexpr char kFullScreenNotification[] = "documentTitle_fullScreenButtonDidPress";
  // Media button tags.
  static constexpr qint64 kPlayTag = 20;
  static constexpr qint64 kPauseTag = 21;
  static constexpr qint64 kStopTag = 22;

  ~QVDocumentTitleView() override;
  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  void setFrame(const platform::Rect& frame) override;

  void installAllSubviews() override;
  void installDocItemsSubviews();
  void installLodItemsSubviews();
  void layoutAllSubviews() override;
  void layoutDocItemsSubviews();
  void layoutLodItemsSubviews();

  static double getToolBarLeftSpace() { return 10.0; }
  static double getToolBarLineSpace() { return 4.0; }
  static double getItemsWidthWithLineSpace(const std::vector<platform::View*>& views);
  double getMidDocItemsWidthWithLineSpace() const { return getItemsWidthWithLineSpace(middoc_list_); }
  double getMidLodItemsWidthWithLineSpace() const { return getItemsWidthWithLineSpace(midlod_list_); }
  double getRightItemsWidthWithLineSpace() const;
  static QVPopUpButton* popupButtonWithRect(const platform::Rect& frame);
  static platform::ImageView* toolItemSeparator();

  QVBaseView* leftSuper() const { return left_super_; }
  QVBaseView* rightSuper() const { return right_super_; }
  QVBaseView* docToolSuper() const { return doc_tool_super_; }
  QVBaseView* lodToolSuper() const { return lod_tool_super_; }
  const std::vector<platform::View*>& middocList() const { return middoc_list_; }
  const std::vector<platform::View*>& midlodList() const { return midlod_list_; }
  QVPopUpButton* docSelector() const { return doc_selector_; }
  QVPopUpButton* docPageSelector() const { return doc_page_selector_; }
  QVPopUpButton* docScaleSelector() const { return doc_scale_selector_; }
  QVDocumentToolbar* annoToolbar() const { return anno_toolbar_; }
  platform::ImageView* imageSeparView() const { return image_separ_view_; }
  QVBaseButton* prevPageButton() const { return prev_page_button_; }
  QVBaseButton* nextPageButton() const { return next_page_button_; }
  QVBaseButton* playPauseButton() const { return play_pause_button_; }
  QVBaseButton* playStopButton() const { return play_stop_button_; }
  MyLodSliderView* playSliderView() const { return play_slider_view_; }
  QVBaseLabel* playTimerLabel() const { return play_timer_label_; }
  QVBaseButton* fullScreenButton() const { return full_screen_button_; }

  // ---- Document side (qv_document_title_view_doc.cpp)
  void installNotification();
  void uninstallNotification();
  void updateCurrentDocPageButtonState();
  void updateCurrentDocToolBarShowState();
  void updateDocToolBarWithUseRole(int64_t role);
  Q_INVOKABLE void prevPageButtonDidPressed(const QVariant& sender = {});
  Q_INVOKABLE void nextPageButtonDidPressed(const QVariant& sender = {});
  Q_INVOKABLE void documentFullScreenDidPress(const QVariant& sender = {});
  void roomDidChangeRoleLecturer(const QVariantMap& info);
  // One of the three selectors is about to open: it gets the title manager's menu for it, with
  // the menu's list reloaded. Other pop-ups of the program are left alone.
  void popUpButtonWillPopUp(QObject* popup);
  // After joining, the scale selector shows the saved scale (1 to 12; anything else is saved as
  // 10 first).
  void receiveBroadcastJoinSuccess();
  // On leaving the selectors lose their menus; the next opening gives them again.
  void leaveBroadcastClearMySelf();
  // Shows an image (or none) and a title on a pop-up's face, whatever its menu holds.
  static void setPopupButtonFace(platform::PopUpButton* popup, const platform::ImageRef& image, const QString& title);

  // ---- Media side (qv_document_title_view_lod.cpp)
  void updateLodToolBarWithLiveodItem(const YWLiveodItemPtr& item);
  void updateLodToolBarPlayPauseUIState(int64_t state);
  void updateLodToolBarPlayStopUIState(int64_t state);
  static QString timeTextLiveodItemTotalTime(uint64_t total_ms, uint64_t current_ms);
  Q_INVOKABLE void playPauseButtonDidPressed(const QVariant& sender = {});
  Q_INVOKABLE void playStopButtonDidPressed(const QVariant& sender = {});

 private:
  // Puts the view at the front of the document group's list (shown), or takes it out (hidden).
  void showInDocGroup(platform::View* view, bool shown);
  QVBaseButton* imageButton(const platform::Rect& frame, QVBaseView* container, const QString& normal,
                            const QString& other, const char* action);

  QVBaseView* left_super_ = nullptr;
  QVBaseView* right_super_ = nullptr;
  QVBaseView* doc_tool_super_ = nullptr;
  QVBaseView* lod_tool_super_ = nullptr;
  std::vector<platform::View*> left_list_;
  std::vector<platform::View*> right_list_;
  std::vector<platform::View*> middoc_list_;
  std::vector<platform::View*> midlod_list_;
  QVPopUpButton* doc_selector_ = nullptr;
  QVDocumentToolbar* anno_toolbar_ = nullptr;
  platform::ImageView* image_separ_view_ = nullptr;
  QVBaseButton* prev_page_button_ = nullptr;
  QVPopUpButton* doc_page_selector_ = nullptr;
  QVBaseButton* next_page_button_ = nullptr;
  QVPopUpButton* doc_scale_selector_ = nullptr;
  platform::ImageView* play_separ_view_ = nullptr;
  QVBaseButton* play_pause_button_ = nullptr;
  QVBaseButton* play_stop_button_ = nullptr;
  MyLodSliderView* play_slider_view_ = nullptr;
  QVBaseLabel* play_timer_label_ = nullptr;
  QVBaseButton* full_screen_button_ = nullptr;
};
