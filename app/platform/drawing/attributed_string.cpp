/*
 * Lays out attributed text with QTextLayout, then measures it or paints it into the current
 * GraphicsContext. Measuring and drawing both go through layOut, which on the application's thread
 * keeps finished layouts in a cache keyed by what shapes them, and elsewhere builds a new one per
 * call. Alignment and truncation are applied while painting, so they are not part of a cached
 * layout. The runs of an AttributedString carry the attributes, and positions in them index the
 * string's UTF-16 units.
 */
#include "app/platform/drawing/attributed_string.h"

#include <QtCore/QCache>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/platform/drawing/graphics_context.h"

namespace platform {
namespace {

// Layout, cache key and truncation all take their font from here, so a run without a font, or with
// a null one, is treated alike in the three.
Font fontOf(const TextAttributes& attributes) {
  if (attributes.font.has_value() && !attributes.font->isNull()) {
    return *attributes.font;
  }
  return Font::systemFontOfSize(12.0);  // AppKit's default text font size
}

// QTextLayout handles a single paragraph and breaks inside it at U+2028. Each character is
// replaced by exactly one other, so run positions and line starts stay valid for the original
// string.
QString withLineSeparators(QString text) {
  for (QChar& c : text) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2029)) {
      c = QChar::LineSeparator;
    }
  }
  return text;
}


// One laid-out paragraph set: the layout and the sum of its line heights.
struct Layout {
  std::unique_ptr<QTextLayout> layout;
  double width = 0;
  double height = 0;
};

Layout layOutAnew(const AttributedString& text, double width, bool leading) {
  Layout result;
  const TextAttributes first = text.attributesAtIndex(0);
  // The first run's font is the layout's base font; the format ranges below set the font run by
  // run.
  result.layout = std::make_unique<QTextLayout>(withLineSeparators(text.string()), fontOf(first).qfont());
  QList<QTextLayout::FormatRange> formats;
  for (const AttributedString::Run& run : text.runs()) {
    QTextLayout::FormatRange range;
    range.start = run.start;
    range.length = run.length;
    range.format.setFont(fontOf(run.attributes).qfont());
    if (run.attributes.foregroundColor.has_value()) {
      range.format.setForeground(run.attributes.foregroundColor->toQColor());
    }
    formats.append(range);
  }
  result.layout->setFormats(formats);
  QTextOption option;
  option.setWrapMode(width > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
  result.layout->setTextOption(option);
  result.layout->beginLayout();
  for (QTextLine line = result.layout->createLine(); line.isValid(); line = result.layout->createLine()) {
    // An unwrapped line still needs a width before it lays anything out.
    line.setLineWidth(width > 0 ? width : 1.0e7);
    // This has to come before height() is read, since the leading counts in the line's height only
    // once it is included.
    line.setLeadingIncluded(leading);
    line.setPosition(QPointF(0, result.height));
    result.height += line.height();
    // The natural width is what the text really takes up; the line's set width would report 1.0e7
    // for unwrapped text.
    result.width = std::max(result.width, line.naturalTextWidth());
  }
  result.layout->endLayout();
  return result;
}

// What a layout depends on: the text, each run's reach, font and colour, the width and leading.
struct LayoutKey {
  struct Span {
    int start = 0;
    int length = 0;
    QFont font;
    std::optional<QColor> color;
    bool operator==(const Span&) const = default;
  };
  QString text;
  std::vector<Span> spans;
  double width = 0;
  bool leading = false;
  bool operator==(const LayoutKey&) const = default;
};

LayoutKey keyOf(const AttributedString& text, double width, bool leading) {
  LayoutKey key{text.string(), {}, width, leading};
  key.spans.reserve(text.runs().size());
  for (const AttributedString::Run& run : text.runs()) {
    const std::optional<Color>& color = run.attributes.foregroundColor;
    // The font is stored after the fallback, so a run without a font and one that names the
    // default font make equal keys.
    key.spans.push_back({run.start, run.length, fontOf(run.attributes).qfont(),
                         color.has_value() ? std::optional<QColor>(color->toQColor()) : std::nullopt});
  }
  return key;
}

// The spans are left out of the hash. Equal keys still hash alike, and texts differing just in
// font or colour share a hash value and are told apart by operator==.
size_t qHash(const LayoutKey& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.width, key.leading); }

