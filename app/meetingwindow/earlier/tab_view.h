// TabView and TabViewItem: the system tab view that the earlier layout's tab views derive from
// (the platform layer has none). It holds items, each with an identifier, a label and a view;
// the selected item's view fills the content rectangle and the others are hidden. Only the
// type without tabs or border (6) is drawn here: a tab strip comes from a TabBarControl bound
// to the view. The tab view owns its items and, as subviews, their views. Main thread only.
#pragma once

#include <QtCore/QString>

#include <memory>
#include <vector>

#include "app/platform/appkit/view.h"

namespace earlier {

class TabView;

class TabViewItem {
 public:
  explicit TabViewItem(QString identifier) : identifier_(std::move(identifier)) {}
  QString identifier() const { return identifier_; }
  QString label() const { return label_; }
  void setLabel(const QString& label);
  platform::View* view() const { return view_; }
  // The tab view takes the view over when the item is (or is already) added.
  void setView(platform::View* view);
  TabView* tabView() const { return tab_view_; }

 private:
  friend class TabView;
  QString identifier_;
  QString label_;
  platform::View* view_ = nullptr;
  TabView* tab_view_ = nullptr;
};

class TabViewDelegate {
 public:
  virtual ~TabViewDelegate() = default;
  virtual void tabViewDidSelectTabViewItem(TabView*, TabViewItem*) {}
  // Items added or removed, or a label changed.
  virtual void tabViewDidChangeNumberOfTabViewItems(TabView*) {}
};

// NSTabViewType.
enum TabViewType : int { kTopTabsBezelBorder = 0, kNoTabsBezelBorder = 4, kNoTabsLineBorder = 5, kNoTabsNoBorder = 6 };

class TabView : public platform::View {
  Q_OBJECT
 public:
  ~TabView() override;

  // The item joins the tab view; the first one added is selected.
  TabViewItem* addTabViewItem(std::unique_ptr<TabViewItem> item);
  int numberOfTabViewItems() const { return static_cast<int>(items_.size()); }
  TabViewItem* tabViewItemAtIndex(int index) const;
  int indexOfTabViewItem(const TabViewItem* item) const;  // -1 when not ours
  TabViewItem* selectedTabViewItem() const { return selected_; }
  // Out of range or not ours: nothing changes.
  void selectTabViewItemAtIndex(int index);
  void selectTabViewItem(TabViewItem* item);
  void selectLastTabViewItem() { selectTabViewItemAtIndex(numberOfTabViewItems() - 1); }

  int tabViewType() const { return type_; }
  void setTabViewType(int type) { type_ = type; placeSelectedView(); }
  bool allowsTruncatedLabels() const { return allows_truncated_labels_; }
  void setAllowsTruncatedLabels(bool on) { allows_truncated_labels_ = on; }
  // Stored: a tab view without border draws no background of its own.
  bool drawsBackground() const { return draws_background_; }
  void setDrawsBackground(bool on) { draws_background_ = on; }
  // The whole bounds for the types without border; inset by one point for a bordered one.
  platform::Rect contentRect() const;

  TabViewDelegate* delegate() const { return delegate_; }
  void setDelegate(TabViewDelegate* delegate) { delegate_ = delegate; }  // not owned

  void setFrame(const platform::Rect& frame) override;

 private:
  friend class TabViewItem;
  void placeSelectedView();
  void adoptView(TabViewItem* item);
  void itemChanged();

  std::vector<std::unique_ptr<TabViewItem>> items_;
  TabViewItem* selected_ = nullptr;
  int type_ = kTopTabsBezelBorder;
  bool allows_truncated_labels_ = false;
  bool draws_background_ = true;
  TabViewDelegate* delegate_ = nullptr;
};

}  // namespace earlier
