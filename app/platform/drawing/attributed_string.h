// Attributed strings and text attributes, as far as the application uses them: a text with
// attribute runs (paragraph alignment, font, foreground colour), its sizes and bounding
// rectangles, and drawing into the current graphics context. Lines go from the rectangle's top
// edge downward and glyphs stand upright in flipped and unflipped contexts alike.
// GUI thread (fonts).
#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>
#include <vector>

#include "app/platform/drawing/color.h"
#include "app/platform/drawing/font.h"

namespace platform {

// NSTextAlignment values.
enum class TextAlignment { kLeft = 0, kRight = 1, kCenter = 2, kJustified = 3, kNatural = 4 };

// Attribute keys, as AppKit names them.
inline constexpr char kParagraphStyleAttributeName[] = "NSParagraphStyle";
inline constexpr char kFontAttributeName[] = "NSFont";
inline constexpr char kForegroundColorAttributeName[] = "NSColor";
inline constexpr char kLinkAttributeName[] = "NSLink";
inline constexpr char kUnderlineStyleAttributeName[] = "NSUnderline";

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::kNatural;
  static ParagraphStyle defaultParagraphStyle() { return ParagraphStyle(); }
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// A text-attribute dictionary: each entry present or not.
struct TextAttributes {
  std::optional<ParagraphStyle> paragraphStyle;
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<QString> link;         // the link's text form; text views make it clickable
  std::optional<int> underlineStyle;   // 1: a single line
  // A picture in the text: the picture file's path; each character of the run is U+FFFC and
  // stands for one picture. Text views show it at attachmentSize points.
  std::optional<QString> attachment;
  // With an attachment: the picture shown for one without a file of its own (a file icon); the
  // attachment's path is then empty.
  std::optional<QImage> attachmentIcon;
  int count() const {
    return int(paragraphStyle.has_value()) + int(font.has_value()) + int(foregroundColor.has_value()) +
           int(link.has_value()) + int(underlineStyle.has_value()) + int(attachment.has_value());
  }
};

// NSStringDrawingOptions bits.
enum StringDrawingOption : unsigned {
  kStringDrawingUsesLineFragmentOrigin = 1u << 0,
  kStringDrawingUsesFontLeading = 1u << 1,
  kStringDrawingTruncatesLastVisibleLine = 1u << 5,
};

class AttributedString {
 public:
  static constexpr QChar kAttachmentCharacter = QChar(0xFFFC);
  static constexpr double kAttachmentSize = 20;  // points, square
  // One attachment character holding the picture at that path.
  static AttributedString attachment(const QString& path);
  // One attachment character with no file, showing that icon.
  static AttributedString attachmentWithIcon(const QImage& icon);

  struct Run {
    int start = 0;
    int length = 0;
    TextAttributes attributes;
  };

  AttributedString() = default;
  AttributedString(const QString& text, const TextAttributes& attributes);
  void append(const AttributedString& other);

  const QString& string() const { return text_; }
  int length() const { return static_cast<int>(text_.size()); }
  const std::vector<Run>& runs() const { return runs_; }
  // The attributes at a position and how far they reach (end of their run).
  TextAttributes attributesAtIndex(int index, int* run_end = nullptr) const;

  // sizeWithAttributes: one line per hard break, unwrapped.
  QSizeF size() const;
  // boundingRectWithSize:options: — with the line-fragment origin the text wraps at the width (0
  // or less: no limit); the font leading counts only with its option.
  QRectF boundingRectWithSize(const QSizeF& size, unsigned options) const;
  // drawInRect: wrapped at the rectangle's width, clipped to it.
  void drawInRect(const QRectF& rect) const;
  // drawWithRect:options: — the truncation option puts "…" on the last line that fits.
  void drawWithRect(const QRectF& rect, unsigned options) const;

 private:
  std::vector<Run> runs_;
  QString text_;
};

// NSString's sizeWithAttributes: and drawInRect:withAttributes:.
QSizeF sizeWithAttributes(const QString& text, const TextAttributes& attributes);

}  // namespace platform
