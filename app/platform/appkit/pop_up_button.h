// platform::PopUpButton and platform::PopUpButtonCell: NSPopUpButton and its cell. The cell
// holds the menu (the item model) and the look settings (pulls down, preferred edge, arrow
// position, bezel style, alignment, line-break mode, bordered, highlighted, image); the button
// is a view painted by its cell (made by the virtual makeCell, AppKit's cellClass). A click
// posts "NSPopUpButtonWillPopUpNotification" with the button as object, then opens the menu
// below the button at its width; choosing an item selects it and sends the button's action to
// its target with the button as argument. A menu given with setMenu (not owned) is the one
// opened instead, at the minimum width its giver set; a stand-alone face item (setMenuItem)
// gives the title and image shown whatever the menus hold. Main thread only.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

#include "app/platform/appkit/menu.h"
#include "app/platform/appkit/view.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/font.h"
#include "app/platform/drawing/image.h"

namespace platform {

inline constexpr char kPopUpButtonWillPopUpNotification[] = "NSPopUpButtonWillPopUpNotification";

class PopUpButton;

class PopUpButtonCell {
 public:
  PopUpButtonCell();
  virtual ~PopUpButtonCell();

  // The menu a click opens: the given one, else the cell's own (the item model).
  Menu* menu() const { return given_menu_ ? given_menu_.data() : menu_.get(); }
  Menu* ownMenu() const { return menu_.get(); }
  void setMenu(Menu* menu) { given_menu_ = menu; }  // not owned; null returns to the own menu
  // The item the face shows (owned); null returns to the item model's title and the cell image.
  MenuItem* menuItem() const { return face_.get(); }
  void setMenuItem(std::unique_ptr<MenuItem> item) { face_ = std::move(item); }
  // The item model.
  void removeAllItems();
  void addItemWithTitle(const QString& title);
  void addItemsWithTitles(const QStringList& titles);
  void insertItemWithTitle(const QString& title, qint64 index);
  void removeItemAtIndex(qint64 index);
  qint64 numberOfItems() const { return menu_->numberOfItems(); }
  MenuItem* itemAtIndex(qint64 index) const { return menu_->itemAtIndex(index); }
  MenuItem* itemWithTitle(const QString& title) const;
  std::vector<MenuItem*> itemArray() const { return menu_->itemArray(); }
  QStringList itemTitles() const;
  MenuItem* lastItem() const;
  // Selecting an index out of range (or -1) selects nothing.
  void selectItemAtIndex(qint64 index);
  void selectItem(const MenuItem* item);
  void selectItemWithTitle(const QString& title);
  bool selectItemWithTag(qint64 tag);
  MenuItem* selectedItem() const { return menu_->itemAtIndex(selected_); }
  qint64 indexOfSelectedItem() const { return selectedItem() != nullptr ? selected_ : -1; }
  QString titleOfSelectedItem() const;
  // The title the cell shows: the face item's, else the selected item's (the first item's when it
  // pulls down).
  QString title() const;

