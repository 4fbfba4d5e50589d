/*
 * Builds a fixed tree of views once and places it again from the current bounds on each layout.
 * regionFrames computes the outer regions for both the building and the layout, and the layout
 * helpers then place the contents by measuring the views that were just resized, so outer frames
 * have to be set before inner ones. The left tab strip reports back to this view as its delegate,
 * and the tool buttons call it by method name. The attendee and multimedia views come from the
 * shared makers, which are asked only while the tree is built.
 */
#include "app/meetingwindow/earlier/qv_meeting_window_view.h"

#include <algorithm>

#include "app/meetingwindow/earlier/qv_bottom_bar.h"
#include "app/meetingwindow/earlier/qv_meeting_info_view.h"
#include "app/meetingwindow/earlier/qv_tab_view.h"
#include "app/platform/appkit/button_cell.h"
#include "app/platform/drawing/color.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/common_view.h"
#include "app/viewkit/resources/image_data_factory.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/meeting_mutable_button.h"

using platform::Color;
using platform::Rect;
using platform::Size;

namespace {

constexpr unsigned kFlexibleAll = platform::kViewWidthSizable | platform::kViewHeightSizable | platform::kViewMinXMargin |
                                  platform::kViewMaxXMargin | platform::kViewMinYMargin | platform::kViewMaxYMargin;
constexpr double kStartMargin = 40;
constexpr double kHomeWidth = 180;
constexpr double kHomeHeight = 213;

// A static inside the function is made on first use, so makers can be installed during start-up
// without depending on the order in which globals are initialised.
QVEarlierLayoutViews& installedViews() {
  static QVEarlierLayoutViews views;
  return views;
}

platform::View* plainView(const Rect& frame) { return platform::make<QVView>(frame); }

// A source name that is not in the image table gives an empty reference instead of a null
// dereference, and the view is simply left without a picture.
QVImageDataRef cellOf(const char* source, int index) {
  const QVImageSourceRef images = QVImageDataFactory::sharedInstance().imageSourceWithName(QString::fromLatin1(source),
                                                                                           QStringLiteral("png"));
  return images ? images->imageDataWithIndex(index) : QVImageDataRef();
}

// The title is not drawn, as the button shows only its image. The disabled state uses the same
// cell, so disabling the button does not change its picture. The 26-point size counts: the bottom
// bar's layout reads it back from the frame.
QVBaseButton* rateIcon(const QString& title, const char* source, int cell) {
  auto* button = platform::make<QVBaseButton>(Rect(0, 0, 26, 26));
  button->setTitle(title);
  button->setImagePosition(platform::kImageOnly);
  button->setImageNormal(cellOf(source, cell));
  button->setImageDisable(cellOf(source, cell));
  return button;
}

// The width is fixed at 72 points and does not follow the text, so the row in the bottom bar does
// not shift when a rate gets longer or shorter.
QVBaseLabel* rateLabel() {
  auto* label = platform::make<QVBaseLabel>(Rect(0, 0, 72, 22));
  label->setNumberOfLines(1);
  label->setTextAlignment(0);
  label->setTextColor(Color::colorWithDeviceRed(0.2, 0.2, 0.2, 1.0));
  label->setFont(QVBaseFont::systemFontOfSize(12));
  label->setText(QStringLiteral("0.00Kbps"));
  return label;
}

// A tab view of the earlier layout: no tabs and no border of its own.
QVTabView* columnTabView(const Rect& frame, platform::View* container) {
  auto* tabs = platform::make<QVTabView>(frame);
  tabs->setTabViewType(earlier::kNoTabsNoBorder);
  tabs->setAllowsTruncatedLabels(true);
  tabs->setDrawsBackground(true);
  container->addSubview(tabs);
  return tabs;
}

// An item with an item view of the tab view's frame.
QVTabItemView* addItem(earlier::TabView* tabs, const char* identifier, const QString& label) {
  auto item = std::make_unique<earlier::TabViewItem>(QString::fromLatin1(identifier));
  item->setLabel(label);
  auto* view = platform::make<QVTabItemView>(tabs->frame());
  view->setAutoresizesSubviews(true);
  item->setView(view);
  // The tab view takes over the item here, so `item` must not be used afterwards. The item's view
  // is returned instead, for the caller to fill.
  tabs->addTabViewItem(std::move(item));
  return view;
}

}  // namespace

// Fills the gaps in the shared object itself, so a caller can use both makers without testing
// them, even after an install that left one empty.
const QVEarlierLayoutViews& QVEarlierLayoutViews::installed() {
  QVEarlierLayoutViews& views = installedViews();
  if (!views.makeContactView) views.makeContactView = &plainView;
  if (!views.makeMultiMediaView) views.makeMultiMediaView = &plainView;
  return views;
}

