/*
 * Builds the tool strip, lights the choices stored for a tool, and turns each press into a stored
 * default and a queued notification. Tags tie the parts together: a tag gives the value to draw
 * and store, and a stored value gives back the tag of the button to light. The press handlers pick
 * their key from select_for_tag_, while updatePenSelectShowStateWithTag uses the tag it is passed,
 * so the owner has to keep the two in step. Subviews are held weakly, and a new show state is seen
 * only after the next layoutAllSubviews.
 */
#include "app/chatwidgets/qv_pen_select_view.h"

#include <QtGui/QCursor>

#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/pop_up_button.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr double kGap = 2;
const QColor kInk(0x2B, 0x33, 0x40);
const QColor kLine(0xC9, 0xD0, 0xDA);

// The line sizes and colours as the defaults hold them.
const QStringList& lineValues() {
  // Position gives the tag, so the order must stay: index 1 is tag 102. Lookups compare text, so a
  // default of "3.0" matches no entry.
  static const QStringList values = {"1", "3", "6"};  // tags 101, 102, 103
  return values;
}
const QStringList& colourValues() {
  static const QStringList values = {"0", "255", "65280", "16711935", "16711680", "65535", "32767", "26265"};
  return values;  // tags 1 to 8; the low byte is red
}

// For example "32767" is 0x7FFF: red 255, green 127, blue 0, an orange. Text that is not a number
// converts to 0 and so gives black.
QColor colourOfValue(const QString& value) {
  const quint32 v = value.toUInt();
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// A line-size choice: a dot of that width, ringed in ink while chosen.
class LineSizeButton : public QVBaseButton {
 public:
  void drawRect(const Rect&) override {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (context == nullptr) return;
    const double w = frame().size.width, h = frame().size.height;
    if (state() == 1) context->strokeRect(Rect(1, 3, w - 2, h - 6), kInk, 1.5);
    // The values 1, 3 and 6 give dots 3.2, 5.6 and 9.2 across, which stay inside the 20 by 24
    // button.
    const double d = 2 + 1.2 * lineSelectValue();
    QPainter& painter = context->painter();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawEllipse(QRectF((w - d) / 2, (h - d) / 2, d, d));
  }
  double lineSelectValue() const { return QVPenSelectView::lineSelectByItemTag(tag()).toDouble(); }
};

// A colour choice: the colour itself, ringed in ink while chosen.
class ColourSwatch : public QVBaseButton {
 public:
  void drawRect(const Rect&) override {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (context == nullptr) return;
    const Rect well(3, 5, frame().size.width - 6, frame().size.height - 10);
    context->fillRect(well, colourOfValue(QVPenSelectView::colorSelectByItemTag(tag())));
    context->strokeRect(well, state() == 1 ? kInk : kLine, state() == 1 ? 2 : 1);
  }
};

// The action is a Q_INVOKABLE method's name as text, so renaming a handler means changing the
// string too; the compiler will not notice a mismatch.
QVBaseButton* choiceButton(QVBaseButton* button, qint64 tag, QObject* target, const char* action) {
  button->setTag(tag);
  button->setImagePosition(1);
  button->setTarget(target);
  button->setAction(action);
  return button;
}

// Makes the list act as a radio group. The chosen button must not be null, since its tag is read;
// it is left as it is, so the caller turns it on itself. Buttons that are already off are not set
// again.
void turnOffOthers(const std::vector<QPointer<QVBaseButton>>& list, QVBaseButton* chosen) {
  for (const QPointer<QVBaseButton>& b : list) {
    if (b.isNull() || b == chosen || b->tag() == chosen->tag() || b->state() != 1) continue;
    b->setState(0);
  }
}

}  // namespace

const QStringList& QVPenSelectView::fontSizes() {
  static const QStringList sizes = {"6", "8", "10", "12", "14", "16", "18", "20", "24", "28", "32", "36"};
  return sizes;
}

// The observer goes first, so that no pop-up notification reaches a view that is being taken
// apart. The lists hold weak pointers, so clearing them deletes no subview.
QVPenSelectView::~QVPenSelectView() {
  uninstallNotification();
  line_btn_list_.clear();
  text_btn_list_.clear();
  color_btn_list_.clear();
  separ_img_list_.clear();
}

