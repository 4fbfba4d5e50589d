// TabBarControl: the tab strip of a bound TabView, drawn by a QTabBar inside a platform view.
// It mirrors the tab view's items (labels in order, the selection both ways) and offers the
// settings the earlier layout asks for: strip height, closing switched off, an add-tab button
// that can be hidden, a named style ("Card" is the one it knows; any other name draws Qt's own
// tabs), a maximum tab width, drawing the card of the selected tab only (the others show their
// labels alone), and a delegate told of each tab's mouse events and asked for its context menu.
// The tab bar control becomes the bound tab view's delegate. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/meetingwindow/earlier/tab_view.h"
#include "app/platform/appkit/view.h"

class QTabBar;
class QToolButton;
namespace platform {
class Menu;
}

namespace earlier {

class TabBarControlDelegate {
 public:
  virtual ~TabBarControlDelegate() = default;
  // Every mouse event on a tab (its type: press 1, release 2, right press 3 …).
  virtual void tabViewTabViewItemMouseEvent(TabView*, TabViewItem*, const platform::Event&) {}
  // The menu of a right click on a tab; nullptr opens none.
  virtual platform::Menu* tabViewMenuForTabViewItem(TabView*, TabViewItem*) { return nullptr; }
};

class TabBarControl : public platform::View, public TabViewDelegate {
  Q_OBJECT
 public:
  ~TabBarControl() override;
  void initWithFrame(const platform::Rect& frame) override;

  double tabStripHeight() const { return strip_height_; }
  void setTabStripHeight(double height);
  bool disableTabClose() const { return disable_tab_close_; }
  void setDisableTabClose(bool on);
  bool canCloseOnlyTab() const { return can_close_only_tab_; }
  void setCanCloseOnlyTab(bool on) { can_close_only_tab_ = on; }
  bool showAddTabButton() const { return show_add_tab_button_; }
  void setShowAddTabButton(bool on);
  QString styleName() const { return style_name_; }
  void setStyleNamed(const QString& name);
  double cellMaxWidth() const { return cell_max_width_; }
  void setCellMaxWidth(double width);
  bool drawsSelectedTabOnly() const { return draws_selected_tab_only_; }
  void setDrawsSelectedTabOnly(bool on);

  TabView* tabView() const { return tab_view_; }
  void setTabView(TabView* view);  // not owned; becomes its delegate
  platform::View* partnerView() const { return partner_view_; }
  void setPartnerView(platform::View* view) { partner_view_ = view; }  // stored
  TabBarControlDelegate* delegate() const { return delegate_; }
  void setDelegate(TabBarControlDelegate* delegate) { delegate_ = delegate; }  // not owned

  // The add-tab button sends `action` to `target` with itself as the argument.
  QToolButton* addTabButton() const { return add_button_; }
  void setAddTabButtonTarget(QObject* target, const QByteArray& action);

  QTabBar* tabBar() const { return tab_bar_; }

  void tabViewDidSelectTabViewItem(TabView* view, TabViewItem* item) override;
  void tabViewDidChangeNumberOfTabViewItems(TabView* view) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildTabs();
  void applyStyle();
  void placeChildren();
  void addTabButtonPressed();

  QTabBar* tab_bar_ = nullptr;
  QToolButton* add_button_ = nullptr;
  QPointer<TabView> tab_view_;
  QPointer<platform::View> partner_view_;
  TabBarControlDelegate* delegate_ = nullptr;
  QPointer<QObject> add_target_;
  QByteArray add_action_;
  double strip_height_ = 22;
  double cell_max_width_ = 280;
  QString style_name_;
  bool disable_tab_close_ = false;
  bool can_close_only_tab_ = false;
  bool show_add_tab_button_ = true;
  bool draws_selected_tab_only_ = false;
  bool rebuilding_ = false;
};

}  // namespace earlier
