// The animation configuration of a page: <aniCfg><step frame="4"/>...</aniCfg>, each step naming
// the frame it shows by number (1 = the first frame) or by frame label. An empty or step-less
// configuration makes every frame a step. Entries naming no frame of the page are dropped with a
// log line. So is, whole, a configuration above kMaxConfigBytes (the parser compares each
// attribute with all before it on its element) or one with a DTD, refused before the parser reads
// it, as its entities and attribute defaults could make it read as far more than its bytes.
// Any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <vector>

#include "app/documents/swf/swf_parse_context.h"

namespace swf {

// A page's steps are a few dozen; at this size one element's attributes cost the parser 50 ms.
inline constexpr qsizetype kMaxConfigBytes = 64 * 1024;

// The frame index (0-based) of each step, rising; never empty for a page of at least one frame.
std::vector<int> stepFrames(const QByteArray& config, int frameCount, const QHash<QString, int>& labels,
                            const SwfLog& log);

}  // namespace swf
