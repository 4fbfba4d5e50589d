/*
 * Keeps a text edit and a transparent layer above it in step: a click on an attachment sets the
 * picture rectangle, the layer strokes it, and a double click, a bare caret or a frame change
 * empties it. Setup runs once in awakeFromNib, which wires the edit's signals, the attachment
 * handler, the copy writer and the frame notification to the methods below. A text change takes
 * its own path, rewriting link formats inside one edit block. A copy splits the selected ranges
 * into runs and writes them both as plain text and as typed elements.
 */
#include "app/chatwidgets/qv_rich_text_view.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>

#include <algorithm>

#include "app/platform/foundation/notification_center.h"
#include "app/util/property_list.h"
#include "app/util/qv_dispatch_thread_help.h"

using platform::Rect;
using platform::TextView;

namespace {

// Above the text edit, passing every press through: the selection frame over the picture.
class FrameLayer : public QWidget {
 public:
  FrameLayer(QWidget* parent, std::function<void(QPainter&)> paint) : QWidget(parent), paint_(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The layer fills in no background, so the text below stays visible wherever paint_ draws
    // nothing.
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paint_(painter);
  }

 private:
  std::function<void(QPainter&)> paint_;
};

// One attribute run of a range: its text and its format.
struct Run {
  QString text;
  QTextCharFormat format;
};

// The runs of [start, end): fragments clipped to the range, each paragraph's end a line feed in
// the format before it, neighbours of one format joined.
std::vector<Run> runsOf(QTextDocument* document, int start, int end) {
  std::vector<Run> runs;
  const auto add = [&runs](const QString& text, const QTextCharFormat& format) {
    if (text.isEmpty()) return;
    // An image run is not appended to the run before it, even when the formats are equal. Elements
    // are made per run, so joining two image runs would drop one picture from the copy.
    if (!runs.empty() && !format.isImageFormat() && runs.back().format == format) {
      runs.back().text += text;
    } else {
      runs.push_back(Run{text, format});
    }
  };
  for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
    // Starts from the block's own format so that the line feed of an empty paragraph, which has no
    // fragment to take a format from, still gets one.
    QTextCharFormat last = block.charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // Clips the fragment to the range. A fragment at 10 of length 5 with the range 12 to 14
      // gives from 12 and to 14, so mid(2, 2) is taken; a fragment outside the range gives from >=
      // to and adds nothing.
      const int from = std::max(start, f.position());
      const int to = std::min(end, f.position() + f.length());
      last = f.charFormat();
      if (from < to) add(f.text().mid(from - f.position(), to - from), f.charFormat());
    }
    // A block's length counts its separator: "abc" at position 0 has length 4, so the separator
    // sits at 3. The last block's end is not copied, hence the test for a next block.
    const int separator = block.position() + block.length() - 1;
    if (block.next().isValid() && separator >= start && separator < end) add(QStringLiteral("\n"), last);
  }
  return runs;
}

bool carriesFont(const QTextCharFormat& f) {
  // Every character of text is drawn in a font; a picture carries one only when it was given one.
  if (!f.isImageFormat()) return true;
  return f.hasProperty(QTextFormat::FontFamilies) || f.hasProperty(QTextFormat::FontPointSize) ||
         f.hasProperty(QTextFormat::FontPixelSize) || f.hasProperty(QTextFormat::FontWeight);
}

QVariantMap element(int type, const QVariant& value) {
  return {{QString::fromLatin1(QVRichTextView::kElementTypeKey), qint64(type)},
          {QString::fromLatin1(QVRichTextView::kElementValueKey), value}};
}

// Encodes in memory. An image that cannot be written, a null one included, gives an empty array,
// which the caller takes as a sign to leave the element out.
QByteArray tiffOf(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "tiff");
  return writer.write(image) ? data : QByteArray();
}

}  // namespace

QVRichTextView::QVRichTextView() = default;

// The observer registered in awakeFromNib captures this as a raw pointer, so it has to be removed
// before the object goes.
QVRichTextView::~QVRichTextView() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVRichTextView::initWithFrame(const Rect& frame) {
  TextView::initWithFrame(frame);
  awakeFromNib();
}

