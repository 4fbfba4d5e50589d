// Bitmap tags into images. JPEG and PNG data go to QImageReader once their size has been read
// from the header and checked against the page's pixel bound; lossless data is inflated to
// exactly the size its header gives.
#include <QtCore/QBuffer>
#include <QtGui/QImageReader>

#include "app/documents/swf/swf_parse_context.h"

namespace swf {
namespace {

// Some writers put an end marker before the start marker; tables and data also carry their own
// start and end markers, which a joined stream must lose.
QByteArray stripErroneousHeader(QByteArray data) {
  if (data.startsWith("\xFF\xD9\xFF\xD8")) data.remove(0, 4);
  return data;
}

QByteArray joinTables(const QByteArray& tables, QByteArray image) {
  QByteArray head = stripErroneousHeader(tables);
  image = stripErroneousHeader(image);
  if (head.size() < 4) return image;
  if (head.endsWith("\xFF\xD9")) head.chop(2);
  if (image.startsWith("\xFF\xD8")) image.remove(0, 2);
  return head + image;
}

std::optional<QImage> decodeEncoded(const QByteArray& data, ParseContext& ctx, uint16_t id) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid()) {
    ctx.once(QStringLiteral("undecodable%1").arg(id), QStringLiteral("bitmap %1 cannot be decoded").arg(id));
    return std::nullopt;
  }
  if (!ctx.takePixels(size.width(), size.height(), id)) return std::nullopt;
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    ctx.once(QStringLiteral("undecodable%1").arg(id), QStringLiteral("bitmap %1 cannot be decoded").arg(id));
    return std::nullopt;
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Colour-mapped (3), 15-bit (4) and 32-bit (5) lossless pixels; rows are padded to 4 bytes.
std::optional<QImage> decodeLossless(SwfReader& in, bool alpha, ParseContext& ctx, uint16_t id) {
  const int format = in.u8();
  const int width = in.u16(), height = in.u16();
  const int colours = format == 3 ? in.u8() + 1 : 0;
  if (in.failed() || (format != 3 && format != 4 && format != 5)) {
    ctx.once(QStringLiteral("lossless%1").arg(id), QStringLiteral("bitmap %1 has no usable lossless format").arg(id));
    return std::nullopt;
  }
  if (!ctx.takePixels(width, height, id)) return std::nullopt;
  const int entry = alpha ? 4 : 3;
  const int pixelBytes = format == 3 ? 1 : format == 4 ? 2 : 4;
  const std::size_t stride = (static_cast<std::size_t>(width) * pixelBytes + 3) & ~std::size_t{3};
  const std::size_t table = static_cast<std::size_t>(colours) * entry;
  const std::size_t want = table + stride * static_cast<std::size_t>(height);
  bool complete = false;
  const QByteArray raw = inflateBounded(in.here(), in.left(), want, &complete);
  if (static_cast<std::size_t>(raw.size()) < want) {
    ctx.once(QStringLiteral("short%1").arg(id), QStringLiteral("bitmap %1's pixels are cut short").arg(id));
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(raw.constData());
  QImage image(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bytes + table + stride * static_cast<std::size_t>(y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (format == 3) {
        const int index = row[x];
        if (index >= colours) {
          out[x] = 0;
          continue;
        }
        const uint8_t* c = bytes + static_cast<std::size_t>(index) * entry;
        const int a = alpha ? c[3] : 255;
        out[x] = qRgba(std::min<int>(c[0], a), std::min<int>(c[1], a), std::min<int>(c[2], a), a);
      } else if (format == 4) {
        const int v = (row[2 * x] << 8) | row[2 * x + 1];
        out[x] = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
      } else {
        const uint8_t* p = row + 4 * x;
        const int a = alpha ? p[0] : 255;
        out[x] = qRgba(std::min<int>(p[1], a), std::min<int>(p[2], a), std::min<int>(p[3], a), a);
      }
    }
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The length of the JPEG stream at the start of data, through its end marker (0 when there is
// none): the markers' segments are skipped by their lengths, and after a scan's header its coded
// data up to the next marker that is neither a stuffed byte nor a restart.
std::size_t jpegLength(const QByteArray& data) {
  const auto* b = reinterpret_cast<const uint8_t*>(data.constData());
  const std::size_t n = static_cast<std::size_t>(data.size());
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return 0;
  std::size_t at = 2;
  while (at + 4 <= n) {
    if (b[at] != 0xFF) return 0;
    const uint8_t marker = b[at + 1];
    if (marker == 0xD9) return at + 2;
    at += 2 + ((static_cast<std::size_t>(b[at + 2]) << 8) | b[at + 3]);
    if (marker != 0xDA) continue;
    while (at + 1 < n && !(b[at] == 0xFF && b[at + 1] != 0x00 && (b[at + 1] < 0xD0 || b[at + 1] > 0xD7))) ++at;
  }
  return at + 2 <= n && b[at] == 0xFF && b[at + 1] == 0xD9 ? at + 2 : 0;
}

// DefineBitsJPEG3's alpha plane: one byte a pixel, zlib-compressed after the image.
void applyAlpha(QImage& image, const char* data, std::size_t size, ParseContext& ctx, uint16_t id) {
  const std::size_t want = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
  bool complete = false;
  const QByteArray alpha = inflateBounded(data, size, want, &complete);
  if (static_cast<std::size_t>(alpha.size()) < want) {
    ctx.once(QStringLiteral("alpha%1").arg(id), QStringLiteral("bitmap %1's alpha plane is cut short").arg(id));
    return;
  }
  const auto* a = reinterpret_cast<const uint8_t*>(alpha.constData());
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      row[x] = qRgba(qRed(p), qGreen(p), qBlue(p), a[static_cast<std::size_t>(y) * image.width() + x]);
    }
  }
}

}  // namespace

std::optional<Bitmap> parseBitmap(int code, SwfReader& in, ParseContext& ctx, uint16_t id) {
  std::optional<QImage> image;
  if (code == 6) {
    image = decodeEncoded(joinTables(ctx.jpegTables, in.bytes(in.left())), ctx, id);
  } else if (code == 21) {
    image = decodeEncoded(stripErroneousHeader(in.bytes(in.left())), ctx, id);
  } else if (code == 35) {
    uint32_t offset = in.u32();
    // Some writers leave the image's length 0; the JPEG stream then tells where the alpha begins.
    if (offset == 0) {
      const QByteArray rest = QByteArray::fromRawData(in.here(), static_cast<qsizetype>(in.left()));
      const std::size_t marker = rest.startsWith("\xFF\xD9\xFF\xD8") ? 4 : 0;
      const std::size_t length = jpegLength(rest.mid(static_cast<qsizetype>(marker)));
      offset = static_cast<uint32_t>(length ? marker + length : in.left());
    }
    if (offset > in.left()) {
      ctx.once(QStringLiteral("cut%1").arg(id), QStringLiteral("bitmap %1's image runs past its tag").arg(id));
      return std::nullopt;
    }
    image = decodeEncoded(stripErroneousHeader(in.bytes(offset)), ctx, id);
    if (image && in.left() > 0) applyAlpha(*image, in.here(), in.left(), ctx, id);
  } else if (code == 20 || code == 36) {
    image = decodeLossless(in, code == 36, ctx, id);
  }
  if (!image) return std::nullopt;
  return Bitmap{*image};
}

}  // namespace swf
