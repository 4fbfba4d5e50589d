/*
 * Builds the chat widgets at fixed places on one Captions view, which paints the headings itself
 * and is the parent of the widgets. Each helper fills its own area, in coordinates that have to
 * agree with the caption positions in drawRect(). The helpers share nothing but the root, and
 * content is set through the widgets' own setters, with a few event handlers called directly to
 * show a state that otherwise needs a pointer.
 */
#include "tools/gallery/chat_page.h"

#include <QtGui/QFont>
#include <QtGui/QTextBlock>

#include "app/chatwidgets/qv_chat_pen_select_view.h"
#include "app/chatwidgets/qv_chat_popup_button.h"
#include "app/chatwidgets/qv_chat_text_field.h"
#include "app/chatwidgets/qv_chat_text_view.h"
#include "app/chatwidgets/qv_message_text_view.h"
#include "app/chatwidgets/qv_pen_select_view.h"
#include "app/chatwidgets/qv_rich_text_view.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/drawing/resource_bundle.h"
#include "tools/gallery/gallery_window.h"

namespace gallery {
namespace {

using platform::AttributedString;
using platform::Point;
using platform::Rect;
using platform::TextAttributes;

class Captions : public platform::View {
  Q_OBJECT
 public:
  // Puts the origin at the top left with y growing downwards, so the caption at y 170 stands above
  // the names at y 190.
  bool isFlipped() const override { return true; }
  void drawRect(const Rect&) override {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const std::pair<Point, const char*> captions[] = {
        {{20, 6}, "input: placeholder, then styled text"}, {{20, 170}, "clickable names"},
        {{20, 232}, "target pop-up"},                         {{20, 292}, "style bar (bold, red, 14)"},
        {{20, 362}, "pen picker (pen tool)"},                 {{420, 6}, "rich text view, picture framed"},
        {{420, 272}, "bubble view"},
    };
    for (const auto& [at, text] : captions) context->drawText(QString::fromLatin1(text), at, font, Qt::black);
  }
};

TextAttributes styled(bool bold, bool italic, QColor colour) {
  TextAttributes a;
  a.font = platform::Font::fontWithFamily(QStringLiteral("Helvetica"), 13, bold, italic);
  a.foregroundColor = platform::Color::fromQColor(colour);
  return a;
}

// The number is padded to two digits: 3 gives "03.png" and 16 gives "16.png".
QString emotion(int n) {
  return platform::ResourceBundle::mainBundle().resourcePath() +
         QStringLiteral("/emotion.bundle/%1.png").arg(n, 2, 10, QLatin1Char('0'));
}

void inputs(platform::View* root) {
  auto* empty = platform::make<QVChatTextView>(Rect(20, 24, 360, 60), root);
  empty->setVerticallyResizable(false);
  empty->setPlaceholder(QStringLiteral("输入消息..."));
  empty->setString(QString());
  auto* typed = platform::make<QVChatTextView>(Rect(20, 96, 360, 60), root);
  typed->setVerticallyResizable(false);
  AttributedString s(QStringLiteral("加粗红字 "), styled(true, false, QColor(0xD9, 0x3A, 0x3A)));
  s.append(AttributedString(QStringLiteral("倾斜 "), styled(false, true, QColor(0x33, 0x33, 0x33))));
  // The emotion goes in as an attachment within the text, after the two styled runs.
  s.append(AttributedString::attachment(emotion(3)));
  typed->setAttributedString(s);
}

void names(platform::View* root) {
  const char* people[] = {"张三", "Ann", "所有人"};
  for (int i = 0; i < 3; ++i) {
    auto* field = platform::make<QVChatTextField>(Rect(20 + 80.0 * i, 190, 70, 20), root);
    field->setStringValue(QString::fromUtf8(people[i]));
    // The first two names get the ids 10 and 11; the last, which addresses everyone, gets 0.
    field->setUserID(i == 2 ? 0 : 10 + i);
    field->setHasEnterUnderlineStyle(true);
    // Called without an event, to show the first name as it looks under the pointer.
    if (i == 0) field->mouseEntered(nullptr);
  }
}

void pickers(platform::View* root) {
  platform::make<QVChatPopupButton>(Rect(20, 250, 160, 25), root);
  auto* bar = platform::make<QVChatPenSelectView>(Rect(20, 310, QVChatPenSelectView::kWidth, QVChatPenSelectView::kHeight), root);
  // The style travels as strings, the size and the colour included.
  bar->setStyle({{QStringLiteral("weight"), QStringLiteral("bold")},
                 {QStringLiteral("size"), QStringLiteral("14")},
                 {QStringLiteral("color"), QStringLiteral("#FF0000")}});
  auto* pen = platform::make<QVPenSelectView>(Rect(20, 380, QVPenSelectView::kWidth, QVPenSelectView::kHeight), root);
  pen->setSelectForTag(2);
  // The two items are marked by hand, by id. The results are used unchecked, so both ids must
  // exist in the picker.
  pen->lineItemWithItemID(102)->setState(1);
  pen->colorItemWithItemID(5)->setState(1);
}

void richText(platform::View* root) {
  auto* rich = platform::make<QVRichTextView>(Rect(420, 24, 360, 236), root);
  rich->setVerticallyResizable(false);
  rich->setFrame(Rect(420, 24, 360, 236));
  rich->setDataDetector(std::make_shared<platform::DataDetector>());
  AttributedString s(QStringLiteral("会议纪要见 https://example.com/notes ，截图："),
                     styled(false, false, QColor(0x33, 0x33, 0x33)));
  s.append(AttributedString::attachment(platform::ResourceBundle::mainBundle().resourcePath() +
                                       QStringLiteral("/LeftToolBar-btn-正常-聊天.png")));
  s.append(AttributedString(QStringLiteral(" 表情 "), styled(true, false, QColor(0x1F, 0x6F, 0xEB))));
  s.append(AttributedString::attachment(emotion(16)));
  rich->setAttributedString(s);
  // An attachment takes up one character, so the last index of the text is the emotion just
  // appended. Text added after it would move the frame to the wrong character.
  const int framed = s.length() - 1;
  // Stands in for a click on the picture. The text must already be set, because the frame is asked
  // of the view, and the path must be that of the attachment at this index.
  rich->clickedOnAttachment(framed, rich->attachmentFrame(framed), emotion(16));
  rich->setEditable(false);
}

void bubbles(platform::View* root) {
  auto* view = platform::make<QVMessageTextView>(Rect(420, 290, 360, 250), root);
  view->setVerticallyResizable(false);
  view->setFrame(Rect(420, 290, 360, 250));
  // The number is the message kind: 0 for other people's messages, 1 for the user's own.
  const std::pair<const char*, int> messages[] = {
      {"下午三点开会，记得带上周的报告", 0},
      {"好的，我会准时到", 1},
      {"会议室换到了三楼东侧，投影已经调好，大家可以直接过来", 0},
      {"收到", 1},
  };
  QStringList texts;
  for (const auto& m : messages) texts << QString::fromUtf8(m.first);
  // Each message becomes one text block, so block number and array index agree, as the loop below
  // needs. A line break inside a message would shift the blocks after it.
  view->setString(texts.join(QLatin1Char('\n')));
  QTextDocument* document = view->textEdit()->document();
  QTextCursor all(document);
  all.select(QTextCursor::Document);
  QTextBlockFormat spaced;
  spaced.setTopMargin(8);
  spaced.setBottomMargin(8);
  // Merging changes only the two margins and leaves the rest of each block's format as it was.
  all.mergeBlockFormat(spaced);
  for (int i = 0; i < 4; ++i) {
    // Only messages 1 and 3 go on to get a kind and a bubble block here.
    if (messages[i].second == 0) continue;
    QTextCursor range(document->findBlockByNumber(i));
    // Selects the block's text from its start, without the separator that follows it.
    range.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QVMessageTextView::setMessageKind(range, messages[i].second);
    auto* own = new QVBubbleTextBlock;
    own->setBubbleType(0, true, QString::number(i));
    view->attachBubbleBlock(i, own);
  }
  view->setEditable(false);
}

}  // namespace

QWidget* makeChatPage() {
  auto* root = platform::make<Captions>(Rect(0, 0, kPageWidth, kPageHeight));
  // The layer is asked for first, since the next line uses it straight away.
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(QColor(250, 250, 250));
  inputs(root);
  names(root);
  pickers(root);
  richText(root);
  bubbles(root);
  return root;
}

}  // namespace gallery

#include "chat_page.moc"