// The same labels are measured and drawn at every paint while a list scrolls: their layouts are
// kept, the most recently used first. Main thread only (QTextLayout is not shared across
// threads); emptied as the application ends, while its fonts still exist.
using LayoutCache = QCache<LayoutKey, std::shared_ptr<const Layout>>;

// Null without an application object or on another thread; layOut then works without the cache.
LayoutCache* mainThreadLayouts() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  static LayoutCache* const cache = [] {
    qAddPostRoutine([] { cache->clear(); });
    return new LayoutCache(512);  // kept for the process: a layout may be asked for after the routine
  }();
  return cache;
}

// The caller gets its own shared pointer, so a layout stays alive while it is drawn even if the
// cache drops it meanwhile.
std::shared_ptr<const Layout> layOut(const AttributedString& text, double width, bool leading) {
  LayoutCache* cache = mainThreadLayouts();
  if (cache == nullptr) return std::make_shared<const Layout>(layOutAnew(text, width, leading));
  const LayoutKey key = keyOf(text, width, leading);
  if (const std::shared_ptr<const Layout>* kept = cache->object(key)) return *kept;
  auto laid = std::make_shared<const Layout>(layOutAnew(text, width, leading));
  // The cache owns this heap-allocated pointer and deletes it on eviction. With the default cost
  // of 1 per entry it holds up to 512 layouts.
  cache->insert(key, new std::shared_ptr<const Layout>(laid));
  return laid;
}

// The first character's paragraph style decides for the whole text.
TextAlignment alignmentOf(const AttributedString& text) {
  const TextAttributes first = text.attributesAtIndex(0);
  return first.paragraphStyle.has_value() ? first.paragraphStyle->alignment : TextAlignment::kNatural;
}

// The painter's save and restore nest inside beginRectSpace and endRectSpace, so the loop leaves
// by break and not by return, which would skip both closing calls.
void draw(const AttributedString& text, const QRectF& rect, bool truncate_last) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || text.length() == 0) {
    return;
  }
  const std::shared_ptr<const Layout> laid = layOut(text, rect.width(), true);
  const QRectF box = context->beginRectSpace(rect);
  QPainter* painter = &context->painter();
  painter->save();
  painter->setClipRect(box, Qt::IntersectClip);
  const TextAttributes first = text.attributesAtIndex(0);
  // The pen colours text whose format has no foreground, and the shortened line below.
  painter->setPen(first.foregroundColor.has_value() ? first.foregroundColor->toQColor() : QColor(Qt::black));
  const TextAlignment alignment = alignmentOf(text);
  for (int i = 0; i < laid->layout->lineCount(); ++i) {
    QTextLine line = laid->layout->lineAt(i);
    const bool last_visible = i + 1 < laid->layout->lineCount() && line.y() + 2 * line.height() > rect.height();
    double offset = 0;
    const double spare = rect.width() - line.naturalTextWidth();
    if (alignment == TextAlignment::kRight) {
      offset = std::max(0.0, spare);
    } else if (alignment == TextAlignment::kCenter) {
      offset = std::max(0.0, spare / 2);
    }
    if (truncate_last && last_visible) {
      const Font font = fontOf(first);
      // Takes everything from this line's start to the end of the text, so that there is something
      // to cut and the ellipsis appears.
      const QString rest = text.string().mid(line.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' '));
      const QString cut = QFontMetricsF(font.qfont()).elidedText(rest, Qt::ElideRight, rect.width());
      painter->setFont(font.qfont());
      // drawText expects the baseline, hence the line's y and ascent. QTextLine::draw below adds
      // the line's own position itself and gets just the box's origin.
      painter->drawText(QPointF(box.x() + offset, box.y() + line.y() + line.ascent()), cut);
      break;
    }
    line.draw(painter, QPointF(box.x() + offset, box.y()));
    // The line that crosses the bottom edge is still drawn, and the clip cuts it; the ones after
    // it are skipped.
    if (line.y() + line.height() > rect.height()) {
      break;
    }
  }
  painter->restore();
  context->endRectSpace();
}

}  // namespace

