// The chat panel's views, their creation and their layout.
#include <QtWidgets/QTextEdit>

#include "app/chat/qv_meeting_chat_view.h"
#include "app/shell/qv_application_config.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/windows/base_popover_view.h"

using platform::Color;
using platform::Rect;
using platform::Size;

namespace {

const Color kInk = Color::colorWithDeviceBytes(0x33, 0x33, 0x33);
const Color kEdge = Color::colorWithDeviceBytes(0xD0, 0xD0, 0xD0);
constexpr double kTitleHeight = 56;
constexpr double kToolsHeight = 46;
constexpr double kInputHeight = 100;

// An empty text is measured as one space, so the result is a real width and not zero.
double textWidth(const QString& text, const platform::Font& font) {
  platform::TextAttributes attributes;
  attributes.font = font;
  return platform::sizeWithAttributes(text.isEmpty() ? QStringLiteral(" ") : text, attributes).width();
}

}  // namespace

// The input and the table hold plain pointers to this panel and are child views that can outlive
// this body. Clearing the pointers keeps them from calling into a panel that is half destroyed.
// Either view may be missing if the panel was never set up.
QVMeetingChatView::~QVMeetingChatView() {
  uninstallNotification();
  if (!input_.isNull()) {
    input_->setKeyEventDelegate(nullptr);
    input_->setCanWorkDelegate(nullptr);
  }
  if (!chat_table_.isNull()) {
    chat_table_->setDataSource(nullptr);
    chat_table_->setDelegate(nullptr);
  }
}

// The order matters: the default style first, then the views, then the notifications that may
// touch those views. The two updates come last because they return without effect while the
// switches and the input do not exist.
void QVMeetingChatView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(254, 254, 254));
  setPalette(palette);
  installAllSubviews();
  installNotification();
  // Room for eight menu rows; hidden until the menu shows it.
  select_user_view_ = platform::make<QVChatSelectUserView>(Rect(0, 0, 180, 8 * QVDocSelectMenuCell::cellHeight()));
  select_user_view_->setParent(this);  // kept with the panel; the menu shows it
  select_user_view_->setHidden(true);
  updateChatMessageCheckButtonState();
  updateChatMessageTextInputViewState();
}

void QVMeetingChatView::initVariable() {
  QVView::initVariable();
  YWRichParserEvent::sharedInstance();
  // The style of a message until the user picks another in the style bar, which replaces single
  // values under these same keys. All values are strings, the size too. The colour equals kInk.
  style_ = {{QStringLiteral("weight"), QStringLiteral("normal")},
            {QStringLiteral("fontStyle"), QStringLiteral("normal")},
            {QStringLiteral("color"), QStringLiteral("#333333")},
            {QStringLiteral("size"), QString::number(10)}};
}

// The width of 10 is provisional; layoutChatToolsContainerView sets the real one from the measured
// text.
QVBaseLabel* QVMeetingChatView::makeLabel(const QString& text, const platform::Font& font) {
  QVBaseLabel* label = MyCommonView::stringLabelWithRect(Rect(0, 0, 10, 24), text);
  label->setFont(QVBaseFont::fontWithNSFont(font));
  label->setTextColor(kInk);
  label->setTextAlignment(0);
  return label;
}

void QVMeetingChatView::installAllSubviews() {
  // Guards against a second set of views. The flag has to be set before layoutAllSubviews is
  // called below, as that returns at once while it is unset.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  const double width = frame().size.width;
  // The positions and some heights given to the containers here are provisional: layoutAllSubviews
  // places them at the end of this method and after that on each layout.
  title_container_ = platform::make<QVBaseView>(Rect(0, 0, width, kTitleHeight));
  title_container_->setXRadius(0);
  title_container_->setYRadius(0);
  title_container_->setIsDrawFill(false);
  title_container_->setIsDrawLineBottom(true);
  title_container_->setLineStroke(kEdge);
  addSubview(title_container_);
  label_title_ = MyCommonView::titleLabelWithRect(Rect(30, 15, width - 60, 26), viewTitleString());
  title_container_->addSubview(label_title_);

  text_container_ = platform::make<QVBaseView>(Rect(0, 0, width, kInputHeight));
  addSubview(text_container_);
  tools_container_ = platform::make<QVBaseView>(Rect(0, 0, width, kToolsHeight));
  tools_container_->setIsDrawFill(false);
  tools_container_->setIsDrawLineTop(true);
  tools_container_->setLineStroke(kEdge);
  chat_container_ = platform::make<QVBaseView>(Rect(0, 0, width, 10));
  addSubview(chat_container_);
  addSubview(tools_container_);
  installChatToolsContainerView();
  installChatTableViewAndTextView();
  layoutAllSubviews();
}

