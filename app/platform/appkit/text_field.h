// platform::TextField: NSTextField over a platform::View painted by its cell
// (platform::TextFieldCell, made by the virtual makeCell, AppKit's cellClass). Editing goes
// through a field editor (platform::FieldEditor): a frameless, transparent QLineEdit in a view of
// its own, a child of the field placed at the cell's editing rectangle while editing and hidden
// otherwise. While editing, the window's first responder is the field editor, not the field;
// like AppKit's field, the field resigns first responder as its editor takes over. A window
// delegate may hand out an editor of its own (Window::fieldEditor): the text still goes through
// the field's line edit, and that editor takes the responder steps beside it (asked to become
// and to resign first responder with the line edit's editor, before it).
//
// The editing callbacks (NSTextDelegate) are the field's virtual text* functions, called by the
// editor: textShouldBeginEditing before the first change of a stint (its first textEdited), then
// textDidBeginEditing, textDidChange on every textEdited (a programmatic string value sends
// none), textShouldEndEditing and textDidEndEditing when the editor gives up first responder
// (focus moved, Return, Tab). Their defaults ask the control's delegate
// (ControlTextEditingDelegate). The commands Return, Tab, Shift-Tab and Escape go to the
// delegate's doCommandBySelector first; Tab then moves to the next key view. A committed input
// method composition is one change. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

#include <memory>
#include <optional>

#include "app/platform/appkit/text_field_cell.h"
#include "app/platform/appkit/view.h"
#include "app/platform/foundation/notification_center.h"

namespace platform {

class FieldEditor;
class TextField;

inline constexpr char kTextDidBeginEditingNotification[] = "NSTextDidBeginEditingNotification";
inline constexpr char kTextDidChangeNotification[] = "NSTextDidChangeNotification";
inline constexpr char kTextDidEndEditingNotification[] = "NSTextDidEndEditingNotification";

// NSControlTextEditingDelegate. Every message is optional: the defaults answer "not implemented"
// (nullopt, or false for the messages without a result).
class ControlTextEditingDelegate {
 public:
  virtual ~ControlTextEditingDelegate() = default;
  virtual std::optional<bool> controlTextShouldBeginEditing(TextField*, FieldEditor*) { return std::nullopt; }
  virtual std::optional<bool> controlTextShouldEndEditing(TextField*, FieldEditor*) { return std::nullopt; }
  virtual bool controlTextDidBeginEditing(const Notification&) { return false; }
  virtual bool controlTextDidChange(const Notification&) { return false; }
  virtual bool controlTextDidEndEditing(const Notification&) { return false; }
  // control:textView:doCommandBySelector: — true when the delegate handled the command
  // ("insertNewline:", "insertTab:", "insertBacktab:", "cancelOperation:").
  virtual std::optional<bool> controlDoCommandBySelector(TextField*, FieldEditor*, const char*) {
    return std::nullopt;
  }
};

// The line edit inside the field editor; it hands the commands to its editor.
class FieldEditorLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit FieldEditorLineEdit(FieldEditor* editor);

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  FieldEditor* editor_;
};

// The field editor of one text field (AppKit lends one per window; here each field owns its own).
class FieldEditor : public View {
  Q_OBJECT
 public:
  explicit FieldEditor(TextField* client);
  bool isFlipped() const override { return true; }
  void setFrame(const Rect& frame) override;  // the line edit fills the editor
  bool acceptsFirstResponder() const override { return true; }
  bool becomeFirstResponder() override;
  // Asks the field whether editing may end; when it may, the field ends it.
  bool resignFirstResponder() override;

  TextField* client() const { return client_; }
  QLineEdit* lineEdit() const { return line_edit_; }
  QString string() const { return line_edit_->text(); }
  void setString(const QString& s) { line_edit_->setText(s); }
  // Runs a command: the delegate first, then the field's own handling.
  void doCommandBySelector(const char* command);
  // A line break or a tab into the text, as typed, whatever the field-editor role.
  void insertNewlineIgnoringFieldEditor() { insertText(QStringLiteral("\n")); }
  void insertTabIgnoringFieldEditor() { insertText(QStringLiteral("\t")); }
  void insertText(const QString& text);

 private:
  void textEdited(const QString& text);
  // The window delegate's own editor for the client, when it hands out one.
  View* delegateEditor() const;
  TextField* client_;
  FieldEditorLineEdit* line_edit_;
};