// Empty text gets no run, so its attributes are dropped.
AttributedString::AttributedString(const QString& text, const TextAttributes& attributes) : text_(text) {
  if (!text.isEmpty()) {
    runs_.push_back(Run{0, static_cast<int>(text.size()), attributes});
  }
}

void AttributedString::append(const AttributedString& other) {
  // Taken before the text grows: appending "de" to "abc" moves the new run's start from 0 to 3.
  const int offset = length();
  text_ += other.text_;
  for (Run run : other.runs_) {
    run.start += offset;
    runs_.push_back(run);
  }
}

TextAttributes AttributedString::attributesAtIndex(int index, int* run_end) const {
  for (const Run& run : runs_) {
    if (index >= run.start && index < run.start + run.length) {
      if (run_end != nullptr) *run_end = run.start + run.length;
      return run.attributes;
    }
  }
  // Outside the text the attributes are empty and the reach is the text's length.
  if (run_end != nullptr) *run_end = length();
  return TextAttributes();
}

QSizeF AttributedString::size() const {
  if (text_.isEmpty()) {
    return QSizeF(0, 0);
  }
  const std::shared_ptr<const Layout> laid = layOut(*this, 0, true);
  return QSizeF(laid->width, laid->height);
}

// Just the width of `size` is used; the height does not limit the result.
QRectF AttributedString::boundingRectWithSize(const QSizeF& size, unsigned options) const {
  if (text_.isEmpty()) {
    return QRectF();
  }
  const bool leading = (options & kStringDrawingUsesFontLeading) != 0;
  if ((options & kStringDrawingUsesLineFragmentOrigin) == 0) {
    // Without the line-fragment origin the text is one line, whatever its breaks.
    QString single = text_;
    single.replace(QLatin1Char('\n'), QLatin1Char(' '));
    AttributedString one(single, attributesAtIndex(0));
    const std::shared_ptr<const Layout> laid = layOut(one, 0, leading);
    return QRectF(0, 0, laid->width, laid->height);
  }
  const std::shared_ptr<const Layout> laid = layOut(*this, size.width(), leading);
  return QRectF(0, 0, laid->width, laid->height);
}

void AttributedString::drawInRect(const QRectF& rect) const { draw(*this, rect, false); }

// Only the truncation bit is read here. Wrapping at the rectangle's width and the font leading
// apply whatever the options say.
void AttributedString::drawWithRect(const QRectF& rect, unsigned options) const {
  draw(*this, rect, (options & kStringDrawingTruncatesLastVisibleLine) != 0);
}

QSizeF sizeWithAttributes(const QString& text, const TextAttributes& attributes) {
  return AttributedString(text, attributes).size();
}

AttributedString AttributedString::attachment(const QString& path) {
  TextAttributes attributes;
  attributes.attachment = path;
  return AttributedString(QString(kAttachmentCharacter), attributes);
}

AttributedString AttributedString::attachmentWithIcon(const QImage& icon) {
  TextAttributes attributes;
  // An empty path is set rather than left out, so attachment.has_value() holds and count()
  // includes the picture.
  attributes.attachment = QString();
  attributes.attachmentIcon = icon;
  return AttributedString(QString(kAttachmentCharacter), attributes);
}

}  // namespace platform
