// Test media made by the ffmpeg program at test time, shared by the media-file tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/media_interop/require_program.h"
#include "tools/media_interop/run_program.h"

namespace test_media {

// Each value names a recipe in Make, with a file name of its own. Two kinds can therefore share a
// directory, while making the same kind twice there replaces the first file.
enum class Kind { kMp4, kWebm, kMkvMono48k, kVideoOnly, kMp3, kTruncated, kNoMedia, kMp4Wide720 };

// Puts the options common to the ffmpeg runs before the caller's arguments. Without -y, ffmpeg
// would not overwrite a file that an earlier run left under the same name.
inline std::vector<std::string> Ffmpeg(std::vector<std::string> args) {
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Makes one file of the kind in dir and returns its path ("" when ffmpeg failed). seconds is the
// play time of the made file.
inline std::string Make(const media_interop::TempDir& dir, Kind kind, int seconds = 10) {
  // The length goes into the generators themselves: testsrc2 and sine run without end when no
  // duration is given, and ffmpeg would not finish.
  std::string t = std::to_string(seconds);
  std::string video = "testsrc2=size=640x360:rate=30:duration=" + t;
  std::string tone = "sine=frequency=440:sample_rate=44100:duration=" + t;
  std::string path;
  std::vector<std::string> args;
  switch (kind) {
    case Kind::kMp4:
      path = dir.File("clip.mp4");
      // At 30 frames a second, -g 30 allows at most a second between key frames, so a seek to 3500
      // ms has to decode forward from an earlier one. The sine source is mono; -ac 2 makes it
      // stereo.
      args = {"-f", "lavfi", "-i", video, "-f", "lavfi", "-i", tone, "-ac", "2", "-c:v", "libx264", "-preset",
              "ultrafast", "-pix_fmt", "yuv420p", "-g", "30", "-c:a", "aac", "-b:a", "96k", path};
      break;
    case Kind::kMp4Wide720:
      path = dir.File("wide.mp4");
      args = {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=" + t, "-f", "lavfi", "-i", tone,
              "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", path};
      break;
    case Kind::kWebm:
      path = dir.File("clip.webm");
      args = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=" + t, "-f", "lavfi", "-i",
              "sine=frequency=660:sample_rate=48000:duration=" + t, "-c:v", "libvpx-vp9", "-deadline", "realtime",
              "-cpu-used", "8", "-b:v", "300k", "-c:a", "libopus", path};
      break;
    case Kind::kMkvMono48k:
      path = dir.File("mono.mkv");
      args = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=" + t, "-f", "lavfi", "-i",
              "sine=frequency=300:sample_rate=48000:duration=" + t, "-ac", "1", "-c:v", "libx264", "-preset",
              "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", path};
      break;
    case Kind::kVideoOnly:
      path = dir.File("silent.mp4");
      args = {"-f", "lavfi", "-i", video, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path};
      break;
    case Kind::kMp3:
      path = dir.File("tone.mp3");
      args = {"-f", "lavfi", "-i", tone, "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", path};
      break;
    case Kind::kTruncated: {
      std::string whole = dir.File("whole.mkv");
      std::vector<std::string> make = {"-f", "lavfi", "-i", video, "-f", "lavfi", "-i", tone,
                                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                       "-c:a", "aac", whole};
      if (media_interop::RunProgram(Ffmpeg(make)).status != 0) return "";
      // Matroska can still be read from its start after losing its end, which an MP4 with its
      // index at the end cannot. The shell's arithmetic is in integers, so it multiplies first:
      // 1000 bytes give 666, while 2 / 3 alone would give 0. For this kind, seconds is the length
      // before the cut.
      path = dir.File("cut.mkv");
      // The first two thirds of the bytes: the tail (with the cues) is gone.
      if (media_interop::RunProgram({"sh", "-c", "head -c $(( $(stat -c %s '" + whole + "') * 2 / 3 )) '" + whole +
                                                     "' > '" + path + "'"})
              .status != 0)
        return "";
      return path;
    }
    case Kind::kNoMedia:
      path = dir.File("notes.mp4");
      // printf repeats its format for each number from seq, and %.0s prints none of that number:
      // 200 lines of 30 bytes, 6000 bytes of text under an .mp4 name.
      if (media_interop::RunProgram({"sh", "-c", "printf 'these are not moving pictures\\n%.0s' $(seq 200) > '" +
                                                     path + "'"})
              .status != 0)
        return "";
      return path;
  }
  return media_interop::RunProgram(Ffmpeg(args)).status == 0 ? path : "";
}

// ffprobe's duration of the file in ms, -1 when it has none.
inline long long ProbeDurationMs(const std::string& path) {
  // nw=1 and nk=1 strip the section lines and the key, leaving a bare number of seconds for atof.
  media_interop::ProgramResult r = media_interop::RunProgram(
      {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", path});
  if (r.status != 0 || r.out.empty()) return -1;
  return static_cast<long long>(std::atof(r.out.c_str()) * 1000.0 + 0.5);
}

}  // namespace test_media
