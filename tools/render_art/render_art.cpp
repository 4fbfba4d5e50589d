// peltrix-render-art ART OUT [--require NAME]...: renders the application's artwork, the SVG
// sources under ART, into the PNGs the bundle's image cache loads from OUT, at 1x and "@2x".
// The pictures to make are every row of the cell-size table and every named picture (and each
// --require NAME, 1x at 16 x 16); ART/pictures.txt says which source draws which, in what state,
// and the rest are drawn by ART/<name>.svg. A picture without a source fails the run with its
// name, so the build never ships a picture the code asks for and nobody drew.
// The output depends only on the sources, this program and the pinned fonts the art's text is set
// in (Noto Sans CJK SC, FONTCONFIG_FILE as the build gives it): the same bytes on every run.
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/viewkit/resources/image_cell_table.h"
#include "app/viewkit/resources/named_pictures.h"
#include "tools/render_art/art_states.h"
#include "tools/render_art/png_writer.h"

namespace {

// Sheets of controls hold the five states side by side (normal, over, down, checked,
// disabled); cells larger than this are backgrounds of one cell.
constexpr int kLargeCell = 200;

struct Source {
  QString file;  // relative to ART
  art::State state = art::State::Normal;
  bool fill = false;   // stretched to the picture's box; else fitted, centred, aspect kept
  bool sheet = false;  // draws every cell of its sheet itself
  int cells = 0;       // a sheet of that many cells rather than one per state ("cellsN")
};

// One picture to make: its 1x size in pixels (cells x columns), 0 for the source's own size.
struct Wanted {
  QString name;  // without "@2x"
  QString type;
  int cellWidth = 0;
  int cellHeight = 0;
  int columns = 1;
};

bool parseManifest(const QString& path, QHash<QString, Source>* sources, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    *error = "cannot read " + path;
    return false;
  }
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  int line_number = 0;
  while (!in.atEnd()) {
    ++line_number;
    const QString line = in.readLine().section('#', 0, 0).trimmed();
    if (line.isEmpty()) continue;
    const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
    if (fields.size() < 2) {
      *error = QStringLiteral("%1:%2: a picture name and a source are needed").arg(path).arg(line_number);
      return false;
    }
    Source source;
    source.file = fields[1];
    for (qsizetype i = 2; i < fields.size(); ++i) {
      if (fields[i] == QStringLiteral("fill")) {
        source.fill = true;
      } else if (fields[i] == QStringLiteral("sheet")) {
        source.sheet = true;
      } else if (fields[i].startsWith(QStringLiteral("cells")) && fields[i].mid(5).toInt() > 0) {
        source.cells = fields[i].mid(5).toInt();
      } else if (!art::stateNamed(fields[i], &source.state)) {
        *error = QStringLiteral("%1:%2: unknown option \"%3\"").arg(path).arg(line_number).arg(fields[i]);
        return false;
      }
    }
    sources->insert(fields[0], source);
  }
  return true;
}

std::vector<Wanted> wantedPictures(const QStringList& required) {
  std::vector<Wanted> wanted;
  for (std::size_t i = 0; i < kQVImageCellTableSize; ++i) {
    const QVImageCellRow& row = kQVImageCellTable[i];
    Wanted w{QString::fromUtf8(row.name), QStringLiteral("png"), row.cellWidth, row.cellHeight, 1};
    const bool whole = row.cellWidth == 0 || row.cellHeight == 0;
    w.columns = whole || row.cellWidth > kLargeCell || row.cellHeight > kLargeCell ? 1 : art::kStateCount;
    wanted.push_back(w);
  }
  for (std::size_t i = 0; i < kQVNamedPicturesSize; ++i) {
    const QVNamedPicture& named = kQVNamedPictures[i];
    QString name = QString::fromUtf8(named.name);
    const bool at2x = name.endsWith(QStringLiteral("@2x"));
    if (at2x) name.chop(3);
    const int divisor = at2x ? 2 : 1;
    wanted.push_back({name, QString::fromLatin1(named.type), named.width / divisor, named.height / divisor, 1});
  }
  for (const QString& name : required) wanted.push_back({name, QStringLiteral("png"), 16, 16, 1});
  return wanted;
}

// The source of a picture: its line in the manifest, else ART/<name>.svg, else none.
bool findSource(const QString& art_dir, const QHash<QString, Source>& manifest, const Wanted& w, Source* source) {
  const auto listed = manifest.constFind(w.name);
  const auto listed2x = manifest.constFind(w.name + QStringLiteral("@2x"));
  if (listed != manifest.constEnd()) {
    *source = *listed;
  } else if (listed2x != manifest.constEnd()) {
    *source = *listed2x;
  } else {
    source->file = w.name + QStringLiteral(".svg");
  }
  return QFile::exists(art_dir + "/" + source->file);
}

