// SwfJpegPage: a one-frame SWF file ("FWS", version 8) that shows one JPEG picture over the
// whole stage: DefineBitsJPEG2, a rectangle filled with that bitmap (DefineShape, clipped fill
// scaled from the picture's pixels to the stage), PlaceObject2 and ShowFrame. This is how the
// test server hands converted document pages to the clients' page player. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace swf_writer {

// stage: the page's size in points (a point is 20 twips); picture: the JPEG's pixel size.
std::string SwfJpegPage(const std::string& jpeg, uint32_t pictureWidth, uint32_t pictureHeight,
                        uint32_t stageWidth, uint32_t stageHeight);

}  // namespace swf_writer