QVChatPopupButton* QVMeetingChatView::popupButtonWithRect(const Rect& rect) {
  auto* button = platform::make<QVChatPopupButton>(rect);
  button->cell()->setBordered(false);
  button->setPreferredEdge(3);
  button->setPullsDown(true);
  button->cell()->setArrowPosition(0);
  button->cell()->setAlignment(0);
  return button;
}

// Part of the normal setup in spite of its name. It sets the caption that goes with target id 0
// but does not touch send_target_id_ itself, so the two must be kept in step by whoever changes
// the target.
void QVMeetingChatView::testPopupButtonSelector() {
  if (!target_selector_.isNull()) target_selector_->setMenuItemTitle(QStringLiteral("所有人"));
}

void QVMeetingChatView::installChatToolsContainerView() {
  label_sender_to_ = makeLabel(QStringLiteral("发给"), platform::Font::boldSystemFontOfSize(14));
  tools_container_->addSubview(label_sender_to_);
  target_selector_ = popupButtonWithRect(Rect(0, 0, 160, 25));
  // Half the height of 25, which makes the ends fully round.
  target_selector_->setXRadius(12.5);
  target_selector_->setYRadius(12.5);
  tools_container_->addSubview(target_selector_);
  testPopupButtonSelector();
  check_public_ = MyCommonView::checkButtonWithRect(Rect(0, 0, 24, 25), 1);
  label_public_ = makeLabel(QStringLiteral("允许群聊"), platform::Font::systemFontOfSize(13));
  check_private_ = MyCommonView::checkButtonWithRect(Rect(0, 0, 24, 25), 2);
  label_private_ = makeLabel(QStringLiteral("允许私聊"), platform::Font::systemFontOfSize(13));
  // One action for both switches; the handler compares pointers to know which was clicked. Actions
  // are given by name, so renaming a handler means changing the string too, and the compiler will
  // not point it out.
  for (platform::Button* check : {check_public_.data(), check_private_.data()}) {
    check->setTitle(QString());
    check->setTarget(this);
    check->setAction("checkMessageButtonClicked");
  }
  tools_container_->addSubview(check_public_);
  tools_container_->addSubview(label_public_);
  tools_container_->addSubview(check_private_);
  tools_container_->addSubview(label_private_);
  emoji_button_ = platform::make<QVStateButton>(Rect(0, 0, 22, 22));
  emoji_button_->setIsImageScale(true);
  emoji_button_->setImageNormal(MyCommonView::imageWithName(QStringLiteral("emoji"), QStringLiteral("png")));
  emoji_button_->setImagePress(MyCommonView::imageWithName(QStringLiteral("emojiHover"), QStringLiteral("png")));
  emoji_button_->setImageEnter(MyCommonView::imageWithName(QStringLiteral("emojiHover"), QStringLiteral("png")));
  emoji_button_->setTarget(this);
  emoji_button_->setAction("chatEmojiSelectButtonDidPress");
  tools_container_->addSubview(emoji_button_);
  // The style bar's button: what it sets goes into the style of every message sent after.
  style_button_ = platform::make<QVStateButton>(Rect(0, 0, 22, 22));
  style_button_->setIsImageScale(true);
  style_button_->setImageNormal(MyCommonView::imageWithName(QStringLiteral("wordType_normal"), QStringLiteral("png")));
  style_button_->setTarget(this);
  style_button_->setAction("chatStyleButtonDidPress");
  tools_container_->addSubview(style_button_);
}