class TextField : public View {
  Q_OBJECT
 public:
  TextField();
  ~TextField() override;
  void initWithFrame(const Rect& frame) override;
  // cellClass: the cell a field makes when it is created.
  virtual std::unique_ptr<TextFieldCell> makeCell() const { return std::make_unique<TextFieldCell>(); }
  TextFieldCell* cell() const { return cell_.get(); }
  bool isFlipped() const override { return true; }

  QString stringValue() const { return cell_->stringValue(); }
  // Shows the string; while editing the editor shows it too. No editing callback.
  void setStringValue(const QString& s);
  QString placeholderString() const { return cell_->placeholderString(); }
  void setPlaceholderString(const QString& s);
  Font font() const { return cell_->font(); }
  void setFont(const Font& f);
  Color textColor() const { return cell_->textColor(); }
  void setTextColor(const Color& c);
  Color backgroundColor() const { return cell_->backgroundColor(); }
  void setBackgroundColor(const Color& c);
  bool drawsBackground() const { return cell_->drawsBackground(); }
  void setDrawsBackground(bool on);
  int alignment() const { return cell_->alignment(); }
  void setAlignment(int a);
  unsigned lineBreakMode() const { return cell_->lineBreakMode(); }
  void setLineBreakMode(unsigned m) { cell_->setLineBreakMode(m); }
  bool isEditable() const { return cell_->isEditable(); }
  void setEditable(bool on) { cell_->setEditable(on); }
  bool isSelectable() const { return cell_->isSelectable(); }
  void setSelectable(bool on) { cell_->setSelectable(on); }
  bool isBordered() const { return cell_->isBordered(); }
  void setBordered(bool on);
  bool isBezeled() const { return cell_->isBezeled(); }
  void setBezeled(bool on);
  int bezelStyle() const { return cell_->bezelStyle(); }
  void setBezelStyle(int s) { cell_->setBezelStyle(s); }
  bool isEnabled() const { return cell_->isEnabled(); }
  virtual void setEnabled(bool on);
  // NSSecureTextField: the cell draws bullets and the field editor types in password mode.
  bool isSecure() const { return cell_->echosBullets(); }
  void setSecure(bool on);

  ControlTextEditingDelegate* delegate() const { return delegate_; }
  void setDelegate(ControlTextEditingDelegate* d) { delegate_ = d; }  // not owned

  // Tab order: Tab moves to the next key view, Shift-Tab to the previous one.
  View* nextKeyView() const { return next_key_view_.data(); }
  void setNextKeyView(View* view);
  View* previousKeyView() const { return previous_key_view_.data(); }

  // The field editor while editing, else nullptr.
  FieldEditor* currentEditor() const { return editing_ ? editor_ : nullptr; }
  // The field's own editor, editing or not.
  FieldEditor* fieldEditor() const { return editor(); }
  // NSControl abortEditing: ends editing without asking; false when not editing.
  bool abortEditing();

  // Responder.
  bool acceptsFirstResponder() const override;
  bool becomeFirstResponder() override;
  void mouseDown(const Event* e) override;
  void drawRect(const Rect& dirty) override;
  void setFrame(const Rect& frame) override;

  // The editing callbacks (NSTextDelegate), sent by the editor.
  virtual bool textShouldBeginEditing(FieldEditor* editor);
  virtual void textDidBeginEditing(const Notification& n);
  virtual void textDidChange(const Notification& n);
  virtual bool textShouldEndEditing(FieldEditor* editor);
  virtual void textDidEndEditing(const Notification& n);
  // The commands the delegate left; Tab and Shift-Tab move the focus, Return ends editing.
  virtual void doCommand(const char* command);

 private:
  friend class FieldEditor;
  void startEditing(const Event* event);
  void placeEditor();
  void editorTextEdited(const QString& text);
  bool editorWillResign();
  void finishEditing(bool notify);
  Notification textNotification(const char* name) const;
  FieldEditor* editor() const;
  void applyTextColor(const Color& c) const;

  std::unique_ptr<TextFieldCell> cell_;
  mutable FieldEditor* editor_ = nullptr;  // a child, owned by Qt; made by editor() on first use
  struct EditorSetup {  // the editor's settings given before it was made
    std::optional<QFont> font;
    std::optional<Color> text_color;
    std::optional<Qt::Alignment> alignment;
    bool secure = false;
  };
  EditorSetup editor_setup_;
  ControlTextEditingDelegate* delegate_ = nullptr;
  QPointer<View> next_key_view_;
  QPointer<View> previous_key_view_;
  QString text_before_change_;
  bool editing_ = false;
  bool began_ = false;  // the first change of the stint has been accepted
};

}  // namespace platform
