// Four small classes around the window's field editor. MyWindowDelegate hands every field of
// its windows one MyFieldEditor; a MyTextField that gives up first responder to its editor
// registers with it as lastBox, and when the editor itself gives up first responder it first asks
// lastBox textShouldEndEditing (with the field's own editor) and forgets it. With the platform's
// fields the text is edited in each field's own line edit; the MyFieldEditor takes the responder
// steps beside it (platform::FieldEditor). NSTextFieldAcceptTabDelegate, a field's delegate,
// types Return and Tab into the text instead of ending editing or moving the focus.
// Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/platform/appkit/text_field.h"
#include "app/platform/appkit/text_view.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"

class MyTextField;

class MyFieldEditor : public platform::TextView {
  Q_OBJECT
 public:
  // Marked as a field editor.
  void initWithFrame(const platform::Rect& frame) override;
  MyTextField* lastBox() const { return last_box_.data(); }
  void setLastEditBox(MyTextField* field) { last_box_ = field; }
  // Tells lastBox, when there is one, that editing should end (the answer is not used) and
  // forgets it; then resigns as a text view does.
  bool resignFirstResponder() override;

 private:
  QPointer<MyTextField> last_box_;
};

class MyWindowDelegate : public platform::WindowController, public platform::WindowDelegate {
  Q_OBJECT
 public:
  ~MyWindowDelegate() override;
  // The one editor, made on the first request, for every window and client.
  platform::View* windowWillReturnFieldEditor(platform::Window* window, QObject* client) override;
  MyFieldEditor* fieldEditor() const { return field_editor_.get(); }

 private:
  std::unique_ptr<MyFieldEditor> field_editor_;
};

class MyTextField : public platform::TextField {
  Q_OBJECT
 public:
  // Registers with its window's field editor when that is a MyFieldEditor; then resigns.
  bool resignFirstResponder() override;
};

class NSTextFieldAcceptTabDelegate : public platform::ControlTextEditingDelegate {
 public:
  // "insertNewline:" and "insertTab:" go into the text as typed and answer handled; every other
  // command is left to the field.
  std::optional<bool> controlDoCommandBySelector(platform::TextField* control, platform::FieldEditor* editor,
                                                 const char* command) override;
};
