/*
 * Lists the data centres in a table and switches the meeting to the chosen one on confirm. The
 * list and the id in use are read from the bridge before the subviews are built, because the table
 * asks for its rows during the build. A click in a cell travels as a notification to the panel,
 * which records the id and reloads the table, so the marks are drawn from the panel's state and
 * not from the cells. The engine hears of the choice at confirm, once the checks have passed.
 */
#include "app/panels/network/qv_meeting_network_view.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/platform/foundation/notification_center.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Color;
using platform::Rect;
using platform::Size;

namespace {

// Matches no data-centre id: the engine named none in use.
const QString kNoCurrentIDC = QStringLiteral("(null)");

// Must equal the height returned by tableViewHeightOfRow() in the header, which is written there
// as its own 32. The cell centres its 24 high controls in it, at y 4.
constexpr double kRowHeight = 32;

}  // namespace

// ---- QVSettingNetworkCell -------------------------------------------------------------------------

void QVSettingNetworkCell::initWithFrame(const Rect& frame) {
  QVTableCellView::initWithFrame(frame);
  installAllSubviews();
}

// Not the base's: the row has no flash-light frame.
void QVSettingNetworkCell::installAllSubviews() {
  // The cell keeps its own flag, so its controls are made once however often this is called;
  // layoutAllSubviews() relies on the same flag before it uses them.
  if (cell_built_) return;
  cell_built_ = true;
  const Size size = frame().size;
  QVStateButton* button =
      MyCommonView::imageButtonWithRect(Rect(size.width - 24 - 30, (size.height - 24) / 2, 24, 24), QString());
  button->setImageNormal(MyCommonView::imageWithName(QStringLiteral("Settings-更多-设置-优选网络-未选中@2x"),
                                                     QStringLiteral("png")));
  button->setImageStateOn(MyCommonView::imageWithName(QStringLiteral("Settings-更多-设置-优选网络-选中@2x"),
                                                      QStringLiteral("png")));
  button->setTarget(this);
  button->setAction("selectButtonTouchUpInside");
  addSubview(button);
  select_button_ = button;
  // The 94 is a margin of 30 on each side, the button's 24 and a gap of 10. In a row 460 wide the
  // label spans 30 to 396 and the button 406 to 430.
  QVBaseLabel* label = MyCommonView::stringLabelWithRect(Rect(30, (size.height - 24) / 2, size.width - 94, 24), QString());
  addSubview(label);
  idc_name_label_ = label;
}

void QVSettingNetworkCell::layoutAllSubviews() {
  if (!cell_built_) return;
  const Size size = frame().size;
  select_button_->setFrame(Rect(size.width - 24 - 30, (size.height - 24) / 2, 24, 24));
  idc_name_label_->setFrame(Rect(30, (size.height - 24) / 2, size.width - 94, 24));
  // A record that is missing or has no name shows as empty text.
  idc_name_label_->setText(idc_info_ && !idc_info_->idcName.isNull() ? idc_info_->idcName : QString(""));
}

void QVSettingNetworkCell::selectButtonTouchUpInside(const QVariant&) {
  // This flip is provisional. The panel answers the notification by reloading and marking the row
  // whose id is chosen, so clicking the marked row turns it off here and the reload turns it on
  // again.
  select_button_->setState(select_button_->state() == 1 ? 0 : 1);
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
      QString::fromLatin1(kQVSettingNetworkCellSelectTouchUpInsideNotification), QVariant::fromValue(idc_info_),
      QVariantMap(), false);
}

// ---- QVMeetingNetworkView -------------------------------------------------------------------------

QVMeetingNetworkView::~QVMeetingNetworkView() {
  // The notification centre and the table both hold pointers to this panel. They are cleared here
  // so that neither calls into it once it is gone, even if the table is destroyed later.
  uninstallNotification();
  if (!setting_table_view_.isNull()) {
    setting_table_view_->setDelegate(nullptr);
    setting_table_view_->setDataSource(nullptr);
  }
}

void QVMeetingNetworkView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  // Has to come before installAllSubviews(), which fills the table from network_lists_ and picks
  // the marked row by current_idc_id_.
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
  installNotification();
}

void QVMeetingNetworkView::initAllVariable() {
  QVMeetingBaseView::initAllVariable();
  QVMeetingManager* bridge = QVMeetingManager::sharedInstance();
  std::optional<QList<YWIDCInfoPtr>> list;
  bridge->getIDCList(&list);  // an engine without a list gives an empty table
  network_lists_ = list.value_or(QList<YWIDCInfoPtr>());
  // The row code dereferences its record without a check, so null entries are dropped here; the
  // row count then matches what can be shown.
  network_lists_.removeAll(nullptr);
  QString current;
  bridge->getCurrentIDC(&current);
  origin_idc_id_ = current.isNull() ? kNoCurrentIDC : current;
  // Both ids start equal, which is how confirm recognises that nothing was chosen.
  current_idc_id_ = origin_idc_id_;
}

void QVMeetingNetworkView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingNetworkView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingNetworkView::installWorkSubviews() {
  // With no left inset the table takes the full width of the panel.
  setLeftContainer(0);
  QVMeetingBaseView::layoutAllSubviews();  // the container takes its new inset before it is filled
  const Size area = containerView()->frame().size;
  platform::ScrollView* scroll = MyCommonView::scrollTableViewWithRect(Rect(0, 0, area.width, area.height), QString());
  containerView()->addSubview(scroll);
  scroll_view_ = scroll;
  setting_table_view_ = qobject_cast<QVTableView*>(scroll->documentView());
  if (!setting_table_view_.isNull()) {
    // The table must know its data source before reloadData(), or it would have no rows to ask
    // for.
    setting_table_view_->setDelegate(this);
    setting_table_view_->setDataSource(this);
    setting_table_view_->reloadData();
  }
  // Decided once, as the list is not read again while the panel lives.
  if (network_lists_.isEmpty()) {
    // An empty table with only the buttons would look broken: the panel says why it is empty.
    QVBaseLabel* label = MyCommonView::stringLabelWithRect(Rect(0, 0, area.width, 24), QString());
    label->setTextAlignment(2);
    label->setText(QString::fromUtf8(kEmptyListText));
    containerView()->addSubview(label);
    empty_list_label_ = label;
  }
  layoutAllSubviews();
}

