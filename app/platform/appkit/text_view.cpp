/*
 * Shows and edits attributed text by turning AttributedString runs into QTextDocument formats and
 * back, with pictures held as image resources under generated names. insertText writes the runs,
 * and attributedString reads them out again, using the custom properties insertAttachment leaves
 * on a picture. A change of the document leads to sizeToFit, which may resize the view, while
 * setFrame lays out the edit, the wrapping and the pictures; sizing_ keeps the two from feeding
 * each other. Events of the edit and its viewport pass through eventFilter first, where a handler
 * can take a key, the focus or a press on a picture.
 */
#include "app/platform/appkit/text_view.h"

#include <QtCore/QCache>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/platform/drawing/graphics_context.h"

namespace platform {

namespace {

// Sets just the properties the run carries. One left out stays unset, so the document's default
// applies and attributedString can tell "no colour" from a chosen one.
QTextCharFormat formatOf(const TextAttributes& a) {
  QTextCharFormat f;
  if (a.font.has_value() && !a.font->isNull()) f.setFont(a.font->qfont());
  if (a.foregroundColor.has_value()) f.setForeground(a.foregroundColor->toQColor());
  if (a.link.has_value()) {
    f.setAnchor(true);
    f.setAnchorHref(*a.link);
  }
  if (a.underlineStyle.has_value()) f.setFontUnderline(*a.underlineStyle != 0);
  return f;
}

// The text edit of a text view: resources come only from what the view added, and paste and
// drop may be held to plain text.
class TextViewEdit : public QTextEdit {
 public:
  explicit TextViewEdit(QWidget* parent) : QTextEdit(parent) {}
  bool plain_only = false;
  std::function<QMimeData*()> writer;

