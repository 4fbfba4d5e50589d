// The animation configuration of a page: <aniCfg><step frame="4"/>...</aniCfg>, each step naming
// the frame it shows by number (1 = the first frame) or by frame label. An empty or step-less
// configuration makes every frame a step. Entries naming no frame of the page are dropped with a
// log line. Any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <vector>

#include "app/documents/swf/swf_parse_context.h"

namespace swf {

// The frame index (0-based) of each step, rising; never empty for a page of at least one frame.
std::vector<int> stepFrames(const QByteArray& config, int frameCount, const QHash<QString, int>& labels,
                            const SwfLog& log);

}  // namespace swf
