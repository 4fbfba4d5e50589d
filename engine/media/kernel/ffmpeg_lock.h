// g_lckFfmpeg: the one process-wide lock around opening FFmpeg codecs (decoders and the AAC
// encoder), which the FFmpeg build is not trusted to do from several threads at once.
#pragma once

#include "engine/base/mutex_wrapper.h"

extern CMutexWrapper g_lckFfmpeg;
