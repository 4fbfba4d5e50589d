/*
 * Holds the items, tracks the selected one and shows only its view. Changes to items, selection or
 * frame end in placeSelectedView, which reads selected_ and contentRect afresh. The delegate is
 * told afterwards, so it sees the finished state.
 */
#include "app/meetingwindow/earlier/tab_view.h"

#include <algorithm>

using platform::Rect;

namespace earlier {

void TabViewItem::setLabel(const QString& label) {
  label_ = label;
  if (tab_view_ != nullptr) tab_view_->itemChanged();
}

void TabViewItem::setView(platform::View* view) {
  if (view_ == view) return;
  // The old view is detached only if it still sits in this tab view; it is not deleted.
  if (view_ != nullptr && tab_view_ != nullptr && view_->superview() == tab_view_) view_->removeFromSuperview();
  view_ = view;
  if (tab_view_ != nullptr) tab_view_->adoptView(this);
}

TabView::~TabView() {
  for (auto& item : items_) item->tab_view_ = nullptr;
}

TabViewItem* TabView::addTabViewItem(std::unique_ptr<TabViewItem> item) {
  if (!item) return nullptr;
  TabViewItem* added = item.get();
  added->tab_view_ = this;
  items_.push_back(std::move(item));
  adoptView(added);
  // The delegate hears of the new item before it can be selected, so a bound tab strip already has
  // the tab when the selection arrives.
  itemChanged();
  if (selected_ == nullptr) selectTabViewItem(added);
  return added;
}

TabViewItem* TabView::tabViewItemAtIndex(int index) const {
  if (index < 0 || index >= numberOfTabViewItems()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

int TabView::indexOfTabViewItem(const TabViewItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

void TabView::selectTabViewItemAtIndex(int index) { selectTabViewItem(tabViewItemAtIndex(index)); }

void TabView::selectTabViewItem(TabViewItem* item) {
  if (item == nullptr || indexOfTabViewItem(item) < 0) return;
  const bool changed = selected_ != item;
  selected_ = item;
  placeSelectedView();
  // Selecting the current item again only places its view; staying silent ends the round trip with
  // the tab strip.
  if (changed && delegate_ != nullptr) delegate_->tabViewDidSelectTabViewItem(this, item);
}

Rect TabView::contentRect() const {
  const Rect b = bounds();
  if (type_ == kNoTabsNoBorder) return b;
  // Bounds of 100 by 50 give (1, 1, 98, 48); a width of 1 gives 0, not -1.
  return Rect(b.origin.x + 1, b.origin.y + 1, std::max(0.0, b.size.width - 2), std::max(0.0, b.size.height - 2));
}

void TabView::setFrame(const Rect& frame) {
  platform::View::setFrame(frame);
  // Must follow the base call, because contentRect reads the new bounds.
  placeSelectedView();
}

void TabView::placeSelectedView() {
  for (auto& item : items_) {
    platform::View* view = item->view_;
    if (view == nullptr) continue;
    if (item.get() == selected_) {
      view->setFrame(contentRect());
      view->setHidden(false);
    } else {
      view->setHidden(true);
    }
  }
}

void TabView::adoptView(TabViewItem* item) {
  // A view that is already a subview is not added again.
  if (item->view_ != nullptr && item->view_->superview() != this) addSubview(item->view_);
  placeSelectedView();
}

void TabView::itemChanged() {
  if (delegate_ != nullptr) delegate_->tabViewDidChangeNumberOfTabViewItems(this);
}

}  // namespace earlier