 protected:
  // The document looks among its added resources before it asks here, so pictures from
  // insertAttachment are still found, while an image named by pasted mark-up stays blank instead
  // of being read from disk.
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
  QMimeData* createMimeDataFromSelection() const override {
    // Qt takes ownership of the returned object, so a writer has to hand out a new one on each
    // call.
    return writer ? writer() : QTextEdit::createMimeDataFromSelection();
  }
  bool canInsertFromMimeData(const QMimeData* source) const override {
    // Has to agree with insertFromMimeData: what is accepted here is what that method can insert.
    return plain_only ? source->hasText() : QTextEdit::canInsertFromMimeData(source);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (!plain_only) {
      QTextEdit::insertFromMimeData(source);
    } else if (source->hasText()) {
      // Replaces the selection, if there is one, and takes on the character format at the cursor.
      textCursor().insertText(source->text());
    }
  }
};

constexpr int kAttachmentPathProperty = TextView::kAttachmentPathProperty;
constexpr int kAttachmentNaturalSizeProperty = TextView::kAttachmentNaturalSizeProperty;
constexpr int kAttachmentIconProperty = TextView::kAttachmentIconProperty;

// A picture file, decoded once while it stays as it was: a chat list fills its text views with
// the same emotions again and again as it scrolls. Main thread only.
QImage pictureAt(const QString& path) {
  if (path.isEmpty()) return QImage();
  struct Held {
    QDateTime modified;
    qint64 bytes = 0;
    QImage image;
  };
  static QCache<QString, Held> held(16 * 1024);  // cost in KiB
  const QFileInfo file(path);
  const QDateTime modified = file.lastModified();
  // Time and size must both match, so a picture file that was rewritten is decoded again and
  // replaces the old entry.
  if (const Held* h = held.object(path); h != nullptr && h->modified == modified && h->bytes == file.size()) {
    return h->image;
  }
  QImage image(path);
  // The cost is in KiB and at least 1, so tiny or undecodable pictures count too: 40000 bytes cost
  // 39. QCache may delete an entry too large for it during the insert, which is why the local
  // image is returned and not the held one.
  held.insert(path, new Held{modified, file.size(), image}, std::max<qint64>(1, image.sizeInBytes() / 1024));
  return image;
}

void insertAttachment(QTextEdit* edit, QTextCursor& cursor, const TextAttributes& a, const QTextCharFormat& base,
                      bool natural_size) {
  static quint64 next = 0;  // main thread only
  // A fresh name for each insertion keeps one picture's resource from replacing another's, even
  // when both come from the same path.
  const QUrl name(QStringLiteral("peltrix-attachment:%1").arg(++next));
  const QString path = a.attachment.value_or(QString());
  const QImage picture = a.attachmentIcon.has_value() ? *a.attachmentIcon : pictureAt(path);
  // Must come before insertImage: the layout asks for the resource by name, and loadResource would
  // give it nothing.
  edit->document()->addResource(QTextDocument::ImageResource, name, picture);
  QTextImageFormat image;
  image.merge(base);
  image.setName(name.toString());
  // A picture that does not load keeps the fixed size, blank.
  const QSizeF size = natural_size && !picture.isNull()
                          ? QSizeF(picture.size())
                          : QSizeF(AttributedString::kAttachmentSize, AttributedString::kAttachmentSize);
  image.setWidth(size.width());
  image.setHeight(size.height());
  image.setVerticalAlignment(QTextCharFormat::AlignBottom);
  image.setProperty(kAttachmentPathProperty, path);
  // Kept apart from width and height because fitAttachments overwrites those; with the original
  // size at hand a picture can grow back when the view widens.
  image.setProperty(kAttachmentNaturalSizeProperty, size);
  if (a.attachmentIcon.has_value()) image.setProperty(kAttachmentIconProperty, *a.attachmentIcon);
  cursor.insertImage(image);
}

// The attachment at a character index, if the character is one.
std::optional<QTextImageFormat> attachmentAt(QTextDocument* document, int index) {
  // characterCount includes the final paragraph end: for "ab" it is 3, so indexes 0 and 1 pass and
  // 2 is refused.
  if (index < 0 || index + 1 >= document->characterCount()) return std::nullopt;
  QTextCursor cursor(document);
  cursor.setPosition(index + 1);
  const QTextCharFormat f = cursor.charFormat();  // the format of the character before
  if (!f.isImageFormat() || document->characterAt(index) != AttributedString::kAttachmentCharacter) return std::nullopt;
  return f.toImageFormat();
}

}  // namespace

TextView::TextView() : edit_(new TextViewEdit(this)) {
  // Keys and focus arrive at the edit itself but mouse presses at its viewport, so both need the
  // filter.
  edit_->installEventFilter(this);
  edit_->viewport()->installEventFilter(this);
  edit_->setFrameStyle(0);
  edit_->setAttribute(Qt::WA_TranslucentBackground);
  edit_->viewport()->setAutoFillBackground(false);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusProxy(edit_);
  connect(edit_->document(), &QTextDocument::contentsChanged, this, [this] { sizeToFit(); });
}

void TextView::initWithFrame(const Rect& frame) {
  View::initWithFrame(frame);
  edit_->setGeometry(0, 0, width(), height());
}

void TextView::setFrame(const Rect& frame) {
  View::setFrame(frame);
  // The edit is resized first, since fitAttachments reads the width of its viewport.
  edit_->setGeometry(0, 0, width(), height());
  if (width_tracks_) applyWrap();
  if (!sizing_) fitAttachments();  // not from inside a change of the text
}

QString TextView::string() const { return edit_->toPlainText(); }

void TextView::setString(const QString& s) { edit_->setPlainText(s); }

AttributedString TextView::attributedString() const {
  AttributedString out;
  for (QTextBlock block = edit_->document()->begin(); block.isValid(); block = block.next()) {
    // Blocks hold no line break of their own, so one goes before each block but the first:
    // paragraphs "a" and "b" give "a\nb".
    if (block != edit_->document()->begin()) out.append(AttributedString(QStringLiteral("\n"), TextAttributes()));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat f = fragment.charFormat();
      TextAttributes a;
      if (f.isImageFormat()) {
        a.attachment = f.property(kAttachmentPathProperty).toString();
        if (f.hasProperty(kAttachmentIconProperty)) a.attachmentIcon = f.property(kAttachmentIconProperty).value<QImage>();
      }
      // Tested by property, because foreground() would return a default brush for text that has no
      // colour set.
      if (f.hasProperty(QTextFormat::ForegroundBrush)) a.foregroundColor = Color::fromQColor(f.foreground().color());
      if (f.isAnchor()) a.link = f.anchorHref();
      if (f.fontUnderline()) a.underlineStyle = 1;
      out.append(AttributedString(fragment.text(), a));
    }
  }
  return out;
}

void TextView::setAttributedString(const AttributedString& s) {
  edit_->clear();
  insertText(s);
}

