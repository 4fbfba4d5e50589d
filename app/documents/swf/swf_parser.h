// parseSwfMovie: one page's SWF bytes ("FWS", or "CWS" inflated by zlib up to the header's
// length) into a Movie. A cut or malformed tag ends the parse with what was read before it; tags
// outside the drawn subset are skipped with one log line per tag code. Null (with a log line)
// when the bytes are not a usable SWF container at all. Any thread.
#pragma once

#include <QtCore/QByteArray>

#include <memory>

#include "app/documents/swf/swf_parse_context.h"

namespace swf {

std::shared_ptr<const Movie> parseSwfMovie(const QByteArray& file, const SwfLimits& limits, const SwfLog& log);

}  // namespace swf
