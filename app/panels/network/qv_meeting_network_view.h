// The preferred data-centre panel, "优选网络": one row per data centre the engine offers (read
// once, when the panel is built), the one in use marked. Confirm moves the meeting to the chosen
// one through the bridge, after the network and user checks and with the local user's raised hand
// lowered first; a failure shows its warning and keeps the panel open with the choice. A row's
// check button posts "QVSettingNetworkCellSelectTouchUpInsideNotification" with its record as
// object; the panel hears it from any sender. With no data centre to choose (the engine's local
// server, or a load balancer that named none) the panel says so in place of the empty table.
// Owns its subviews. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/bridge/yw_user_info.h"
#include "app/panelbase/qv_meeting_base_view.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/appkit/table_view.h"
#include "app/viewkit/controls/qv_table_cell_view.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/views/state_button.h"

inline constexpr char kQVSettingNetworkCellSelectTouchUpInsideNotification[] =
    "QVSettingNetworkCellSelectTouchUpInsideNotification";

class QVSettingNetworkCell : public QVTableCellView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  Q_INVOKABLE void selectButtonTouchUpInside(const QVariant& sender);

  YWIDCInfoPtr idcInfo() const { return idc_info_; }
  void setIdcInfo(const YWIDCInfoPtr& info) { idc_info_ = info; }
  QVBaseLabel* idcNameLabel() const { return idc_name_label_.data(); }
  QVStateButton* selectButton() const { return select_button_.data(); }

 private:
  bool cell_built_ = false;
  YWIDCInfoPtr idc_info_;
  QPointer<QVBaseLabel> idc_name_label_;
  QPointer<QVStateButton> select_button_;
};

class QVMeetingNetworkView : public QVMeetingBaseView,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
  Q_OBJECT
 public:
  ~QVMeetingNetworkView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initAllVariable() override;
  QString viewTitleString() const override { return QStringLiteral("优选网络"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  void installNotification();
  void uninstallNotification();

  Q_INVOKABLE void enterButtonDidPressed(const QVariant& sender) override;
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender) override;

  qint64 numberOfRowsInTableView(platform::TableView* table) override;
  std::optional<double> tableViewHeightOfRow(platform::TableView*, qint64) override { return 32; }
  double tableViewWidthOfRow(platform::TableView* table) const;
  platform::View* tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn*, qint64 row) override;
  void networkCellSelectTouchUpInside(const platform::Notification& n);

  QString originIDCId() const { return origin_idc_id_; }
  QString currentIDCId() const { return current_idc_id_; }
  const QList<YWIDCInfoPtr>& networkLists() const { return network_lists_; }
  platform::ScrollView* scrollView() const { return scroll_view_.data(); }
  QVTableView* settingTableView() const { return setting_table_view_.data(); }
  // The line shown in place of an empty list; null while the list has entries.
  QVBaseLabel* emptyListLabel() const { return empty_list_label_.data(); }
  static constexpr char kEmptyListText[] = "当前会议没有可选的网络";

 private:
  QString origin_idc_id_;
  QString current_idc_id_;
  QList<YWIDCInfoPtr> network_lists_;
  QPointer<platform::ScrollView> scroll_view_;
  QPointer<QVTableView> setting_table_view_;
  QPointer<QVBaseLabel> empty_list_label_;
};
