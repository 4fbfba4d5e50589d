// platform::TextFieldCell: NSTextFieldCell, the settings and the look of a text field. It keeps
// what AppKit's cell keeps (string value, placeholder and attributed placeholder, font, text and
// background colours, alignment, line break, editable, selectable, bordered, bezeled, bezel
// style, draws background) and draws simply: background, a one-point border, then the text or the
// placeholder at the top of the title rectangle. Subclasses replace the rectangles and the
// drawing steps. Owned by its field (platform::TextField), which is its control view. Main thread.
#pragma once

#include <QtCore/QString>

#include "app/platform/drawing/attributed_string.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/font.h"
#include "app/platform/foundation/geometry.h"

namespace platform {

// The one mask character of secure text, drawn and edited alike: a field that showed one
// bullet at rest and another while edited would seem to change its text.
inline constexpr char16_t kSecureBullet = 0x25CF;

class Event;
class TextField;
class View;

// NSCellHitResult bits.
enum CellHitResult : unsigned { kCellHitNone = 0, kCellHitContentArea = 1, kCellHitEditableTextArea = 2 };

class TextFieldCell {
 public:
  TextFieldCell();
  virtual ~TextFieldCell() = default;

  QString stringValue() const { return string_value_; }
  void setStringValue(const QString& s) { string_value_ = s; }
  // The string value with the cell's font and text colour (the field keeps no runs of its own).
  AttributedString attributedStringValue() const;
  QString placeholderString() const { return placeholder_; }
  void setPlaceholderString(const QString& s) { placeholder_ = s; has_attributed_placeholder_ = false; }
  // Empty until set; setting a plain placeholder clears it.
  AttributedString placeholderAttributedString() const { return attributed_placeholder_; }
  void setPlaceholderAttributedString(const AttributedString& s);
  Font font() const { return font_; }
  void setFont(const Font& f) { font_ = f; }
  Color textColor() const { return text_color_; }
  void setTextColor(const Color& c) { text_color_ = c; }
  Color backgroundColor() const { return background_color_; }
  void setBackgroundColor(const Color& c) { background_color_ = c; }
  bool drawsBackground() const { return draws_background_; }
  void setDrawsBackground(bool on) { draws_background_ = on; }
  int alignment() const { return alignment_; }  // NSTextAlignment
  void setAlignment(int a) { alignment_ = a; }
  unsigned lineBreakMode() const { return line_break_; }
  void setLineBreakMode(unsigned m) { line_break_ = m; }
  bool isEditable() const { return editable_; }
  void setEditable(bool on) { editable_ = on; if (on) selectable_ = true; }
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool on) { selectable_ = on; if (!on) editable_ = false; }
  bool isBordered() const { return bordered_; }
  void setBordered(bool on) { bordered_ = on; }
  bool isBezeled() const { return bezeled_; }
  void setBezeled(bool on) { bezeled_ = on; }
  int bezelStyle() const { return bezel_style_; }
  void setBezelStyle(int s) { bezel_style_ = s; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  // NSSecureTextFieldCell's echosBullets: the string is drawn as one bullet per character, the
  // same bullet the field editor shows while the text is edited (kSecureBullet).
  bool echosBullets() const { return echos_bullets_; }
  void setEchosBullets(bool on) { echos_bullets_ = on; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on) { highlighted_ = on; }

  TextField* controlView() const { return control_view_; }
  void setControlView(TextField* view) { control_view_ = view; }

  // Rectangles in the control view's (flipped) space.
  virtual Rect drawingRectForBounds(const Rect& b) const;
  virtual Rect titleRectForBounds(const Rect& b) const { return drawingRectForBounds(b); }
  virtual Rect editingRectForBounds(const Rect& b) const { return titleRectForBounds(b); }
  virtual Rect placeholderRectForBounds(const Rect& b) const { return titleRectForBounds(b); }
  virtual Size cellSize() const;
  virtual Size cellSizeForBounds(const Rect& b) const { return b.size; }

  // Drawing into the current graphics context; `view` may be null (nothing is drawn then).
  virtual void drawWithFrame(const Rect& frame, View* view);
  virtual void drawInteriorWithFrame(const Rect& frame, View* view);
  // The text, or the placeholder when the text is empty, at the top of `text_rect` (nothing while
  // the field's editor is up: the editor shows the text).
  void drawTextInRect(const Rect& text_rect, View* view) const;
  // The editor takes `frame` (the field's editor is placed there and shown).
  virtual void editWithFrame(const Rect& frame, TextField* view, const Event* event);
  virtual void selectWithFrame(const Rect& frame, TextField* view, int start, int length);
  virtual void endEditing(TextField* view);
  // A point of the view's space: content where it lies in the frame, editable text where the
  // cell is editable too.
  virtual unsigned hitTestForPoint(const Point& p, const Rect& frame, View* view) const;

 private:
  QString string_value_;
  QString placeholder_;
  AttributedString attributed_placeholder_;
  bool has_attributed_placeholder_ = false;
  Font font_;
  Color text_color_;
  Color background_color_;
  bool draws_background_ = false;
  int alignment_ = 4;
  unsigned line_break_ = 0;
  bool editable_ = true;
  bool selectable_ = true;
  bool bordered_ = false;
  bool bezeled_ = true;
  int bezel_style_ = 0;
  bool enabled_ = true;
  bool highlighted_ = false;
  bool echos_bullets_ = false;
  TextField* control_view_ = nullptr;
};

}  // namespace platform
