// The attendee list beside Qt's and ICU's own facilities, offscreen (./bench.sh):
//   - 1,000 participants, one arrival and one state change applied and the table drawn, beside a
//     QTableView over a QAbstractTableModel taking the same row and change;
//   - a search by pinyin initials over 1,000 participants, beside a QSortFilterProxyModel
//     fixed-string filter over the same names and spellings, finding the same rows;
//   - HanziToPinyin over 10,000 names, beside ICU's Han-Latin transliterator.
#include <benchmark/benchmark.h>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QtCore/QAbstractTableModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

#include <memory>
#include <string>
#include <vector>

#include "app/attendees/pinyin/qv_hanzi_pinyin_table.h"
#include "app/attendees/table/qv_contact_view.h"
#include "app/meeting/state/pinyin_service.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "bench/attendee_bench_meeting.h"

namespace {

using namespace attendee_bench;

constexpr int kNames = 10000;

QImage draw(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

void BM_JoinAndChange_Ours(benchmark::State& state) {
  fillMeeting();
  std::unique_ptr<QVContactView> table(platform::make<QVContactView>(platform::Rect(0, 0, 320, 600)));
  table->reloadContactUserListIfNeeded(true);
  int64_t next = 100000;
  for (auto _ : state) {
    addParticipant(next, nameOf(static_cast<int>(next)), 0x1);
    table->reloadContactUserListIfNeeded(true);  // the arrival: rebuilt and re-sorted
    QVMeetingCenter::sharedInstance()->getUserSessionByID(next)->userInfo()->status = 0x5;
    table->reloadData();  // the state change: the rows refreshed
    benchmark::DoNotOptimize(draw(table.get()));
    state.PauseTiming();
    dropParticipant(next++);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_JoinAndChange_Ours)->Unit(benchmark::kMillisecond);

void BM_JoinAndChange_Peer(benchmark::State& state) {
  NamesModel model;
  QTableView view;
  view.resize(320, 600);
  view.verticalHeader()->setDefaultSectionSize(38);
  view.setModel(&model);
  int next = 100000;
  for (auto _ : state) {
    model.append(nameOf(next++));
    model.change(model.rowCount() - 1);
    benchmark::DoNotOptimize(draw(&view));
    state.PauseTiming();
    model.dropLast();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_JoinAndChange_Peer)->Unit(benchmark::kMillisecond);

// Both sides search the same two keys in turn, so each pass filters anew, over the same text:
// a name's pinyin spellings (full and initials) and the name itself. The peer holds that text in
// one cell per row, one spelling a line, so its substring scan finds the rows ours finds.
const QString kSearchKeys[] = {QStringLiteral("zm"), QStringLiteral("wc")};

std::vector<QVUserSessionPtr> benchSessions() {
  fillMeeting();
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  std::vector<QVUserSessionPtr> sessions;
  for (int i = 0; i < kParticipants; ++i) sessions.push_back(center->getUserSessionByID(1 + i));
  return sessions;
}

int oursHits(const std::vector<QVUserSessionPtr>& sessions, const QString& key) {
  int hits = 0;
  for (const QVUserSessionPtr& s : sessions) hits += s->isUserNameHitWithKey(key) ? 1 : 0;
  return hits;
}

void BM_SearchByInitials_Ours(benchmark::State& state) {
  const std::vector<QVUserSessionPtr> sessions = benchSessions();
  int flip = 0;
  for (auto _ : state) benchmark::DoNotOptimize(oursHits(sessions, kSearchKeys[flip++ % 2]));
  state.counters["hits_first_key"] = oursHits(sessions, kSearchKeys[0]);
  state.counters["hits_second_key"] = oursHits(sessions, kSearchKeys[1]);
}
BENCHMARK(BM_SearchByInitials_Ours)->Unit(benchmark::kMicrosecond);

void BM_SearchByInitials_Peer(benchmark::State& state) {
  const std::vector<QVUserSessionPtr> sessions = benchSessions();
  QStandardItemModel model;
  for (const QVUserSessionPtr& s : sessions) {
    const QStringList spellings = s->pinyinFullList() + s->pinyinFirstList() + QStringList{s->userName()};
    model.appendRow(new QStandardItem(spellings.join(QLatin1Char('\n'))));
  }
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&model);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  int flip = 0;
  for (auto _ : state) {
    proxy.setFilterFixedString(kSearchKeys[flip++ % 2]);
    benchmark::DoNotOptimize(proxy.rowCount());
  }
  for (int k = 0; k < 2; ++k) {
    proxy.setFilterFixedString(kSearchKeys[k]);
    state.counters[k == 0 ? "hits_first_key" : "hits_second_key"] = proxy.rowCount();
    if (proxy.rowCount() != oursHits(sessions, kSearchKeys[k]))
      return state.SkipWithError("the filter's rows are not the search's hits: not the same work");
  }
}
BENCHMARK(BM_SearchByInitials_Peer)->Unit(benchmark::kMicrosecond);

const std::vector<std::string>& names10k() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kNames; ++i) out.push_back(nameOf(i).toStdString());
    return out;
  }();
  return names;
}

void BM_HanziToPinyin_Ours(benchmark::State& state) {
  QVSetPinyinTable(&QVHanziPinyinTable::shared());
  for (auto _ : state)
    for (const std::string& name : names10k()) benchmark::DoNotOptimize(HanziToPinyin(name));
}
BENCHMARK(BM_HanziToPinyin_Ours)->Unit(benchmark::kMillisecond);

void BM_HanziToPinyin_Peer(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> latin(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no Han-Latin transliterator");
    return;
  }
  for (auto _ : state)
    for (const std::string& name : names10k()) {
      icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
      latin->transliterate(text);
      benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_HanziToPinyin_Peer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