// The order matters: the base call sets the frame whose height the layout centres on, and the
// lists are emptied before the install fills them. Clearing them afterwards would leave buttons on
// screen that neither the layout nor the tag lookups could reach.
void QVPenSelectView::initWithFrame(const Rect& frame) {
  QVBaseView::initWithFrame(frame);
  setXRadius(2);
  setYRadius(2);
  initAllVariable();
  installAllSubviews();
  installNotification();
  setIsDrawFill(true);
  setRectFill(Color::colorWithDeviceWhite(246 / 255.0, 1));
  setIsDrawStroke(true);
  setRectStroke(Color::colorWithDeviceWhite(208 / 255.0, 1));
}

void QVPenSelectView::initAllVariable() {
  line_btn_list_.clear();
  text_btn_list_.clear();
  color_btn_list_.clear();
  separ_img_list_.clear();
}

void QVPenSelectView::installAllSubviews() {
  // A second call must not add a second set of buttons. Layout comes last because it places only
  // what the lists already hold.
  if (isInit()) return;
  QVBaseView::installAllSubviews();
  setIsInit(true);
  platform::ImageView* separator = toolItemSeparator();
  addSubview(separator);
  separ_img_list_.emplace_back(separator);
  installLineSubviews();
  installTextSubviews();
  installColorSubviews();
  layoutAllSubviews();
}

platform::ImageView* QVPenSelectView::toolItemSeparator() {
  auto* separator = platform::make<platform::ImageView>(Rect(0, 0, 1, 24));
  separator->setImage(platform::Image::imageNamed(QStringLiteral("i.doc.toolbar.sep")));
  separator->setImageScaling(platform::kImageScaleProportionallyDown);
  return separator;
}

QVBaseButton* QVPenSelectView::lineItemButton(qint64 tag) {
  return choiceButton(platform::make<LineSizeButton>(Rect(0, 0, 20, 24)), tag, this, "lineItemButtonPressed");
}

QVBaseButton* QVPenSelectView::colorItemButton(qint64 tag) {
  return choiceButton(platform::make<ColourSwatch>(Rect(0, 0, 20, 24)), tag, this, "colorItemButtonPressed");
}

void QVPenSelectView::installLineSubviews() {
  for (qint64 tag = 101; tag <= 103; ++tag) {
    QVBaseButton* button = lineItemButton(tag);
    addSubview(button);
    line_btn_list_.emplace_back(button);
  }
}

void QVPenSelectView::installTextSubviews() {
  QVPopUpButton* pop_up = MyCommonView::popupButtonWithRect(Rect(0, 0, 60, 26));
  addSubview(pop_up);
  text_btn_list_.emplace_back(pop_up);
  // This must be set before testPopupButtonSelector, which returns at once while the pointer is
  // null and would leave the pop-up without a face.
  text_pop_up_ = pop_up;
  pop_up->setTarget(this);
  pop_up->setAction("fontSizeItemChosen");
  testPopupButtonSelector();
}

void QVPenSelectView::installColorSubviews() {
  for (qint64 tag = 1; tag <= 8; ++tag) {
    QVBaseButton* button = colorItemButton(tag);
    addSubview(button);
    color_btn_list_.emplace_back(button);
  }
}

// Left to right from x = 4, centred vertically: the front group, the separator, the colours.
void QVPenSelectView::layoutAllSubviews() {
  QVBaseView::layoutAllSubviews();
  const double h = bounds().size.height;
  // Both front groups are hidden first and only the chosen one is shown again, so switching states
  // leaves nothing behind. A state other than 0, 1 or 2 shows neither, and the separator then
  // starts at x = 4.
  for (const QPointer<QVBaseButton>& b : line_btn_list_) if (b) b->setHidden(true);
  for (const QPointer<platform::View>& v : text_btn_list_) if (v) v->setHidden(true);
  std::vector<platform::View*> front;
  if (show_state_ == 0) {
    for (const QPointer<QVBaseButton>& b : line_btn_list_) if (b) front.push_back(b.data());
  } else if (show_state_ == 1 || show_state_ == 2) {
    for (const QPointer<platform::View>& v : text_btn_list_) if (v) front.push_back(v.data());
  }
  // With line sizes, the buttons stand at 4, 26 and 48, the separator at 70 and the colours from
  // 73; the last colour ends at 247, leaving 4 of kWidth's 251. In state 1 the 60 wide pop-up
  // stands at 6, and its extra gaps bring the separator to 70 again; in state 2 the separator is
  // at 66.
  double x = 4.0;
  const auto place = [&x, h](platform::View* v) {
    const platform::Size size = v->frame().size;
    v->setFrame(Rect(x, (h - size.height) * 0.5, size.width, size.height));
    x += size.width + kGap;
  };
  for (platform::View* v : front) {
    if (show_state_ == 1) x += kGap;
    v->setHidden(false);
    place(v);
    if (show_state_ == 1) x += kGap;
  }
  for (const QPointer<platform::ImageView>& s : separ_img_list_) if (s) place(s.data());
  for (const QPointer<QVBaseButton>& b : color_btn_list_) if (b) place(b.data());
}

