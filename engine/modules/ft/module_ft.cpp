/*
 * Moves files through the session's block cache and keeps one m_mapFiles entry per file ID for
 * both directions. For an upload, UploadFile hands over the blocks, OnSendCacheData counts the
 * confirmations, and Announce tells the others once all are in. For a download, receiveData fills
 * the entry from an announcement, DownloadFile requests the blocks and OnRequestCacheData writes
 * them. The cache may call back from inside a send or request call, so an entry's state must be
 * ready before such a call is made.
 */
#include "engine/modules/ft/module_ft.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/modules/ft/ft_pdu.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"

namespace {

// The announcement carries a 32-bit size.
constexpr uint64_t kMaxUpload = uint64_t{1} << 32;

CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::instance();
}

// Takes the text after the last dot: "a.tar.gz" gives "gz", ".profile" gives "profile", and a name
// with no dot or a trailing one gives an empty string.
std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Rounds up, in 64 bits because size + 65535 can pass 32 bits. 65536 gives 1, 65537 gives 2 and 0
// gives 0, a count DownloadFile refuses. UploadFile counts for itself and can arrive at one more,
// since it also sends an empty last block.
int BlockCount(DWORD size) {
  return static_cast<int>((uint64_t{size} + ModuleFt::kBlockSize - 1) / ModuleFt::kBlockSize);
}

}  // namespace

ModuleFt::ModuleFt() {
  if (Config* config = Singleton<Config>::existing()) config->SetFtSink(this);
}

ModuleFt::~ModuleFt() {
  if (Config* config = Singleton<Config>::existing()) config->SetFtSink(nullptr);
  for (auto& entry : m_mapFiles) CloseDownload(entry.second);
}

// Both separators count on every platform: "dir/a\b.txt" gives "b.txt". A path that ends in a
// separator gives an empty name.
std::string ModuleFt::BaseName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

DWORD ModuleFt::MakeFileId() {
  const auto seconds = static_cast<DWORD>(TimeOfDayMilliseconds() / 1000);
  // Seconds of 0x12345678 with a random byte of 0xAB give 0xAB345678.
  return (seconds & 0xFFFFFF) | (static_cast<DWORD>(std::rand() & 0xFF) << 24);
}

// A null m_pFile means that no download is open, which DownloadFile's loop and OnRequestCacheData
// test, so the pointer is cleared along with the close. Calling this again does nothing.
void ModuleFt::CloseDownload(FileItem& item) {
  if (!item.m_pFile) return;
  std::fclose(item.m_pFile);
  item.m_pFile = nullptr;
}

// ---- session ----

void ModuleFt::OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* block) {
  ModuleBase::OnRegisterConfirm(result, resources, count, block);
  LOG_THIS_INFO("ModuleFT::OnRegisterConfirm, isReady = " << IsReady() << ", server failover = "
                                                          << static_cast<int>(m_bServerFailover));
  // The old entries go before the facade hears of the join, so a caller that reacts to the report
  // does not find them.
  if (m_bServerFailover) resetFileInfos();
  Facade()->OnFtJoinConfirm(IsReady() ? 1 : 0);
}

void ModuleFt::resetFileInfos() {
  for (auto& entry : m_mapFiles) {
    CancelCacheData(entry.first);
    // FileItem does not close its FILE when destroyed, so clearing the map first would leak the
    // open downloads.
    CloseDownload(entry.second);
  }
  m_mapFiles.clear();
}

void ModuleFt::OnUnicast(DATAFLAG, LONGLONG, const BYTE* data, DWORD len) {
  if (!data) return;
  // The package wraps the caller's buffer and is told not to delete it.
  CDataPackage pkg(len, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, len);
  receiveData(pkg);
}

void ModuleFt::OnBroadcast(DATAFLAG, LONGLONG, DWORD, const BYTE* data, DWORD len) {
  if (!data) return;
  CDataPackage pkg(len, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, len);
  receiveData(pkg);
}

void ModuleFt::SetFeature(void* record) {
  if (record) SetFeature(*static_cast<const FtFeature*>(record));
}

void ModuleFt::SetFeature(const FtFeature& feature) {
  // Reported to the application, which enforces them.
  m_wMaxCount = feature.maxCount;
  m_dwMaxSingleSize = feature.maxSize;
  Facade()->OnFtSettingUpdate(m_wMaxCount, m_dwMaxSingleSize);
}

// ---- upload ----

