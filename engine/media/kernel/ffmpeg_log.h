// RouteFfmpegLog: FFmpeg's messages (av_log: codecs, the scaler, the resampler) become records
// of the engine's log at the matching level, rather than lines of their own on standard error
// past its format, batching and level. Panic, fatal and error are ERROR, warning is WARN, info
// is INFO, verbose is STATE; debug and trace are FUNC, written only at the log's highest level
// and only while FFmpeg's own level (av_log_set_level) is raised to them.
// Installed once per process (later calls do nothing); every unit that opens an FFmpeg
// context calls it first.
//
// Threads: any; FFmpeg may log from its own threads, and each message is one record.
#pragma once

void RouteFfmpegLog();