QVBaseButton* QVPenSelectView::lineItemWithItemID(qint64 tag) const {
  for (const QPointer<QVBaseButton>& b : line_btn_list_) if (b && b->tag() == tag) return b.data();
  return nullptr;
}

QVBaseButton* QVPenSelectView::colorItemWithItemID(qint64 tag) const {
  for (const QPointer<QVBaseButton>& b : color_btn_list_) if (b && b->tag() == tag) return b.data();
  return nullptr;
}

QString QVPenSelectView::lineSelectByItemTag(qint64 tag) {
  return tag >= 101 && tag <= 103 ? lineValues().at(int(tag - 101)) : QStringLiteral("1");
}

// The inverse of lineSelectByItemTag: "3" is index 1, so tag 102, which gives "3" again. A value
// outside the list, such as "5", falls back to tag 101 without changing what is stored.
qint64 QVPenSelectView::lineSelectItemByValue(const QString& value) {
  const qsizetype i = lineValues().indexOf(value);
  return i < 0 ? 101 : 101 + i;
}

QString QVPenSelectView::colorSelectByItemTag(qint64 tag) {
  return tag >= 1 && tag <= 8 ? colourValues().at(int(tag - 1)) : QStringLiteral("0");
}

qint64 QVPenSelectView::colorSelectItemByValue(const QString& value) {
  const qsizetype i = colourValues().indexOf(value);
  return i < 0 ? 1 : 1 + i;
}

// An empty key means that the tool has no line size; the press handler takes it as the sign to
// store and announce nothing.
QString QVPenSelectView::lineUserDefaultKeyByAnnoTag(qint64 toolTag) {
  switch (toolTag) {
    case 2: return QStringLiteral("save.doc.annoPen.lineSize");
    case 3: return QStringLiteral("save.doc.annoBrush.lineSize");
    case 4: return QStringLiteral("save.doc.annoLine.lineSize");
    case 5: return QStringLiteral("save.doc.annoRect.lineSize");
    default: return QString();
  }
}

QString QVPenSelectView::colorUserDefaultKeyByAnnoTag(qint64 toolTag) {
  switch (toolTag) {
    case 2: return QStringLiteral("save.doc.annoPen.lineColor");
    case 3: return QStringLiteral("save.doc.annoBrush.lineColor");
    case 4: return QStringLiteral("save.doc.annoLine.lineColor");
    case 5: return QStringLiteral("save.doc.annoRect.lineColor");
    case 9: return QStringLiteral("save.doc.annoText.textColor");
    default: return QString();
  }
}

void QVPenSelectView::cleanOtherLineSelectStateByNew(QVBaseButton* button) { turnOffOthers(line_btn_list_, button); }
void QVPenSelectView::cleanOtherColorSelectStateByNew(QVBaseButton* button) { turnOffOthers(color_btn_list_, button); }

// Works from toolTag alone and leaves select_for_tag_ and show_state_ untouched, so presses still
// store under the tag last given to setSelectForTag. A tool outside 2 to 5 and 9 changes nothing,
// and the buttons keep their earlier states.
void QVPenSelectView::updatePenSelectShowStateWithTag(qint64 toolTag) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const auto turnOn = [this, center](const QString& key, const QString& fallback, bool line) {
    // The fallback has to be in place before the read. With nothing stored for tool 3, "6" is
    // written and read back, and button 103 is lit.
    center->checkDefaults(key, fallback);
    const QString stored = center->userDefaults(key).toString();
    QVBaseButton* b = line ? lineItemWithItemID(lineSelectItemByValue(stored)) : colorItemWithItemID(colorSelectItemByValue(stored));
    if (b == nullptr) return;
    line ? cleanOtherLineSelectStateByNew(b) : cleanOtherColorSelectStateByNew(b);
    b->setState(1);
  };
  if (toolTag >= 2 && toolTag <= 5) {
    turnOn(lineUserDefaultKeyByAnnoTag(toolTag), toolTag == 3 ? QStringLiteral("6") : QStringLiteral("3"), true);
    turnOn(colorUserDefaultKeyByAnnoTag(toolTag), QStringLiteral("0"), false);
  } else if (toolTag == 9) {
    center->checkDefaults(saveAnnoTextFontSizeKey(), QStringLiteral("12"));
    turnOn(colorUserDefaultKeyByAnnoTag(9), QStringLiteral("0"), false);
  }
}

