// platform::Button: NSButton, a view drawn and tracked through its cell (platform::ButtonCell).
// Target and action: a QObject target and the name of an invokable method of it taking the
// sender (platform/foundation/selector.h); "answers the action" means the method exists. The
// framework's own tracking runs for plain buttons: the cell is highlighted while the left
// button is held inside, and a release inside moves the state on and sends the action. A
// subclass that tracks for itself overrides the mouse handlers and never runs it. Main thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QPointer>

#include <memory>

#include "app/platform/appkit/button_cell.h"
#include "app/platform/appkit/view.h"

namespace platform {

class Button : public View {
  Q_OBJECT
 public:
  Button();
  ~Button() override;

  ButtonCell* cell() const { return cell_.get(); }

  virtual QString title() const { return cell_->title(); }
  virtual void setTitle(const QString& title);
  AttributedString attributedTitle() const { return cell_->attributedTitle(); }
  void setAttributedTitle(const AttributedString& title);
  Font font() const { return cell_->font(); }
  virtual void setFont(const Font& font);
  ImageRef image() const { return cell_->image(); }
  void setImage(const ImageRef& image);
  ImageRef alternateImage() const { return cell_->alternateImage(); }
  void setAlternateImage(const ImageRef& image);
  int imagePosition() const { return cell_->imagePosition(); }
  virtual void setImagePosition(int position);
  bool isBordered() const { return cell_->isBordered(); }
  virtual void setBordered(bool bordered);
  int bezelStyle() const { return cell_->bezelStyle(); }
  void setBezelStyle(int style);
  int buttonType() const { return cell_->buttonType(); }
  void setButtonType(int type);
  qint64 state() const { return cell_->state(); }
  virtual void setState(qint64 state);
  bool allowsMixedState() const { return cell_->allowsMixedState(); }
  void setAllowsMixedState(bool allows) { cell_->setAllowsMixedState(allows); }
  bool isEnabled() const { return cell_->isEnabled(); }
  virtual void setEnabled(bool enabled);
  bool isHighlighted() const { return cell_->isHighlighted(); }
  void highlight(bool on);
  qint64 tag() const { return tag_; }
  void setTag(qint64 tag) { tag_ = tag; }
  QString keyEquivalent() const { return cell_->keyEquivalent(); }
  void setKeyEquivalent(const QString& key) { cell_->setKeyEquivalent(key); }
  quint64 keyEquivalentModifierMask() const { return cell_->keyEquivalentModifierMask(); }
  void setKeyEquivalentModifierMask(quint64 mask) { cell_->setKeyEquivalentModifierMask(mask); }

  QObject* target() const { return target_.data(); }
  void setTarget(QObject* target) { target_ = target; }  // not owned
  QByteArray action() const { return action_; }
  void setAction(const QByteArray& action) { action_ = action; }
  // Sends `action` to `to` with this button as the argument; a null target asks the first
  // responder and its next responders for the first one that answers. False when nobody did.
  bool sendAction(const QByteArray& action, QObject* to);
  // A click without the mouse: highlight, next state, action (nothing when disabled).
  virtual void performClick(QObject* sender = nullptr);
  // The key equivalent typed (characters and the device-independent modifiers): performClick.
  bool performKeyEquivalent(const Event* e);

  void mouseDown(const Event* e) override;
  void mouseDragged(const Event* e) override;
  void mouseUp(const Event* e) override;
  void drawRect(const Rect& dirty) override;
  bool acceptsFirstResponder() const override { return isEnabled(); }

 private:
  bool insideBounds(const Event* e) const;

  std::unique_ptr<ButtonCell> cell_;
  QPointer<QObject> target_;
  QByteArray action_;
  qint64 tag_ = 0;
  bool tracking_ = false;
};

}  // namespace platform
