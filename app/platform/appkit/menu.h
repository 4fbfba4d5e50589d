// platform::Menu and platform::MenuItem: NSMenu and NSMenuItem over QMenu and QAction. An item
// keeps its title, tag, represented object (the action's data()), state, enabled flag, target
// and action, key equivalent, separator kind, image and an optional custom view (a
// QWidgetAction).
// Choosing an item sends its action to its target with the item as the argument. The delegate
// hears menuWillOpen / menuDidClose from aboutToShow / aboutToHide; while the menu is open the
// main run loop runs in the event-tracking mode. cancelTracking closes it.
// The menu owns its items; an item's view belongs to the item while it is in the menu.
// Main thread only.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

#include "app/platform/drawing/image.h"
#include "app/platform/foundation/geometry.h"

class QAction;
class QMenu;
class QWidget;

namespace platform {

class Menu;
class View;

class MenuItem {
 public:
  static std::unique_ptr<MenuItem> separatorItem();
  MenuItem(const QString& title, const QByteArray& action, const QString& key_equivalent);
  virtual ~MenuItem();  // subclasses are owned by their menu as MenuItem

  QString title() const;
  void setTitle(const QString& title);
  qint64 tag() const { return tag_; }
  void setTag(qint64 tag) { tag_ = tag; }
  QVariant representedObject() const;
  void setRepresentedObject(const QVariant& object);
  qint64 state() const { return state_; }
  void setState(qint64 state);  // 1 shows a check mark
  bool isEnabled() const;
  void setEnabled(bool on);
  bool isHidden() const;
  void setHidden(bool hidden);
  QObject* target() const { return target_.data(); }
  void setTarget(QObject* target) { target_ = target; }  // not owned
  QByteArray action() const { return action_; }
  void setAction(const QByteArray& action) { action_ = action; }
  QString keyEquivalent() const { return key_equivalent_; }
  void setKeyEquivalent(const QString& key);
  bool isSeparatorItem() const { return separator_; }
  // The picture beside the title (a pop-up button's face shows it).
  ImageRef image() const { return image_; }
  void setImage(const ImageRef& image) { image_ = image; }
  // A custom view drawn in place of the title (the item owns it); its row in the menu is at least
  // the view's size when it is set.
  QWidget* view() const { return view_.data(); }
  void setView(QWidget* view);
  Menu* menu() const { return menu_; }
  QAction* qAction() const { return action_object_; }

 private:
  friend class Menu;
  void attach(Menu* menu);
  QAction* action_object_;
  QPointer<QWidget> view_;
  Menu* menu_ = nullptr;
  qint64 tag_ = 0;
  qint64 state_ = 0;
  QPointer<QObject> target_;
  QByteArray action_;
  QString key_equivalent_;
  bool separator_ = false;
  ImageRef image_;
};

class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  virtual void menuWillOpen(Menu*) {}
  virtual void menuDidClose(Menu*) {}
};

class Menu : public QObject {
  Q_OBJECT
 public:
  explicit Menu(const QString& title = {});
  ~Menu() override;

  QString title() const { return title_; }
  void setTitle(const QString& title) { title_ = title; }
  qint64 numberOfItems() const { return static_cast<qint64>(items_.size()); }
  MenuItem* itemAtIndex(qint64 index) const;
  std::vector<MenuItem*> itemArray() const;
  qint64 indexOfItem(const MenuItem* item) const;  // -1 when absent
  MenuItem* addItem(std::unique_ptr<MenuItem> item);
  MenuItem* addItemWithTitle(const QString& title, const QByteArray& action = {}, const QString& key = {});
  MenuItem* insertItem(std::unique_ptr<MenuItem> item, qint64 index);
  void removeItemAtIndex(qint64 index);
  void removeAllItems();

  MenuDelegate* delegate() const { return delegate_; }
  void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }  // not owned
  double minimumWidth() const { return minimum_width_; }
  void setMinimumWidth(double w) { minimum_width_ = w; }

  // Opens the menu under a widget's bottom-left corner, without waiting.
  void popUpBelow(QWidget* widget);
  // Opens the menu beside a widget on the given edge (NSRectEdge: 0 left of it, its top-right at
  // the widget's top-left; 2 right of it, its top-left at the widget's top-right; 3 above it; any
  // other below it), without waiting.
  void popUpBeside(QWidget* widget, qint64 edge);
  // popUpMenuPositioningItem:atLocation:inView: — opens the menu at a point of the view (its
  // Cocoa space; the screen's without a view) in a nested event loop and returns once it has
  // closed: true when an item was chosen. `item` is not used to place the menu.
  bool popUpMenuPositioningItem(MenuItem* item, const Point& location, View* view);
  bool isOpen() const;
  void cancelTracking();
  QMenu* qMenu() const { return menu_.get(); }

 signals:
  void itemChosen(platform::MenuItem* item);

 private:
  friend class MenuItem;
  void rebuild();
  void chosen(QAction* action);
  QString title_;
  std::unique_ptr<QMenu> menu_;
  std::vector<std::unique_ptr<MenuItem>> items_;
  MenuDelegate* delegate_ = nullptr;
  double minimum_width_ = 0;
  bool tracking_mode_ = false;
};

}  // namespace platform
