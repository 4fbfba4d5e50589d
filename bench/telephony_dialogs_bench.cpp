// The telephone-number validation of the call panels beside one precompiled alternation of all
// its patterns: 100,000 numbers of every form (mobiles, landlines with and without extensions,
// international and service numbers, and refused texts), validated one after the other.
#include <benchmark/benchmark.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include "app/phonenumbers/qv_call_number_utility.h"

namespace {

QStringList numbers() {
  const QStringList forms = {QStringLiteral("1390000%1"),     QStringLiteral("01390000%1"),
                             QStringLiteral("010-1234%1"),    QStringLiteral("0571-888%1-12"),
                             QStringLiteral("0086123456%1"),  QStringLiteral("9500%1"),
                             QStringLiteral("139-0000-%1"),   QStringLiteral("+86139%1"),
                             QStringLiteral("%1"),            QStringLiteral("00123456789012345678901%1")};
  QStringList out;
  for (int i = 0; out.size() < 100000; ++i) {
    out << forms[i % forms.size()].arg(i % 10000, 4, 10, QLatin1Char('0'));
  }
  return out;
}

void BM_ValidateCallNumber(benchmark::State& state) {
  const QStringList all = numbers();
  for (auto _ : state) {
    int accepted = 0;
    for (const QString& n : all) accepted += QVCallNumberUtility::validateCallNumber(n) ? 1 : 0;
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(BM_ValidateCallNumber)->Unit(benchmark::kMillisecond);

// The peer: every pattern as one alternation, compiled and optimised once.
void BM_OneAlternation(benchmark::State& state) {
  const QStringList all = numbers();
  const QString prefix = QRegularExpression::escape(QVCallNumberUtility::servicePrefix());
  QRegularExpression re(QRegularExpression::anchoredPattern(
      QStringLiteral("(?:") + prefix + QStringLiteral("\\d{6})|(?:0?1(3[0-9]|4[0-9]|5[0-9]|7[0-9]|8[0-9])\\d{8})"
                                                     "|(?:0(10|2[0-5789]|\\d{3})[-]?\\d{7,8})"
                                                     "|(?:0\\d\\d\\d?\\d?[-]?\\d{6,20})|(?:0\\d\\d\\d?\\d?[-]?\\d+[-]\\d+)"
                                                     "|(?:00\\d{1,4}\\d{6,20})")));
  re.optimize();
  for (auto _ : state) {
    int accepted = 0;
    for (const QString& n : all) accepted += !n.isEmpty() && re.match(n).hasMatch() ? 1 : 0;
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(BM_OneAlternation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