BOOL ModuleFt::UploadFile(const std::string& filePath) {
  LOG_THIS_INFO("ModuleFt::UploadFile, filePath = " << filePath << ", IsReady = " << IsReady());
  if (!IsReady()) return FALSE;
  const size_t slash = filePath.find_last_of('/');
  // The path needs at least one "/": "a.txt" is refused, "./a.txt" is accepted.
  if (slash == std::string::npos) return FALSE;
  const std::string name = filePath.substr(slash + 1);
  std::FILE* file = std::fopen(filePath.c_str(), "rb");
  if (!file) return FALSE;
  // An oversized file is refused here before any block reaches the cache. If the size can't be
  // read, the upload goes on and the running total in the loop enforces the same limit.
  if (fseeko(file, 0, SEEK_END) == 0) {
    const off_t size = ftello(file);
    if (size >= 0 && static_cast<uint64_t>(size) >= kMaxUpload) {
      LOG_THIS_WARN("ModuleFt::UploadFile, refused: " << size << " bytes do not fit the announcement");
      std::fclose(file);
      return FALSE;
    }
    fseeko(file, 0, SEEK_SET);
  }
  const DWORD id = MakeFileId();
  FileItem& item = m_mapFiles[id];
  // The ID may already be in the table. Its open file must be closed before the assignment below
  // overwrites the pointer.
  CloseDownload(item);
  item = FileItem();
  item.m_strName = name;
  item.m_strExt = Extension(name);
  item.m_llOwner = Singleton<UserMgr>::instance()->m_myInfo.llUserID;
  std::string block(kBlockSize, '\0');
  uint64_t total = 0;
  // Keeps OnSendCacheData from announcing too early. If the cache confirms block 0 at once, 1 of 1
  // blocks is confirmed although more may follow, so progress is held at 0.99 until reading ends.
  item.m_reading = true;
  for (;;) {
    const size_t got = std::fread(block.data(), 1, kBlockSize, file);
    total += got;
    if (total >= kMaxUpload) {  // a file that grew, or one whose size could not be read first
      std::fclose(file);
      // Withdraws the blocks already handed over. The erase also ends the life of item, so nothing
      // may use that reference afterwards.
      CancelCacheData(id);
      m_mapFiles.erase(id);
      LOG_THIS_WARN("ModuleFt::UploadFile, refused: 4 GiB or more");
      return FALSE;
    }
    item.m_dwSize = static_cast<DWORD>(total);
    // Counted before it is handed over: a cache may confirm it at once.
    item.m_confirmed.push_back(false);
    ++item.m_nBlockCount;
    SendCacheData(id, static_cast<DWORD>(item.m_nBlockCount - 1), block.substr(0, got), 1);
    // Only a short read ends the loop. A file of exactly 65536 bytes therefore sends a second,
    // empty block, and an empty file sends one empty block, whose confirmation is what gets it
    // announced.
    if (got < kBlockSize) break;
  }
  std::fclose(file);
  item.m_reading = false;
  Facade()->OnFtNewFile(id, item.m_strName, item.m_dwSize, item.m_llOwner);
  // Confirmations that came during the loop could not finish the upload, and if all of them did,
  // no later one will. The completion is then made up for here; otherwise the last OnSendCacheData
  // does it.
  if (item.m_nSentBlocks >= item.m_nBlockCount) {  // confirmed while being read
    Announce(id, item);
    Facade()->OnFtUploadProgress(id, 1.0f);
  }
  return TRUE;
}

void ModuleFt::Announce(DWORD id, FileItem& item) {
  if (item.m_announced) return;
  // Set before the broadcast, so there is one attempt per upload; a failed one is logged and not
  // repeated.
  item.m_announced = true;
  pdu_ft_file pdu(id, item.m_strName, item.m_strExt, item.m_dwSize, item.m_llOwner);
  CDataPackage pkg(pdu.PackageSize());
  if (pdu.encode(pkg) && Broadcast(m_defChan4All, 1, pkg, FALSE) == 0)
    LOG_THIS_INFO("ModuleFt::OnSendCacheData: 100% uploaded!, send new file cmd ok!");
  else
    LOG_THIS_WARN("ModuleFt::OnSendCacheData: 100% uploaded!, send new file cmd failed!");
}

