/*
 * Publishes the visible tool bar items to the state file as JSON, with a cheap byte key beside it.
 * attach registers two callbacks under one name: the first builds the key with keyOf, the second
 * the full array with itemsOf. Both walk the top items and then the bottom items with the same
 * visibility filter. The two must stay in step: a field added to the array but not to the key
 * could change without the key showing it.
 */
#include "app/toolbar/qv_left_tool_bar_controls.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/toolbar/qv_left_tool_bar_info.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/qv_left_tool_bar_view.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

namespace {

// A tag without a name here comes out as its decimal text, so the phone tag gives "3".
QString itemName(int64_t tag) {
  switch (tag) {
    case QVLeftToolBarItemTagAudio: return QStringLiteral("audio");
    case QVLeftToolBarItemTagVideo: return QStringLiteral("video");
    case QVLeftToolBarItemTagShare: return QStringLiteral("share");
    case QVLeftToolBarItemTagChat: return QStringLiteral("chat");
    case QVLeftToolBarItemTagHandUp: return QStringLiteral("handUp");
    case QVLeftToolBarItemTagMore: return QStringLiteral("more");
    case QVLeftToolBarItemTagNetState: return QStringLiteral("netState");
    default: return QString::number(tag);
  }
}

QJsonValue shownRect(const QWidget* widget) {
  // A hidden widget gives null instead of a rectangle. startAnimation hides the main button, so
  // "button" is null while the wheel turns.
  if (widget == nullptr || !widget->isVisible()) return QJsonValue::Null;
  return QVAttendeeStateFile::screenRect(widget);
}

// The message standing whole at the item: shown, fully faded in and not yet fading out.
QString standingMessage(const QVLeftToolBarItemView& item) {
  const QVDismissPopoverController* shown = item.popoverController();
  if (shown == nullptr || shown->isCallClosed()) return {};
  const QVDismissPopoverView* view = shown->dismissView();
  if (view == nullptr || view->isRemoved() || view->alphaValue() < 1.0 || view->presentationAlpha()) return {};
  return view->text();
}

// An item with no standing message gets a JSON null, so a reader need not tell an empty text from
// a missing one.
QJsonArray itemsOf(const QVLeftToolBarView& bar) {
  QJsonArray out;
  for (const QList<QVLeftToolBarItemView*>* items : {&bar.topItems(), &bar.bottomItems()}) {
    for (const QVLeftToolBarItemView* item : *items) {
      if (item == nullptr || !item->isVisible()) continue;
      const QString message = standingMessage(*item);
      out.append(QJsonObject{{QStringLiteral("item"), itemName(item->itemTag())},
                             {QStringLiteral("state"), qint64(item->itemState())},
                             {QStringLiteral("button"), shownRect(item->leftBaseButton())},
                             {QStringLiteral("triangle"), shownRect(item->rightBaseButton())},
                             {QStringLiteral("wheel"), item->isProgressAnimation()},
                             {QStringLiteral("message"), message.isEmpty() ? QJsonValue() : QJsonValue(message)}});
    }
  }
  return out;
}

// What itemsOf answers, as plain numbers: the poll builds no JSON while no item changed.
QByteArray keyOf(const QVLeftToolBarView& bar) {
  QByteArray key;
  for (const QList<QVLeftToolBarItemView*>* items : {&bar.topItems(), &bar.bottomItems()}) {
    for (const QVLeftToolBarItemView* item : *items) {
      if (item == nullptr || !item->isVisible()) continue;
      QVAttendeeStateFile::addToKey(key, item->itemTag());
      QVAttendeeStateFile::addToKey(key, item->itemState());
      QVAttendeeStateFile::addShownToKey(key, item->leftBaseButton());
      QVAttendeeStateFile::addShownToKey(key, item->rightBaseButton());
      QVAttendeeStateFile::addToKey(key, item->isProgressAnimation());
      key += standingMessage(*item).toUtf8();
      // The zero byte closes the text, so one item's message cannot run into the numbers of the
      // next item.
      key += '\0';
    }
  }
  return key;
}

}  // namespace

namespace toolbar_controls {

void attach(QVLeftToolBarView* bar) {
  // Both callbacks hold a weak pointer. Once the bar is destroyed they answer an empty key and an
  // empty array instead of reaching into freed memory.
  QPointer<QVLeftToolBarView> watched(bar);
  QVAttendeeStateFile::setControls(
      QStringLiteral("toolBar"), bar, [watched] { return watched ? keyOf(*watched) : QByteArray(); },
      [watched]() -> QJsonValue { return watched ? QJsonValue(itemsOf(*watched)) : QJsonValue(QJsonArray()); });
}

}  // namespace toolbar_controls
