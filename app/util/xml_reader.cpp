/*
 * Turns an XML document into nested variant maps in two passes. Reader::read checks size, source
 * and DTD, then streams the tokens into a flat vector of nodes, with a stack of indexes for the
 * open elements. Reader::result then walks that tree from node 0 and builds the maps, folding
 * elements that hold nothing but text into plain strings. A Reader serves one call, and its result
 * is meaningful only after read has returned true.
 */
#include "app/util/xml_reader.h"

#include <QtCore/QHash>
#include <QtCore/QXmlStreamReader>

#include <map>
#include <vector>

#include "app/platform/foundation/xml_source.h"

namespace {

// The reader builds its own tree first: the platform's dictionaries are values, while reading
// appends to dictionaries deep in the stack.
struct Value {
  enum Kind { kText, kNode, kList } kind = kText;
  QString text;
  // Index into Reader::nodes_, used when kind is kNode. An index stays valid when that vector
  // grows; a pointer would not.
  size_t node = 0;
  std::vector<Value> items;
};

struct Node {
  std::vector<std::pair<QString, Value>> entries;  // key order is not kept by the result map
  QHash<QString, size_t> index;                    // key -> its entry: many keys cost their count

  // The pointer is good until the next add, which may move the entries.
  Value* find(const QString& key) {
    const auto at = index.constFind(key);
    return at == index.cend() ? nullptr : &entries[*at].second;
  }
  // The key must not be present yet: a second add would leave two entries with the index pointing
  // at the later one. Callers ask find first.
  void add(const QString& key, Value value) {
    index.insert(key, entries.size());
    entries.emplace_back(key, std::move(value));
  }
  void set(const QString& key, Value value) {
    if (Value* existing = find(key)) {
      *existing = std::move(value);
    } else {
      add(key, std::move(value));
    }
  }
};

class Reader {
 public:
  bool read(const QByteArray& data, int options, QVXMLError* error);
  QVariantMap result() const;

 private:
  QVariant raw(const Value& value) const;
  QVariant processed(const Value& value, bool in_map) const;
  QVariantMap processedNode(size_t node) const;

  std::vector<Node> nodes_;
};

QString DtdRefusal() {
  return QStringLiteral("the document carries a DTD, which no answer has");
}

// Line and column stay 0 for failures found before the parser starts. A null error is allowed and
// drops the details.
void Fail(int code, const QString& message, QVXMLError* error, qint64 line = 0, qint64 column = 0) {
  if (error == nullptr) return;
  error->code = code;
  error->line = line;
  error->column = column;
  error->message = message;
}

void Fail(const QXmlStreamReader& xml, int code, const QString& message, QVXMLError* error) {
  Fail(code, message, error, xml.lineNumber(), xml.columnNumber());
}

bool Reader::read(const QByteArray& data, int options, QVXMLError* error) {
  // Node 0 is no element but the holder of the document element, so a parent is at hand from the
  // first start tag on.
  nodes_.assign(1, Node());
  std::vector<size_t> stack{0};
  QString text_in_progress;
  if (data.size() > QVXMLReader::kMaxBytes) {
    Fail(QVXMLError::kTooLarge,
         QStringLiteral("document of %1 bytes, above %2").arg(data.size()).arg(QVXMLReader::kMaxBytes),
         error);
    return false;
  }
  QString why;
  const std::optional<platform::XmlSource> source = platform::XmlSource::fromData(data, &why);
  if (!source) {
    Fail(QXmlStreamReader::NotWellFormedError, why, error);
    return false;
  }
  if (source->dtd() != platform::XmlSource::Dtd::kNone) {
    Fail(QVXMLError::kHasDtd, DtdRefusal(), error);
    return false;
  }
  QXmlStreamReader xml(source->text());
  const bool namespaces = (options & QVXMLReader::kProcessNamespaces) != 0;
  xml.setNamespaceProcessing(namespaces);
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    switch (token) {
      case QXmlStreamReader::StartElement: {
        // The stack also holds node 0, so its size here equals the depth of the new element, and
        // depth kMaxDepth itself is still accepted. The limit also bounds the recursion in raw and
        // processed.
        if (stack.size() > static_cast<size_t>(QVXMLReader::kMaxDepth)) {
          Fail(xml, QVXMLError::kTooDeep, QStringLiteral("elements nested too deeply"), error);
          return false;
        }
        Node element;
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
          Value value;
          value.text = attribute.value().toString();
          // Attributes go in before any child and keep their prefix in both namespace modes,
          // unlike element names. A child named like an attribute later joins it in a list, with
          // the attribute's text first.
          element.set(attribute.qualifiedName().toString(), std::move(value));
        }
        const size_t index = nodes_.size();
        nodes_.push_back(std::move(element));
        const QString name = (namespaces ? xml.name() : xml.qualifiedName()).toString();
        // Taken after the push_back above, which may move all nodes and leave an earlier reference
        // dangling.
        Node& parent = nodes_[stack.back()];
        Value child;
        child.kind = Value::kNode;
        child.node = index;
        if (Value* existing = parent.find(name)) {
          if (existing->kind == Value::kList) {
            existing->items.push_back(std::move(child));
          } else {
            // The second element of a name turns the single value into a list, and later ones are
            // appended. One item therefore gives a map or string and two give a list, so users of
            // the result must handle both.
            Value list;
            list.kind = Value::kList;
            list.items.push_back(std::move(*existing));
            list.items.push_back(std::move(child));
            *existing = std::move(list);
          }
        } else {
          parent.add(name, std::move(child));
        }
        stack.push_back(index);
        break;
      }
      case QXmlStreamReader::Characters:
        // Appended, because the parser may deliver one run of text in pieces. CDATA sections are
        // left out. A start tag does not clear the buffer, so text standing before a child is
        // counted with the child's own.
        if (!xml.isCDATA()) text_in_progress += xml.text();
        break;
      case QXmlStreamReader::EndElement: {
        const QString trimmed = text_in_progress.trimmed();
        if (!trimmed.isEmpty()) {
          Value value;
          value.text = trimmed;
          // Text after a child's end belongs to the parent and is stored when the parent closes.
          // It replaces an entry already under this key.
          nodes_[stack.back()].set(QVXMLReader::kTextKey, std::move(value));
        }
        // White space alone would only be trimmed away in front of later text: dropped now, so
        // that the white space between many elements is not trimmed once for each.
        text_in_progress.clear();
        stack.pop_back();
        break;
      }
      case QXmlStreamReader::DTD:  // the prolog's check found none; the parser's word is final
        Fail(xml, QVXMLError::kHasDtd, DtdRefusal(), error);
        return false;
      default:  // comments and processing instructions add nothing
        break;
    }
  }
  // atEnd is also true after a parse error, so leaving the loop does not yet mean success; a
  // truncated document is caught here.
  if (xml.hasError()) {
    Fail(xml, static_cast<int>(xml.error()), xml.errorString(), error);
    return false;
  }
  return true;
}

