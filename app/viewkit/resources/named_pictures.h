// The pictures the application names outside the cell-size table, at the pixel sizes they are
// drawn at ("@2x" names at double resolution), with the file type they are asked for under.
// Plain data, so that the build's artwork renderer and the artwork tests read the same list.
#pragma once

#include <cstddef>

struct QVNamedPicture {
  const char* name;  // UTF-8, no extension
  int width;
  int height;
  const char* type;  // "png", or the type the application asks for (PNG bytes serve)
};

extern const QVNamedPicture kQVNamedPictures[];
extern const std::size_t kQVNamedPicturesSize;
