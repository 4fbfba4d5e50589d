/*
 * Gives the lock declared in the header its single definition.
 */
#include "engine/media/kernel/ffmpeg_lock.h"

CMutexWrapper g_lckFfmpeg;
