#include "engine/video/ffmpeg_lock.h"

CMutexWrapper g_lckFfmpeg;
