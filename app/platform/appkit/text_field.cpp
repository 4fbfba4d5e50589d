#include "app/platform/appkit/text_field.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QProxyStyle>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"

namespace platform {
namespace {

// The application's style with the cell's mask character: the styles each pick their own
// (Fusion's differs from the one a field draws at rest).
class SecureBulletStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return kSecureBullet;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// One for the process, made after the application object and kept to the end (widgets hold it
// without owning it).
QStyle* secureBulletStyle() {
  static auto* style = new SecureBulletStyle();
  return style;
}

}  // namespace

FieldEditorLineEdit::FieldEditorLineEdit(FieldEditor* editor) : QLineEdit(editor), editor_(editor) {
  setFrame(false);
  setStyle(secureBulletStyle());
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::transparent);
  setPalette(p);
  setTextMargins(0, 0, 0, 0);
  setContentsMargins(0, 0, 0, 0);
}

bool FieldEditorLineEdit::event(QEvent* e) {
  // Tab and Shift-Tab would move Qt's focus before keyPressEvent sees them.
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
      editor_->doCommandBySelector(back ? "insertBacktab:" : "insertTab:");
      return true;
    }
  }
  return QLineEdit::event(e);
}

void FieldEditorLineEdit::keyPressEvent(QKeyEvent* e) {
  // Key equivalents (a default button's Return) go before the text, as the window offers them.
  if (Window* w = editor_->window()) {
    const Event ev = Event::fromKey(*e, true, w);
    if (w->performKeyEquivalent(&ev)) return;
  }
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: editor_->doCommandBySelector("insertNewline:"); return;
    case Qt::Key_Escape: editor_->doCommandBySelector("cancelOperation:"); return;
    default: QLineEdit::keyPressEvent(e);
  }
}

void FieldEditorLineEdit::keyReleaseEvent(QKeyEvent* e) {
  // Qt stops a release at the line edit; the platform's field editor passes keyUp: on to the
  // responder chain (the editor, then its field and the field's delegate).
  QLineEdit::keyReleaseEvent(e);
  e->accept();
  Application::shared()->dispatchKey(editor_, e, false);
}

FieldEditor::FieldEditor(TextField* client) : client_(client), line_edit_(new FieldEditorLineEdit(this)) {
  setClassName(QStringLiteral("FieldEditor"));
  setFocusProxy(line_edit_);
  connect(line_edit_, &QLineEdit::textEdited, this, &FieldEditor::textEdited);
}

void FieldEditor::setFrame(const Rect& frame) {
  View::setFrame(frame);
  line_edit_->setGeometry(0, 0, width(), height());
}

View* FieldEditor::delegateEditor() const {
  Window* w = window();
  View* editor = w != nullptr && client_ != nullptr ? w->fieldEditor(false, client_) : nullptr;
  return editor != this ? editor : nullptr;
}

bool FieldEditor::becomeFirstResponder() {
  if (View* own = delegateEditor(); own != nullptr && !own->becomeFirstResponder()) return false;
  line_edit_->setFocus(Qt::OtherFocusReason);
  return true;
}

bool FieldEditor::resignFirstResponder() {
  if (View* own = delegateEditor(); own != nullptr && !own->resignFirstResponder()) return false;
  return client_ == nullptr || client_->editorWillResign();
}

void FieldEditor::insertText(const QString& text) {
  // As typed: the field hears the change.
  line_edit_->insert(text);
}

void FieldEditor::doCommandBySelector(const char* command) {
  if (client_ == nullptr) return;
  if (ControlTextEditingDelegate* d = client_->delegate()) {
    if (d->controlDoCommandBySelector(client_, this, command).value_or(false)) return;
  }
  client_->doCommand(command);
}

void FieldEditor::textEdited(const QString& text) {
  if (client_ != nullptr) client_->editorTextEdited(text);
}

TextField::TextField() { setFocusPolicy(Qt::ClickFocus); }

TextField::~TextField() {
  // A dying field ends its stint without callbacks.
  editing_ = false;
}

void TextField::initWithFrame(const Rect& frame) {
  View::initWithFrame(frame);
  cell_ = makeCell();
  cell_->setControlView(this);
}