  bool pullsDown() const { return pulls_down_; }
  void setPullsDown(bool on) { pulls_down_ = on; }
  qint64 preferredEdge() const { return preferred_edge_; }  // 1: below
  void setPreferredEdge(qint64 edge) { preferred_edge_ = edge; }
  qint64 arrowPosition() const { return arrow_position_; }
  void setArrowPosition(qint64 p) { arrow_position_ = p; }
  int bezelStyle() const { return bezel_style_; }
  void setBezelStyle(int s) { bezel_style_ = s; }
  int alignment() const { return alignment_; }
  void setAlignment(int a) { alignment_ = a; }
  unsigned lineBreakMode() const { return line_break_; }
  void setLineBreakMode(unsigned m) { line_break_ = m; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool on) { bordered_ = on; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on) { highlighted_ = on; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  // The face item's image while there is a face item.
  ImageRef image() const { return face_ ? face_->image() : image_; }
  void setImage(const ImageRef& image) { image_ = image; }
  Font font() const { return font_; }
  void setFont(const Font& f) { font_ = f; }

  // Drawing into the current graphics context, in the control view's (flipped) space.
  virtual void drawWithFrame(const Rect& frame, View* view);
  virtual void drawInteriorWithFrame(const Rect& frame, View* view);

 private:
  std::unique_ptr<Menu> menu_;
  QPointer<Menu> given_menu_;
  std::unique_ptr<MenuItem> face_;
  qint64 selected_ = -1;
  bool pulls_down_ = false;
  qint64 preferred_edge_ = 1;
  qint64 arrow_position_ = 1;
  int bezel_style_ = 1;
  int alignment_ = 0;
  unsigned line_break_ = 4;
  bool bordered_ = true;
  bool highlighted_ = false;
  bool enabled_ = true;
  ImageRef image_;
  Font font_;
};

class PopUpButton : public View {
  Q_OBJECT
 public:
  PopUpButton();
  ~PopUpButton() override;
  void initWithFrame(const Rect& frame) override;
  virtual std::unique_ptr<PopUpButtonCell> makeCell() const { return std::make_unique<PopUpButtonCell>(); }
  PopUpButtonCell* cell() const { return cell_.get(); }
  bool isFlipped() const override { return true; }

  Menu* menu() const { return cell_->menu(); }
  void setMenu(Menu* menu) { cell_->setMenu(menu); }
  void removeAllItems() { cell_->removeAllItems(); update(); }
  void addItemWithTitle(const QString& t) { cell_->addItemWithTitle(t); update(); }
  void addItemsWithTitles(const QStringList& t) { cell_->addItemsWithTitles(t); update(); }
  void insertItemWithTitle(const QString& t, qint64 i) { cell_->insertItemWithTitle(t, i); update(); }
  void removeItemAtIndex(qint64 i) { cell_->removeItemAtIndex(i); update(); }
  qint64 numberOfItems() const { return cell_->numberOfItems(); }
  MenuItem* itemAtIndex(qint64 i) const { return cell_->itemAtIndex(i); }
  MenuItem* itemWithTitle(const QString& t) const { return cell_->itemWithTitle(t); }
  std::vector<MenuItem*> itemArray() const { return cell_->itemArray(); }
  QStringList itemTitles() const { return cell_->itemTitles(); }
  MenuItem* lastItem() const { return cell_->lastItem(); }
  void selectItemAtIndex(qint64 i) { cell_->selectItemAtIndex(i); update(); }
  void selectItem(const MenuItem* item) { cell_->selectItem(item); update(); }
  void selectItemWithTitle(const QString& t) { cell_->selectItemWithTitle(t); update(); }
  bool selectItemWithTag(qint64 tag) { const bool ok = cell_->selectItemWithTag(tag); update(); return ok; }
  MenuItem* selectedItem() const { return cell_->selectedItem(); }
  qint64 indexOfSelectedItem() const { return cell_->indexOfSelectedItem(); }
  QString titleOfSelectedItem() const { return cell_->titleOfSelectedItem(); }
  bool pullsDown() const { return cell_->pullsDown(); }
  void setPullsDown(bool on) { cell_->setPullsDown(on); update(); }
  qint64 preferredEdge() const { return cell_->preferredEdge(); }
  void setPreferredEdge(qint64 e) { cell_->setPreferredEdge(e); }
  bool isEnabled() const { return cell_->isEnabled(); }
  virtual void setEnabled(bool on) { cell_->setEnabled(on); update(); }

  QObject* target() const { return target_.data(); }
  void setTarget(QObject* target) { target_ = target; }  // not owned
  QByteArray action() const { return action_; }
  void setAction(const QByteArray& action) { action_ = action; }
  qint64 tag() const { return tag_; }
  void setTag(qint64 tag) { tag_ = tag; }

  // The notification, then the menu under the button at its width.
  void performClick();
  void mouseDown(const Event* e) override;
  void drawRect(const Rect& dirty) override;

 private:
  void chosen(MenuItem* item);
  std::unique_ptr<PopUpButtonCell> cell_;
  QPointer<QObject> target_;
  QByteArray action_;
  qint64 tag_ = 0;
};

}  // namespace platform