// Replaces both makers at once. A window view that is already built keeps the views it has, so the
// makers must be installed before its initWithFrame.
void QVEarlierLayoutViews::install(const QVEarlierLayoutViews& views) { installedViews() = views; }

void QVMeetingWindowView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  setWantsLayer(true);
  // The tab strip component's own fallbacks; nothing here reads them.
  platform::UserDefaults::standardUserDefaults().registerDefaults({
      {QStringLiteral("Style"), QStringLiteral("Metal")},
      {QStringLiteral("Orientation"), QStringLiteral("Horizontal")},
      {QStringLiteral("Tear-Off"), QStringLiteral("Alpha Window")},
      {QStringLiteral("TabMinWidth"), QStringLiteral("120")},
      {QStringLiteral("TabMaxWidth"), QStringLiteral("280")},
      {QStringLiteral("TabOptimalWidth"), QStringLiteral("180")},
      {QStringLiteral("UseOverflowMenu"), true},
  });
  // Comes after the base class has taken the frame, because the regions are computed from
  // bounds().
  installAllSubviews();
}

// The logo, bottom, left, right and tools frames are in this flipped view's coordinates; leftTab,
// leftBar and rightTab are in their column's, where y counts upwards. Bounds of 1280 by 800 give h
// = 772 and l = 896: the left column is 896 by 772, its tab view 896 by 708, and its strip runs
// from 707 to 739. The sizes stay positive only for bounds more than 384 wide and 92 high.
QVMeetingWindowView::Frames QVMeetingWindowView::regionFrames() const {
  const Rect b = bounds();
  const double h = b.size.height - kBottomHeight;
  const double l = b.size.width - kRightWidth;
  Frames f;
  f.logo = Rect(10, 10, 134, 12);
  f.bottom = Rect(b.origin.x, b.size.height - kBottomHeight, b.size.width, kBottomHeight);
  f.left = Rect(b.origin.x, 0, l, h);
  f.right = Rect(b.origin.x + l, 0, kRightWidth, h);
  f.leftTab = Rect(0, 0, l, h - kToolsHeight);
  // One point over the tab view's top; the 33 points above it show the logo.
  f.leftBar = Rect(0, h - 65, l, 32);
  f.rightTab = Rect(0, 0, kRightWidth, h - kToolsHeight);
  // Runs from -4 to 60 below the top edge, which leaves it 4 points clear of the right tab view,
  // whose top is 64 points down.
  f.tools = Rect(b.origin.x + l, -4, kRightWidth, kToolsHeight);
  return f;
}

// The order matters: a container has to exist before the helper that fills it runs, and the tools
// strip is made after the right column so that it lies over it.
void QVMeetingWindowView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  const Frames f = regionFrames();

  installLeftLogoAllSubviews();

  // Asked for 28, the bar keeps 0: no content border.
  bottom_bar_ = QVBottomBar::initWithFrame(f.bottom, kBottomHeight);
  // The bar has already scheduled its removal of the other bottom bars directly inside the
  // window's content view, so two bars made this way cannot stay side by side there.
  addSubview(bottom_bar_);
  installRightBottomAllSubviews();

  left_container_ = platform::make<platform::View>(f.left, this);
  right_container_ = platform::make<platform::View>(f.right, this);
  right_tools_bar_ = platform::make<platform::View>(f.tools, this);  // over the right column
  installRightToolsAllSubviews();

  left_tab_view_ = columnTabView(f.leftTab, left_container_);
  left_tab_bar_ = platform::make<earlier::TabBarControl>(f.leftBar, left_container_);
  // Matches the 32-point height of the leftBar frame in regionFrames; change the two together.
  left_tab_bar_->setTabStripHeight(32);
  left_tab_bar_->setDisableTabClose(true);
  left_tab_bar_->setCanCloseOnlyTab(false);
  left_tab_bar_->setShowAddTabButton(false);
  left_tab_bar_->setStyleNamed(QStringLiteral("Card"));
  left_tab_bar_->setCellMaxWidth(200);
  left_tab_bar_->setDrawsSelectedTabOnly(true);
  left_tab_bar_->setTabView(left_tab_view_);
  left_tab_bar_->setPartnerView(left_tab_view_);
  left_tab_bar_->setDelegate(this);
  installLeftTabViewAllSubviews();

  right_tab_view_ = columnTabView(f.rightTab, right_container_);
  right_tab_view_->setIsDrawLineTop(true);
  installRightTabViewAllSubviews();

  // Overrides the selection of the start page made while the tabs were added: the view opens on
  // the last tab, the document one.
  left_tab_view_->selectLastTabViewItem();
  // Replaces the provisional frames used during building. The tool buttons get their places in the
  // strip only here.
  layoutAllSubviews(bounds().size);
}

