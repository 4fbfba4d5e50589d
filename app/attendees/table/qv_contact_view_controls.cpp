// The attendee list's part of the test state file's "controls":
//   "attendeeRows": [{"userID": N, "row": R, "whole": bool}, …]
// one entry per listed row in the list's order, R the row's screen rectangle {"x", "y", "w", "h"}
// and "whole" whether all of its height shows inside the list's scrolled part (a test hovers and
// clicks only such a row).
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include "app/attendees/table/qv_contact_view.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/viewkit/controls/qv_table_view.h"

namespace {

QRect toQRect(const platform::Rect& r) {
  return QRect(qRound(r.origin.x), qRound(r.origin.y), qRound(r.size.width), qRound(r.size.height));
}

}  // namespace

void QVContactView::attachRowControls() {
  QPointer<QVContactView> self(this);
  QVAttendeeStateFile::setControls(QStringLiteral("attendeeRows"), this, [self]() -> QJsonValue {
    QJsonArray rows;
    if (!self || self->table_ == nullptr || !self->table_->isVisible()) return rows;
    const QRect shown = toQRect(self->table_->visibleRect());
    for (qint64 row = 0; row < static_cast<qint64>(self->show_list_.size()); ++row) {
      const QRect place = toQRect(self->table_->rectOfRow(row));
      rows.append(QJsonObject{{QStringLiteral("userID"), qint64(self->show_list_[static_cast<size_t>(row)]->itemUserID)},
                              {QStringLiteral("row"), QVAttendeeStateFile::screenRect(self->table_, place)},
                              {QStringLiteral("whole"), place.top() >= shown.top() && place.bottom() <= shown.bottom()}});
    }
    return rows;
  });
}