// The dictionary is filled at the time of the press, so selectForTag names the tool then current
// even if it changes before delivery. Tags and states travel as text. A null fontSize leaves its
// entry out, which is how the button handlers call it.
void QVPenSelectView::postLater(const char* name, QObject* sender, qint64 senderTag, qint64 senderState,
                                const QString& fontSize) {
  QVariantMap info{{QStringLiteral("itemSender"), QVariant::fromValue(sender)},
                   {QStringLiteral("itemTag"), QString::number(senderTag)},
                   {QStringLiteral("itemState"), QString::number(senderState)},
                   {QStringLiteral("selectForTag"), QString::number(select_for_tag_)}};
  if (!fontSize.isNull()) info.insert(QStringLiteral("selectTextFontSize"), fontSize);
  QPointer<QVPenSelectView> self(this);
  const QString notification = QString::fromLatin1(name);
  // The view is added only when the block runs, after the check that it still exists; if it is
  // gone, nothing is posted.
  QVDispatchThreadHelp::callInMainThread([self, info, notification]() mutable {
    if (self.isNull()) return;
    info.insert(QStringLiteral("itemView"), QVariant::fromValue<QObject*>(self.data()));
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(notification, info, {}, false);
  });
}

void QVPenSelectView::lineItemButtonPressed(const QVariant& sender) {
  auto* button = qobject_cast<QVBaseButton*>(sender.value<QObject*>());
  if (button == nullptr) return;
  // Set on every press, so pressing the lit button again keeps it lit.
  button->setState(1);
  cleanOtherLineSelectStateByNew(button);
  const QString key = lineUserDefaultKeyByAnnoTag(select_for_tag_);
  // With tool 9 a line press lights its button but goes no further, as only tools 2 to 5 have a
  // line key.
  if (key.isEmpty()) return;
  QVMeetingCenter::sharedInstance()->resetDefaults(key, lineSelectByItemTag(button->tag()));
  postLater(kLineItemNotification, button, button->tag(), button->state(), QString());
}

void QVPenSelectView::colorItemButtonPressed(const QVariant& sender) {
  auto* button = qobject_cast<QVBaseButton*>(sender.value<QObject*>());
  if (button == nullptr) return;
  button->setState(1);
  cleanOtherColorSelectStateByNew(button);
  const QString key = colorUserDefaultKeyByAnnoTag(select_for_tag_);
  if (key.isEmpty()) return;
  // Stored before the notification is queued, so a receiver can already read the new value. Colour
  // tag 3 under tool 9 writes "65280" to the text colour key.
  QVMeetingCenter::sharedInstance()->resetDefaults(key, colorSelectByItemTag(button->tag()));
  postLater(kColorItemNotification, button, button->tag(), button->state(), QString());
}

// Reading has a side effect: when nothing is stored, "12" is written as well as returned, so
// callers do not get an empty size.
QString QVPenSelectView::saveAnnoTextFontSize() {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  const QString stored = defaults.objectForKey(saveAnnoTextFontSizeKey()).toString();
  if (!stored.isEmpty()) return stored;
  defaults.setObject(QStringLiteral("12"), saveAnnoTextFontSizeKey());
  defaults.synchronize();
  return QStringLiteral("12");
}

void QVPenSelectView::firstCleanSaveAnnoTextFontSize() {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.removeObjectForKey(saveAnnoTextFontSizeKey());
  defaults.synchronize();
}

// Replaces the whole menu with one item, so menu items obtained earlier must not be used
// afterwards. The full list comes back when the pop-up is about to open.
void QVPenSelectView::setPopUpFace(const QString& size) {
  if (text_pop_up_.isNull()) return;
  text_pop_up_->removeAllItems();
  text_pop_up_->addItemWithTitle(size);
  text_pop_up_->selectItemAtIndex(0);
}

