// QVSearchField: the capsule-shaped search box of the lists: a QVBaseTextField with a magnifier
// at its left end and a clear ("cancel") button at its right end that shows only while the
// field holds text. Every click on the field itself posts "QVSearchFieldDidMouseDown:" before
// the field starts editing; the first click into an inactive window only activates it. The
// field editor's calls go on to an optional text-editing delegate, which the field holds
// (shared). The field never takes focus from the keyboard (canSetFirstResponder NO); a click
// edits it. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/views/base_button.h"

inline constexpr char kQVSearchFieldDidMouseDownNotification[] = "QVSearchFieldDidMouseDown:";

// The search delegate: the field sends it nothing.
class QVSearchFieldDelegate {
 public:
  virtual ~QVSearchFieldDelegate() = default;
};

class QVSearchField : public QVBaseTextField {
  Q_OBJECT
 public:
  std::unique_ptr<platform::TextFieldCell> makeCell() const override {
    return std::make_unique<QVSearchFieldCell>();
  }
  ~QVSearchField() override;
  void initWithFrame(const Rect& frame) override;
  void configSearchFieldStyle(const Rect& frame);

  std::shared_ptr<platform::ControlTextEditingDelegate> textDelegate() const { return text_delegate_; }
  void setTextDelegate(std::shared_ptr<platform::ControlTextEditingDelegate> d) { text_delegate_ = std::move(d); }
  bool showsCancelButton() const { return shows_cancel_button_; }
  void setShowsCancelButton(bool on) { shows_cancel_button_ = on; }
  QVBaseButton* searchButtonCell() const { return search_button_.data(); }
  QVBaseButton* cancelButtonCell() const { return cancel_button_.data(); }
  QVSearchFieldDelegate* searchDelegate() const { return search_delegate_; }
  void setSearchDelegate(QVSearchFieldDelegate* d) { search_delegate_ = d; }  // not owned

  // The corner radii follow the size: half the smaller side.
  void setFrame(const Rect& frame) override;
  bool acceptsFirstMouse(const platform::Event*) const override { return false; }
  void mouseDown(const platform::Event* e) override;
  Q_INVOKABLE void cancelButtonDidPress(QObject* sender);
  void _textDidChange() override;
  bool textShouldBeginEditing(platform::FieldEditor* editor) override;
  bool textShouldEndEditing(platform::FieldEditor* editor) override;
  void textDidBeginEditing(const platform::Notification& n) override;
  void textDidEndEditing(const platform::Notification& n) override;
  void textDidChange(const platform::Notification& n) override;

 private:
  std::shared_ptr<platform::ControlTextEditingDelegate> text_delegate_;
  bool shows_cancel_button_ = false;
  QPointer<QVBaseButton> search_button_;
  QPointer<QVBaseButton> cancel_button_;
  QVSearchFieldDelegate* search_delegate_ = nullptr;
};
