/*
 * Lays chat paragraphs out to the left or right and draws bubble pictures around them. Two things
 * steer this: a kind stored as a character property, which picks the picture at drawing, and a
 * QVBubbleTextBlock attached to the paragraph, which sets its left margin. Drawing measures the
 * laid-out lines, so the margins from layoutBubbleBlocks move the bubbles too. A change of width
 * or a newly attached block computes the margins again. The preview methods hand the selected
 * image to a preview panel.
 */
#include "app/chatwidgets/qv_message_text_view.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextLayout>
#include <QtWidgets/QScrollBar>

#include <cmath>

#include "app/platform/appkit/window.h"

using platform::Rect;

QVBubbleTextBlock::QVBubbleTextBlock()
    : leftBubbleBgImage(platform::Image::imageNamed(QString::fromLatin1(QVMessageTextView::kLeftBubble))),
      rightBubbleBgImage(platform::Image::imageNamed(QString::fromLatin1(QVMessageTextView::kRightBubble))) {}

void QVBubbleTextBlock::setBubbleType(qint32, bool isSelf, const QString& strID) {
  bubbleID = strID;
  isLeft = !isSelf;
}

Rect QVBubbleTextBlock::rectForLayout(const Rect& given, const Rect& base, double textWidth) const {
  Rect r = base;
  // With both widths 400, a text of 120 starts at x 280; one of 500 counts as 400 and starts at 0.
  if (!isLeft) r.origin.x = given.size.width - std::min(textWidth, base.size.width);
  return r;
}

Rect QVBubbleTextBlock::textWidth(const QTextDocumentFragment& text, double containerWidth, double padding) {
  QTextDocument alone;
  alone.setDocumentMargin(padding);
  QTextCursor cursor(&alone);
  cursor.insertFragment(text);
  cursor.select(QTextCursor::Document);
  QTextBlockFormat plain;  // no margins: the measure is free of the bubble block
  cursor.setBlockFormat(plain);
  // The padding is added on both sides for the layout and taken off again below: a container of
  // 200 with padding 5 is laid out at 210, and 10 is subtracted.
  alone.setTextWidth(containerWidth + 2 * padding);
  return Rect(0, 0, std::ceil(alone.idealWidth() - 2 * padding), alone.size().height() - 2 * padding);
}

void QVMessageTextView::setMessageKind(QTextCursor& range, const QVariant& kind) {
  QTextCharFormat format;
  format.setProperty(kMessageKindProperty, kind);
  range.mergeCharFormat(format);
}

qint32 QVMessageTextView::messageKindAt(const QTextDocument* document, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(document));
  // A cursor reports the format of the character before it, so position + 1 reads the one at
  // position. The limit is the last valid cursor position, which is 0 in an empty document.
  cursor.setPosition(std::min(position + 1, document->characterCount() - 1));
  const QVariant kind = cursor.charFormat().property(kMessageKindProperty);
  return kind.isValid() ? kind.toInt() : 0;  // a number, or a text holding one
}

QVMessageTextView::Bubble QVMessageTextView::bubbleAroundTextInRect(const Rect& rect, bool isSelf) {
  Bubble b;
  b.insets = QVEdgeInsets{8, 8, 8, 8};
  double x = rect.origin.x, y = rect.origin.y;
  double w = rect.size.width + 14, h = rect.size.height + 4;
  // For example (200, 50, 100, 20) becomes (196, 46, 114, 24) for the user's own message and (192,
  // 46, 114, 24) for another's. A coordinate of 8 or less is not moved, so the shift cannot push
  // it below 0.
  if (y > 8) y -= 4;
  if (isSelf) {
    b.image = kRightBubble;
    b.insets.right += 7;
    if (x > 8) x -= 4;
  } else {
    b.image = kLeftBubble;
    b.insets.left += 7;
    if (x > 8) x -= 8;
  }
  // Keeps at least 1 between the insets: they sum to 23 across, so a text 5 wide gives 19 and is
  // raised to 24.
  if (w <= b.insets.left + b.insets.right) w = b.insets.left + b.insets.right + 1;
  if (h <= b.insets.top + b.insets.bottom) h = b.insets.top + b.insets.bottom + 1;
  b.rect = Rect(x, y, w, h);
  return b;
}

std::vector<std::pair<Rect, bool>> QVMessageTextView::bubbleRectsInRect(const Rect& area) const {
  QTextEdit* edit = textEdit();
  QTextDocument* document = edit->document();
  // Where the document's top-left lies in this view: scrolled down by 300 with the viewport at 0,
  // its y is -300, and an area from 0 to 100 is compared as 300 to 400.
  const QPoint origin = edit->viewport()->mapTo(this, QPoint(0, 0)) -
                        QPoint(edit->horizontalScrollBar()->value(), edit->verticalScrollBar()->value());
  const QRectF visible = QRectF(area.origin.x, area.origin.y, area.size.width, area.size.height).translated(-origin);
  std::vector<std::pair<Rect, bool>> bubbles;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    const QRectF box = document->documentLayout()->blockBoundingRect(block);
    if (box.bottom() <= visible.top() || box.top() >= visible.bottom()) continue;
    if (block.text().isEmpty()) continue;  // an empty text or a bare line break
    // The first character's kind stands for the whole paragraph. Kinds 121 and 23 get no bubble, 0
    // or none gives the left picture, and other numbers the right one.
    const qint32 kind = messageKindAt(document, block.position());
    if (kind == 121 || kind == 23) continue;
    // Around all the paragraph's lines, also those outside the area.
    QRectF used;
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      used = used.united(layout->lineAt(i).naturalTextRect().translated(layout->position()));
    }
    if (!used.isNull()) used.adjust(-kLinePadding, 0, kLinePadding, 0);  // the used rectangle holds the padding
    used.translate(origin);
    bubbles.emplace_back(Rect(used.x(), used.y(), used.width(), used.height()), kind != 0);
  }
  return bubbles;
}