void QVPenSelectView::testPopupButtonSelector() {
  if (text_pop_up_.isNull()) return;
  text_pop_up_->setPullsDown(true);
  setPopUpFace(currentFontSize());
}

// The pop-up's menu, made again before each opening: the twelve sizes, the present one on.
platform::Menu* QVPenSelectView::menuFontSizeWithUserRole(qint64) {
  if (text_pop_up_.isNull()) return nullptr;
  const QString present = currentFontSize();
  text_pop_up_->removeAllItems();
  for (const QString& size : fontSizes()) {
    text_pop_up_->addItemWithTitle(size);
    platform::MenuItem* item = text_pop_up_->lastItem();
    // The size doubles as the tag, so menuItemCommonSelector can rebuild "18" from 18 without
    // relying on the title.
    item->setTag(size.toLongLong());
    item->setState(size == present ? 1 : 0);
  }
  text_pop_up_->selectItemWithTitle(present);
  text_pop_up_->menu()->setMinimumWidth(text_pop_up_->frame().size.width);
  return text_pop_up_->menu();
}

void QVPenSelectView::popUpButtonWillPopUp(const platform::Notification& notification) {
  // The observer is registered by name without a sender, so other pop-ups' notifications may
  // arrive here too. The null test is needed because a missing sender would equal a missing
  // pop-up.
  if (notification.object.value<QObject*>() != text_pop_up_.data() || text_pop_up_.isNull()) return;
  menuFontSizeWithUserRole(0);
}

void QVPenSelectView::fontSizeItemChosen(const QVariant&) {
  if (!text_pop_up_.isNull()) menuItemCommonSelector(text_pop_up_->selectedItem());
}

void QVPenSelectView::menuItemCommonSelector(platform::MenuItem* item) {
  if (item == nullptr) return;
  const QString size = item->tag() != 0 ? QString::number(item->tag()) : item->title();
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(size, saveAnnoTextFontSizeKey());
  defaults.synchronize();
  // Copied now because setPopUpFace removes the menu's items, this one among them; the item must
  // not be touched after that call.
  const qint64 tag = item->tag(), state = item->state();
  setPopUpFace(size);
  postLater(kMenuItemNotification, nullptr, tag, state, size);
}

void QVPenSelectView::installNotification() {
  platform::NotificationCenter::defaultCenter().addObserver(
      this, &QVPenSelectView::popUpButtonWillPopUp, QString::fromLatin1(platform::kPopUpButtonWillPopUpNotification));
}

void QVPenSelectView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVPenSelectView::updateTrackingAreas() {
  // The area keeps the bounds it was made with, so it is replaced on each update; the old one is
  // removed first so that the two do not both report.
  if (tracking_area_) removeTrackingArea(tracking_area_);
  tracking_area_ = std::make_shared<platform::TrackingArea>(
      bounds(),
      platform::kTrackingMouseEnteredAndExited | platform::kTrackingMouseMoved | platform::kTrackingActiveInKeyWindow,
      this);
  addTrackingArea(tracking_area_);
}

void QVPenSelectView::resetCursorRects() { addCursorRect(visibleRect(), QCursor(Qt::ArrowCursor)); }

void QVPenSelectView::mouseEntered(const platform::Event*) { invalidateCursorRects(); }

void QVPenSelectView::mouseMoved(const platform::Event*) { fixMousePointEnter(); }

void QVPenSelectView::fixMousePointEnter() {
  if (window() != nullptr && !isHidden() && hitMouseInView()) resetCursorRects();
}

// Asks for the pointer's present position rather than an event's, and converts it from screen to
// window to view; the null view stands for window coordinates. Only the visible part counts as a
// hit.
bool QVPenSelectView::hitMouseInView() const {
  if (window() == nullptr || isHidden()) return false;
  const platform::Point inWindow = window()->convertPointFromScreen(platform::Event::mouseLocation());
  return platform::pointInRect(convertPointFromView(inWindow, nullptr), visibleRect());
}

// An exit reported while the pointer is still over the picker is not one.
void QVPenSelectView::mouseExited(const platform::Event*) {
  if (window() == nullptr || isHidden() || hitMouseInView()) return;
  QPointer<QVPenSelectView> self(this);
  QVDispatchThreadHelp::callInMainThread([self] {
    if (self.isNull()) return;
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        QString::fromLatin1(kMouseExitedNotification),
        QVariantMap{{QStringLiteral("itemView"), QVariant::fromValue<QObject*>(self.data())}}, {}, false);
  });
}
