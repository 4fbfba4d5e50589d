/*
 * Keeps one replaceable maker for the whole process; with none installed, or an empty one, make
 * builds the plain base layer.
 */
#include "app/documents/yw_anno_layer.h"

namespace {

YWAnnoLayerFactory::Maker& maker() {
  static YWAnnoLayerFactory::Maker current;
  return current;
}

}  // namespace

YWAnnoLayerBase* YWAnnoLayerFactory::make(const platform::Rect& frame, platform::View* parent) {
  if (maker()) return maker()(frame, parent);
  return platform::make<YWAnnoLayerBase>(frame, parent);
}

void YWAnnoLayerFactory::install(Maker m) { maker() = std::move(m); }