void QVMeetingWindowView::installLeftLogoAllSubviews() {
  logo_bar_ = platform::make<QVBaseView>(Rect(0, 0, 134, 12), this);
  // The image table has no "mainLogo": the bar shows nothing.
  logo_bar_->setImageNormal(cellOf("mainLogo", 0));
}

void QVMeetingWindowView::installRightBottomAllSubviews() {
  select_net_button_ = rateIcon(QStringLiteral("netSelect"), "iconSetToolbar", 11);
  bytes_send_state_ = rateIcon(QStringLiteral("bytesSend"), "iconNetState", 0);
  bytes_send_label_ = rateLabel();
  bytes_recv_state_ = rateIcon(QStringLiteral("bytesRecv"), "iconNetState", 1);
  bytes_recv_label_ = rateLabel();
  // The element type is spelled out because buttons and labels are mixed, and a plain braced list
  // could not deduce a common one.
  for (platform::View* view : std::initializer_list<platform::View*>{
           select_net_button_, bytes_send_state_, bytes_send_label_, bytes_recv_state_, bytes_recv_label_}) {
    bottom_bar_->addSubview(view);
  }
  layoutRightBottomAllSubviews(bottom_bar_->frame());
}

void QVMeetingWindowView::installRightToolsAllSubviews() {
  auto tool = [this](const char* source, const QString& title) {
    QVBaseButton* button = QVCommonView::rightToolsButton(QString::fromLatin1(source), QStringLiteral("png"));
    button->setTitle(title);
    button->setTarget(this);
    // The action is a method name in a string, so renaming the method would still compile but
    // leave the buttons without their action.
    button->setAction("rightToolsItemButtonPress");
    right_tools_bar_->addSubview(button);
    return button;
  };
  more_button_ = tool("iconHomeNavMore", QStringLiteral("更多"));
  record_button_ = tool("iconHomeNavRecode", QStringLiteral("录制"));
  chat_button_ = tool("iconHomeNavChat", QStringLiteral("聊天"));
  contact_button_ = tool("iconHomeNavPerson", QStringLiteral("参会人"));
}

void QVMeetingWindowView::installLeftTabViewAllSubviews() {
  // Hidden, so it never fires.
  left_tab_bar_->setAddTabButtonTarget(this, "addNewTabItem");
  // Each item view is stored before its helper runs, since the helpers put their content into
  // tab_start_view_ and tab_document_view_.
  tab_start_view_ = addItem(left_tab_view_, "1", QStringLiteral("起始页"));
  installLeftTabStartAllSubviews();
  tab_document_view_ = addItem(left_tab_view_, "2", QStringLiteral("文档"));
  installLeftTabDocumentAllSubviews();
  left_tab_view_->selectTabViewItemAtIndex(0);
}

void QVMeetingWindowView::installRightTabViewAllSubviews() {
  const Rect r = right_tab_view_->frame();
  tab_contact_view_ = addItem(right_tab_view_, "10", QStringLiteral("参会人"));
  contact_view_ = QVEarlierLayoutViews::installed().makeContactView(r);
  // layoutAllSubviews sets no frame for this view, so it depends on this mask to follow the size
  // of its tab. The maker has to return a view, as the result is used without a test.
  contact_view_->setAutoresizingMask(kFlexibleAll);
  tab_contact_view_->addSubview(contact_view_);
  tab_chat_view_ = addItem(right_tab_view_, "20", QStringLiteral("聊天"));
  right_tab_view_->selectTabViewItemAtIndex(0);
}

