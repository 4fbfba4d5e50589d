/*
 * Builds the bar from one static table and keeps two lists over the result: all views for layout,
 * the buttons alone for lookup and selection. A press settles the button states at once and queues
 * its notifications, so listeners learn of a choice without a direct call. The chosen tool is
 * stored nowhere but in the buttons' own states, and both the exclusive selection and the reset
 * read it back from there. The lists hold guarded pointers, since a view can be destroyed while
 * the bar still lists it.
 */
#include "app/annotation/qv_document_toolbar.h"

#include "app/annotation/qv_anno_tool_tag.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/platform/drawing/image.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/resources/image_data_factory.h"

using platform::Rect;

namespace {

struct Item {
  qint64 tag;  // 0: a separator
  // Plain ASCII, read with fromLatin1, while tip holds Chinese text and has to go through
  // fromUtf8.
  const char* strip;
  const char* tip;
};

// In bar order; the text tool (tag 9) is the fourth button.
const Item kItems[] = {
    {0, nullptr, nullptr},
    {kAnnoToolPointer, "btnNoteLaserPointer", "激光笔"},
    {kAnnoToolPen, "btnNotePencil", "记号笔"},
    {kAnnoToolHighlighter, "btnNoteBrush", "荧光笔"},
    {kAnnoToolText, "btnNoteText", "文字"},
    {kAnnoToolLine, "btnNoteLine", "直线"},
    {kAnnoToolRect, "btnNoteBox", "矩形"},
    {0, nullptr, nullptr},
    {kAnnoToolUndo, "btnNoteBack", "撤消"},
    {kAnnoToolEraser, "btnNoteEraser", "擦除一个注释"},
    {kAnnoToolClear, "btnNoteClear", "清除所有注释"},
    {0, nullptr, nullptr},
};

// With 3 separators 1 wide, 9 buttons 28 wide and 11 gaps, 4 + 3 + 252 + 44 gives the 303 of
// kWidth; a change here or in kItems changes that sum.
constexpr double kMargin = 4;
constexpr double kGap = 4;

}  // namespace

void QVDocumentToolbar::initWithFrame(const Rect& frame) {
  platform::View::initWithFrame(frame);
  tool_list_.clear();
  item_list_.clear();
  installAllSubviews();
  installNotification();
}

QVDocumentToolbar::~QVDocumentToolbar() {
  // Goes first, so that no role notification reaches a bar whose lists are already being emptied.
  uninstallNotification();
  tool_list_.clear();
  item_list_.clear();
}

QString QVDocumentToolbar::imageNameWithTag(qint64 tag) {
  for (const Item& item : kItems) {
    // The strip check keeps tag 0 from matching a separator row; 0 and an unknown tag both end in
    // an empty name.
    if (item.tag == tag && item.strip != nullptr) return QString::fromLatin1(item.strip);
  }
  return {};
}

platform::ImageView* QVDocumentToolbar::toolItemSeparator() {
  auto* separator = platform::make<platform::ImageView>(Rect(0, 0, 1, 28));
  separator->setImageScaling(platform::kImageScaleProportionallyDown);
  separator->setImage(platform::Image::imageNamed(QStringLiteral("i.doc.toolbar.sep")));
  return separator;
}

QVBaseButton* QVDocumentToolbar::toolItemButton(qint64 tag) {
  const QString name = imageNameWithTag(tag);
  auto* button = platform::make<QVBaseButton>(Rect(0, 0, 28, 28));
  button->setTag(tag);
  button->setIsMouseEnabled(true);
  // The indexes are fixed: 0 normal, 1 enter, 2 press, 3 disable, 4 on. Without a source the
  // button is still made and still acts, it just gets no images.
  if (QVImageSourceRef source = QVImageDataFactory::sharedInstance().imageSourceWithName(name, QStringLiteral("png"))) {
    button->setImageNormal(source->imageDataWithIndex(0));
    button->setImageEnter(source->imageDataWithIndex(1));
    button->setImagePress(source->imageDataWithIndex(2));
    button->setImageDisable(source->imageDataWithIndex(3));
    button->setImageStateOn(source->imageDataWithIndex(4));
  }
  button->setIsImageScale(true);
  button->setImagePosition(1);
  button->setTarget(this);
  // The action is a name, so renaming the method means changing this string as well.
  button->setAction("toolItemButtonPressed");
  return button;
}

void QVDocumentToolbar::installAllSubviews() {
  if (is_init_) return;
  is_init_ = true;
  // Follows the button rows of kItems, not the tag values, which is why the text button is fourth.
  // A row added or moved there needs the same change here: a tenth button would be written past
  // the end of this array.
  QVBaseButton** named[] = {&toolItemPoint, &toolItemPen,  &toolItemLight,  &toolItemWord, &toolItemLine,
                            &toolItemRect,  &toolItemUndo, &toolItemEraser, &toolItemClean};
  int next = 0;
  for (const Item& item : kItems) {
    platform::View* view = nullptr;
    if (item.tag == 0) {
      view = toolItemSeparator();
    } else {
      QVBaseButton* button = toolItemButton(item.tag);
      *named[next++] = button;
      view = button;
    }
    addSubview(view);
    tool_list_.emplace_back(view);
  }
  // Must come before the tips, which find their buttons through item_list_.
  updateItemButtonList();
  updateItemButtonTips();
  layoutAllSubviews();
}

