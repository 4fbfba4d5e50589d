// Participant names from the network through the pinyin conversions and the attendee name
// order: valid UTF-8 out, the reading sets bounded, and the order a strict weak one (a sort
// given anything else may run out of its range).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QUtf8StringView>

#include "app/attendees/pinyin/pinyin_text.h"
#include "app/attendees/pinyin/qv_hanzi_pinyin_table.h"
#include "app/attendees/table/attendee_order.h"
#include "app/meeting/state/pinyin_service.h"
#include "app/meeting/state/qv_user_session.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Strict UTF-8 by Qt's own check: a round trip through QString would also drop a leading byte
// order mark, a valid character, and so stop the run on every name that begins with one.
bool validUtf8(const std::string& text) { return QUtf8StringView(text).isValidUtf8(); }

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 600) return 0;
  QVSetPinyinTable(&QVHanziPinyinTable::shared());
  // Three names of UTF-16 units, split at a zero unit.
  std::vector<QString> names(1);
  for (size_t i = 0; i + 1 < size && names.size() <= 3; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) {
      names.emplace_back();
    } else {
      names.back() += QChar(unit);
    }
  }
  while (names.size() < 3) names.emplace_back();
  names.resize(3);

  std::vector<QVUserSessionPtr> sessions;
  for (const QString& name : names) {
    const std::string utf8 = name.toStdString();
    Check(validUtf8(HanziToPinyin(utf8)));
    Check(validUtf8(UserNamePinyinText(utf8)));
    Check(validUtf8(HanziToPinyinText(utf8)));
    const QVPinyinSets sets = MakeUserNamePinyinSets(name);
    Check(sets.full.size() <= kMaxPinyinSpellings && sets.first.size() <= kMaxPinyinSpellings);
    auto info = std::make_shared<YWUserInfo>();
    info->userName = name;
    QVUserSessionPtr session = QVUserSession::create();
    session->updateSessionUserInfo(info);
    Check(session->charNameList().size() == session->charPinyinList().size());
    sessions.push_back(session);
  }
  const auto cmp = [&](int a, int b) { return sign(attendee_order::compareNames(*sessions[a], *sessions[b])); };
  for (int a = 0; a < 3; ++a) {
    Check(cmp(a, a) == 0);
    for (int b = 0; b < 3; ++b) {
      Check(cmp(a, b) == -cmp(b, a));
      for (int c = 0; c < 3; ++c) {
        if (cmp(a, b) < 0 && cmp(b, c) < 0) Check(cmp(a, c) < 0);
        if (cmp(a, b) == 0 && cmp(b, c) == 0) Check(cmp(a, c) == 0);
      }
    }
  }
  return 0;
}