QImage renderCell(QSvgRenderer* renderer, const QRectF& view_box, int width, int height, const Source& source) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QRectF box(0, 0, width, height);
  if (!source.fill) {
    const QSizeF fitted = view_box.size().scaled(box.size(), Qt::KeepAspectRatio);
    box = QRectF(QPointF((width - fitted.width()) / 2, (height - fitted.height()) / 2), fitted);
  }
  renderer->render(&painter, box);
  painter.end();
  return image;
}

QImage renderPicture(QSvgRenderer* renderer, const Wanted& w, const Source& source, int scale) {
  const QRectF view_box = renderer->viewBoxF();
  const int cell_w = (w.cellWidth > 0 ? w.cellWidth : qRound(view_box.width())) * scale;
  const int cell_h = (w.cellHeight > 0 ? w.cellHeight : qRound(view_box.height())) * scale;
  if (source.sheet || w.columns == 1) {
    Source whole = source;
    whole.fill = source.fill || source.sheet;
    const int columns = source.sheet && source.cells > 0 ? source.cells : w.columns;
    return art::applyState(renderCell(renderer, view_box, cell_w * columns, cell_h, whole), source.state);
  }
  const QImage normal = art::applyState(renderCell(renderer, view_box, cell_w, cell_h, source), source.state);
  QImage sheet(cell_w * w.columns, cell_h, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::transparent);
  QPainter painter(&sheet);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (int column = 0; column < w.columns; ++column) {
    painter.drawImage(column * cell_w, 0, art::applyState(normal, static_cast<art::State>(column)));
  }
  painter.end();
  return sheet;
}

bool writePicture(const QImage& rendered, const std::string& path) {
  const QImage image = rendered.convertToFormat(QImage::Format_RGBA8888);
  art_png::Picture picture(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      picture.at(x, y) = art_png::Rgba{row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
  }
  return art_png::writePng(picture, path);
}

bool makeFolder(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (mkdir(path.substr(0, i).c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

int fail(const QString& message) {
  std::fprintf(stderr, "peltrix-render-art: %s\n", message.toUtf8().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peltrix-render-art ART OUT [--require NAME]...\n");
    return 2;
  }
  // The art's text needs the font database, which needs a GUI application; no screen is used.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int app_argc = 1;
  QGuiApplication app(app_argc, argv);
  const QString art_dir = QString::fromUtf8(argv[1]);
  const std::string out_dir = argv[2];
  QStringList required;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) != "--require") return fail(QStringLiteral("unknown option ") + argv[i]);
    required << QString::fromUtf8(argv[i + 1]);
  }
  QHash<QString, Source> manifest;
  QString error;
  if (!parseManifest(art_dir + QStringLiteral("/pictures.txt"), &manifest, &error)) return fail(error);
  const std::vector<Wanted> wanted = wantedPictures(required);
  QStringList missing;
  std::vector<Source> sources(wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!findSource(art_dir, manifest, wanted[i], &sources[i])) {
      missing << QStringLiteral("\"%1\" (no %2)").arg(wanted[i].name, sources[i].file);
    }
  }
  if (!missing.isEmpty()) return fail("no artwork for the pictures " + missing.join(QStringLiteral(", ")));
  // Every source read before anything is written, so a failed run leaves no pictures behind.
  std::map<QString, std::unique_ptr<QSvgRenderer>> renderers;  // one per source file
  for (const Source& source : sources) {
    std::unique_ptr<QSvgRenderer>& renderer = renderers[source.file];
    if (!renderer) renderer = std::make_unique<QSvgRenderer>(art_dir + "/" + source.file);
    if (!renderer->isValid()) return fail("cannot read " + source.file);
  }
  if (!makeFolder(out_dir)) return fail(QStringLiteral("cannot make ") + out_dir.c_str());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    QSvgRenderer* renderer = renderers[sources[i].file].get();
    const std::string base = out_dir + "/" + wanted[i].name.toStdString();
    const std::string ext = "." + wanted[i].type.toStdString();
    // A picture of a resource bundle ("emotion.bundle/01") goes into that bundle's folder.
    const std::size_t slash = base.rfind('/');
    if (slash > out_dir.size() && !makeFolder(base.substr(0, slash))) return fail("cannot make " + wanted[i].name);
    if (!writePicture(renderPicture(renderer, wanted[i], sources[i], 1), base + ext) ||
        !writePicture(renderPicture(renderer, wanted[i], sources[i], 2), base + "@2x" + ext)) {
      return fail("cannot write " + wanted[i].name);
    }
  }
  return 0;
}
