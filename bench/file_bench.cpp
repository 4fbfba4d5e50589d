// The buffered file object against the C library's stdio streams: 100 MB written and read
// in chunks, in a temporary folder that is removed afterwards. Both read from the page
// cache and write into it; neither waits for the disk.
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/smart_pointer.h"
#include "engine/base/uc_file.h"

namespace {

// Not a multiple of either chunk size. The write loops put out whole chunks and so go a little
// past it, ours and peer alike: 24415 chunks of 4096 make 100,003,840 bytes, 1526 of 65536 make
// 100,007,936.
constexpr size_t kTotalBytes = 100u * 1000 * 1000;
// Set once in main before the benchmarks run; PathOf relies on it.
std::string g_folder;

std::string PathOf(const char* name) {
  return g_folder + "/" + name;
}

void BM_FileWrite_Ours(benchmark::State& state) {
  std::vector<BYTE> chunk(static_cast<size_t>(state.range(0)), 'w');
  for (auto _ : state) {
    CSmartPointer<IUCFile> file = CUCFileFactory::CreateUCFile(CUCFileFactory::UC_FILE_BUFFER);
    file->fopen(PathOf("ours.bin"), "wb");
    for (size_t done = 0; done < kTotalBytes; done += chunk.size()) file->fwrite(chunk.data(), chunk.size());
    file->fclose();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotalBytes));
}

void BM_FileWrite_Peer(benchmark::State& state) {
  std::vector<BYTE> chunk(static_cast<size_t>(state.range(0)), 'w');
  for (auto _ : state) {
    FILE* fp = fopen(PathOf("peer.bin").c_str(), "wb");
    for (size_t done = 0; done < kTotalBytes; done += chunk.size()) fwrite(chunk.data(), 1, chunk.size(), fp);
    // Closing stays inside the timed loop, because bytes still in the stdio buffer reach the
    // kernel only here.
    fclose(fp);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotalBytes));
}

// Reads the source.bin that main wrote before the run, so the write cases need not run first.
void BM_FileRead_Ours(benchmark::State& state) {
  std::vector<BYTE> chunk(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    CSmartPointer<IUCFile> file = CUCFileFactory::CreateUCFile(CUCFileFactory::UC_FILE_BUFFER);
    file->fopen(PathOf("source.bin"), "rb");
    size_t total = 0;
    size_t n = 0;
    while ((n = file->fread(chunk.data(), chunk.size())) > 0) total += n;
    file->fclose();
    // The last read is a short one: with 4096-byte chunks, 24414 full reads leave 256 bytes. The
    // sum is therefore checked, not the number of reads.
    if (total != kTotalBytes) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotalBytes));
}

void BM_FileRead_Peer(benchmark::State& state) {
  std::vector<BYTE> chunk(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    FILE* fp = fopen(PathOf("source.bin").c_str(), "rb");
    size_t total = 0;
    size_t n = 0;
    while ((n = fread(chunk.data(), 1, chunk.size(), fp)) > 0) total += n;
    fclose(fp);
    if (total != kTotalBytes) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotalBytes));
}

// Each Arg is a chunk size in bytes, read back through state.range(0); ours and peer need the same
// list to be comparable.
BENCHMARK(BM_FileWrite_Ours)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileWrite_Peer)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileRead_Ours)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileRead_Peer)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/corvane-file-bench-XXXXXX";
  // mkdtemp writes the final name over the X's, so pattern has to be a writable array.
  if (!mkdtemp(pattern)) return 1;
  g_folder = pattern;
  {
    FILE* fp = fopen(PathOf("source.bin").c_str(), "wb");
    std::vector<char> block(1 << 20, 's');
    for (size_t done = 0; done < kTotalBytes; done += block.size()) {
      // Trims the last block so that source.bin has exactly kTotalBytes, which the read cases
      // check: 95 full blocks make 99,614,720 bytes and the last adds 385,280.
      fwrite(block.data(), 1, std::min(block.size(), kTotalBytes - done), fp);
    }
    // Flushes the source before any read case opens it.
    fclose(fp);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // With an error code remove_all does not throw, so a failed clean-up leaves the exit code at 0.
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  return 0;
}
