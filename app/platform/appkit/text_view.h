// platform::TextView: NSTextView over a QTextEdit child filling the view. Attributed text comes
// from platform::AttributedString (font, colour, link, underline, picture attachments held as
// images over the document's own resources, never loaded from elsewhere); the view can be editable,
// selectable, draw its background (the view paints it, the QTextEdit itself is transparent, so
// a subclass's drawRect shows under the text), and track its width (wrap) or not. A resizable
// view grows to its text after every change, up to its maximum size.
// Main thread only.
#pragma once

#include <QtCore/QMimeData>
#include <QtGui/QTextFormat>
#include <QtWidgets/QTextEdit>

#include <functional>

#include "app/platform/appkit/view.h"
#include "app/platform/appkit/event.h"
#include "app/platform/drawing/attributed_string.h"

namespace platform {

class TextView : public View {
  Q_OBJECT
 public:
  TextView();
  void initWithFrame(const Rect& frame) override;
  bool isFlipped() const override { return true; }
  // Keys reach a text that can be edited or selected once it is made first responder.
  bool acceptsFirstResponder() const override { return isEditable() || isSelectable(); }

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

  // Asked before each key press or release reaches the text; false swallows it.
  void setKeyDownFilter(std::function<bool(const Event&)> filter) { key_down_filter_ = std::move(filter); }
  void setKeyUpFilter(std::function<bool(const Event&)> filter) { key_up_filter_ = std::move(filter); }
  // Asked when the text takes the keyboard focus; false gives the focus up again at once.
  void setFocusFilter(std::function<bool()> filter) { focus_filter_ = std::move(filter); }
  // Paste and drop insert the plain text of what comes, never its mark-up or pictures.
  void setPastesPlainTextOnly(bool on);

  // The image-format properties of a picture in the text: its path ("" without a file), its
  // picture's own size (QSizeF), its icon (QImage, only without a file).
  static constexpr int kAttachmentPathProperty = QTextFormat::UserProperty;
  static constexpr int kAttachmentNaturalSizeProperty = QTextFormat::UserProperty + 1;
  static constexpr int kAttachmentIconProperty = QTextFormat::UserProperty + 2;
  // How pictures are sized: all at attachmentSize points, or each at its own size, shrunk to the
  // text container's width with its aspect ratio kept (smaller ones keep their size).
  enum class AttachmentScaling { kFixed, kProportionallyDown };
  void setAttachmentScaling(AttachmentScaling scaling);
  // A press on a picture: its character index, its frame in the view, its path ("" without a
  // file) and 1 for a click, 2 for a double click. The handler's press does not reach the text.
  struct AttachmentClick {
    int index = 0;
    Rect frame;
    QString fileName;
    int clickCount = 1;
  };
  void setAttachmentClickHandler(std::function<void(const AttachmentClick&)> handler) {
    attachment_click_ = std::move(handler);
  }
  // The frame, in the view, of the picture at a character index; the zero rectangle when none.
  Rect attachmentFrame(int index) const;
  // Copy, cut and drag take their data from the writer instead of the text's own forms.
  void setSelectionWriter(std::function<QMimeData*()> writer);
  // Space between the view's edges and the text (points, each side).
  void setTextInset(double inset);

  QTextEdit* textEdit() const { return edit_; }
  bool eventFilter(QObject* watched, QEvent* event) override;
  void drawRect(const Rect& dirty) override;
  void setFrame(const Rect& frame) override;

 private:
  void applyWrap();
  void fitAttachments();
  bool attachmentPressed(QMouseEvent* event, int clicks);
  QTextEdit* edit_;
  AttachmentScaling scaling_ = AttachmentScaling::kFixed;
  std::function<void(const AttachmentClick&)> attachment_click_;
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
  std::function<bool(const Event&)> key_down_filter_;
  std::function<bool(const Event&)> key_up_filter_;
  std::function<bool()> focus_filter_;
};

}  // namespace platform
