#include "app/viewkit/controls/field_editor.h"

#include <cstring>

void MyFieldEditor::initWithFrame(const platform::Rect& frame) {
  platform::TextView::initWithFrame(frame);
  setFieldEditor(true);
}

bool MyFieldEditor::resignFirstResponder() {
  if (MyTextField* box = last_box_.data()) {
    (void)box->textShouldEndEditing(box->fieldEditor());
    last_box_ = nullptr;
  }
  return platform::TextView::resignFirstResponder();
}

MyWindowDelegate::~MyWindowDelegate() = default;

platform::View* MyWindowDelegate::windowWillReturnFieldEditor(platform::Window*, QObject*) {
  if (!field_editor_) {
    field_editor_.reset(platform::make<MyFieldEditor>(platform::Rect(), nullptr));
  }
  return field_editor_.get();
}

bool MyTextField::resignFirstResponder() {
  if (platform::Window* w = window()) {
    if (auto* editor = qobject_cast<MyFieldEditor*>(w->fieldEditor(true, this))) editor->setLastEditBox(this);
  }
  return platform::TextField::resignFirstResponder();
}

std::optional<bool> NSTextFieldAcceptTabDelegate::controlDoCommandBySelector(platform::TextField*,
                                                                             platform::FieldEditor* editor,
                                                                             const char* command) {
  bool handled = false;
  if (std::strcmp(command, "insertNewline:") == 0) {
    if (editor != nullptr) editor->insertNewlineIgnoringFieldEditor();
    handled = true;
  } else if (std::strcmp(command, "insertTab:") == 0) {
    if (editor != nullptr) editor->insertTabIgnoringFieldEditor();
    handled = true;
  }
  return handled;
}
