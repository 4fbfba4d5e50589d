// platform::TextView: NSTextView over a QTextEdit child filling the view. Attributed text comes
// from platform::AttributedString (font, colour, link, underline); the view can be editable,
// selectable, draw its background (the view paints it, the QTextEdit itself is transparent, so
// a subclass's drawRect shows under the text), and track its width (wrap) or not. A resizable
// view grows to its text after every change, up to its maximum size.
// Main thread only.
#pragma once

#include <QtWidgets/QTextEdit>

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/attributed_string.h"

namespace platform {

class TextView : public View {
  Q_OBJECT
 public:
  TextView();
  void initWithFrame(const Rect& frame) override;
  bool isFlipped() const override { return true; }

  QString string() const;
  void setString(const QString& s);
  // The text with its runs (font, colour, link, underline).
  AttributedString attributedString() const;
  void setAttributedString(const AttributedString& s);
  void insertText(const AttributedString& s);  // at the insertion point

  bool isEditable() const { return !edit_->isReadOnly(); }
  void setEditable(bool on);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool on);
  bool drawsBackground() const { return draws_background_; }
  void setDrawsBackground(bool on) { draws_background_ = on; update(); }
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(const Color& c) { background_ = c; update(); }
  bool isHorizontallyResizable() const { return h_resizable_; }
  void setHorizontallyResizable(bool on) { h_resizable_ = on; sizeToFit(); }
  bool isVerticallyResizable() const { return v_resizable_; }
  void setVerticallyResizable(bool on) { v_resizable_ = on; sizeToFit(); }
  Size maxSize() const { return max_size_; }
  void setMaxSize(const Size& s) { max_size_ = s; }
  Size minSize() const { return min_size_; }
  void setMinSize(const Size& s) { min_size_ = s; }
  // The text container: tracking the view's width wraps lines at it; otherwise lines wrap at the
  // container's width (no wrapping for a very large one).
  bool widthTracksTextView() const { return width_tracks_; }
  void setWidthTracksTextView(bool on);
  Size containerSize() const { return container_size_; }
  void setContainerSize(const Size& s);

  // The field-editor role (stored: the platform's fields edit in their own line edits).
  bool isFieldEditor() const { return field_editor_; }
  void setFieldEditor(bool on) { field_editor_ = on; }
  // A line break or a tab into the text whatever the field-editor role.
  void insertNewlineIgnoringFieldEditor();
  void insertTabIgnoringFieldEditor();
  // Grows or shrinks the resizable directions to the text, within the minimum and maximum.
  void sizeToFit();

  QTextEdit* textEdit() const { return edit_; }
  void drawRect(const Rect& dirty) override;
  void setFrame(const Rect& frame) override;

 private:
  void applyWrap();
  QTextEdit* edit_;
  bool selectable_ = true;
  bool draws_background_ = true;
  Color background_ = Color::whiteColor();
  bool h_resizable_ = false;
  bool v_resizable_ = true;
  Size max_size_{1e7, 1e7};
  Size min_size_{0, 0};
  bool width_tracks_ = true;
  Size container_size_{1e7, 1e7};
  bool sizing_ = false;
  bool field_editor_ = false;
};

}  // namespace platform
