/*
 * Turns received chat mark-up into a flat list of runs, and maps emotion names, mark-up paths and
 * picture files onto each other. The constructor loads two property lists and the folder listing
 * from the bundle, then builds reverse maps from path and file back to name. A parse builds a
 * libxml tree, finds the first span under the body and walks its direct children; a picture's tag
 * is written back to HTML, its emotion path cut out and looked up in the reverse map. Reading the
 * style list follows the same route to the span but needs no tables. A missing bundle leaves the
 * tables empty, so pictures drop out while text and breaks still come through.
 */
#include "app/chatmodel/yw_rich_parser_event.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parser.h>

#include <memory>
#include <mutex>

#include "app/platform/drawing/resource_bundle.h"
#include "app/records/yw_chat_message_info.h"
#include "app/util/property_list.h"
#include "app/util/transfer_string.h"

namespace {

// Lets the unique_ptr release the whole tree on each return path. Nodes found in the tree belong
// to it and must not be used after the Doc has gone.
struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

Doc parse(const QString& markup) {
  // A null Doc is a normal result: body and firstElement pass null on, and the callers end with an
  // empty list.
  if (markup.isEmpty()) return nullptr;
  const QByteArray bytes = markup.toUtf8();
  // The encoding is named, so a charset stated in the message does not decide how the bytes are
  // read. The options forbid network access and keep libxml from printing a complaint for each
  // malformed message.
  return Doc(htmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                            HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
}

bool named(const xmlNode* node, const char* name) {
  return node->name != nullptr && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The first element of that name below the node, depth first in document order; iterative, so
// deep nesting costs no stack.
xmlNode* firstElement(xmlNode* root, const char* name) {
  if (root == nullptr) return nullptr;
  xmlNode* node = root->children;
  while (node != nullptr) {
    if (node->type == XML_ELEMENT_NODE && named(node, name)) return node;
    // Only elements are entered, so the children of a DTD node at document level are not searched.
    if (node->children != nullptr && node->type == XML_ELEMENT_NODE) {
      node = node->children;
      continue;
    }
    // At the last sibling, climb until an ancestor has a next one. In a tree where a div holding
    // only b is followed by a span, the walk goes from b up to the div and on to the span.
    // Reaching the root again means the search is over; without that test it would run on into the
    // root's own siblings.
    while (node != nullptr && node->next == nullptr) {
      node = node->parent;
      if (node == root) return nullptr;
    }
    if (node != nullptr) node = node->next;
  }
  return nullptr;
}

// The cast relies on xmlDoc starting with the same fields as xmlNode, up to the children, parent
// and sibling links. libxml's HTML parser supplies a missing body element, so a bare span fragment
// is found here too.
xmlNode* body(xmlDoc* doc) { return doc != nullptr ? firstElement(reinterpret_cast<xmlNode*>(doc), "body") : nullptr; }

QString fromXml(const xmlChar* text) { return text != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(); }

// A text node's HTML text: "&", "<" and ">" as entities, everything else as itself.
QString textHtml(const xmlNode* node) {
  QString text = fromXml(node->content);
  // The ampersand has to go first. Replaced last, it would also hit the entities just written and
  // turn "<" into "&amp;lt;".
  text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  return text;
}

QString nodeHtml(xmlDoc* doc, xmlNode* node) {
  xmlBuffer* buffer = xmlBufferCreate();
  if (buffer == nullptr) return QString();
  htmlNodeDump(buffer, doc, node);
  // fromXml copies the characters, so the buffer can be freed before returning.
  QString html = fromXml(xmlBufferContent(buffer));
  xmlBufferFree(buffer);
  return html;
}

// "<br>" alone, as its HTML text would read.
bool isBareBreak(const xmlNode* node) {
  return named(node, "br") && node->properties == nullptr && node->children == nullptr;
}

// The text of "emotion.*(gif|png)" (no line break inside, any letter case): from the first
// "emotion" to the last "gif" or "png" of its line; a scan, so it stays linear.
QString emotionSpan(const QString& html) {
  qsizetype from = 0;
  while (true) {
    const qsizetype start = html.indexOf(QLatin1String("emotion"), from, Qt::CaseInsensitive);
    if (start < 0) return QString();
    qsizetype line_end = html.indexOf(QLatin1Char('\n'), start);
    if (line_end < 0) line_end = html.size();
    // For src="emotion/01.png" the slice begins after the 7 letters of "emotion", and "png" is
    // found at 4 in "/01.png". The result is 7 + 4 + 3 = 14 characters: "emotion/01.png". Taking
    // the last ending of the line means that a later "png" in another attribute lengthens the
    // result, which then matches no table path.
    const QStringView line = QStringView(html).mid(start + 7, line_end - start - 7);
    const qsizetype gif = line.lastIndexOf(QLatin1String("gif"), -1, Qt::CaseInsensitive);
    const qsizetype png = line.lastIndexOf(QLatin1String("png"), -1, Qt::CaseInsensitive);
    const qsizetype end = std::max(gif, png);
    if (end >= 0) return html.mid(start, 7 + end + 3);
    from = line_end + 1;  // any later "emotion" of this line has no ending either
  }
}

QString bundleFolder() {
  // A bundle is a folder, which the main bundle's file lookup does not answer.
  const QString path = platform::ResourceBundle::mainBundle().resourcePath() + QStringLiteral("/emotion.bundle");
  return QFileInfo(path).isDir() ? path : QString();
}

// A missing folder or an unreadable list gives an empty map, which callers treat like a table
// without the wanted name.
QVariantMap readTable(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return {};
  return QVPropertyList::dictionaryWithContentsOfFile(folder + QLatin1Char('/') + name + QStringLiteral(".plist"))
      .value_or(QVariantMap());
}

}  // namespace

// These strings are also the keys looked up in both property lists, so a changed spelling here
// loses its picture unless the lists change too. The order decides the order of emojiArray.
const QStringList& YWRichParserEvent::emotionNames() {
  static const QStringList names = {
      QStringLiteral("亲亲"),   QStringLiteral("弱爆"),   QStringLiteral("色"),     QStringLiteral("偷笑"),
      QStringLiteral("嘘"),     QStringLiteral("晕"),     QStringLiteral("惊讶"),   QStringLiteral("抠鼻"),
      QStringLiteral("可怜"),   QStringLiteral("流泪"),   QStringLiteral("敲打"),   QStringLiteral("强悍"),
      QStringLiteral("闭嘴"),   QStringLiteral("奋斗"),   QStringLiteral("尴尬"),   QStringLiteral("鼓掌"),
      QStringLiteral("害羞"),   QStringLiteral("惊恐"),   QStringLiteral("太快了"), QStringLiteral("太慢了"),
      QStringLiteral("赞同"),   QStringLiteral("反对"),   QStringLiteral("鼓掌1"),  QStringLiteral("值得思考"),
      QStringLiteral("流汗"),   QStringLiteral("疑问"),   QStringLiteral("鄙视"),   QStringLiteral("鲜花"),
      QStringLiteral("凋谢"),   QStringLiteral("礼物"),   QStringLiteral("你好"),   QStringLiteral("再见"),
      QStringLiteral("高兴"),   QStringLiteral("伤心"),   QStringLiteral("愤怒"),   QStringLiteral("无聊"),
  };
  return names;
}

YWRichParserEvent* YWRichParserEvent::sharedInstance() {
  static std::once_flag once;
  static YWRichParserEvent* shared = nullptr;  // lives for the process
  // Threads that arrive during the first call wait until the tables are filled. xmlInitParser runs
  // before the instance is handed out, since libxml's global set-up should be finished before
  // threads parse with it.
  std::call_once(once, [] {
    xmlInitParser();
    shared = new YWRichParserEvent();
  });
  return shared;
}

YWRichParserEvent::YWRichParserEvent() { initAllVariable(); }

// Clears before filling, so it can be called again to reload. It changes the tables in place
// without a lock and must not run while another thread is using the same instance.
void YWRichParserEvent::initAllVariable() {
  bundle_path_ = bundleFolder();
  emoji_paths_ = readTable(bundle_path_, QStringLiteral("emotionPath"));
  emoji_images_ = readTable(bundle_path_, QStringLiteral("emotionImage"));
  emoji_array_.clear();
  bundle_files_.clear();
  name_for_path_.clear();
  name_for_image_.clear();
  if (!bundle_path_.isEmpty()) {
    const QStringList files = QDir(bundle_path_).entryList(QDir::Files);
    bundle_files_ = QSet<QString>(files.begin(), files.end());
  }
  for (const QString& name : emotionNames()) {
    QVariantMap entry;
    const QString file = emoji_images_.value(name).toString();
    // A name without a picture still adds an empty map, which keeps positions in the array equal
    // to positions in emotionNames.
    if (emoji_images_.contains(name)) entry.insert(name, file);
    emoji_array_.append(entry);
    const QString path = emoji_paths_.value(name).toString();
    // If two names share a path, the earlier one in picker order keeps it; the file map below
    // follows the same rule.
    if (!path.isEmpty() && !name_for_path_.contains(path)) name_for_path_.insert(path, name);
    if (!file.isEmpty() && !name_for_image_.contains(file)) name_for_image_.insert(file, name);
  }
}

QVariantList YWRichParserEvent::getChatParserRichText(const QString& markup) const { return parseRuns(markup, true); }

// Reads the direct children of the first span only; later spans and text inside nested elements
// are left out. For "a<BR>b&amp;c" the children are a text, a break and a text, giving "a", a line
// feed and "b&c" when decoding.
QVariantList YWRichParserEvent::parseRuns(const QString& markup, bool decode) const {
  QVariantList runs;
  const Doc doc = parse(markup);
  xmlNode* span = firstElement(body(doc.get()), "span");
  if (span == nullptr) return runs;
  for (xmlNode* child = span->children; child != nullptr && runs.size() < kMaxRuns; child = child->next) {
    if (child->type == XML_TEXT_NODE) {
      // libxml has already decoded the entities, so the text is put back into HTML form first.
      // "&lt;" arrives as "<", becomes "&lt;" again, and is then either decoded or returned like
      // that.
      const QString html = textHtml(child);
      QString text = decode ? YWTransferString::getOriginaString(html) : html;
      // Keeps a null string out of the list, so that a text run is at worst an empty string.
      if (text.isNull()) text = QStringLiteral("");
      runs.append(text);
    } else if (child->type == XML_ELEMENT_NODE && named(child, "img")) {
      const QString name = emotionForSrc(nodeHtml(doc.get(), child));
      const QString file = emoji_images_.value(name).toString();
      // An unknown path, or a name with no picture file, drops the image without leaving a
      // placeholder.
      if (!name.isEmpty() && !file.isEmpty()) runs.append(file);
    } else if (child->type == XML_ELEMENT_NODE && isBareBreak(child)) {
      runs.append(QStringLiteral("\n"));
    }
  }
  return runs;
}

QString YWRichParserEvent::emotionForSrc(const QString& img_html) const {
  QString path = emotionSpan(img_html);
  if (path.isEmpty()) return QString();
  // libxml percent-escapes a src when writing it out, so a backslash comes back as "%5C". The
  // table lookup is exact and needs the backslash again. Letter case must match too, although
  // emotionSpan ignores it.
  path.replace(QLatin1String("%5C"), QLatin1String("\\"));
  return name_for_path_.value(path);
}

// "FONT-WEIGHT: bold; COLOR:#FF0000" loses its white space, then its property names, and splits
// into "bold" and "#FF0000". The result carries values without their names, so a reader has only
// the order to go by. Names outside the four, or in lower case, stay attached to their value.
QVariantList YWRichParserEvent::getChatContentStyle(const QString& markup) {
  QVariantList styles;
  const Doc doc = parse(markup);
  xmlNode* span = firstElement(body(doc.get()), "span");
  if (span == nullptr) return styles;
  // xmlGetProp returns a fresh copy that the caller owns, hence the xmlFree once it has been
  // converted.
  xmlChar* raw = xmlGetProp(span, reinterpret_cast<const xmlChar*>("style"));
  if (raw == nullptr) return styles;
  QString value = fromXml(raw);
  xmlFree(raw);
  QString compact;
  compact.reserve(value.size());
  for (const QChar c : value) {
    if (!c.isSpace()) compact.append(c);
  }
  for (const char* property : {"FONT-STYLE:", "COLOR:", "FONT-SIZE:", "FONT-WEIGHT:"}) {
    compact.remove(QLatin1String(property), Qt::CaseSensitive);
  }
  for (const QString& piece : compact.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    styles.append(piece);
    if (styles.size() >= kMaxRuns) break;
  }
  return styles;
}

bool YWRichParserEvent::isImage(const QString& name) { return sharedInstance()->isImageFile(name); }

bool YWRichParserEvent::isImageFile(const QString& name) const {
  static const QSet<QString> kExtensions = {
      QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jp2"),
      QStringLiteral("exr"), QStringLiteral("pdf"),  QStringLiteral("png"), QStringLiteral("nef"),  QStringLiteral("raw"),
      QStringLiteral("gif"), QStringLiteral("psd"),  QStringLiteral("psb"),
  };
  // Only the part after the last dot counts as the extension, so a name without a dot is refused.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || !kExtensions.contains(name.mid(dot + 1))) return false;
  // The bundle's own listing, read once: a name is a file at its top level or nothing.
  return bundle_files_.contains(name);
}

QString YWRichParserEvent::emotionNameForImage(const QString& file) const { return name_for_image_.value(file); }

// Only names from the folder listing are joined to the path. One with a folder part, such as
// "../x.png", is not in the listing and gives an empty string.
QString YWRichParserEvent::imagePath(const QString& file) const {
  return bundle_files_.contains(file) ? bundle_path_ + QLatin1Char('/') + file : QString();
}

uint64_t YWRichParserEvent::timeNowValue() { return YWChatMessageInfo::nextIdValue(); }

// Both ticks are unsigned, so from must not be later than to. The division drops the remainder: a
// step of 1999999 gives 1.
uint64_t YWRichParserEvent::timeStepValue(uint64_t from, uint64_t to) { return (to - from) / 1000000u; }
