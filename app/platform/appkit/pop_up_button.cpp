/*
 * Keeps a list of menu items and a selected index in step, paints the closed button from them and
 * opens the menu on a click. The cell's editing methods move selected_ when an insertion or
 * removal shifts the selected item. The button gets its cell in initWithFrame, which has to run
 * before the methods that go through cell_. A click runs performClick; a choice in the cell's own
 * menu comes back through chosen, which stores the selection before it sends the action, so the
 * target already reads the new choice.
 */
#include "app/platform/appkit/pop_up_button.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QMenu>

#include <algorithm>

#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/selector.h"

namespace platform {

PopUpButtonCell::PopUpButtonCell()
    : menu_(std::make_unique<Menu>()), font_(Font::systemFontOfSize(Font::systemFontSize())) {}

PopUpButtonCell::~PopUpButtonCell() = default;

void PopUpButtonCell::removeAllItems() {
  menu_->removeAllItems();
  selected_ = -1;
}

void PopUpButtonCell::addItemWithTitle(const QString& title) {
  // AppKit keeps titles unique: an existing item of the same title goes first.
  if (MenuItem* old = itemWithTitle(title)) removeItemAtIndex(menu_->indexOfItem(old));
  menu_->addItemWithTitle(title);
  // This also applies when the selection was cleared while items remained: row 0 becomes selected,
  // not the item just added.
  if (selected_ < 0) selected_ = 0;
}

void PopUpButtonCell::addItemsWithTitles(const QStringList& titles) {
  for (const QString& t : titles) addItemWithTitle(t);
}

void PopUpButtonCell::insertItemWithTitle(const QString& title, qint64 index) {
  if (MenuItem* old = itemWithTitle(title)) removeItemAtIndex(menu_->indexOfItem(old));
  // Clamped after the removal, which may have shortened the list: with three items, one of them
  // holding this title, index 3 becomes 2.
  index = std::clamp<qint64>(index, 0, numberOfItems());
  menu_->insertItem(std::make_unique<MenuItem>(title, QByteArray(), QString()), index);
  if (selected_ < 0) {
    selected_ = 0;
  } else if (index <= selected_) {
    // An insertion at or above the selected row pushes that row down: with row 2 selected,
    // inserting at 2 makes it 3, still the same item.
    ++selected_;
  }
}

void PopUpButtonCell::removeItemAtIndex(qint64 index) {
  if (index < 0 || index >= numberOfItems()) return;
  menu_->removeItemAtIndex(index);
  if (index < selected_) {
    --selected_;
  } else if (index == selected_) {
    selected_ = numberOfItems() > 0 ? 0 : -1;
  }
}

MenuItem* PopUpButtonCell::itemWithTitle(const QString& title) const {
  for (MenuItem* item : menu_->itemArray()) {
    if (item->title() == title) return item;
  }
  return nullptr;
}

QStringList PopUpButtonCell::itemTitles() const {
  QStringList out;
  for (MenuItem* item : menu_->itemArray()) out << item->title();
  return out;
}

MenuItem* PopUpButtonCell::lastItem() const { return menu_->itemAtIndex(numberOfItems() - 1); }

void PopUpButtonCell::selectItemAtIndex(qint64 index) {
  selected_ = index >= 0 && index < numberOfItems() ? index : -1;
}

void PopUpButtonCell::selectItem(const MenuItem* item) { selected_ = item != nullptr ? menu_->indexOfItem(item) : -1; }

// An unknown title gives a null item and so clears the selection, whereas selectItemWithTag leaves
// the selection alone when no tag matches.
void PopUpButtonCell::selectItemWithTitle(const QString& title) { selectItem(itemWithTitle(title)); }

bool PopUpButtonCell::selectItemWithTag(qint64 tag) {
  for (MenuItem* item : menu_->itemArray()) {
    if (item->tag() == tag) {
      selectItem(item);
      return true;
    }
  }
  return false;
}

QString PopUpButtonCell::titleOfSelectedItem() const {
  const MenuItem* item = selectedItem();
  return item != nullptr ? item->title() : QString();
}

QString PopUpButtonCell::title() const {
  if (face_) return face_->title();
  if (pulls_down_) return numberOfItems() > 0 ? itemAtIndex(0)->title() : QString();
  return titleOfSelectedItem();
}

void PopUpButtonCell::drawWithFrame(const Rect& frame, View* view) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || view == nullptr) return;
  if (bordered_) {
    context->fillRect(frame, Color::controlColor().toQColor());
    context->strokeRect(frame, Color::grayColor().toQColor(), 1);
  }
  drawInteriorWithFrame(frame, view);
}

