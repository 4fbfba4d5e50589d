/*
 * Connects the style bar's controls to a style sink in both directions. A press on a toggle, a
 * colour or a size updates the control first and then reports one key and value through tell;
 * setStyle goes the other way, setting the controls from a stored style without calling the sink.
 * Buttons are recognised by their tags, and colours are compared as upper-case "#RRGGBB" text.
 */
#include "app/chatwidgets/qv_chat_pen_select_view.h"

using platform::Rect;

QString QVChatPenSelectView::colourOfTag(qint64 tag) {
  // The bytes are written lowest first: 0xE2904A becomes "#4A90E2". Padding to two digits keeps a
  // zero byte as "00", and the upper case is what setStyle compares against.
  const quint32 v = colorSelectByItemTag(tag).toUInt();  // the low byte is red
  return QStringLiteral("#%1%2%3")
      .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((v >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}

void QVChatPenSelectView::initWithFrame(const Rect& frame) {
  QVPenSelectView::initWithFrame(frame);
  setShowState(2);
  layoutAllSubviews();
}

QVImageSourceRef QVChatPenSelectView::sourceWithName(const QString& name, bool retina) {
  return QVImageSource::sourceWithPathType(QString(), name, QStringLiteral("png"), 0.0, retina);
}

QVBaseButton* QVChatPenSelectView::textItemButton(qint64 tag) {
  auto* button = platform::make<QVBaseButton>(Rect(0, 0, 20, 24));
  const QString name = tag == kBoldTag ? QStringLiteral("bold_normal") : QStringLiteral("wordType_normal");
  const QVImageSourceRef source = sourceWithName(name, true);
  const QVImageDataRef picture = source ? source->imageDataWithIndex(0) : QVImageDataRef();
  // Both states get the same picture, so no separate image marks a toggle that is on.
  button->setImageNormal(picture);
  button->setImageStateOn(picture);
  button->setImagePosition(1);
  button->setTag(tag);
  button->setTarget(this);
  // The action is given by name and has to match the invokable method below; renaming one means
  // renaming both.
  button->setAction("textItemButtonPressed");
  return button;
}

// The two toggles first, then the pen picker's font-size pop-up.
void QVChatPenSelectView::installTextSubviews() {
  for (qint64 tag : {kBoldTag, kFontStyleTag}) {
    QVBaseButton* toggle = textItemButton(tag);
    addSubview(toggle);
    textBtnList().emplace_back(toggle);
    (tag == kBoldTag ? bold_ : font_style_) = toggle;
  }
  QVPenSelectView::installTextSubviews();
}

void QVChatPenSelectView::setStyle(const QVariantMap& style) {
  // The toggles exist only once installTextSubviews has run; a style given earlier is ignored, not
  // kept for later.
  if (bold_.isNull()) return;
  bold_->setState(style.value(QStringLiteral("weight")).toString() == QLatin1String("bold") ? 1 : 0);
  font_style_->setState(style.value(QStringLiteral("fontStyle")).toString() == QLatin1String("italic") ? 1 : 0);
  const QString size = style.value(QStringLiteral("size")).toString();
  // A size missing from the pop-up's list, or no size at all, falls back to "10".
  size_ = fontSizes().contains(size) ? size : QString::fromLatin1(kDefaultSize);
  setPopUpFace(size_);
  const QString colour = style.value(QStringLiteral("color")).toString().toUpper();
  // A colour outside the palette leaves all the colour buttons off.
  for (const QPointer<QVBaseButton>& b : colorBtnList()) b->setState(colourOfTag(b->tag()) == colour ? 1 : 0);
}

void QVChatPenSelectView::tell(const char* key, const QString& value) {
  if (sink_) sink_(QString::fromLatin1(key), value);
}

void QVChatPenSelectView::textItemButtonPressed(const QVariant& sender) {
  auto* button = qobject_cast<QVBaseButton*>(sender.value<QObject*>());
  if (button == nullptr) return;
  button->setState(button->state() == 1 ? 0 : 1);
  const bool on = button->state() == 1;
  if (button->tag() == kBoldTag) tell("weight", on ? QStringLiteral("bold") : QStringLiteral("normal"));
  if (button->tag() == kFontStyleTag) tell("fontStyle", on ? QStringLiteral("italic") : QStringLiteral("normal"));
}

void QVChatPenSelectView::colorItemButtonPressed(const QVariant& sender) {
  auto* button = qobject_cast<QVBaseButton*>(sender.value<QObject*>());
  // Accepts only the button registered under its own tag, so another sender cannot report a
  // colour.
  if (button == nullptr || colorItemWithItemID(button->tag()) != button) return;
  button->setState(1);
  cleanOtherColorSelectStateByNew(button);
  tell("color", colourOfTag(button->tag()));
}

void QVChatPenSelectView::menuItemCommonSelector(platform::MenuItem* item) {
  if (item == nullptr) return;
  // A tag of 12 gives "12"; an item with tag 0 is read by its title instead. Either must be a
  // listed size, or nothing changes.
  const QString size = item->tag() != 0 ? QString::number(item->tag()) : item->title();
  if (!fontSizes().contains(size)) return;
  size_ = size;
  setPopUpFace(size);
  tell("size", size);
}