void QVRichTextView::awakeFromNib() {
  // initWithFrame also ends up here, so the method may be called twice. A second pass would
  // connect every signal again and put a second layer over the first.
  if (set_up_) return;
  set_up_ = true;
  image_rect_ = Rect();
  select_image_path_ = platform::BezierPath();
  select_image_path_.setLineWidth(kFrameLineWidth);
  setTextInset(kTextInset);
  setAttachmentScaling(AttachmentScaling::kProportionallyDown);
  frame_layer_ = new FrameLayer(this, [this](QPainter& painter) { drawSelectionFrame(painter); });
  frame_layer_->setGeometry(0, 0, width(), height());
  frame_layer_->raise();
  QTextEdit* edit = textEdit();
  connect(edit, &QTextEdit::textChanged, this, [this] { textDidChange(); });
  connect(edit, &QTextEdit::selectionChanged, this, [this] { textViewDidChangeSelection(); });
  // Moving a caret that has no selection does not raise selectionChanged, so the cursor signal is
  // needed as well. Both may arrive for one change, which is harmless because the handler only
  // resets state.
  connect(edit, &QTextEdit::cursorPositionChanged, this, [this] { textViewDidChangeSelection(); });
  setAttachmentClickHandler([this](const AttachmentClick& click) {
    if (click.clickCount >= 2) {
      doubleClickedOnAttachment(click.fileName);
    } else {
      clickedOnAttachment(click.index, click.frame, click.fileName);
    }
  });
  setSelectionWriter([this] {
    auto* data = new QMimeData;
    writeToPasteboard(data);
    return data;
  });
  setPostsFrameChangedNotifications(true);
  platform::NotificationCenter::defaultCenter().addObserver(
      this, QString::fromLatin1(platform::kViewFrameDidChangeNotification), QVariant::fromValue<QObject*>(this),
      [this](const platform::Notification&) { onFrameChanged(); });
}

// The delegate is held as a QObject through a QPointer, so this gives null once that object is
// destroyed, and also when it does not implement QVRichTextViewDelegate.
QVRichTextViewDelegate* QVRichTextView::richTextViewDelegate() const {
  return dynamic_cast<QVRichTextViewDelegate*>(delegate_.data());
}

// Drops the picture rectangle because a new frame can lay the text out differently. The front
// subview is read afresh on each turn, as removal changes the list. index_ and the remembered path
// are left as they are.
void QVRichTextView::onFrameChanged() {
  while (!subviews().empty()) subviews().front()->removeFromSuperview();
  if (!platform::isEmptyRect(image_rect_)) image_rect_ = Rect();
  if (frame_layer_ != nullptr) frame_layer_->setGeometry(0, 0, width(), height());
  // The redraw may be handed to the main thread and run later, when the view could already be
  // gone; the QPointer is null by then and the lambda does nothing.
  QPointer<QVRichTextView> self(this);
  const auto redraw = [self] {
    if (self.isNull()) return;
    self->update();
    if (self->frame_layer_ != nullptr) self->frame_layer_->update();
  };
  if (QThread::currentThread() == qApp->thread()) {
    redraw();
  } else {
    QVDispatchThreadHelp::callInMainThread(redraw);
  }
}

void QVRichTextView::drawRect(const Rect& dirty) {
  TextView::drawRect(dirty);
  if (frame_layer_ != nullptr) frame_layer_->update();  // the frame is drawn above the text
}

void QVRichTextView::drawSelectionFrame(QPainter& painter) {
  if (platform::isEmptyRect(image_rect_)) return;
  // The path object is reused between paints. Without clearing it, rectangles of earlier
  // selections would be stroked along with the current one; the line width set in awakeFromNib
  // stays in force.
  select_image_path_.removeAllPoints();
  select_image_path_.appendBezierPathWithRect(image_rect_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(select_image_path_.strokedPath(), Qt::black);
}

void QVRichTextView::clickedOnAttachment(int index, const Rect& frame, const QString& fileName) {
  QTextCursor cursor(textEdit()->document());
  cursor.setPosition(index);
  cursor.setPosition(index + 1, QTextCursor::KeepAnchor);
  // A picture takes one character, so index 4 selects 4 to 5. Setting the cursor raises the
  // selection signals at once, but textViewDidChangeSelection returns early because there is a
  // selection. The rectangle is stored only after that.
  textEdit()->setTextCursor(cursor);
  image_rect_ = frame;
  // An attachment without a file name does not overwrite the remembered path.
  if (!fileName.isEmpty()) selected_image_path_ = fileName;
  index_ = quint64(index);
  if (frame_layer_ != nullptr) frame_layer_->update();
}

void QVRichTextView::doubleClickedOnAttachment(const QString& fileName) {
  image_rect_ = Rect();
  index_ = 0;
  // Only a file that is there opens; nothing is fetched for a name that points elsewhere.
  if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void QVRichTextView::textViewDidChangeSelection() {
  // The frame lives as long as something is selected; only a bare caret clears it.
  if (textEdit()->textCursor().hasSelection()) return;
  image_rect_ = Rect();
  index_ = 0;
  update();
  if (frame_layer_ != nullptr) frame_layer_->update();
}

// Every change drops the text's colours and links, then marks the links the detector finds.
void QVRichTextView::textDidChange() {
  // The format edits below raise textChanged again, and the flag stops that from recursing. It is
  // therefore lowered only after endEditBlock, which is where the batched change is announced.
  if (!data_detector_ || marking_links_) return;
  marking_links_ = true;
  QTextDocument* document = textEdit()->document();
  const std::vector<platform::DataDetector::Match> matches = data_detector_->matchesInString(document->toPlainText());
  // The new formats are gathered first and applied later, so that the walk over blocks and
  // fragments sees a document that does not change under it.
  std::vector<std::pair<QTextFragment, QTextCharFormat>> plain;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      QTextCharFormat format = f.charFormat();
      if (!format.hasProperty(QTextFormat::ForegroundBrush) && !format.isAnchor()) continue;
      format.clearForeground();
      format.clearProperty(QTextFormat::IsAnchor);
      format.clearProperty(QTextFormat::AnchorHref);
      plain.emplace_back(f, format);
    }
  }
  QTextCursor batch(document);
  // Opening the block on one cursor groups the edits of all cursors on this document, so the whole
  // pass is a single undo step and a single change.
  batch.beginEditBlock();
  for (const auto& [f, format] : plain) {
    QTextCursor run(document);
    run.setPosition(f.position());
    run.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
    run.setCharFormat(format);
  }
  for (const platform::DataDetector::Match& m : matches) {
    if (m.resultType != platform::DataDetector::kLinkResultType) continue;
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(m.url);
    QTextCursor run(document);
    // toPlainText has one character per document position, so match offsets serve directly: start
    // 6 and length 4 mark positions 6 to 10. Merging, unlike setCharFormat above, keeps the run's
    // font.
    run.setPosition(m.start);
    run.setPosition(m.start + m.length, QTextCursor::KeepAnchor);
    run.mergeCharFormat(link);
  }
  batch.endEditBlock();
  marking_links_ = false;
}