// Made on first use: a label that never edits (most fields of a long chat list) would otherwise
// build a line edit of its own, a third of what a new list row costs.
FieldEditor* TextField::editor() const {
  if (editor_ != nullptr) return editor_;
  auto* self = const_cast<TextField*>(this);
  editor_ = new FieldEditor(self);
  editor_->setParent(self);
  editor_->hide();
  // What the setters gave the field before: the editor starts as they would have left it.
  QLineEdit* line = editor_->lineEdit();
  if (editor_setup_.font) line->setFont(*editor_setup_.font);
  if (editor_setup_.text_color) applyTextColor(*editor_setup_.text_color);
  if (editor_setup_.alignment) line->setAlignment(*editor_setup_.alignment);
  if (editor_setup_.secure) line->setEchoMode(QLineEdit::Password);
  return editor_;
}

void TextField::applyTextColor(const Color& c) const {
  QPalette p = editor_->lineEdit()->palette();
  p.setColor(QPalette::Text, c.isNull() ? QColor(Qt::black) : c.toQColor());
  editor_->lineEdit()->setPalette(p);
}

void TextField::setStringValue(const QString& s) {
  cell_->setStringValue(s);
  if (editing_) editor()->setString(s);
  update();
}

void TextField::setPlaceholderString(const QString& s) {
  cell_->setPlaceholderString(s);
  if (editor_ != nullptr) editor_->lineEdit()->setPlaceholderText(QString());  // the cell draws it while not editing
  update();
}

void TextField::setFont(const Font& f) {
  cell_->setFont(f);
  if (!f.isNull()) {
    editor_setup_.font = f.qfont();
    if (editor_ != nullptr) editor_->lineEdit()->setFont(f.qfont());
  }
  update();
}

void TextField::setTextColor(const Color& c) {
  cell_->setTextColor(c);
  editor_setup_.text_color = c;
  if (editor_ != nullptr) applyTextColor(c);
  update();
}

void TextField::setBackgroundColor(const Color& c) { cell_->setBackgroundColor(c); update(); }
void TextField::setDrawsBackground(bool on) { cell_->setDrawsBackground(on); update(); }
void TextField::setBordered(bool on) { cell_->setBordered(on); update(); }
void TextField::setBezeled(bool on) { cell_->setBezeled(on); update(); }

