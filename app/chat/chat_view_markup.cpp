// The chat panel's two ends of the chat mark-up: the builder of what is typed, and the styled
// text of a record's runs with its measurement.
#include <QtCore/QFileInfo>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextImageFormat>

#include <cmath>

#include "app/chat/qv_meeting_chat_view.h"
#include "app/util/transfer_string.h"

using platform::AttributedString;
using platform::Color;
using platform::TextAttributes;

namespace {

QString styleText(const QVariantMap& style, const char* key) { return style.value(QString::fromLatin1(key)).toString(); }

// Reads two hex digits from position at: "FF8000" at 2 gives 128. A piece that is missing or not
// hex counts as 0, so a bad colour never fails.
int hexPiece(const QString& hex, int at) {
  bool ok = false;
  const int value = hex.mid(at, 2).toInt(&ok, 16);
  return ok ? value : 0;
}

}  // namespace

// The input is walked once: text goes through the chat escaping, each emotion picture becomes
// its IMG element in place and "【name】" in the plain text. Anything else standing for an
// attachment (another picture, a stray U+FFFC) leaves both copies.
YWChatMessagePtr QVMeetingChatView::getCurrentChatMessage() {
  // Null means there is no input view or nothing in it, so callers must check before using the
  // message.
  if (input_.isNull() || input_->string().isEmpty()) return nullptr;
  const YWRichParserEvent* table = YWRichParserEvent::sharedInstance();
  const AttributedString typed = input_->attributedString();
  QString plain;
  QString marked;
  for (const AttributedString::Run& run : typed.runs()) {
    const QString piece = typed.string().mid(run.start, run.length);
    if (run.attributes.attachment.has_value()) {
      // The attachment holds a path, while the emotion table is asked by bare file name.
      const QString file = QFileInfo(*run.attributes.attachment).fileName();
      const QString name = table->isImageFile(file) ? table->emotionNameForImage(file) : QString();
      if (name.isEmpty()) continue;
      // One run can stand for several equal pictures in a row; a run of length 3 writes the name
      // and the element three times.
      for (int i = 0; i < run.length; ++i) {
        plain += QStringLiteral("【%1】").arg(name);
        marked += getSendImageXml(name);
      }
      continue;
    }
    QString text = piece;
    text.remove(AttributedString::kAttachmentCharacter);
    plain += text;
    // Only the marked copy is escaped. The IMG elements are added outside this step, since
    // escaping them would turn them into visible text.
    marked += YWTransferString::getEscapeString(text);
  }
  // All four values go in with one arg call, so a percent sign inside a value is not taken for a
  // later placeholder. A missing style key leaves its place empty.
  const QString start = QStringLiteral("<SPAN style =\"FONT-STYLE: %1; COLOR: %2; FONT-SIZE: %3; FONT-WEIGHT: %4\">")
                            .arg(styleText(style_, "fontStyle"), styleText(style_, "color"),
                                 styleText(style_, "size") + QStringLiteral("pt"), styleText(style_, "weight"));
  auto message = std::make_shared<YWChatMessage>();
  message->setText(plain);
  // The typed text is joined on, not passed through arg, so "%1" typed by a user stays as it is.
  message->setRichText(start + marked + QStringLiteral("</SPAN>"));
  return message;
}

QString QVMeetingChatView::getSendImageXml(const QString& emotion) const {
  const QString path = YWRichParserEvent::sharedInstance()->emojiPaths().value(emotion).toString();
  if (path.isEmpty()) return QString();  // an emotion without a path gets no element
  return QStringLiteral("<IMG src=\"%1\" width=auto height=auto thePath custom=\"false\">").arg(path);
}

// Expects six hex digits without the leading '#', which getStyleContentString has already removed.
Color QVMeetingChatView::getHexStringColor(const QString& hex) {
  return Color::colorWithCalibratedRed(hexPiece(hex, 0) / 255.0, hexPiece(hex, 2) / 255.0, hexPiece(hex, 4) / 255.0, 1.0);
}

// A null styles pointer selects the defaults below, while an empty list is passed on and gives
// text with plain attributes. A run that names a known image file becomes a picture; every other
// run is text.
AttributedString QVMeetingChatView::styledTextOfRuns(const QVariantList& runs, const QVariantList* styles) {
  if (runs.isEmpty()) return AttributedString();
  static const QVariantList kDefaults = {QStringLiteral("10pt"), QStringLiteral("normal"), QStringLiteral("#000000"),
                                         QStringLiteral("normal")};
  const QVariantList& list = styles != nullptr ? *styles : kDefaults;
  const YWRichParserEvent* table = YWRichParserEvent::sharedInstance();
  AttributedString text;
  for (const QVariant& run : runs) {
    const QString piece = run.toString();
    text.append(table->isImageFile(piece) ? getImageAttributeString(piece) : getStyleContentString(piece, list));
  }
  return text;
}

