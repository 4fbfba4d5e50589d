// platform::XmlSource: an XML document from outside made into the text QXmlStreamReader parses,
// with what its prolog declares, so that a reader can refuse a DTD before the parser spends
// anything on it. The parser reads a DTD's internal subset whole, expanding the entity references
// of each attribute default, before it reports the DTD at all: 64 KiB of them made 5 million
// characters and 20 MB before a reader could see the DTD.
//
// The bytes are decoded as the parser decodes them: by a byte-order mark or the zero bytes of
// UTF-16 or UTF-32 around the first "<", else by the encoding the declaration names, else as
// UTF-8. Reading text() with the QString constructor fixes that decoding for the parser, so the
// prolog seen here is the one it reads. Stateless; any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace platform {

class XmlSource {
 public:
  enum class Dtd {
    kNone,
    kExternal,        // "<!DOCTYPE" naming only an outside DTD, which QXmlStreamReader never reads
    kInternalSubset,  // one with declarations of its own (or never closed)
  };

  // nullopt, with why set, for bytes their encoding does not decode or an encoding the platform
  // does not know.
  static std::optional<XmlSource> fromData(const QByteArray& data, QString* why = nullptr);

  const QString& text() const { return text_; }
  Dtd dtd() const { return dtd_; }

 private:
  XmlSource(QString text, Dtd dtd) : text_(std::move(text)), dtd_(dtd) {}

  QString text_;
  Dtd dtd_;
};

}  // namespace platform
