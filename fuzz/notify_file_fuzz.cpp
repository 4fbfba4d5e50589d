// The notify record file, as another process may have left it: the reader takes the whole
// records in file order from what is there and leaves a truncated one out; records read and
// appended to a fresh file read back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <string>

#include "engine/base/notify_file.h"
#include "fuzz/fuzz_clock.h"
#include "fuzz/scratch_folder.h"

using fuzz_clock::Check;

namespace {

struct Scratch {
  fuzz_scratch::Folder folder{"notify-fuzz"};
  std::string input = folder.File("input");
  std::string copy = folder.File("copy");
};

Scratch& Files() {
  static Scratch scratch;
  return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  fuzz_clock::UseFakeClock();  // errors only in the log
  Scratch& files = Files();
  FILE* file = fopen(files.input.c_str(), "wb");
  Check(file != nullptr);
  Check(size == 0 || fwrite(data, 1, size, file) == size);
  fclose(file);
  std::list<CNotifyFileRecord*> records;
  DWORD count = 0;
  CNotifyFile reader(files.input, TRUE);
  Check(reader.ReadRecords(records, 0, count) == 0);
  Check(count == records.size());
  size_t bytes = CNotifyFile::kHeader;
  for (const CNotifyFileRecord* r : records) bytes += 12 + r->first.size() + r->second.size();
  Check(records.empty() || bytes <= size);
  unlink(files.copy.c_str());
  {
    CNotifyFile writer(files.copy, FALSE);
    Check(writer.AppendRecords(records) == 0);
  }
  std::list<CNotifyFileRecord*> again;
  DWORD againCount = 0;
  CNotifyFile copyReader(files.copy, TRUE);
  Check(copyReader.ReadRecords(again, 0, againCount) == 0);
  Check(again.size() == records.size());
  for (auto a = records.begin(), b = again.begin(); a != records.end(); ++a, ++b)
    Check((*a)->id == (*b)->id && (*a)->first == (*b)->first && (*a)->second == (*b)->second);
  CNotifyFile::FreeRecords(records);
  CNotifyFile::FreeRecords(again);
  return 0;
}
