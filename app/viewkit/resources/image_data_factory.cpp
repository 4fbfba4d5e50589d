/*
 * Finds a picture's source by name, loading it on first use with the cell size from the table. The
 * shorter overloads end in the three-argument imageSourceWithPath, which looks in infos, then in
 * the table, and stores a source only once its picture has loaded.
 */
#include "app/viewkit/resources/image_data_factory.h"

#include <QtCore/QDebug>

#include "app/viewkit/resources/image_cell_table.h"

QVImageDataFactory& QVImageDataFactory::sharedInstance() {
  static QVImageDataFactory factory;  // made once, even against concurrent first calls
  return factory;
}

QVImageSourceRef QVImageDataFactory::imageSourceWithName(const QString& name) {
  return imageSourceWithName(name, QStringLiteral("png"));
}

QVImageSourceRef QVImageDataFactory::imageSourceWithName(const QString& name, const QString& type) {
  return imageSourceWithPath(QString(), name, type);
}

QVImageSourceRef QVImageDataFactory::imageSourceWithPath(const QString& path, const QString& name) {
  return imageSourceWithPath(path, name, QStringLiteral("png"));
}

QVImageSourceRef QVImageDataFactory::imageSourceWithPath(const QString& path, const QString& name,
                                                         const QString& type) {
  QVImageSourceRef found;
  if (!name.isNull()) {
    // The name alone is the key: a hit returns the source as first loaded, whatever path and type
    // are asked for now.
    found = infos.value(name);
    if (found && found->imageSource) {
      return found;
    }
  }
  if (name.isNull()) {
    return found;
  }
  const QByteArray wanted = name.toUtf8();
  for (std::size_t i = 0; i < kQVImageCellTableSize; ++i) {
    const QVImageCellRow& row = kQVImageCellTable[i];
    // Compares UTF-8 bytes, which is why the name was converted once before the loop.
    if (wanted != row.name) {
      continue;
    }
    QVImageSourceRef source = QVImageSource::sourceWithPathType(path, name, type, row.cellWidth, row.cellHeight, false);
    if (source->imageSource) {
      infos.insert(name, source);
      return source;
    }
    qInfo().noquote() << QStringLiteral("load source failed! name: %1").arg(name);
    // Ends the search at the first matching row; nothing is stored, so the next request tries the
    // file again.
    return nullptr;
  }
  return found;
}

void QVImageDataFactory::removeImageSourceWithName(const QString& name) {
  if (!name.isNull()) {
    // Drops the cache's reference only; holders of the shared pointer keep their source.
    infos.remove(name);
  }
}
