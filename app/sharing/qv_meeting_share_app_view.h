// QVMeetingShareAppView: the application-window chooser "共享程序": the suitable on-screen windows
// as thumbnails, three to a row in a scrolling grid, with a spinner while the list is built,
// "刷新" and "开始". It polls every 0.5 s until its window is on screen, then lists the windows
// (system-level ones, those wholly transparent and the program's own left out, its own window
// among them); the pictures follow the buttons on a later turn. "开始" hands the chosen window to the meeting
// window through "leftToolBarItem_shareApplicationDidPressed:" and closes the panel, or warns
// when nothing valid is chosen. Main thread only.
#pragma once

#include <QtCore/QMap>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/foundation/run_loop.h"
#include "app/sharing/qv_share_app_button.h"

inline constexpr char leftToolBarItem_shareApplicationDidPressed_[] = "leftToolBarItem_shareApplicationDidPressed:";

class QVMeetingShareAppView : public QVMeetingBaseView {
  Q_OBJECT
 public:
  static constexpr double kMargin = 30, kSpacing = 10, kButtonWidth = 200, kButtonHeight = 204;

  ~QVMeetingShareAppView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initAllVariable() override;
  QString viewTitleString() const override { return QStringLiteral("共享程序"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  void resetCurrentScreenWindowInfos();
  void cleanCurrentScreenWindowInfos();
  QVShareAppButton* buttonWithRect(const platform::Rect& rect, const QString& title, long tag, const QImage& image);
  void updateAppButtonImage(QVShareAppButton* button, const platform::ImageRef& image);
  QVShareAppButton* itemViewAtIndex(qsizetype index) const;
  void installShowTestTimer();
  void uninstallShowTestTimer();
  void startAnimation();
  void stopAnimation();
  Q_INVOKABLE void refreshButtonDidPressed(const QVariant& sender);
  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender) override;

  long selectWinID = 0;
  long selectWinPid = 0;
  bool isProgressAnimation = false;
  const QList<QPointer<QVShareAppButton>>& itemList() const { return itemList_; }
  MyStateButton* refreshButton() const { return refreshButton_; }
  platform::View* windowListView() const { return windowListView_; }
  platform::ProgressIndicator* progressIndicator2() const { return progressIndicator2_; }

 private:
  void testShowTestTimerFunc();
  QList<QPointer<QVShareAppButton>> itemList_;
  QMap<QString, QPointer<QVShareAppButton>> itemInfos_;
  QPointer<MyStateButton> refreshButton_;
  QPointer<platform::ScrollView> scrollView_;
  QPointer<platform::View> windowListView_;
  QPointer<platform::ProgressIndicator> progressIndicator2_;
  std::shared_ptr<platform::Timer> showTestTimer_;
};