void ModuleFt::OnSendCacheData(DWORD fileHandle, DWORD blockId, int reason) {
  LOG_THIS_INFO("ModuleFt::OnSendCacheData:dwFileHandle=" << fileHandle << ",dwBlockID=" << blockId
                                                          << ", nReason=" << reason);
  // Only reason 0 confirms a block. Any other value leaves it uncounted, and the file stays
  // unannounced until a later call confirms it.
  if (reason != 0) return;
  auto it = m_mapFiles.find(fileHandle);
  if (it == m_mapFiles.end()) {
    LOG_THIS_WARN("ModuleFt::OnSendCacheData:dwFileHandle=" << fileHandle << ",dwBlockID=" << blockId
                                                            << ", not exist!");
    return;
  }
  // An entry made from a received announcement has an empty m_confirmed, so the range check below
  // turns away confirmations for it.
  FileItem& item = it->second;
  // Each block of the upload counts once, and only a block the upload has.
  if (item.m_nBlockCount <= 0 || blockId >= item.m_confirmed.size() || item.m_confirmed[blockId]) return;
  item.m_confirmed[blockId] = true;
  ++item.m_nSentBlocks;
  float progress = static_cast<float>(item.m_nSentBlocks) / static_cast<float>(item.m_nBlockCount);
  if (item.m_reading) {
    progress = std::min(progress, 0.99f);  // the file is still being read: more blocks follow
  } else if (item.m_nSentBlocks >= item.m_nBlockCount) {
    Announce(fileHandle, item);
    progress = 1.0f;
  }
  Facade()->OnFtUploadProgress(fileHandle, progress);
}

// ---- receive ----

void ModuleFt::receiveData(CDataPackage& pkg) {
  LOG_THIS_INFO("ModuleFt::OnFtReceiveData");
  unsigned char head[3] = {};
  if (pkg.Read(head, 3, nullptr, 0) != 0) return;
  // The type sits in bytes 1 and 2, low byte first: 01 0C gives 0x0C01, a file announcement.
  const uint16 type = static_cast<uint16>(head[1] | (head[2] << 8));
  if (type == PDU_TYPE_FT_FILE) {
    pdu_ft_file pdu;
    if (!pdu.decode(pkg)) return;
    // Adds the entry or, for a known ID, updates it in place; the facade is told in both cases.
    FileItem& item = m_mapFiles[pdu.m_dwFileId];
    item.m_strName = BaseName(pdu.m_strName);
    item.m_strExt = BaseName(pdu.m_strExt);
    item.m_dwSize = pdu.m_dwSize;
    item.m_llOwner = pdu.m_llOwner;
    item.m_nBlockCount = BlockCount(pdu.m_dwSize);
    LOG_THIS_INFO("ModuleFt::OnFtReceiveData, PDU_TYPE_FT_FILE, file id = " << pdu.m_dwFileId
                                                                            << ", file name = " << item.m_strName);
    Facade()->OnFtNewFile(pdu.m_dwFileId, item.m_strName, item.m_dwSize, item.m_llOwner);
  } else if (type == PDU_TYPE_FT_CMD) {
    pdu_ft_cmd pdu;
    if (!pdu.decode(pkg) || pdu.m_cmd != FT_CMD_CANCEL) return;
    LOG_THIS_INFO("ModuleFt::OnFtReceiveData, FT_CMD_CANCEL, file id = " << pdu.m_dwFileId);
    // The report and the cache cancel happen even for an ID that is not in the table; only the
    // steps after the lookup need an entry.
    Facade()->OnFtRemoveFile(pdu.m_dwFileId);
    CancelCacheData(pdu.m_dwFileId);
    auto it = m_mapFiles.find(pdu.m_dwFileId);
    if (it == m_mapFiles.end()) return;
    CloseDownload(it->second);
    m_mapFiles.erase(it);
  }
}

// ---- download ----

BOOL ModuleFt::DownloadFile(DWORD fileId, const std::string& filePath) {
  LOG_THIS_INFO("ModuleFt::DownloadFile, fileId = " << fileId << ", filePath = " << filePath
                                                    << ", IsReady = " << IsReady());
  if (!IsReady()) return FALSE;
  auto it = m_mapFiles.find(fileId);
  // A zero count, as an announced empty file has, is refused before fopen, so no local file is
  // created or truncated.
  if (it == m_mapFiles.end() || it->second.m_nBlockCount <= 0) return FALSE;
  FileItem& item = it->second;
  // A second call for the same file starts over: the earlier target is closed and all blocks are
  // requested again.
  CloseDownload(item);
  item.m_pFile = std::fopen(filePath.c_str(), "wb");
  if (!item.m_pFile) return FALSE;
  item.m_nRecvBlocks = 0;
  item.m_writeFailed = false;
  // The counters and flags must be reset before the first request, because an answer may arrive
  // inside RequestCacheData and is checked against m_received.
  item.m_received.assign(static_cast<size_t>(item.m_nBlockCount), false);
  for (int block = 0; block < item.m_nBlockCount; ++block) {
    RequestCacheData(fileId, static_cast<DWORD>(block), static_cast<CRPriority>(1), 1);
    // A cache that answers at once may have ended the download (a failed write) or the entry.
    it = m_mapFiles.find(fileId);
    if (it == m_mapFiles.end() || !it->second.m_pFile) break;
  }
  // TRUE says that the download was started, even if the loop broke off. Completion is reported
  // separately, as progress 1.0.
  return TRUE;
}