void QVMeetingNetworkView::layoutWorkSubviews() {
  // Layout also runs before the table has been made, and then there is nothing to place.
  if (scroll_view_.isNull()) return;
  const Size area = containerView()->frame().size;
  scroll_view_->setFrame(Rect(0, 0, area.width, area.height));
  // In a container 204 high the line sits at y 90.
  if (!empty_list_label_.isNull()) empty_list_label_->setFrame(Rect(0, (area.height - 24) / 2, area.width, 24));
}

void QVMeetingNetworkView::installNotification() {
  platform::NotificationCenter::defaultCenter().addObserver(
      this, &QVMeetingNetworkView::networkCellSelectTouchUpInside,
      QString::fromLatin1(kQVSettingNetworkCellSelectTouchUpInsideNotification));
}

void QVMeetingNetworkView::uninstallNotification() {
  platform::NotificationCenter::defaultCenter().removeObserver(
      this, QString::fromLatin1(kQVSettingNetworkCellSelectTouchUpInsideNotification));
}

qint64 QVMeetingNetworkView::numberOfRowsInTableView(platform::TableView* table) {
  // The null test matters because setting_table_view_ may be null too, and two nulls would compare
  // equal.
  return table != nullptr && table == setting_table_view_.data() ? network_lists_.size() : 0;
}

double QVMeetingNetworkView::tableViewWidthOfRow(platform::TableView* table) const {
  return table != nullptr ? table->frame().size.width : 0;
}

platform::View* QVMeetingNetworkView::tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn*,
                                                                 qint64 row) {
  if (table == nullptr || row < 0 || row >= network_lists_.size()) return nullptr;
  const QString identifier = QStringLiteral("MainCell");
  // A cell may be one used earlier for another row, so everything that depends on the row is set
  // again below, for new and reused cells alike.
  auto* cell = qobject_cast<QVSettingNetworkCell*>(table->makeViewWithIdentifier(identifier, this));
  if (cell == nullptr) {
    cell = platform::make<QVSettingNetworkCell>(Rect(0, 0, tableViewWidthOfRow(table), kRowHeight));
    cell->setIdentifier(identifier);
  }
  const YWIDCInfoPtr& info = network_lists_.at(row);
  cell->setIdcInfo(info);
  // Needed besides setIdcInfo(), which stores the record without touching the label.
  cell->idcNameLabel()->setText(!info->idcName.isNull() ? info->idcName : QString(""));
  // The mark comes from comparing ids, which also undoes whatever state a click left in the
  // button.
  cell->selectButton()->setSelected(info->idcID == current_idc_id_);
  cell->setWantsLayer(true);
  cell->layer()->setBackgroundColor(row % 2 == 1 ? QColor(246, 246, 246) : QColor(Qt::white));
  return cell;
}

void QVMeetingNetworkView::networkCellSelectTouchUpInside(const platform::Notification& n) {
  // An object of another type converts to a null record and is ignored, leaving the earlier choice
  // in place.
  const YWIDCInfoPtr info = n.object.value<YWIDCInfoPtr>();
  if (!info) return;
  // A record without an id takes the same text as "none in use", so choosing it when the engine
  // named none counts as no change.
  current_idc_id_ = info->idcID.isNull() ? kNoCurrentIDC : info->idcID;
  if (!setting_table_view_.isNull()) setting_table_view_->reloadData();
}

void QVMeetingNetworkView::enterButtonDidPressed(const QVariant&) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The order of the checks decides which message appears: an unreachable network is reported even
  // when there is no user or no new choice.
  if (!center->checkIsInternetConnectionReachability(QVariant::fromValue<QObject*>(this))) {
    showDismissWarningMessage(center->reachabilityStringInfo());
    return;
  }
  const int64_t me = center->myUserID();
  if (me == 0) {
    showDismissWarningMessage(QStringLiteral("用户标识不能为空，请先确认用户是否已经入会"));
    return;
  }
  // Stands before the hand is lowered, so confirming without a change, or after going back to the
  // first row, leaves a raised hand alone.
  if (origin_idc_id_ == current_idc_id_) {
    closePanelWindow();
    return;
  }
  // The move reconnects the room: a raised hand would be left standing on the old one.
  if (const QVUserSessionPtr session = center->getUserSessionByID(me); session && session->userInfo() &&
                                                                        session->userInfo()->isHandup()) {
    // Without a broadcast manager the hand is not lowered, and the switch still goes ahead.
    if (QVMeetingManager* manager = center->broadcastManager()) manager->handDown();
  }
  if (QVMeetingManager::sharedInstance()->setCurrentIDC(current_idc_id_)) {
    closePanelWindow();
  } else {
    // origin_idc_id_ is left as it was, so pressing confirm again retries the same choice. The
    // hand lowered above is not raised again.
    showDismissWarningMessage(QStringLiteral("优选网络设置失败，请先确认状态后再重试！"));
  }
}

// The choice lives in this panel alone until confirm, so closing is enough to drop it.
void QVMeetingNetworkView::cancelButtonDidPressed(const QVariant&) { closePanelWindow(); }
