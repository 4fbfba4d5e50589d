// The cell-size table: how each of the application's sprite sheets is divided, by picture name
// (no extension, letter case counts), in pixels; 0 stands for the whole width or height. Plain
// data, so that the build's artwork renderer (tools/render_art) draws the same rows.
#pragma once

#include <cstddef>

struct QVImageCellRow {
  const char* name;  // UTF-8
  int cellWidth;
  int cellHeight;
};

extern const QVImageCellRow kQVImageCellTable[];
extern const std::size_t kQVImageCellTableSize;