void QVDocumentToolbar::updateItemButtonList() {
  item_list_.clear();
  for (const QPointer<platform::View>& view : tool_list_) {
    // The cast drops separators, and a destroyed view too, since casting null gives null.
    if (auto* button = qobject_cast<QVBaseButton*>(view.data())) item_list_.emplace_back(button);
  }
}

void QVDocumentToolbar::updateItemButtonTips() {
  for (const Item& item : kItems) {
    if (QVBaseButton* button = itemWithTag(item.tag); button != nullptr && item.tip != nullptr) {
      button->setToolTip(QString::fromUtf8(item.tip));
    }
  }
}

QVBaseButton* QVDocumentToolbar::itemWithTag(qint64 tag) const {
  for (const QPointer<QVBaseButton>& button : item_list_) {
    if (button && button->tag() == tag) return button.data();
  }
  return nullptr;
}

void QVDocumentToolbar::layoutAllSubviews() {
  const double height = bounds().size.height;
  double x = kMargin;
  for (const QPointer<platform::View>& view : tool_list_) {
    if (!view) continue;
    const platform::Size size = view->frame().size;
    // Centres the item: in a bar 36 high, one 28 high gets y = 4.
    view->setFrameOrigin(platform::Point(x, (height - size.height) * 0.5));
    x += size.width + kGap;
  }
}

void QVDocumentToolbar::toolItemButtonPressed(const QVariant& sender) {
  auto* button = qobject_cast<QVBaseButton*>(sender.value<QObject*>());
  if (button == nullptr) return;
  const bool on = button->state() == 1;
  if (YWDocManager::sharedInstance()->documents().isEmpty()) {
    // A refused press leaves the button off even if it was on, which also lets the loop in
    // cleanToolBarSelectItemSelectState end.
    button->setState(0);
    QVMeetingDelegate::sharedInstance()->showMainWindowAlertWarningNew(QString::fromUtf8(kNoDocumentWarning));
    return;
  }
  button->setState(on ? 0 : 1);
  if (button->tag() != kAnnoToolUndo && button->tag() != kAnnoToolClear) cleanOtherSelectStateByNew(button);
  // The block runs later, when the bar or the button may be gone. The tag is copied now, so itemID
  // stays valid while itemView would then be null.
  QPointer<QVBaseButton> item(button);
  QPointer<QVDocumentToolbar> self(this);
  const QString tag = QVStringFromLongLong(button->tag());
  QVDispatchThreadHelp::callInMainThread([item, self, tag] {
    const QVariantMap info{{QStringLiteral("itemID"), tag},
                           {QStringLiteral("itemView"), QVariant::fromValue<QObject*>(item.data())},
                           {QStringLiteral("toolbarView"), QVariant::fromValue<QObject*>(self.data())}};
    QVDispatchThreadHelp* help = QVDispatchThreadHelp::sharedInstance();
    help->postNotificationOnMainThread(QString::fromLatin1(kTouchUpInside), info, {}, false);
    help->postNotificationOnMainThread(QString::fromLatin1(kTouchUpInside2), info, {}, false);
  });
}

void QVDocumentToolbar::cleanOtherSelectStateByNew(QVBaseButton* button) {
  for (const QPointer<QVBaseButton>& other : item_list_) {
    if (!other || other == button || other->tag() == button->tag() || other->state() != 1) continue;
    // Sets the state without sending the action, so a tool switched off this way posts nothing and
    // listeners hear only of the new one.
    other->setState(0);
  }
}

QVBaseButton* QVDocumentToolbar::selectItemByToolBarSelectState() const {
  for (const QPointer<QVBaseButton>& button : item_list_) {
    if (button && button->state() == 1) return button.data();
  }
  return nullptr;
}

// Sending the action instead of just setting the state makes listeners hear of the reset as they
// hear of a click. With the pen on, the first pass turns it off, the next search returns null and
// the loop ends.
void QVDocumentToolbar::cleanToolBarSelectItemSelectState() {
  // Each pass turns one button off through its own action, as a second click would.
  for (QVBaseButton* button = selectItemByToolBarSelectState(); button != nullptr;
       button = selectItemByToolBarSelectState()) {
    if (button->target() != nullptr && !button->action().isEmpty()) {
      button->sendAction(button->action(), button->target());
    } else {
      button->performClick();
    }
    if (button->state() == 1) break;  // an action that did not turn it off: no endless loop
  }
}

void QVDocumentToolbar::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, &QVDocumentToolbar::roleCheck, QString::fromLatin1(QVNotif::broadcastManager_SetRoleLecturer));
  center.addObserver(this, &QVDocumentToolbar::roleCheck, QString::fromLatin1(QVNotif::broadcastManager_CancelRoleLecturer));
}

void QVDocumentToolbar::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVDocumentToolbar::roleCheck(const platform::Notification& n) {
  const int64_t old = QVLongLongValue(n.object.toMap().value(QStringLiteral("oldRoleLecturer")));
  // The notification names the former presenter, so a change between two other users leaves the
  // local selection alone.
  if (old == QVMeetingCenter::sharedInstance()->myUserID()) cleanToolBarSelectItemSelectState();
}