void TextField::setAlignment(int a) {
  cell_->setAlignment(a);
  editor_setup_.alignment = a == 1 ? Qt::AlignRight : (a == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
  if (editor_ != nullptr) editor_->lineEdit()->setAlignment(*editor_setup_.alignment);
  update();
}

void TextField::setEnabled(bool on) {
  cell_->setEnabled(on);
  if (!on && editing_) abortEditing();
  update();
}

void TextField::setNextKeyView(View* view) {
  next_key_view_ = view;
  if (auto* field = qobject_cast<TextField*>(view)) field->previous_key_view_ = this;
}

bool TextField::acceptsFirstResponder() const {
  return isEnabled() && (isEditable() || isSelectable());
}

bool TextField::becomeFirstResponder() {
  startEditing(Application::shared()->currentEvent());
  return true;
}

void TextField::startEditing(const Event* event) {
  editing_ = true;
  began_ = false;
  text_before_change_ = cell_->stringValue();
  editor()->setString(cell_->stringValue());
  editor_->lineEdit()->setReadOnly(!isEditable());
  editor_->show();
  editor_->raise();
  placeEditor();
  cell_->editWithFrame(cell_->editingRectForBounds(bounds()), this, event);
  if (Window* w = window()) w->makeFirstResponder(editor_);
  editor_->lineEdit()->selectAll();
  update();
}

void TextField::setSecure(bool on) {
  cell_->setEchosBullets(on);
  editor_setup_.secure = on;
  if (editor_ != nullptr) editor_->lineEdit()->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
  update();
}

void TextField::placeEditor() {
  if (!editing_) return;
  const Rect r = cell_->editingRectForBounds(bounds());
  editor_->setFrame(r);
}

void TextField::setFrame(const Rect& frame) {
  View::setFrame(frame);
  if (editing_) cell_->editWithFrame(cell_->editingRectForBounds(bounds()), this, nullptr);
}

void TextField::mouseDown(const Event* e) {
  Window* w = window();
  if (w == nullptr || editing_ || !isEnabled() || !(isEditable() || isSelectable())) return;
  Point p;
  if (e != nullptr) {
    p = convertPointFromView(e->locationInWindow, nullptr);
    // Only a click on the text itself starts editing; the cell says where that is.
    if ((cell_->hitTestForPoint(p, bounds(), this) & kCellHitEditableTextArea) == 0) return;
  }
  if (acceptsFirstResponder()) w->makeFirstResponder(this);
  // A field that refuses first responder still edits when clicked, without its focus step.
  if (!editing_) startEditing(e);
  if (e != nullptr && editing_) {
    const Point in_editor = editor_->convertPointFromView(p, this);
    editor_->lineEdit()->setCursorPosition(editor_->lineEdit()->cursorPositionAt(QPoint(int(in_editor.x), 1)));
  }
}

void TextField::drawRect(const Rect&) { cell_->drawWithFrame(bounds(), this); }

Notification TextField::textNotification(const char* name) const {
  return Notification{QString::fromLatin1(name), QVariant::fromValue<QObject*>(editor_), {}};
}

void TextField::editorTextEdited(const QString& text) {
  if (!editing_) return;
  if (!began_) {
    if (!textShouldBeginEditing(editor_)) {
      editor_->setString(text_before_change_);  // the change is refused
      return;
    }
    began_ = true;
    textDidBeginEditing(textNotification(kTextDidBeginEditingNotification));
  }
  cell_->setStringValue(text);
  textDidChange(textNotification(kTextDidChangeNotification));
}

bool TextField::editorWillResign() {
  if (!editing_) return true;
  if (!textShouldEndEditing(editor_)) return false;
  finishEditing(true);
  return true;
}

void TextField::finishEditing(bool notify) {
  cell_->setStringValue(editor_->string());
  editing_ = false;
  began_ = false;
  cell_->endEditing(this);
  editor_->hide();
  update();
  if (notify) textDidEndEditing(textNotification(kTextDidEndEditingNotification));
}

bool TextField::abortEditing() {
  if (!editing_) return false;
  finishEditing(false);
  if (Window* w = window(); w != nullptr && w->firstResponder() == editor_) w->makeFirstResponder(nullptr);
  return true;
}

bool TextField::textShouldBeginEditing(FieldEditor* editor) {
  if (delegate_ == nullptr) return true;
  return delegate_->controlTextShouldBeginEditing(this, editor).value_or(true);
}

void TextField::textDidBeginEditing(const Notification& n) {
  if (delegate_ != nullptr) delegate_->controlTextDidBeginEditing(n);
}

void TextField::textDidChange(const Notification& n) {
  if (delegate_ != nullptr) delegate_->controlTextDidChange(n);
}

bool TextField::textShouldEndEditing(FieldEditor* editor) {
  if (delegate_ == nullptr) return true;
  return delegate_->controlTextShouldEndEditing(this, editor).value_or(true);
}

void TextField::textDidEndEditing(const Notification& n) {
  if (delegate_ != nullptr) delegate_->controlTextDidEndEditing(n);
}

void TextField::doCommand(const char* command) {
  Window* w = window();
  if (w == nullptr) return;
  const QByteArray c(command);
  if (c == "insertTab:" || c == "insertBacktab:") {
    View* to = c == "insertTab:" ? next_key_view_.data() : previous_key_view_.data();
    if (to != nullptr && w->makeFirstResponder(to)) return;
    w->makeFirstResponder(nullptr);
    // A field that refuses first responder still edits when tabbed to, as it does when clicked.
    auto* field = qobject_cast<TextField*>(to);
    if (field != nullptr && !field->editing_ && field->isVisible() && field->isEnabled() &&
        (field->isEditable() || field->isSelectable())) {
      field->startEditing(nullptr);
    }
  } else if (c == "insertNewline:") {
    // Return ends the edit (the delegate hears it) and, as the platform's fields do, the field goes
    // on editing with its text selected, so the key's release reaches the field and its delegate.
    w->makeFirstResponder(nullptr);
    if (!editing_ && isVisible() && isEnabled() && (isEditable() || isSelectable())) startEditing(nullptr);
  }
}

}  // namespace platform
