// The attendee list's part of the test state file's "controls":
//   "attendeeRows": [{"userID": N, "row": R, "whole": bool, "hover": {"more": R, "camera": R,
//                     "microphone": R}}, …]
// one entry per listed row in the list's order, R the row's screen rectangle {"x", "y", "w", "h"}
// and "whole" whether all of its height shows inside the list's scrolled part (a test hovers and
// clicks only such a row); "hover" (only while the row's hover bar has faded in wholly) holds its
// buttons that show.
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include "app/attendees/rows/qv_contact_view_cell.h"
#include "app/attendees/table/qv_contact_view.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/views/my_state_button.h"

namespace {

QRect toQRect(const platform::Rect& r) {
  return QRect(qRound(r.origin.x), qRound(r.origin.y), qRound(r.size.width), qRound(r.size.height));
}

void putShown(QJsonObject& out, const char* name, const QWidget* button) {
  if (button != nullptr && button->isVisible()) out.insert(QLatin1String(name), QVAttendeeStateFile::screenRect(button));
}

// The hover bar's buttons of the row's cell, when it shows (else an undefined value).
QJsonValue hoverOf(QVTableView* table, qint64 row) {
  auto* cell = qobject_cast<QVContactViewCell*>(table->viewAtColumn(0, row, false));
  if (cell == nullptr || !cell->isVisible() || !cell->isHoverSupperRunning()) return QJsonValue::Undefined;
  QJsonObject buttons;
  putShown(buttons, "more", cell->hoverMoreInfoButton());
  putShown(buttons, "camera", cell->hoverCareamButton());
  putShown(buttons, "microphone", cell->hoverMicphoneButton());
  return buttons;
}

}  // namespace

void QVContactView::attachRowControls() {
  QPointer<QVContactView> self(this);
  // The entry below, as plain numbers: the table's screen place and shown part, each row's user
  // and place, and the buttons of a row whose hover bar shows. The poll then builds no JSON for
  // the rows while none of them moved.
  auto key = [self]() -> QByteArray {
    QByteArray key;
    if (!self || self->table_ == nullptr || !self->table_->isVisible()) return key;
    const qsizetype rowCount = static_cast<qsizetype>(self->show_list_.size());
    key.reserve(8 * (8 + 6 * rowCount));
    const QPoint origin = self->table_->mapToGlobal(QPoint(0, 0));
    QVAttendeeStateFile::addToKey(key, origin.x());
    QVAttendeeStateFile::addToKey(key, origin.y());
    QVAttendeeStateFile::addToKey(key, toQRect(self->table_->visibleRect()));
    for (qint64 row = 0; row < static_cast<qint64>(rowCount); ++row) {
      QVAttendeeStateFile::addToKey(key, qint64(self->show_list_[static_cast<size_t>(row)]->itemUserID));
      QVAttendeeStateFile::addToKey(key, toQRect(self->table_->rectOfRow(row)));
      auto* cell = qobject_cast<QVContactViewCell*>(self->table_->viewAtColumn(0, row, false));
      const bool hover = cell != nullptr && cell->isVisible() && cell->isHoverSupperRunning();
      QVAttendeeStateFile::addToKey(key, hover);
      if (!hover) continue;
      QVAttendeeStateFile::addShownToKey(key, cell->hoverMoreInfoButton());
      QVAttendeeStateFile::addShownToKey(key, cell->hoverCareamButton());
      QVAttendeeStateFile::addShownToKey(key, cell->hoverMicphoneButton());
    }
    return key;
  };
  QVAttendeeStateFile::setControls(QStringLiteral("attendeeRows"), this, std::move(key), [self]() -> QJsonValue {
    QJsonArray rows;
    if (!self || self->table_ == nullptr || !self->table_->isVisible()) return rows;
    const QRect shown = toQRect(self->table_->visibleRect());
    for (qint64 row = 0; row < static_cast<qint64>(self->show_list_.size()); ++row) {
      const QRect place = toQRect(self->table_->rectOfRow(row));
      QJsonObject entry{{QStringLiteral("userID"), qint64(self->show_list_[static_cast<size_t>(row)]->itemUserID)},
                        {QStringLiteral("row"), QVAttendeeStateFile::screenRect(self->table_, place)},
                        {QStringLiteral("whole"), place.top() >= shown.top() && place.bottom() <= shown.bottom()}};
      const QJsonValue hover = hoverOf(self->table_, row);
      if (!hover.isUndefined()) entry.insert(QStringLiteral("hover"), hover);
      rows.append(entry);
    }
    return rows;
  });
}