void QVMeetingWindowView::installLeftTabStartAllSubviews() {
  const Rect r = left_tab_view_->frame();
  left_tab_start_view_ = platform::make<platform::View>(Rect(1, 1, r.size.width - 2, r.size.height - 2), tab_start_view_);
  meeting_info_view_ = platform::make<QVMeetingInfoView>(Rect(0, 0, 480, 90), left_tab_start_view_);
  // The x values and the y of 100 hold only until layoutLeftTabStartAllSubviews, called at the end
  // of this method, spreads the three buttons over the page.
  auto home = [this](const char* source, qint64 top, qint64 bottom, const QString& title, double x) {
    QVMeetingMutableButton* button = QVCommonView::leftHomeMutable(QString::fromLatin1(source), QStringLiteral("png"), top, bottom);
    button->topButton()->setTitle(title);
    button->setFrame(Rect(x, 100, kHomeWidth, kHomeHeight));
    left_tab_start_view_->addSubview(button);
    return button;
  };
  select_audio_ = home("iconHomeBtnMIC", 16, 17, QStringLiteral("计算机音频"), 100);
  select_as_stream_ = home("iconHomeBtnShare", 32, 33, QStringLiteral("共享桌面"), 380);
  select_invite_ = home("iconHomeBtnAdd", 48, 49, QStringLiteral("邀 请"), 660);
  QVBaseButton* copy = select_invite_->bottomButton();
  copy->setTitle(QStringLiteral("复制会议地址"));
  copy->setFontColor(Color::colorWithDeviceRed(120 / 255.0, 120 / 255.0, 120 / 255.0, 1.0));
  // Without an image the lower half of the invite button shows its title, unlike the other two,
  // which keep the picture of their second cell.
  copy->setImagePosition(platform::kNoImage);
  layoutLeftTabStartAllSubviews(r.size);
}

void QVMeetingWindowView::installLeftTabDocumentAllSubviews() {
  const Rect r = left_tab_view_->frame();
  const Rect frame(0, 0, r.size.width, r.size.height);
  left_tab_document_view_ = platform::make<platform::View>(frame);
  left_tab_document_view_->setAutoresizingMask(kFlexibleAll);
  left_tab_document_view_->setAutoresizesSubviews(true);
  tab_document_view_->addSubview(left_tab_document_view_);
  // Made with the document view's full size; the layout later insets it slightly.
  multi_media_view_ = QVEarlierLayoutViews::installed().makeMultiMediaView(frame);
  multi_media_view_->setAutoresizingMask(kFlexibleAll);
  left_tab_document_view_->addSubview(multi_media_view_);
}

void QVMeetingWindowView::layoutAllSubviews() { layoutAllSubviews(bounds().size); }

void QVMeetingWindowView::layoutAllSubviews(const Size& size) {
  (void)size;  // the bounds are read again
  // Before the build the view pointers are null and the calls below would crash. The flag turns
  // true at the start of installAllSubviews, so a layout must not be set off in the middle of that
  // method.
  if (!isInit()) return;
  const Frames f = regionFrames();
  logo_bar_->setFrame(f.logo);
  bottom_bar_->setFrame(f.bottom);
  left_container_->setFrame(f.left);
  right_container_->setFrame(f.right);
  left_tab_view_->setFrame(f.leftTab);
  left_tab_bar_->setFrame(f.leftBar);
  right_tab_view_->setFrame(f.rightTab);
  right_tools_bar_->setFrame(f.tools);
  // The helpers come last because they measure: the bottom row reads the bar's new bounds, and
  // both tab pages read the left tab view's new frame.
  layoutRightToolsAllSubviews(f.tools);
  layoutRightBottomAllSubviews(f.bottom);
  layoutLeftTabStartAllSubviews(f.leftTab.size);
  layoutLeftTabDocumentAllSubviews(f.leftTab.size);
}

// Packs the buttons from the right edge towards the left without gaps, each at its own width. In
// the 384-point strip, buttons 64 wide would start at 320, 256, 192 and 128.
void QVMeetingWindowView::layoutRightToolsAllSubviews(const Rect& strip) {
  double right = strip.size.width;
  for (QVBaseButton* button : {more_button_.data(), record_button_.data(), chat_button_.data(), contact_button_.data()}) {
    const Size s = button->frame().size;
    button->setFrame(Rect(right - s.width, 0, s.width, s.height));
    right -= s.width;
  }
}

void QVMeetingWindowView::layoutRightBottomAllSubviews(const Rect& bar) {
  (void)bar;  // the bar's bounds are measured here
  const Rect b = bottom_bar_->bounds();
  // The row is placed from right to left, starting 20 points in, so each state icon ends up to the
  // left of its label. In a bar 1280 by 28 the network button lands at x 1234, y 1, the receive
  // label at 1162, y 3, its icon at 1136, the send label at 1064 and its icon at 1038.
  double right = b.size.width - 20;
  for (platform::View* view : std::initializer_list<platform::View*>{
           select_net_button_, bytes_recv_label_, bytes_recv_state_, bytes_send_label_, bytes_send_state_}) {
    const Size s = view->frame().size;
    view->setFrame(Rect(right - s.width, b.origin.y + b.size.height / 2 - s.height / 2, s.width, s.height));
    right -= s.width;
  }
}

