/*
 * Keeps a list of items in step with a QMenu. Each item owns one action, and the list decides the
 * order: inserting an item or changing its view adds all the actions again through rebuild. A
 * choice travels from QMenu's triggered signal to chosen, which finds the item by its action,
 * emits itemChosen and then performs the item's selector on its target. Showing pushes the run
 * loop's tracking mode and hiding pops it, both before the delegate is told. An item's menu
 * pointer is cleared before the menu destroys it.
 */
#include "app/platform/appkit/menu.h"

#include <QtGui/QAction>
#include <QtGui/QCursor>

#include <algorithm>
#include <cmath>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidgetAction>

#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/selector.h"

namespace platform {

std::unique_ptr<MenuItem> MenuItem::separatorItem() {
  auto item = std::make_unique<MenuItem>(QString(), QByteArray(), QString());
  item->separator_ = true;
  item->action_object_->setSeparator(true);
  return item;
}

// The action has no parent, so the item has to delete it. It is a QWidgetAction even for a plain
// title, which lets setView add a widget later while the menu keeps the same action.
MenuItem::MenuItem(const QString& title, const QByteArray& action, const QString& key_equivalent)
    : action_object_(new QWidgetAction(nullptr)), action_(action) {
  action_object_->setText(title);
  setKeyEquivalent(key_equivalent);
}

// The action owns its default widget (the item's view).
MenuItem::~MenuItem() { delete action_object_; }

QString MenuItem::title() const { return action_object_->text(); }
void MenuItem::setTitle(const QString& title) { action_object_->setText(title); }
QVariant MenuItem::representedObject() const { return action_object_->data(); }
void MenuItem::setRepresentedObject(const QVariant& object) { action_object_->setData(object); }

// Only 1 is drawn checked. Another nonzero state, such as -1, leaves the action checkable but
// unchecked, and state() still answers -1.
void MenuItem::setState(qint64 state) {
  state_ = state;
  action_object_->setCheckable(state != 0);
  action_object_->setChecked(state == 1);
}

bool MenuItem::isEnabled() const { return action_object_->isEnabled(); }
void MenuItem::setEnabled(bool on) { action_object_->setEnabled(on); }
bool MenuItem::isHidden() const { return !action_object_->isVisible(); }
void MenuItem::setHidden(bool hidden) { action_object_->setVisible(!hidden); }

void MenuItem::setKeyEquivalent(const QString& key) {
  key_equivalent_ = key;
  // Return is remembered for keyEquivalent() but gets no shortcut on the action.
  action_object_->setShortcut(key.isEmpty() || key == QStringLiteral("\r") ? QKeySequence() : QKeySequence(key));
}

void MenuItem::setView(QWidget* view) {
  if (view_.data() == view) return;
  view_ = view;
  // The menu sizes a row from its widget's hints; a view's own size is its frame.
  if (view != nullptr) view->setMinimumSize(view->size());
  static_cast<QWidgetAction*>(action_object_)->setDefaultWidget(view);  // deletes the previous one
  // QMenu asks a widget action for its widget when the action is added, so an item already in a
  // menu has to be added again.
  if (menu_ != nullptr) menu_->rebuild();
}

void MenuItem::attach(Menu* menu) { menu_ = menu; }

Menu::Menu(const QString& title) : title_(title), menu_(std::make_unique<QMenu>()) {
  connect(menu_.get(), &QMenu::triggered, this, &Menu::chosen);
  connect(menu_.get(), &QMenu::aboutToShow, this, [this] {
    // The flag pairs each push with one pop: a second show without a hide between them pushes
    // nothing, and the destructor can tell whether a mode is still pushed.
    if (!tracking_mode_) {
      RunLoop::main()->pushMode(QString::fromLatin1(kEventTrackingRunLoopMode));
      tracking_mode_ = true;
    }
    if (delegate_ != nullptr) delegate_->menuWillOpen(this);
  });
  connect(menu_.get(), &QMenu::aboutToHide, this, [this] {
    if (tracking_mode_) {
      RunLoop::main()->popMode();
      tracking_mode_ = false;
    }
    if (delegate_ != nullptr) delegate_->menuDidClose(this);
  });
}

Menu::~Menu() {
  if (tracking_mode_) RunLoop::main()->popMode();
  // Cut before the QMenu goes, so a late aboutToHide cannot pop the mode a second time or call the
  // delegate.
  menu_->disconnect(this);
  menu_->clear();
  // QWidgetAction keeps its default widget; the items delete both. Detached first: an item that
  // lets go of its view asks its menu to rebuild, which must not walk a half-cleared list.
  for (const auto& item : items_) item->attach(nullptr);
  items_.clear();
}

MenuItem* Menu::itemAtIndex(qint64 index) const {
  if (index < 0 || index >= numberOfItems()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

std::vector<MenuItem*> Menu::itemArray() const {
  std::vector<MenuItem*> out;
  for (const auto& item : items_) out.push_back(item.get());
  return out;
}

qint64 Menu::indexOfItem(const MenuItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<qint64>(i);
  }
  return -1;
}

MenuItem* Menu::addItem(std::unique_ptr<MenuItem> item) { return insertItem(std::move(item), numberOfItems()); }

MenuItem* Menu::addItemWithTitle(const QString& title, const QByteArray& action, const QString& key) {
  return addItem(std::make_unique<MenuItem>(title, action, key));
}

MenuItem* Menu::insertItem(std::unique_ptr<MenuItem> item, qint64 index) {
  if (!item) return nullptr;
  // With three items, index 10 becomes 3 and appends, and -1 becomes 0 and goes to the front.
  index = std::clamp<qint64>(index, 0, numberOfItems());
  MenuItem* raw = item.get();
  raw->attach(this);
  items_.insert(items_.begin() + index, std::move(item));
  rebuild();
  return raw;
}

void Menu::removeItemAtIndex(qint64 index) {
  if (index < 0 || index >= numberOfItems()) return;
  menu_->removeAction(items_[static_cast<size_t>(index)]->qAction());
  // Moved out first, so the item outlives the erase and is destroyed on return, once it has left
  // both lists and has no menu to rebuild.
  std::unique_ptr<MenuItem> removed = std::move(items_[static_cast<size_t>(index)]);
  items_.erase(items_.begin() + index);
  removed->attach(nullptr);
}

void Menu::removeAllItems() {
  menu_->clear();
  for (const auto& item : items_) item->attach(nullptr);
  items_.clear();
}

void Menu::rebuild() {
  // addAction appends, so an item inserted in the middle reaches its place only when all the
  // actions are taken out and added back in list order.
  for (QAction* a : menu_->actions()) menu_->removeAction(a);
  for (const auto& item : items_) menu_->addAction(item->qAction());
}

void Menu::chosen(QAction* action) {
  for (const auto& item : items_) {
    if (item->qAction() != action) continue;
    MenuItem* chosen_item = item.get();
    emit itemChosen(chosen_item);
    // target() reads null once the target object is destroyed; the choice then ends with the
    // signal.
    if (!chosen_item->action().isEmpty() && chosen_item->target() != nullptr &&
        respondsToSelector(chosen_item->target(), chosen_item->action().constData())) {
      performSelector(chosen_item->target(), chosen_item->action().constData(),
                      QVariant::fromValue<void*>(chosen_item));
    }
    return;
  }
}

void Menu::popUpBelow(QWidget* widget) {
  if (minimum_width_ > 0) menu_->setMinimumWidth(int(std::ceil(minimum_width_)));
  menu_->popup(widget != nullptr ? widget->mapToGlobal(QPoint(0, widget->height())) : QCursor::pos());
}

void Menu::popUpBeside(QWidget* widget, qint64 edge) {
  if (widget == nullptr || (edge != 0 && edge != 2 && edge != 3)) return popUpBelow(widget);
  if (minimum_width_ > 0) menu_->setMinimumWidth(int(std::ceil(minimum_width_)));
  const QSize size = menu_->sizeHint();
  const QPoint corner = widget->mapToGlobal(QPoint(0, 0));
  // For a 40x20 widget at (500, 300) and a 150x200 menu, the default is (500, 320), edge 0 gives
  // (350, 300), edge 2 gives (540, 300) and edge 3 gives (500, 100).
  QPoint at(corner.x(), corner.y() + widget->height());
  if (edge == 0) at = QPoint(corner.x() - size.width(), corner.y());
  if (edge == 2) at = QPoint(corner.x() + widget->width(), corner.y());
  if (edge == 3) at = QPoint(corner.x(), corner.y() - size.height());
  menu_->popup(at);
}

bool Menu::popUpMenuPositioningItem(MenuItem*, const Point& location, View* view) {
  if (minimum_width_ > 0) menu_->setMinimumWidth(int(std::ceil(minimum_width_)));
  QPoint global;
  if (view != nullptr && view->window() != nullptr) {
    // Window space counts y up from the content's bottom, Qt down from its top: with a content
    // height of 600, y = 100 becomes 500.
    const Point in_window = view->convertPointToView(location, nullptr);
    Window* w = view->window();
    global = w->mapToGlobal(QPoint(int(std::lround(in_window.x)),
                                   int(std::lround(w->contentRect().size.height - in_window.y))));
  } else {
    Rect r;
    Screen::toQtGlobal(Rect(location, Size{0, 0}), &r.origin.x, &r.origin.y);
    global = QPoint(int(std::lround(r.origin.x)), int(std::lround(r.origin.y)));
  }
  return menu_->exec(global) != nullptr;
}

bool Menu::isOpen() const { return menu_->isVisible(); }

void Menu::cancelTracking() { menu_->close(); }

}  // namespace platform