void ModuleFt::OnRequestCacheData(DWORD fileHandle, DWORD blockId, const BYTE* data, DWORD len) {
  LOG_THIS_INFO("ModuleFt::OnRequestCacheData:dwFileHandle=" << fileHandle << ",dwBlockID=" << blockId);
  auto it = m_mapFiles.find(fileHandle);
  if (it == m_mapFiles.end()) {
    LOG_THIS_WARN("ModuleFt::OnRequestCacheData:dwFileHandle=" << fileHandle << ",dwBlockID=" << blockId
                                                               << ", not exist!");
    return;
  }
  FileItem& item = it->second;
  if (!item.m_pFile) return;  // no download open: a cancelled one's late blocks
  // Block 1 starts at 65536. The product is taken in 64 bits because a large block number from the
  // cache would overflow 32.
  const uint64_t offset = uint64_t{blockId} * kBlockSize;
  // For a file of 65537 bytes, block 1 may hold 1 byte; with 2 the end would be 65538 and the
  // block is dropped. This runs before the block is marked, so a valid copy can still be taken
  // later.
  if (blockId >= item.m_received.size() || len > kBlockSize || offset + len > item.m_dwSize || (!data && len)) {
    LOG_THIS_WARN("ModuleFt::OnRequestCacheData: block " << blockId << " of " << len << " bytes dropped: outside "
                                                         << item.m_dwSize << " bytes");
    return;
  }
  if (item.m_received[blockId]) return;  // a repeat
  item.m_received[blockId] = true;
  ++item.m_nRecvBlocks;
  // Blocks may arrive in any order, so each write seeks first. An empty block writes nothing and
  // may come with null data.
  bool ok = fseeko(item.m_pFile, static_cast<off_t>(offset), SEEK_SET) == 0 &&
            (len == 0 || std::fwrite(data, 1, len, item.m_pFile) == len);
  const bool done = item.m_nRecvBlocks >= item.m_nBlockCount;
  if (ok && done) {
    // Closing flushes buffered data and can itself fail, so it comes before the final progress
    // report. The pointer is cleared either way, since a stream can't be used after fclose even
    // when that fails.
    ok = std::fclose(item.m_pFile) == 0;
    item.m_pFile = nullptr;
  }
  if (!ok) {
    // Ends the download; the entry stays, so it can be tried again.
    LOG_THIS_ERROR("ModuleFt::OnRequestCacheData: writing file " << fileHandle << " failed at block " << blockId);
    CancelRequestCacheData(fileHandle);
    CloseDownload(item);
    item.m_writeFailed = true;
    return;
  }
  Facade()->OnFtDownloadProgress(fileHandle, done ? 1.0f
                                                  : static_cast<float>(item.m_nRecvBlocks) /
                                                        static_cast<float>(item.m_nBlockCount));
}

// Returns TRUE when ready, even if nothing was being downloaded. The entry stays, so the file can
// be requested again, and what was already written remains on disk.
BOOL ModuleFt::CancelDownload(DWORD fileId) {
  LOG_THIS_INFO("ModuleFt::CancelDownload, fileId = " << fileId << ", IsReady = " << IsReady());
  if (!IsReady()) return FALSE;
  CancelRequestCacheData(fileId);
  auto it = m_mapFiles.find(fileId);
  if (it != m_mapFiles.end()) CloseDownload(it->second);
  return TRUE;
}

// Drops the local entry first and then tells the others, also for an ID that is not in the table.
// The result reflects only the encoding and the broadcast; on FALSE from either, the local entry
// is already gone.
BOOL ModuleFt::RemoveFile(DWORD fileId) {
  LOG_THIS_INFO("ModuleFt::RemoveFile, fileId = " << fileId << ", IsReady = " << IsReady());
  if (!IsReady()) return FALSE;
  auto it = m_mapFiles.find(fileId);
  if (it != m_mapFiles.end()) {
    CloseDownload(it->second);
    m_mapFiles.erase(it);
  }
  pdu_ft_cmd pdu(fileId, FT_CMD_CANCEL);
  CDataPackage pkg(16);
  if (!pdu.encode(pkg)) return FALSE;
  return Broadcast(m_defChan4All, 1, pkg, TRUE) == 0 ? TRUE : FALSE;
}