void TextView::insertText(const AttributedString& s) {
  QTextCursor cursor = edit_->textCursor();
  for (const AttributedString::Run& run : s.runs()) {
    if (run.attributes.attachment.has_value()) {
      // A run may cover several attachment characters with the same attributes; each becomes a
      // picture of its own.
      for (int i = 0; i < run.length; ++i) {
        insertAttachment(edit_, cursor, run.attributes, formatOf(run.attributes),
                         scaling_ == AttachmentScaling::kProportionallyDown);
      }
    } else {
      cursor.insertText(s.string().mid(run.start, run.length), formatOf(run.attributes));
    }
  }
  // textCursor() returned a copy; handing it back puts the insertion point after the new text.
  edit_->setTextCursor(cursor);
  fitAttachments();
}

void TextView::setAttachmentScaling(AttachmentScaling scaling) {
  scaling_ = scaling;
  fitAttachments();
}

// Each picture at its own size, shrunk to the container's width keeping its aspect ratio.
void TextView::fitAttachments() {
  if (scaling_ != AttachmentScaling::kProportionallyDown) return;
  QTextDocument* document = edit_->document();
  // At least 1, so that a view without width yet still gives a positive scale.
  const double room = std::max(1.0, edit_->viewport()->width() - 2 * document->documentMargin());
  // Collected first and applied after the walk, as changing formats while iterating would disturb
  // the blocks and fragments being walked.
  std::vector<std::pair<QTextFragment, QTextImageFormat>> changes;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat image = fragment.charFormat().toImageFormat();
      const QSizeF natural = image.property(kAttachmentNaturalSizeProperty).toSizeF();
      // Passes over images without the size property, and keeps a zero width out of the division
      // below.
      if (natural.isEmpty()) continue;
      // With 300 of room, a 400 by 200 picture gets scale 0.75 and becomes 300 by 150; one 100
      // wide stays as it is.
      const double scale = std::min(1.0, room / natural.width());
      const QSizeF size(natural.width() * scale, natural.height() * scale);
      // Skipping pictures that already fit avoids a document change, and with it another
      // sizeToFit.
      if (qFuzzyCompare(image.width(), size.width()) && qFuzzyCompare(image.height(), size.height())) continue;
      image.setWidth(size.width());
      image.setHeight(size.height());
      changes.emplace_back(fragment, image);
    }
  }
  for (const auto& [fragment, image] : changes) {
    QTextCursor cursor(document);
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    cursor.setCharFormat(image);
  }
}

Rect TextView::attachmentFrame(int index) const {
  const std::optional<QTextImageFormat> image = attachmentAt(edit_->document(), index);
  if (!image.has_value()) return Rect();
  QTextCursor cursor(edit_->document());
  cursor.setPosition(index);
  const QRect line = edit_->cursorRect(cursor);
  const double h = image->height();
  const QPoint origin = edit_->viewport()->mapTo(this, QPoint(line.x(), 0));
  // Pictures are aligned to the bottom of the line: with a line at 10, 40 high, a picture 30 high
  // starts at 20. One taller than the line is held to the line's top.
  const double top = std::max<double>(line.y(), line.y() + line.height() - h);
  return Rect(origin.x(), origin.y() + top, image->width(), h);
}

bool TextView::attachmentPressed(QMouseEvent* event, int clicks) {
  if (!attachment_click_ || event->button() != Qt::LeftButton) return false;
  const QPoint at = edit_->viewport()->mapTo(this, event->position().toPoint());
  const int position = edit_->cursorForPosition(event->position().toPoint()).position();
  // cursorForPosition gives the nearest gap between characters. For a picture at index 5, a press
  // on its left half gives 5 and on its right half 6, so the character before is tried too; the
  // frame test then drops presses beside it.
  for (int index : {position, position - 1}) {
    const Rect frame = attachmentFrame(index);
    if (isEmptyRect(frame) || !pointInRect(Point(at.x(), at.y()), frame)) continue;
    const std::optional<QTextImageFormat> image = attachmentAt(edit_->document(), index);
    attachment_click_({index, frame, image->property(kAttachmentPathProperty).toString(), clicks});
    return true;
  }
  return false;
}

void TextView::setSelectionWriter(std::function<QMimeData*()> writer) {
  // The cast holds because the constructor creates edit_ as a TextViewEdit. An empty writer brings
  // back the text's own forms.
  static_cast<TextViewEdit*>(edit_)->writer = std::move(writer);
}