void QVRichTextView::writeToPasteboard(QMimeData* pasteboard) const {
  const QTextCursor cursor = textEdit()->textCursor();
  std::vector<std::pair<int, int>> ranges;
  // Turns the selection's two ends into start and length: 3 to 8 becomes (3, 5). With no selection
  // the list stays empty, and so do both forms on the pasteboard.
  if (cursor.hasSelection()) ranges.emplace_back(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
  writeRangesToPasteboard(ranges, pasteboard);
}

void QVRichTextView::writeRangesToPasteboard(const std::vector<std::pair<int, int>>& ranges,
                                             QMimeData* pasteboard) const {
  QString plain;
  QVariantList elements;
  QTextDocument* document = textEdit()->document();
  for (const auto& [start, length] : ranges) {
    for (const Run& run : runsOf(document, start, start + length)) {
      if (carriesFont(run.format)) {
        plain += run.text;
        elements.append(element(kElementText, run.text));
      }
      // A picture given a font has already added a text element above and now adds its picture
      // element too, so one run can yield two.
      if (!run.format.isImageFormat()) continue;
      const QString name = run.format.property(kAttachmentPathProperty).toString();
      if (!name.isEmpty()) {
        // The file path wins over a stored icon, and a picture with neither adds no picture
        // element.
        elements.append(element(kElementPictureFile, name));
      } else if (run.format.hasProperty(kAttachmentIconProperty)) {
        const QByteArray tiff = tiffOf(run.format.property(kAttachmentIconProperty).value<QImage>());
        if (!tiff.isEmpty()) elements.append(element(kElementPictureIcon, tiff));
      }
    }
  }
  pasteboard->setText(plain);
  // Declared in any case, filled only when there is an element.
  pasteboard->setData(QString::fromLatin1(kAttributeStringType),
                      elements.isEmpty() ? QByteArray() : QVPropertyList::dataWithArray(elements));
}

QImage QVRichTextView::scaleImage(const QImage& image) {
  if (image.isNull()) return image;
  // The sides are capped separately, so proportions can change: 1024 by 300 becomes 512 by 300.
  const int w = std::min(image.width(), int(kImageCap));
  const int h = std::min(image.height(), int(kImageCap));
  if (w == image.width() && h == image.height()) return image;
  QImage capped(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, which would show through wherever the source is
  // translucent.
  capped.fill(Qt::transparent);
  if (w > 1 && h > 1) {
    QPainter painter(&capped);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, w, h), image);
  }
  return capped;
}

platform::Size QVRichTextView::getFitSizeWithMaxWidth(float maxWidth) const {
  const platform::AttributedString text = attributedString();
  if (text.length() == 0) return {};
  // The truncation option alone, without the line-fragment origin: measured as one line.
  const QRectF r = text.boundingRectWithSize(QSizeF(maxWidth, 0), platform::kStringDrawingTruncatesLastVisibleLine);
  return {r.width(), r.height()};
}