void PopUpButtonCell::drawInteriorWithFrame(const Rect& frame, View* view) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || view == nullptr || font_.isNull()) return;
  const QString text = title();
  const Rect r = insetRect(frame, 4, 2);
  int flags = Qt::AlignVCenter | Qt::TextSingleLine;
  flags |= alignment_ == 1 ? Qt::AlignRight : (alignment_ == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
  // The text is cut to 12 less than the inner width. The arrow drawn below takes up the last 9 of
  // it (centre 5 in from the right edge, 4 to each side), so left-aligned text stops short of it.
  const QString shown = QFontMetricsF(font_.qfont()).elidedText(text, Qt::ElideRight, r.size.width - 12);
  context->drawText(shown, r, flags, font_.qfont(), (enabled_ ? Color::blackColor() : Color::grayColor()).toQColor());
  // The arrow: a small down-pointing mark at the right edge.
  QPainter& p = context->painter();
  // Saved and restored so that the pen, brush and render hint do not carry over into later drawing
  // with the same painter.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(80, 80, 80));
  const double cx = maxX(r) - 5, cy = midY(r);
  const QPointF tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 3}};
  p.drawPolygon(tri, 3);
  p.restore();
}

PopUpButton::PopUpButton() = default;

PopUpButton::~PopUpButton() {
  // The cell and its menu are destroyed after this body, so the connection is cut while the button
  // is still whole. cell_ is null if initWithFrame never ran.
  if (cell_) cell_->ownMenu()->disconnect(this);
}

void PopUpButton::initWithFrame(const Rect& frame) {
  View::initWithFrame(frame);
  // Made here rather than in the constructor, where a virtual call would not reach a subclass's
  // makeCell.
  cell_ = makeCell();
  connect(cell_->ownMenu(), &Menu::itemChosen, this, &PopUpButton::chosen);
}

void PopUpButton::performClick() {
  if (!isEnabled()) return;
  NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(kPopUpButtonWillPopUpNotification),
                                                           QVariant::fromValue<QObject*>(this));
  // Looked up after the notification, so that a setMenu done by an observer during the post counts
  // for this click.
  Menu* shown = menu();
  if (shown == cell_->ownMenu()) shown->setMinimumWidth(frame().size.width);
  // A pull-down's first item with an empty title is its blank title item, never a choice: not
  // listed (it showed as an empty strip at the menu's top).
  if (pullsDown() && shown->numberOfItems() > 0 && shown->itemAtIndex(0)->title().isEmpty())
    shown->itemAtIndex(0)->setHidden(true);
  // Sideways edges open the menu beside the button (a button at a window's right edge opens it
  // leftwards, inside the window); the others below it.
  const qint64 edge = preferredEdge();
  if (edge == 0 || edge == 2) {
    shown->popUpBeside(this, edge);
  } else {
    shown->popUpBelow(this);
  }
}

void PopUpButton::mouseDown(const Event*) { performClick(); }

void PopUpButton::chosen(MenuItem* item) {
  cell_->selectItem(item);
  update();
  // target_ is a QPointer and reads null once the target is destroyed; a target that does not
  // respond to the action is passed over.
  if (!action_.isEmpty() && target_ != nullptr && respondsToSelector(target_.data(), action_.constData())) {
    performSelector(target_.data(), action_.constData(), QVariant::fromValue<QObject*>(this));
  }
}

void PopUpButton::drawRect(const Rect&) { cell_->drawWithFrame(bounds(), this); }

}  // namespace platform
