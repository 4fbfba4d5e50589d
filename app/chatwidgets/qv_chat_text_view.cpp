/*
 * Wires a text view to its two delegates and keeps the send button and the placeholder in step
 * with it. Key and focus filters set in initWithFrame ask the delegates, and a missing or silent
 * delegate counts as consent. Text changes and focus gains ask for a redraw, in which drawRect
 * decides afresh whether the placeholder is due. The frame and the inset both feed
 * layoutAllSubviews, which places the button.
 */
#include "app/chatwidgets/qv_chat_text_view.h"

#include <QtWidgets/QTextEdit>

#include <algorithm>

#include "app/platform/drawing/graphics_context.h"
#include "app/shell/qv_application_config.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/state_button.h"

using platform::Rect;

namespace {
constexpr double kPlaceholderOffset = 5;
constexpr double kButtonGap = 2;
constexpr double kButtonZ = 99;
}  // namespace

void QVChatTextView::initWithFrame(const Rect& frame) {
  platform::TextView::initWithFrame(frame);
  setPastesPlainTextOnly(true);
  setKeyDownFilter([this](const platform::Event& e) {
    // The cast goes from QObject to an unrelated interface, so the delegate's class must derive
    // from both; otherwise it counts as absent and the key is handled.
    auto* d = dynamic_cast<QVTextViewDelegate*>(key_delegate_.data());
    return d == nullptr || d->textViewShouldKeyDown(this, e).value_or(true);
  });
  setKeyUpFilter([this](const platform::Event& e) {
    auto* d = dynamic_cast<QVTextViewDelegate*>(key_delegate_.data());
    return d == nullptr || d->textViewShouldKeyUp(this, e).value_or(true);
  });
  setFocusFilter([this] { return allowFocus(); });
  connect(textEdit(), &QTextEdit::textChanged, this, [this] { update(); });
  installAllSubviews();
}

void QVChatTextView::installAllSubviews() {
  if (is_init_) return;
  is_init_ = true;
  QVStateButton* button = platform::make<QVStateButton>(Rect(0, 0, kSendButtonSize, kSendButtonSize));
  button->setTitle(QString());
  const QVImageDataRef normal = MyCommonView::imageWithName(QStringLiteral("chatSend"), QStringLiteral("png"));
  button->setImageNormal(normal);
  button->setImagePress(normal);
  button->setImageEnter(MyCommonView::imageWithName(QStringLiteral("chatSendHover"), QStringLiteral("png")));
  addSubview(button);
  button->raise();  // drawn above the text, as its layer's z position 99 asks
  button->setProperty("zPosition", kButtonZ);
  send_button_ = button;
  layoutAllSubviews();
}

void QVChatTextView::layoutAllSubviews() {
  // A frame or inset may be set before installAllSubviews has made the button.
  if (send_button_.isNull()) return;
  const platform::Size size = frame().size;
  // With a 300 x 60 frame and an inset of 5 x 5 the button sits at (275, 37): the gap of 2 applies
  // to the right side only.
  send_button_->setFrame(Rect(size.width - kButtonGap - kSendButtonSize - inset_.width,
                              size.height - kSendButtonSize - inset_.height, kSendButtonSize, kSendButtonSize));
}

void QVChatTextView::setFrame(const Rect& frame) {
  platform::TextView::setFrame(frame);
  layoutAllSubviews();
}

// One document margin serves all four sides, so the height is used: 5 x 8 gives 8, while 0 x 0
// gives 4.
void QVChatTextView::setTextContainerInset(const platform::Size& inset) {
  inset_ = inset;
  // QTextEdit's viewport margins are protected: its document margin stands for the inset.
  textEdit()->document()->setDocumentMargin(std::max(inset.width, inset.height) > 0 ? inset.height : 4);
  layoutAllSubviews();
}

void QVChatTextView::setPlaceholder(const QString& text) {
  placeholder_ = text;
  // An empty but non-null text is kept, yet its length of 0 stops showsPlaceholder from showing
  // it.
  if (!text.isNull()) {
    resetPlaceHolderString();
  } else {
    placeholder_string_ = platform::AttributedString();
  }
  if (string().isEmpty() && !textEdit()->hasFocus()) update();
}

void QVChatTextView::setPlaceholderFont(const platform::Font& font) {
  placeholder_font_ = font;
  if (!placeholder_.isNull()) {
    resetPlaceHolderString();
  } else {
    placeholder_string_ = platform::AttributedString();
  }
}

void QVChatTextView::resetPlaceHolderString() {
  platform::TextAttributes attributes;
  attributes.font = placeholder_font_.value_or(platform::Font::systemFontOfSize(13));
  attributes.foregroundColor = platform::Color::colorWithDeviceWhite(0.5, 1.0);  // the system grey
  placeholder_string_ = platform::AttributedString(placeholder_, attributes);
}

bool QVChatTextView::showsPlaceholder() const {
  return string().isEmpty() && !textEdit()->hasFocus() && placeholder_string_.length() > 0;
}

bool QVChatTextView::allowFocus() {
  auto* d = dynamic_cast<QVTextViewWorkDelegate*>(work_delegate_.data());
  if (d != nullptr && !d->textViewBecomeFirstResponder(this).value_or(true)) return false;
  update();
  // Newly typed text takes this format. With text present it is left alone, because QTextEdit
  // would apply the format to a selection.
  if (string().isEmpty()) {
    QTextCharFormat format;
    format.setForeground(QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    format.setFont(QVApplicationConfig::sharedInstance()->chatInputFontOfSize(13));
    textEdit()->setCurrentCharFormat(format);
  }
  return true;
}

void QVChatTextView::drawRect(const Rect& dirty) {
  platform::TextView::drawRect(dirty);
  if (!showsPlaceholder()) return;
  const platform::Size size = frame().size;
  // With a 300 x 60 frame and an inset of 5 x 8 the text starts at (10, 8) and is 285 wide, so it
  // ends 5 before the right edge.
  placeholder_string_.drawInRect(QRectF(inset_.width + kPlaceholderOffset, inset_.height,
                                        size.width - 2 * inset_.width - kPlaceholderOffset, size.height - inset_.height));
}
