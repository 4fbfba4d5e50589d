// The saved pen settings as the drawing side reads them, and the picker's text-tool choices
// reaching an open editor or a text being built.
#include "app/annotation/my_anno_drawing_view.h"
#include "app/annotation/qv_anno_tool_tag.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/drawing/font.h"
#include "app/viewkit/controls/text_views.h"

// Reads saved settings as variants, whole numbers or colours, and brings the picker's text choices
// to the open editor and the annotation being built. Zero serves as "not set" for sizes, so
// callers then fall back to their own default.
QVariant MyAnnoDrawingView::userDefaults(const QString& key) {
  if (key.isEmpty()) return {};
  return QVMeetingCenter::sharedInstance()->userDefaults(key);
}

// Parses the value's text, first as a whole number, then as a decimal cut towards zero: "12" gives
// 12, " 12.7 " gives 12, and a missing or unreadable value gives 0.
int64_t MyAnnoDrawingView::integerUserDefaults(const QString& key) {
  const QVariant value = userDefaults(key);
  bool ok = false;
  const qlonglong n = value.toString().trimmed().toLongLong(&ok);
  if (ok) return n;
  const double d = value.toString().trimmed().toDouble(&ok);
  return ok ? static_cast<int64_t>(d) : 0;
}

// Red sits in the lowest byte, then green, then blue: 255 gives pure red and 0xFF0000 pure blue. A
// missing colour setting reads as 0, which is black.
QColor MyAnnoDrawingView::getRGBColor(uint32_t packed) {
  return QColor(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                static_cast<int>((packed >> 16) & 0xFF));
}

QColor MyAnnoDrawingView::colorUserDefaults(const QString& key) {
  return getRGBColor(static_cast<uint32_t>(integerUserDefaults(key)));
}

namespace {

int64_t selectForTag(const platform::Notification& n) {
  // A missing entry becomes 0 through the empty text.
  return n.object.toMap().value(QStringLiteral("selectForTag")).toString().toLongLong();
}

}  // namespace

void MyAnnoDrawingView::penSelectViewColorItemPressed(const platform::Notification& n) {
  if (selectForTag(n) != kAnnoToolText) return;
  const QColor c = colorUserDefaults(QStringLiteral("save.doc.annoText.textColor"));
  if (annoText) annoText->textColor = c;
  if (!inputView.isNull()) setEditorColor(inputView.data(), c);
}

void MyAnnoDrawingView::penSelectViewMenuItemSelector(const platform::Notification& n) {
  if (selectForTag(n) != kAnnoToolText) return;
  const QString key = QStringLiteral("save.doc.annoText.fontSize");
  // The size is taken from the notification, else from the saved setting, else from fontSize.
  int64_t size = n.object.toMap().value(QStringLiteral("selectTextFontSize")).toString().toLongLong();
  if (size == 0) size = integerUserDefaults(key);
  if (size == 0) size = static_cast<int64_t>(fontSize);
  if (annoText) {
    const auto saved = static_cast<uint8_t>(integerUserDefaults(key));
    annoText->fontSize = saved != 0 ? saved : static_cast<uint8_t>(fontSize);
  }
  // The editor's font is one larger than the chosen size, as when annoTextOnMouseDown opens it: 14
  // is shown at 15.
  if (!inputView.isNull()) setEditorFont(inputView.data(), platform::Font::systemFontOfSize(static_cast<double>(size + 1)));
}
