// The meeting of the attendee list benchmarks: 1,000 participants with names the pinyin table
// reads, in the shared meeting state, and a QAbstractTableModel of the same names for the
// QTableView peer. Main thread only. Header only.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <memory>

#include "app/attendees/pinyin/qv_hanzi_pinyin_table.h"
#include "app/meeting/state/pinyin_service.h"
#include "app/meeting/state/qv_meeting_center.h"

namespace attendee_bench {

// Builds one list of names twice, as sessions in the process-wide meeting centre and as rows of a
// plain Qt model, so both sides of a comparison hold the same text. Participant id n has the name
// in model row n - 1. Anything added during a run stays until dropParticipant or dropLast takes it
// out, so callers pair them to keep the list's length steady.
constexpr int kParticipants = 1000;

// Two or three common characters and a number: names the table has readings for.
inline QString nameOf(int i) {
  static const QString surnames = QStringLiteral("张王李赵刘陈杨黄周吴徐孙马朱胡郭何林罗高");
  static const QString given = QStringLiteral("明华长伟芳娜敏静丽强磊军洋勇艳杰涛超");
  // The name depends on i alone, which must not be negative. For i = 100: surname 100 % 20 = 0,
  // given 14 % 18 = 14 and 33 % 18 = 15, number 100 % 97 = 3, so 张艳杰3.
  return QString(surnames[i % surnames.size()]) + given[(i / 7) % given.size()] + given[(i / 3) % given.size()] +
         QString::number(i % 97);
}

inline void addParticipant(int64_t id, const QString& name, uint32_t status) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  auto info = std::make_shared<YWUserInfo>();
  info->userID = id;
  info->userName = name;
  info->role = id == 1 ? 1 : 0;
  info->status = status;
  info->userType = 11;
  center->insertOrUpdateUserSessionByInfo(info);
  // The session and the active list are separate records; dropParticipant has to undo both.
  center->activeUserList().insert(QVMeetingCenter::stringForLongLong(id), QVMeetingCenter::stringForLongLong(id));
}

inline void dropParticipant(int64_t id) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  center->activeUserList().remove(QVMeetingCenter::stringForLongLong(id));
  center->removeUserSessionByID(id);
}

inline void fillMeeting() {
  static bool filled = false;
  // The centre outlives a single benchmark, so later calls return at once.
  if (filled) return;
  filled = true;
  QVSetPinyinTable(&QVHanziPinyinTable::shared());
  QVMeetingCenter::sharedInstance()->setMyUserID(1);
  for (int i = 0; i < kParticipants; ++i) addParticipant(1 + i, nameOf(i), 0x5);
}

class NamesModel : public QAbstractTableModel {
 public:
  NamesModel() {
    for (int i = 0; i < kParticipants; ++i) names_ << nameOf(i);
  }
  int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(names_.size()); }
  int columnCount(const QModelIndex& = {}) const override { return 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // A row without a recorded state gives an empty string.
    return index.column() == 0 ? QVariant(names_.at(index.row())) : QVariant(states_.value(index.row()));
  }
  void append(const QString& name) {
    // Qt needs the new row's index announced before the list grows: with 1,000 names, first and
    // last are both 1000.
    beginInsertRows({}, rowCount(), rowCount());
    names_ << name;
    endInsertRows();
  }
  void change(int row) {
    states_.insert(row, QStringLiteral("open"));
    emit dataChanged(index(row, 1), index(row, 1));
  }
  void dropLast() {
    // Needs at least one row, or the announced index would be -1.
    beginRemoveRows({}, rowCount() - 1, rowCount() - 1);
    names_.removeLast();
    endRemoveRows();
  }

 private:
  QStringList names_;
  QHash<int, QString> states_;
};

}  // namespace attendee_bench