void QVMeetingWindowView::layoutLeftTabStartAllSubviews(const Size& size) {
  (void)size;  // the tab view's frame is measured here
  const Rect r = left_tab_view_->frame();
  const Rect inner(1, 1, r.size.width - 2, r.size.height - 2);
  tab_start_view_->setFrame(inner);
  left_tab_start_view_->setFrame(inner);
  const double info_y = inner.size.height - 130;
  // The information view never gets narrower than 620 points, so on a narrow page it reaches past
  // the right edge.
  meeting_info_view_->setFrame(Rect(kStartMargin, info_y, std::max(inner.size.width - 2 * kStartMargin, 620.0), 90));
  // Four equal gaps when there is room, else 40 points each; the same for the height.
  const double room_x = 3 * kHomeWidth + 4 * kStartMargin;
  const double room_y = kHomeHeight + 2 * kStartMargin;
  // A tab view of 896 by 708 gives an inner page of 894 by 706 and info_y = 576. Then ex = (894 -
  // 700) / 4 = 48.5 and ey = (576 - 293) / 2 = 141.5, so y is 181.5 and the buttons start at 88.5,
  // 357 and 625.5, with 88.5 left over at the right. With no spare room the extras are 0 and the
  // buttons keep their size.
  const double ex = inner.size.width > room_x ? (inner.size.width - room_x) / 4 : 0;
  const double ey = info_y > room_y ? (info_y - room_y) / 2 : 0;
  const double y = info_y - kHomeHeight - kStartMargin - ey;
  double x = kStartMargin + ex;
  for (QVMeetingMutableButton* button : {select_audio_.data(), select_as_stream_.data(), select_invite_.data()}) {
    button->setFrame(Rect(x, y, kHomeWidth, kHomeHeight));
    x += kHomeWidth + kStartMargin + ex;
  }
}

void QVMeetingWindowView::layoutLeftTabDocumentAllSubviews(const Size& size) {
  (void)size;  // the tab view's frame is measured here
  const Rect r = left_tab_view_->frame();
  tab_document_view_->setFrame(Rect(0, 0, r.size.width, r.size.height));
  left_tab_document_view_->setFrame(Rect(0, 0, r.size.width, r.size.height));
  // Leaves half a point free at both sides and one point at the y origin: a tab view of 896 by 708
  // gives 895 by 707.
  multi_media_view_->setFrame(Rect(0.5, 1, r.size.width - 1, r.size.height - 1));
}

earlier::TabViewItem* QVMeetingWindowView::addNewTabItem(const QString& identifier, const QString& label,
                                                         earlier::TabView* tabView) {
  // No tab view means no item, and the caller gets null. Otherwise the tab view owns the new item
  // and the returned pointer is only borrowed. The item has a label but no view yet, unlike those
  // made by addItem.
  if (tabView == nullptr) return nullptr;
  auto item = std::make_unique<earlier::TabViewItem>(identifier);
  item->setLabel(label);
  earlier::TabViewItem* added = tabView->addTabViewItem(std::move(item));
  tabView->selectTabViewItem(added);
  return added;
}

earlier::TabViewItem* QVMeetingWindowView::addNewTabItem(const QString& identifier, const QString& label) {
  // Before the tree is built left_tab_view_ is null, and the call then returns null.
  return addNewTabItem(identifier, label, left_tab_view_);
}

void QVMeetingWindowView::rightToolsItemButtonPress(const QVariant& sender) {
  // A sender that is missing or is not a button gives a null pointer here, and the line is logged
  // with an empty title.
  auto* button = qobject_cast<QVBaseButton*>(sender.value<QObject*>());
  platform::log(QStringLiteral("rightToolsItemButtonPress: %1").arg(button != nullptr ? button->title() : QString()));
}

void QVMeetingWindowView::tabViewTabViewItemMouseEvent(earlier::TabView* tabView, earlier::TabViewItem* item,
                                                       const platform::Event& event) {
  // Only the release of the left button counts; the press, drags and other buttons are ignored.
  if (event.type == platform::EventType::LeftMouseUp) tabViewUpdateTabItemViewState(tabView, item);
}

platform::Menu* QVMeetingWindowView::tabViewMenuForTabViewItem(earlier::TabView* tabView, earlier::TabViewItem* item) {
  (void)tabView;
  (void)item;
  // Null stands for no context menu, whichever tab was asked about.
  return nullptr;
}

void QVMeetingWindowView::tabViewUpdateTabItemViewState(earlier::TabView* tabView, earlier::TabViewItem* item) {
  // Neither the start page nor the document tab changes anything on its selection.
  (void)tabView;
  (void)item;
}
