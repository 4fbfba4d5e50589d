// Received chat mark-up on arbitrary input: the parse gives at most the bounded number of runs,
// each a text, a line break or a picture of the emotion table (never anything fetched), and the
// styled text of those runs holds a picture exactly where a run names one.
#include <cstddef>
#include <cstdint>

#include <QtGui/QGuiApplication>

#include "app/chat/qv_meeting_chat_view.h"
#include "app/chatmodel/yw_rich_parser_event.h"
#include "fuzz/app_fuzz_home.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Fonts need an application; the offscreen platform shows nothing.
void ensureApplication() {
  static QGuiApplication* app = [] {
    app_fuzz::useOwnHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "chat_markup_fuzz";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(YWRichParserEvent::kMaxMarkupBytes)) return 0;  // the coordinator cuts longer ones
  ensureApplication();
  const QString markup = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  YWRichParserEvent* parser = YWRichParserEvent::sharedInstance();
  const QVariantList runs = parser->getChatParserRichText(markup);
  const QVariantList styles = parser->getChatContentStyle(markup);
  Check(runs.size() <= YWRichParserEvent::kMaxRuns);
  Check(styles.size() <= YWRichParserEvent::kMaxRuns);
  int pictures = 0;
  for (const QVariant& run : runs) {
    Check(run.typeId() == QMetaType::QString);
    if (parser->isImageFile(run.toString())) ++pictures;
  }
  const platform::AttributedString text = QVMeetingChatView::styledTextOfRuns(runs, &styles);
  int attachments = 0;
  for (const platform::AttributedString::Run& run : text.runs()) {
    if (run.attributes.attachment.has_value()) attachments += run.length;
  }
  Check(attachments == pictures);
  return 0;
}