void QVMessageTextView::initWithFrame(const Rect& frame) {
  platform::TextView::initWithFrame(frame);
  setTextInset(kTextInset);
  setAttachmentScaling(AttachmentScaling::kProportionallyDown);
}

void QVMessageTextView::drawRect(const Rect& dirty) {
  platform::TextView::drawRect(dirty);
  for (const auto& [rect, self] : bubbleRectsInRect(dirty)) drawBubbleAroundTextInRect(rect, self);
}

void QVMessageTextView::drawBubbleAroundTextInRect(const Rect& rect, bool isSelf) {
  const Bubble b = bubbleAroundTextInRect(rect, isSelf);
  const platform::ImageRef image = platform::Image::imageNamed(QString::fromLatin1(b.image));
  if (image == nullptr) return;  // no picture, no bubble
  const QRectF target(b.rect.origin.x, b.rect.origin.y, b.rect.size.width, b.rect.size.height);
  const platform::ImageRef stretched = Stretchable::stretchableImageWithSize(image, target.size(), b.insets);
  if (stretched != nullptr) stretched->drawInRect(target, QRectF(), platform::CompositingOperation::kSourceOver, 1.0, true);
}

void QVMessageTextView::setFrame(const Rect& frame) {
  // Read before the base call replaces it. A change of height alone leaves the margins valid.
  const double old_width = this->frame().size.width;
  platform::TextView::setFrame(frame);
  if (frame.size.width != old_width) layoutBubbleBlocks();
}

// Takes ownership of the block: it is deleted here for an unknown paragraph, else the document
// deletes it. Call setBubbleType first, as the layout run here reads isLeft.
void QVMessageTextView::attachBubbleBlock(int paragraph, QVBubbleTextBlock* block) {
  QTextBlock target = textEdit()->document()->findBlockByNumber(paragraph);
  if (!target.isValid()) {
    delete block;
    return;
  }
  target.setUserData(block);
  layoutBubbleBlocks();
}

// The user's own messages end at the right edge: their paragraphs start at the layout x.
void QVMessageTextView::layoutBubbleBlocks() {
  QTextDocument* document = textEdit()->document();
  // At least 1, so a viewport narrower than its margins gives no negative width.
  const double width = std::max(1.0, textEdit()->viewport()->width() - 2 * document->documentMargin());
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    auto* bubble = dynamic_cast<QVBubbleTextBlock*>(block.userData());
    if (bubble == nullptr) continue;
    QTextCursor range(block);
    range.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    const Rect given(0, 0, width, 0);
    // textWidth ignores the paragraph's current margin, so a second run at the same width gives
    // the same result and the comparison below skips the edit.
    const double text = QVBubbleTextBlock::textWidth(range.selection(), width, 0).size.width + kLinePadding;
    const double margin = bubble->rectForLayout(given, given, text).origin.x;
    if (block.blockFormat().leftMargin() == margin) continue;
    // Starts from the current format, so only the left margin changes.
    QTextBlockFormat format = block.blockFormat();
    format.setLeftMargin(margin);
    range.setBlockFormat(format);
  }
}

void QVMessageTextView::beginPreviewPanelControl(QVPreviewPanel* panel) {
  if (panel != nullptr) panel->setDataSource(this);
}

std::optional<QUrl> QVMessageTextView::previewPanelPreviewItemAtIndex(QVPreviewPanel*, int) const {
  // The index is not used: there is one item, or none while no path is set.
  if (selected_image_path_.isEmpty()) return std::nullopt;
  return QUrl::fromLocalFile(selected_image_path_);
}

bool QVMessageTextView::previewPanelHandleEvent(QVPreviewPanel*, const platform::Event& event) {
  return event.type == platform::EventType::KeyDown;
}

Rect QVMessageTextView::previewPanelSourceFrameOnScreenForPreviewItem(QVPreviewPanel*, const QUrl&) const {
  const double scale = window() != nullptr ? window()->backingScaleFactor() : 1.0;
  return Rect(image_rect_.origin.x * scale, image_rect_.origin.y * scale, image_rect_.size.width * scale,
              image_rect_.size.height * scale);
}

QImage QVMessageTextView::previewPanelTransitionImageForPreviewItem(QVPreviewPanel*, const QUrl& item) const {
  // A remote URL or an unreadable file gives a null image.
  return item.isLocalFile() ? QImage(item.toLocalFile()) : QImage();
}