void QVMeetingChatView::installChatTableViewAndTextView() {
  chat_scroll_ = MyCommonView::scrollTableViewWithRect(Rect(0, 0, frame().size.width, 10), QString());
  chat_container_->addSubview(chat_scroll_);
  // The table comes ready inside the scroll view. That document view must be a QVTableView, since
  // the result is used right away.
  chat_table_ = qobject_cast<QVTableView*>(chat_scroll_->documentView());
  chat_table_->setBackgroundColor(Color::whiteColor());
  chat_table_->setDataSource(this);
  chat_table_->setDelegate(this);

  input_ = platform::make<QVChatTextView>(Rect(0, 0, frame().size.width, kInputHeight));
  text_container_->addSubview(input_);
  input_->setEditable(true);
  input_->setSelectable(true);
  input_->setDrawsBackground(true);
  input_->setVerticallyResizable(false);
  input_->setHorizontallyResizable(false);
  input_->textEdit()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Pasted text loses its formatting. Emotions are not affected, as insertEmotion puts them in by
  // code.
  input_->textEdit()->setAcceptRichText(false);
  input_->setTextContainerInset(Size(20, 10));
  // Nothing to send yet; textDidChange shows the button with the first character and hides it when
  // the input is empty again.
  input_->chatSendButton()->setHidden(true);
  input_->chatSendButton()->setTarget(this);
  input_->chatSendButton()->setAction("textInputViewChatSendButtonDidPress");
  // Just the family is taken from the configured font, the size is fixed at 13. If no font of that
  // name can be made, the system font steps in.
  const QFont placeholder = QVApplicationConfig::sharedInstance()->chatInputFontOfSize(13);
  const platform::Font named = platform::Font::fontWithName(placeholder.family(), 13);
  input_->setPlaceholderFont(named.isNull() ? platform::Font::systemFontOfSize(13) : named);
  input_->setPlaceholder(QStringLiteral("输入消息..."));
  input_->textEdit()->setFont(platform::Font::systemFontOfSize(13).qfont());
  input_->textEdit()->setTextColor(QColor::fromRgbF(0.2f, 0.2f, 0.2f));
  // Both are plain pointers to the panel, and the destructor has to take them back.
  input_->setKeyEventDelegate(this);
  input_->setCanWorkDelegate(this);
  // Connected after the setup, so the steps above do not run textDidChange. With the panel as
  // context, Qt ends the connection when the panel is destroyed.
  connect(input_->textEdit(), &QTextEdit::textChanged, this, [this] { textDidChange(); });
}

void QVMeetingChatView::setFrame(const Rect& frame) {
  // The old size has to be read before the base class stores the new frame. A mere move keeps the
  // rows; a change of width or height reloads them.
  const Size old = this->frame().size;
  QVView::setFrame(frame);
  if (old.width != frame.size.width || old.height != frame.size.height) reloadData();
}

void QVMeetingChatView::layoutAllSubviews() {
  // A layout can be asked for before the views exist.
  if (!isInit()) return;
  const Size size = frame().size;
  const double w = size.width;
  const double h = size.height;
  // Bottom-up: the panel and its containers are not flipped.
  title_container_->setFrame(Rect(0, h - kTitleHeight, w, kTitleHeight));
  text_container_->setFrame(Rect(0, 0, w, kInputHeight));
  input_->setFrame(Rect(0, 0, w, kInputHeight));
  tools_container_->setFrame(Rect(0, kInputHeight, w, kToolsHeight));
  // The list gets what the three fixed strips leave. In a panel 600 high that is 600 - 202 = 398:
  // input from 0 to 100, tools to 146, list to 544, title to 600.
  const double list = h - (kTitleHeight + kToolsHeight + kInputHeight);
  chat_container_->setFrame(Rect(0, kInputHeight + kToolsHeight, w, list));
  // One unit stays free at the top of the container, below the title. The lower bound keeps the
  // height from going negative in a panel too low for the strips: at 150 the rest is -52 and the
  // scroll view gets 0.
  chat_scroll_->setFrame(Rect(0, 0, w, std::max(0.0, list - 1)));
  layoutChatToolsContainerView();
}

void QVMeetingChatView::layoutChatToolsContainerView() {
  // Needs the tools container's final width, so layoutAllSubviews calls this after placing it.
  const double t = tools_container_->frame().size.width;
  const double s = textWidth(label_sender_to_->text(), platform::Font::boldSystemFontOfSize(14));
  const platform::Font small = platform::Font::systemFontOfSize(13);
  // The wider of the two captions sets one width for both, so that the pairs can share a place in
  // either case.
  const double l = std::max({0.0, textWidth(QStringLiteral("允许群聊"), small), textWidth(QStringLiteral("允许私聊"), small)});
  auto place = [](platform::View* v, const Rect& r) { v->setFrame(r); };
  place(label_sender_to_, Rect(24, 3.5, s + 2, 25));
  // Starts 6 after the caption. With a text 28 wide the caption runs from 24 to 54 and the
  // selector from 60 to 220.
  place(target_selector_, Rect(24 + (s + 2) + 6, 3.5, 160, 25));
  place(emoji_button_, Rect(t - 42, 5, 22, 22));
  place(style_button_, Rect(t - 70, 5, 22, 22));
  // The switches stand left of the style button.
  const double shift = 28;
  // Public and private get identical rectangles, and updateChatMessageCheckButtonState must leave
  // at most one pair visible. With t = 400 and l = 52 the caption starts at 254 and ends at 306,
  // left of the style button at 330; the box takes 230 to 254 and so touches its caption.
  place(label_public_, Rect(t - 66 - shift - l, 4, l, 24));
  place(label_private_, Rect(t - 66 - shift - l, 4, l, 24));
  place(check_public_, Rect(t - 90 - shift - l, 3.5, 24, 25));
  place(check_private_, Rect(t - 90 - shift - l, 3.5, 24, 25));
}