AttributedString QVMeetingChatView::getStyleContentString(const QString& text, const QVariantList& styles) {
  // Received text is shown as text: a stray attachment character would stand for nothing.
  QString shown = text;
  shown.remove(AttributedString::kAttachmentCharacter);
  if (styles.isEmpty()) return AttributedString(shown, TextAttributes());
  QString colour;
  QString weight;
  QString fontStyle;
  for (const QVariant& element : styles) {
    const QString value = element.toString();
    // Styles are recognised by what they contain, not by their place in the list, so their order
    // does not matter; of two colours the later one wins.
    if (value.contains(QLatin1Char('#'))) colour = QString(value).remove(QLatin1Char('#'));
    if (value.contains(QLatin1String("bold"))) weight = value;
    if (value.contains(QLatin1String("italic"))) fontStyle = value;
  }
  const bool italic = fontStyle == QLatin1String("italic");
  const bool bold = weight == QLatin1String("bold");
  TextAttributes attributes;
  // The size is fixed at 13 here: a "10pt" in the list matches none of the tests above and has no
  // effect.
  attributes.font = platform::Font::fontWithFamily(QStringLiteral("Helvetica"), 13.0, bold, italic);
  // Fewer than six characters fall back to black: "#F80" leaves "F80", which is not expanded.
  attributes.foregroundColor = colour.size() >= 6 ? getHexStringColor(colour) : Color::blackColor();
  return AttributedString(shown, attributes);
}

AttributedString QVMeetingChatView::getImageAttributeString(const QString& file) {
  const QString path = YWRichParserEvent::sharedInstance()->imagePath(file);
  // A picture without a path adds nothing to the text, not even a placeholder.
  return path.isEmpty() ? AttributedString() : AttributedString::attachment(path);
}

// The height of the text as a text view lays it out at that width, pictures included.
double QVMeetingChatView::textHeightOf(const AttributedString& text, double width, double* used_width) {
  // Lays the text out in a throwaway document. Its zero margin matches the one newCellFor sets on
  // the real text view; if the two differed, rows would be measured for another layout than the
  // one drawn.
  QTextDocument document;
  document.setDocumentMargin(0);
  document.setTextWidth(width);
  QTextCursor cursor(&document);
  for (const AttributedString::Run& run : text.runs()) {
    if (run.attributes.attachment.has_value()) {
      QTextImageFormat image;
      image.setWidth(AttributedString::kAttachmentSize);
      image.setHeight(AttributedString::kAttachmentSize);
      // The picture has a size but no name, which is enough for layout as nothing is painted.
      for (int i = 0; i < run.length; ++i) cursor.insertImage(image);
      continue;
    }
    QTextCharFormat format;
    if (run.attributes.font.has_value() && !run.attributes.font->isNull()) format.setFont(run.attributes.font->qfont());
    cursor.insertText(text.string().mid(run.start, run.length), format);
  }
  // idealWidth can exceed the given width when a word cannot be broken, so the result is capped.
  if (used_width != nullptr) *used_width = std::min(width, document.idealWidth());
  return document.size().height();
}

platform::Size QVMeetingChatView::textViewHeightForMessageInfo(const YWChatMessageInfoPtr& info, const platform::Rect& parent) {
  // Adding 0.5 before floor rounds to the nearest whole number: 212.6 becomes 213. Whole widths
  // also make the equality test on the cached width below dependable.
  const double max_width = std::floor((parent.size.width - 2 * QVMeetingChatCell::leftSpace()) *
                                          QVMeetingChatCell::maxRadioWidth() + 0.5);
  if (!info) return platform::Size(0, 4.0);
  // One measurement is kept per message id, for the last width asked. The table asks for a row's
  // height and its cell through here, so repeated calls at the same width skip the layout; a new
  // width overwrites the entry.
  Measured& measured = heights_[info->strID];
  if (measured.width == max_width) return measured.size;
  const AttributedString text = getChatAttributeString(info->chatContent, &info->contentStyle);
  double used = 0;
  // The width is kept at 1 or more because a very narrow parent makes max_width negative, and
  // QTextDocument takes -1 as no wrapping at all.
  const double height = text.length() > 0 ? textHeightOf(text, std::max(1.0, max_width), &used) : 0;
  measured.width = max_width;
  // Both sides round up so that no fraction of a line is cut: a height of 30.2 becomes 31 + 4 =
  // 35, and an empty text is 4 high.
  measured.size = platform::Size(std::ceil(used), std::ceil(height) + 4.0);
  return measured.size;
}