QVariant Reader::raw(const Value& value) const {
  switch (value.kind) {
    case Value::kText:
      return value.text;
    case Value::kNode: {
      QVariantMap map;
      for (const auto& entry : nodes_[value.node].entries) map.insert(entry.first, raw(entry.second));
      return map;
    }
    case Value::kList: {
      QVariantList list;
      for (const Value& item : value.items) list.append(raw(item));
      return list;
    }
  }
  return QVariant();
}

// A map value that holds only "__node_value__" becomes that value, as it stands; list entries
// stay maps, while their own children are processed.
QVariant Reader::processed(const Value& value, bool in_map) const {
  switch (value.kind) {
    case Value::kText:
      return value.text;
    case Value::kNode: {
      const Node& node = nodes_[value.node];
      // An element with text 5 and no attributes becomes the string "5" in its parent's map. With
      // an attribute it has two entries and stays a map; an empty element has none and becomes an
      // empty map.
      if (in_map && node.entries.size() == 1 && node.entries.front().first == QVXMLReader::kTextKey) {
        return raw(node.entries.front().second);
      }
      return processedNode(value.node);
    }
    case Value::kList: {
      QVariantList list;
      // False keeps list entries from being folded: two such elements of one name give a list of
      // two maps, each with its text under the text key.
      for (const Value& item : value.items) list.append(processed(item, false));
      return list;
    }
  }
  return QVariant();
}

QVariantMap Reader::processedNode(size_t node) const {
  QVariantMap map;
  for (const auto& entry : nodes_[node].entries) map.insert(entry.first, processed(entry.second, true));
  return map;
}

// Node 0 itself is never folded, so the result is a map even for a lone text element: its name
// leads to its string.
QVariantMap Reader::result() const { return processedNode(0); }

}  // namespace

std::optional<QVariantMap> QVXMLReader::dictionaryForXMLData(const QByteArray& data, QVXMLError* error) {
  return dictionaryForXMLData(data, 0, error);
}

std::optional<QVariantMap> QVXMLReader::dictionaryForXMLString(const QString& text, QVXMLError* error) {
  // The size limit in read therefore counts UTF-8 bytes, not characters of the text.
  return dictionaryForXMLData(text.toUtf8(), 0, error);
}

std::optional<QVariantMap> QVXMLReader::dictionaryForXMLString(const QString& text, int options, QVXMLError* error) {
  return dictionaryForXMLData(text.toUtf8(), options, error);
}

std::optional<QVariantMap> QVXMLReader::dictionaryForXMLData(const QByteArray& data, int options, QVXMLError* error) {
  Reader reader;
  if (!reader.read(data, options, error)) return std::nullopt;
  return reader.result();
}
