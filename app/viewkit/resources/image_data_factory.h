// QVImageDataFactory: the process-wide cache of grid-cut image sources, one per picture name,
// each cut into the cells the built-in table gives for its name (image_cell_table.h). Only
// sources whose picture loaded are kept. Main thread (view-building code); the shared instance is
// made once, safely.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include "app/viewkit/resources/image_source.h"

class QVImageDataFactory {
 public:
  static QVImageDataFactory& sharedInstance();

  QVImageSourceRef imageSourceWithName(const QString& name);
  QVImageSourceRef imageSourceWithName(const QString& name, const QString& type);
  QVImageSourceRef imageSourceWithPath(const QString& path, const QString& name);
  // The cached source, else (for a table name) a newly loaded one; nil when the name is not in
  // the table or its picture does not load (logged, and tried again next time).
  QVImageSourceRef imageSourceWithPath(const QString& path, const QString& name, const QString& type);
  void removeImageSourceWithName(const QString& name);

  QHash<QString, QVImageSourceRef> infos;
};
