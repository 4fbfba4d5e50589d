#include "app/chatwidgets/qv_chat_pen_select_view.h"

#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr qint64 kBoldTag = 17;
constexpr qint64 kFontStyleTag = 18;
constexpr double kGap = 2;

// A colour choice: the colour itself, ringed in ink while chosen.
class ColourSwatch : public QVBaseButton {
 public:
  void drawRect(const Rect&) override {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (context == nullptr) return;
    const QColor ink(0x2B, 0x33, 0x40);
    const Rect well(3, 5, frame().size.width - 6, frame().size.height - 10);
    context->fillRect(well, colour);
    context->strokeRect(well, state() == 1 ? ink : QColor(0xC9, 0xD0, 0xDA), state() == 1 ? 2 : 1);
  }
  QColor colour;
};

}  // namespace

const QStringList& QVChatPenSelectView::fontSizes() {
  static const QStringList sizes = {"6", "8", "10", "12", "14", "16", "18", "20", "24", "28", "32", "36"};
  return sizes;
}

const QStringList& QVChatPenSelectView::colours() {
  // Black, red, green, magenta, blue, yellow, orange, brown.
  static const QStringList list = {"#000000", "#FF0000", "#00FF00", "#FF00FF",
                                   "#0000FF", "#FFFF00", "#FF7F00", "#996600"};
  return list;
}

void QVChatPenSelectView::initWithFrame(const Rect& frame) {
  QVBaseView::initWithFrame(frame);
  setXRadius(2);
  setYRadius(2);
  installAllSubviews();
  setIsDrawFill(true);
  setRectFill(Color::colorWithDeviceWhite(246 / 255.0, 1));
  setIsDrawStroke(true);
  setRectStroke(Color::colorWithDeviceWhite(208 / 255.0, 1));
}

QVBaseButton* QVChatPenSelectView::toggle(qint64 tag, const char* image) {
  auto* button = platform::make<QVBaseButton>(Rect(0, 0, 20, 24), this);
  const QVImageDataRef picture = MyCommonView::imageWithName(QString::fromLatin1(image), QStringLiteral("png"));
  button->setImageNormal(picture);
  button->setImageStateOn(picture);
  button->setImagePosition(1);
  button->setTag(tag);
  button->setTarget(this);
  button->setAction("textItemButtonPressed");
  return button;
}

void QVChatPenSelectView::installAllSubviews() {
  if (isInit()) return;
  QVBaseView::installAllSubviews();
  setIsInit(true);
  bold_ = toggle(kBoldTag, "bold_normal");
  italic_ = toggle(kFontStyleTag, "wordType_normal");
  auto* sizes = platform::make<platform::PopUpButton>(Rect(0, 0, 60, 26), this);
  sizes->addItemsWithTitles(fontSizes());
  sizes->selectItemWithTitle(QStringLiteral("10"));
  sizes->setTarget(this);
  sizes->setAction("fontSizeChosen");
  size_ = sizes;
  for (int i = 0; i < colours().size(); ++i) {
    auto* swatch = platform::make<ColourSwatch>(Rect(0, 0, 20, 24), this);
    swatch->colour = QColor(colours().at(i));
    swatch->setTag(i + 1);
    swatch->setTarget(this);
    swatch->setAction("colorItemButtonPressed");
    colour_buttons_.emplace_back(swatch);
  }
  layoutAllSubviews();
}

// Left to right, vertically centred: the two toggles, the size pop-up, the colours.
void QVChatPenSelectView::layoutAllSubviews() {
  if (bold_.isNull()) return;
  const double h = frame().size.height;
  double x = 4;
  std::vector<platform::View*> row = {bold_.data(), italic_.data(), size_.data()};
  for (const QPointer<QVBaseButton>& b : colour_buttons_) row.push_back(b.data());
  for (platform::View* v : row) {
    const platform::Size size = v->frame().size;
    v->setFrame(Rect(x, (h - size.height) * 0.5, size.width, size.height));
    x += size.width + kGap;
  }
}

void QVChatPenSelectView::setStyle(const QVariantMap& style) {
  if (bold_.isNull()) return;
  bold_->setState(style.value(QStringLiteral("weight")).toString() == QLatin1String("bold") ? 1 : 0);
  italic_->setState(style.value(QStringLiteral("fontStyle")).toString() == QLatin1String("italic") ? 1 : 0);
  const QString size = style.value(QStringLiteral("size"), QStringLiteral("10")).toString();
  if (fontSizes().contains(size)) size_->selectItemWithTitle(size);
  const QString colour = style.value(QStringLiteral("color")).toString().toUpper();
  for (int i = 0; i < int(colour_buttons_.size()); ++i) colour_buttons_[size_t(i)]->setState(colours().at(i) == colour ? 1 : 0);
}

void QVChatPenSelectView::tell(const char* key, const QString& value) {
  if (sink_) sink_(QString::fromLatin1(key), value);
}

void QVChatPenSelectView::textItemButtonPressed(const QVariant& sender) {
  auto* button = qobject_cast<QVBaseButton*>(sender.value<QObject*>());
  if (button == nullptr) return;
  button->setState(button->state() == 1 ? 0 : 1);
  if (button->tag() == kBoldTag) tell("weight", button->state() == 1 ? QStringLiteral("bold") : QStringLiteral("normal"));
  if (button->tag() == kFontStyleTag) {
    tell("fontStyle", button->state() == 1 ? QStringLiteral("italic") : QStringLiteral("normal"));
  }
}

void QVChatPenSelectView::colorItemButtonPressed(const QVariant& sender) {
  auto* button = qobject_cast<QVBaseButton*>(sender.value<QObject*>());
  if (button == nullptr || button->tag() < 1 || button->tag() > colours().size()) return;
  for (const QPointer<QVBaseButton>& other : colour_buttons_) other->setState(other == button ? 1 : 0);
  tell("color", colours().at(int(button->tag()) - 1));
}

void QVChatPenSelectView::fontSizeChosen(const QVariant&) {
  const QString size = size_->titleOfSelectedItem();
  if (fontSizes().contains(size)) tell("size", size);
}
