// The text tool: a click opens an editor at the click point, the next click outside it sends
// the typed text as a text annotation measured in page units; an empty editor only moves.
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextCursor>
#include <QtWidgets/QTextEdit>

#include "app/annotation/my_anno_drawing_view.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/controls/text_views.h"

using platform::Point;
using platform::Rect;

namespace {

// Runs the text tool as a cycle of two presses through one handler, where the typed text decides
// which half runs. With no text it opens an editor and prepares annoText; with text it measures,
// sends and closes. inputView and annoText carry the state between the presses, and the picker's
// handlers may restyle both meanwhile. The box is measured in view points and converted by
// pagePoint at the end.
const QString kColourKey = QStringLiteral("save.doc.annoText.textColor");
const QString kSizeKey = QStringLiteral("save.doc.annoText.fontSize");

}  // namespace

void MyAnnoDrawingView::setEditorColor(MyTextView* editor, const QColor& color) {
  if (editor == nullptr) return;
  QTextEdit* edit = editor->textEdit();
  QTextCharFormat format;
  format.setForeground(color);
  // A separate cursor selects the whole document, so the user's own caret and selection stay put.
  // The merge recolours existing characters and leaves their other formatting.
  QTextCursor all(edit->document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(format);
  // The merge reaches only text already there; this covers what is typed next.
  edit->setTextColor(color);
}

void MyAnnoDrawingView::setEditorFont(MyTextView* editor, const platform::Font& font) {
  if (editor == nullptr || font.isNull()) return;
  QTextEdit* edit = editor->textEdit();
  QTextCharFormat format;
  format.setFont(font.qfont());
  QTextCursor all(edit->document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(format);
  // The default font serves text without a font of its own, and the current font what is typed
  // next.
  edit->document()->setDefaultFont(font.qfont());
  edit->setCurrentFont(font.qfont());
}

double MyAnnoDrawingView::currentTextWidth(const QString& text) const {
  const platform::Font font = platform::Font::systemFontOfSize(fontSize);
  // Line breaks count, so this is the width of the widest line, plus 10 as a margin.
  return QFontMetricsF(font.qfont()).size(0, text).width() + 10.0;
}

double MyAnnoDrawingView::currentTextHeight() const {
  if (inputView.isNull()) return 0;
  // The laid-out height includes wrapped lines, which counting line breaks would miss.
  return inputView->textEdit()->document()->documentLayout()->documentSize().height();
}

void MyAnnoDrawingView::annoTextOnMouseDown(const platform::Event* e) {
  const QString typed = inputView.isNull() ? QString() : inputView->string();
  const QColor colour = colorUserDefaults(kColourKey);
  int64_t size = static_cast<uint8_t>(integerUserDefaults(kSizeKey));
  if (size == 0) size = static_cast<int64_t>(fontSize);
  // True both with no editor and with one left empty. The empty one is closed and a new one opens
  // at the new click, so nothing is sent.
  if (typed.isEmpty()) {
    annoText.reset();
    if (!inputView.isNull()) {
      inputView->removeFromSuperview();
      inputView->deleteLater();
      inputView = nullptr;
    }
    const Point click = eventPoint(e);
    // Here y grows upwards. A click at (100, 200) gives origin (96, 128) and a top edge at 208, so
    // the click lies 4 in from the left and 8 below the top.
    const Rect frame(click.x - 4, click.y - 72, 120, 80);
    inputView = platform::make<MyTextView>(frame, this);
    inputView->setMinSize(frame.size);  // it grows with its text, never below the opening size
    inputView->setFrame(frame);
    setEditorColor(inputView.data(), colour);
    setEditorFont(inputView.data(), platform::Font::systemFontOfSize(static_cast<double>(size + 1)));
    // Gives the editor the keyboard, so typing works without a second click.
    if (window() != nullptr) window()->makeFirstResponder(inputView.data());
    annoText = std::make_shared<YWAnnoText>();
    annoText->annoID = 0;
    annoText->setAddBySelf(true);
    annoText->type = 4;
    // The page is noted when the editor opens, and the text is later sent under these IDs.
    annoText->docID = editPage ? editPage->docID : 0;
    annoText->pageID = editPage ? editPage->pageID : 0;
    if (annoText->ownerID == 0) annoText->ownerID = ywLocalUserID();
    return;
  }
  if (annoText) {
    annoText->textColor = colour;
    annoText->fontSize = static_cast<uint8_t>(size);
    // Frame and text height come from the editor, so they must be read before it is removed below.
    const Rect frame = inputView->frame();
    annoText->text = typed;
    const double width = currentTextWidth(typed);
    const double height = currentTextHeight();
    // Undoes the 4 of inset from opening. For the frame (96, 128, 120, 80) this is (100.5, 208.5);
    // with text 60 wide and 20 high, bottom is (160.5, 188).
    const Point top(frame.origin.x + 4.0 + 0.5, frame.origin.y + frame.size.height + 0.5);
    const Point bottom(top.x + width, frame.origin.y + frame.size.height - height);
    const YWIntPoint t = pagePoint(top), b = pagePoint(bottom);
    // Width and height are plain differences between the converted corners and keep their sign;
    // they are not ordered as in getRectangleRect.
    annoText->rect = QRectF(t.x, t.y, static_cast<double>(b.x) - t.x, static_cast<double>(b.y) - t.y);
    if (editPage) {
      annoText->annoID = 0;
      annoText->setAddBySelf(true);
      const int64_t id = addAnnotation(annoText, annoText->docID, annoText->pageID);
      // A refused text is neither recorded nor drawn; the editor closes either way.
      if (id != -1) {
        annoText->annoID = id;
        annoText->deletePtr = false;
        editPage->insertReceiveAnnotation(annoText);
        editPage->insertOwnerReceiveAnnotation(annoText);
        drawWithAnno(annoText);
        updateDrawCacheImage();
        setNeedsDisplay(true);
      }
    }
  }
  // inputView cannot be null here, since non-empty text can only have come from an editor.
  inputView->removeFromSuperview();
  inputView->deleteLater();
  inputView = nullptr;
  initiativeTool.reset();
  annoText.reset();
}