void TextView::setTextInset(double inset) {
  edit_->document()->setDocumentMargin(inset);
  sizeToFit();
}

void TextView::setPastesPlainTextOnly(bool on) { static_cast<TextViewEdit*>(edit_)->plain_only = on; }

bool TextView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) return attachmentPressed(static_cast<QMouseEvent*>(event), 1);
    // Qt sends a plain press before the double click, so the handler hears of 1 first and then of
    // 2.
    if (event->type() == QEvent::MouseButtonDblClick) return attachmentPressed(static_cast<QMouseEvent*>(event), 2);
    return View::eventFilter(watched, event);
  }
  if (watched != edit_) return View::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress:
      // Returning true ends the event here, so the edit does not see a key the filter refused.
      if (key_down_filter_ && !key_down_filter_(Event::fromKey(*static_cast<QKeyEvent*>(event), true, nullptr))) return true;
      break;
    case QEvent::KeyRelease:
      if (key_up_filter_ && !key_up_filter_(Event::fromKey(*static_cast<QKeyEvent*>(event), false, nullptr))) return true;
      break;
    case QEvent::FocusIn:
      if (focus_filter_ && !focus_filter_()) {
        edit_->clearFocus();
        return true;
      }
      break;
    default:
      break;
  }
  return View::eventFilter(watched, event);
}

void TextView::setEditable(bool on) {
  edit_->setReadOnly(!on);
  if (on) selectable_ = true;
}

void TextView::setSelectable(bool on) {
  selectable_ = on;
  // NoTextInteraction also takes away editing, so isEditable() turns false; switching selection on
  // again gives selectable text, and setEditable(true) is needed to edit it.
  edit_->setTextInteractionFlags(on ? (isEditable() ? Qt::TextEditorInteraction
                                                    : Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse)
                                    : Qt::NoTextInteraction);
}

void TextView::setWidthTracksTextView(bool on) {
  width_tracks_ = on;
  applyWrap();
  sizeToFit();
}

void TextView::setContainerSize(const Size& s) {
  container_size_ = s;
  applyWrap();
  sizeToFit();
}

void TextView::applyWrap() {
  if (width_tracks_) {
    // Tracking wins over the container's width. Otherwise the default width of 1e7 means no
    // wrapping, while 300 wraps lines at 300 pixels.
    edit_->setLineWrapMode(QTextEdit::WidgetWidth);
  } else if (container_size_.width >= 1e6) {
    edit_->setLineWrapMode(QTextEdit::NoWrap);
  } else {
    edit_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    edit_->setLineWrapColumnOrWidth(int(container_size_.width));
  }
}

void TextView::insertNewlineIgnoringFieldEditor() { edit_->textCursor().insertText(QStringLiteral("\n")); }
void TextView::insertTabIgnoringFieldEditor() { edit_->textCursor().insertText(QStringLiteral("\t")); }

void TextView::sizeToFit() {
  // Laying out the document or resizing the view can lead back here; the flag turns such a nested
  // call into a no-op.
  if (sizing_ || (!h_resizable_ && !v_resizable_)) return;
  sizing_ = true;
  QTextDocument* doc = edit_->document();
  const double margin = 2 * doc->documentMargin();
  Size size = frame().size;
  if (h_resizable_ && !width_tracks_) {
    doc->adjustSize();
    const double ideal = std::ceil(doc->idealWidth() + margin);
    // std::clamp requires that the minimum does not exceed the maximum, here and for the height.
    size.width = std::clamp(ideal, min_size_.width, max_size_.width);
  }
  if (v_resizable_) {
    // While tracking, the text is laid out at the view's width to find its height; -1 lays it out
    // with no width limit.
    doc->setTextWidth(width_tracks_ ? size.width : -1);
    size.height = std::clamp(std::ceil(doc->size().height()), min_size_.height, max_size_.height);
  }
  if (size != frame().size) setFrameSize(size);
  sizing_ = false;
}

void TextView::drawRect(const Rect&) {
  GraphicsContext* context = GraphicsContext::current();
  if (context != nullptr && draws_background_ && !background_.isNull()) {
    // Fills the whole bounds whatever part is dirty; the transparent edit then shows its text on
    // top.
    context->fillRect(bounds(), background_.toQColor());
  }
}

}  // namespace platform
