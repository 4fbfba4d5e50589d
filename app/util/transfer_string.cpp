#include "app/util/transfer_string.h"

#include <utility>

namespace {

using Step = std::pair<const char*, const char*>;

// Restoring "&amp;" comes before the numeric entities, so an escaped entity does not come back
// unchanged; the order is part of the chat's mark-up.
constexpr Step kEscape[] = {
    {"&", "&amp;"}, {"<", "&lt;"},    {">", "&gt;"},    {" ", "&nbsp;"}, {"\r\n", "<BR>"}, {"\n", "<BR>"},
    {"\r", "<BR>"}, {"/", "&#47;"}, {"\\", "&#92;"}, {"\"", "&quot;"}, {"'", "&#39;"},
};
constexpr Step kRestore[] = {
    {"<BR>", "\n"}, {"<br>", "\n"}, {"<div>", ""},  {"</div>", ""}, {"<p>", "\n"},  {"&lt;", "<"},   {"&gt;", ">"},
    {"&nbsp;", " "}, {"&amp;", "&"}, {"&#47;", "/"}, {"&#92;", "\\"}, {"&quot;", "\""}, {"&#39;", "'"},
};

template <size_t N>
QString Apply(const QString& text, const Step (&steps)[N]) {
  QString result(text);
  for (const Step& step : steps) result.replace(QLatin1String(step.first), QLatin1String(step.second));
  return result;
}

}  // namespace

QString YWTransferString::getEscapeString(const QString& text) { return Apply(text, kEscape); }

QString YWTransferString::getOriginaString(const QString& text) { return Apply(text, kRestore); }
