// The file-transfer module over a session whose file-block cache keeps the blocks it is handed
// and delivers them when asked: uploads, announcements, downloads compared with their sources,
// and what a forged, repeated, oversized or late block, a full disk or a hostile name does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "engine/modules/ft/ft_pdu.h"
#include "engine/modules/ft/module_ft.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/engine/module_fixture.h"

namespace {

using corvane_test::DefaultChannel;

// Needs more than 32 bits (the largest 32-bit value is 4,294,967,295), so a user ID narrowed on
// its way through the module would come out as another number.
constexpr long long kMe = 5000000000;
constexpr DWORD kDefaultChannel = 0x303;

class FtSession : public corvane_test::RecordingSession {
 public:
  // Only keeps the block and returns 0. No confirmation follows by itself: a test plays it by
  // calling OnSendCacheData, which lets it choose order, repeats and failures.
  int SendCacheData(DWORD file, DWORD block, const std::string& data, BOOL) override {
    store[file][block] = data;
    return 0;
  }
  // Notes the block number and delivers nothing, so a download stays open until a test calls
  // Deliver.
  int RequestCacheData(DWORD, DWORD block, CRPriority, BOOL) override {
    requested.push_back(block);
    return 0;
  }
  int Multicast(DWORD channel, DATAFLAG flag, const BYTE* data, DWORD len, BOOL) override {
    sends.push_back({channel, flag, std::string(reinterpret_cast<const char*>(data), len)});
    return 0;
  }
  int CancelCacheData(DWORD file) override {
    cancelled.push_back(file);
    return 0;
  }
  struct Sent {
    DWORD channel;
    DATAFLAG flag;
    std::string bytes;
  };
  // Both maps are ordered, so Share confirms and DeliverAll delivers blocks in ascending order,
  // starting with block 0.
  std::map<DWORD, std::map<DWORD, std::string>> store;
  std::vector<DWORD> requested;
  std::vector<DWORD> cancelled;
  std::vector<Sent> sends;
};

// Writes the module's reports down as text lines in the order they arrive. Progress goes into
// separate lists without the file ID, so a test that handles several files clears the list before
// it judges the next one.
class FtApp : public IFtEvent {
 public:
  void OnFtJoinConfirm(unsigned char ok) override { Say("join " + std::to_string(ok)); }
  void OnFtSettingUpdate(unsigned short count, unsigned int size) override {
    Say("settings " + std::to_string(count) + " " + std::to_string(size));
  }
  void OnFtNewFile(unsigned int id, const std::string& name, long long size, long long owner) override {
    // The way a test learns the ID of its upload: Share reads it right after UploadFile, before
    // another file can be reported.
    lastId = id;
    Say("new " + name + " " + std::to_string(size) + " " + std::to_string(owner));
  }
  void OnFtRemoveFile(unsigned int id) override { Say("remove " + std::to_string(id)); }
  void OnFtUploadProgress(unsigned int, float p) override { upload.push_back(p); }
  void OnFtDownloadProgress(unsigned int, float p) override { download.push_back(p); }
  void Say(const std::string& line) { events.push_back(line); }
  std::vector<std::string> events;
  std::vector<float> upload, download;
  unsigned lastId = 0;
};

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class FtModuleTest : public corvane_test::ModuleFixture {
 protected:
  // The order matters: the facade has to exist before it takes the event sink, and the module
  // needs its session from Init before Register can confirm anything on it.
  void SetUp() override {
    MakeFacade();
    facade->SetFtEvent(&app);
    SetLocalUser(kMe);
    ft = Singleton<ModuleFt>::instance();
    ASSERT_TRUE(ft->Init(&session, nullptr, ft));
    Register(0);
    // mkdtemp replaces the six X in place, so this has to be a writable array and not a pointer to
    // a literal.
    char dir[] = "/tmp/ft_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    tmp = dir;
  }
  // The module goes first, while the session, the event sink and the facade it works with are
  // still alive.
  void TearDown() override {
    Singleton<ModuleFt>::release();
    facade->SetFtEvent(nullptr);
    ReleaseFacade();
    ASSERT_EQ(0, std::system(("rm -rf " + tmp).c_str()));
  }
  void Register(int result) {
    CSimpleResource def = DefaultChannel(kDefaultChannel);
    ft->OnRegisterConfirm(result, &def, 1, &session);
  }
  // The size seeds the generator and names the file, so equal sizes give equal bytes under the
  // same path. Source(65636), for example, is src65636.bin, which a test can read again by name.
  std::string Source(size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(static_cast<unsigned>(size));
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string path = tmp + "/src" + std::to_string(size) + ".bin";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Uploads, confirms every stored block and hands the announcement back; the file's ID.
  DWORD Share(const std::string& path) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the ID.
    EXPECT_TRUE(ft->UploadFile(path));
    const DWORD id = app.lastId;
    for (const auto& block : session.store[id]) ft->OnSendCacheData(id, block.first, 0);
    for (const auto& s : session.sends) Hear(s.bytes);
    // Emptied so that a test counts only messages sent after the sharing, and so that the next
    // Share does not replay old ones.
    session.sends.clear();
    return id;
  }
  // Plays a message from user 7. The owner reported to the application comes from the record and
  // not from this sender, as the test of received names shows with owner 9.
  void Hear(const std::string& bytes) {
    ft->OnBroadcast(1, 7, kDefaultChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                    static_cast<DWORD>(bytes.size()));
  }
  void Deliver(DWORD id, DWORD block, const std::string& data) {
    ft->OnRequestCacheData(id, block, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
  }
  // Delivers what the uploader stored, which can be one block more than the receiver counts: for
  // 65,536 bytes the empty block 1 comes too and must not disturb the finished download.
  void DeliverAll(DWORD id) {
    for (const auto& block : session.store[id]) Deliver(id, block.first, block.second);
  }
  // Takes a non-const reference, so a message has to be a named object or the result of an
  // assignment; a temporary does not bind.
  template <class Pdu>
  static std::string Encoded(Pdu& pdu) {
    CDataPackage pkg(64);
    EXPECT_TRUE(pdu.encode(pkg));
    return pkg.FlattenPackage();
  }

  ModuleFt* ft = nullptr;
  FtSession session;
  FtApp app;
  std::string tmp;
};

TEST(FtMessages, Layouts) {
  pdu_ft_file file(0x01020304, "a.txt", "txt", 70000, 5);
  CDataPackage pkg(file.PackageSize());
  ASSERT_TRUE(file.encode(pkg));
  const std::string bytes = pkg.FlattenPackage();
  // Version 1, type 0x0C01, the ID in four bytes, two texts each behind a two-byte length, the
  // owner in eight bytes and the size in four: 70000 is 0x00011170, hence 70 11 01 00. The literal
  // is split before a.txt because the a would otherwise be read as part of the hex escape. The
  // length 31 is given because the text contains zero bytes.
  EXPECT_EQ(std::string("\x01\x01\x0C\x04\x03\x02\x01\x05\x00" "a.txt" "\x03\x00" "txt"
                        "\x05\x00\x00\x00\x00\x00\x00\x00\x70\x11\x01\x00",
                        31),
            bytes);
  pdu_ft_cmd cmd(9, FT_CMD_CANCEL);
  CDataPackage cpkg(16);
  ASSERT_TRUE(cmd.encode(cpkg));
  EXPECT_EQ(std::string("\x01\x02\x0C\x09\x00\x00\x00\x01\x00\x00", 10), cpkg.FlattenPackage());
  pdu_ft_file back;
  // One byte short, 30 of 31: the size at the end is incomplete, and decode has to fail instead of
  // returning part of it.
  CDataPackage in(static_cast<unsigned>(bytes.size() - 1), bytes.data(), CDataPackage::DONT_DELETE,
                  static_cast<unsigned>(bytes.size() - 1));
  EXPECT_FALSE(back.decode(in));
}

// Each size through upload, announcement and download; the download equals its source, and the
// empty file is announced but cannot be downloaded.
TEST_F(FtModuleTest, FilesOfEverySizeComeBackIntact) {
  // The sizes lie around the block border of 65,536 bytes: 65,535 and 65,536 need one block,
  // 65,537 needs two and 10 MiB needs 160.
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{10} << 20}) {
    SCOPED_TRACE(size);
    const std::string source = Source(size);
    const DWORD id = Share(source);
    const auto& item = ft->Files().at(id);
    EXPECT_EQ(size, item.m_dwSize);
    // Rounded up from the announced size: 0 gives 0, 65,536 gives 1, 65,537 gives 2. The
    // uploader's own count for 65,536 is 2, so this also shows that hearing the announcement
    // replaced it.
    EXPECT_EQ(static_cast<int>((size + 65535) / 65536), item.m_nBlockCount) << "the receiver's count";
    EXPECT_EQ(1.0f, app.upload.back());
    const std::string target = tmp + "/dst.bin";
    if (size == 0) {
      EXPECT_FALSE(ft->DownloadFile(id, target));
      continue;
    }
    app.download.clear();
    ASSERT_TRUE(ft->DownloadFile(id, target));
    // DownloadFile asks for every block at once, before the first delivery: 160 requests for 10
    // MiB.
    EXPECT_EQ(static_cast<size_t>(item.m_nBlockCount), session.requested.size());
    session.requested.clear();
    DeliverAll(id);
    ASSERT_FALSE(app.download.empty());
    EXPECT_EQ(1.0f, app.download.back());
    // Reading the target right after the last block works only if the module has already written
    // everything out. EXPECT_TRUE keeps a mismatch from printing megabytes of bytes.
    EXPECT_TRUE(ReadWhole(source) == ReadWhole(target));
  }
}

// The uploader counts a trailing empty block: 65,536 bytes are announced at the second
// confirmation, and repeated confirmations neither count again nor announce twice.
TEST_F(FtModuleTest, UploadIsAnnouncedOnceWhenEveryBlockIsStored) {
  ASSERT_TRUE(ft->UploadFile(Source(65536)));
  const DWORD id = app.lastId;
  EXPECT_EQ(2, ft->Files().at(id).m_nBlockCount);
  ft->OnSendCacheData(id, 0, 0);
  ft->OnSendCacheData(id, 0, 0);
  ft->OnSendCacheData(id, 5, 0);   // not a block of the file
  ft->OnSendCacheData(id, 1, 7);   // a failed store
  ft->OnSendCacheData(id + 1, 1, 0);  // another file
  // Of the five calls only the first counts, 1 of 2 blocks, which gives the single 0.5. The failed
  // store leaves block 1 open, so its later confirmation still completes the file.
  EXPECT_TRUE(session.sends.empty());
  EXPECT_EQ(std::vector<float>{0.5f}, app.upload);
  ft->OnSendCacheData(id, 1, 0);
  ft->OnSendCacheData(id, 1, 0);
  ft->OnSendCacheData(id, 0, 0);
  ASSERT_EQ(1u, session.sends.size());
  EXPECT_EQ(kDefaultChannel, session.sends[0].channel);
  EXPECT_EQ(1, session.sends[0].flag);
  EXPECT_EQ((std::vector<float>{0.5f, 1.0f}), app.upload);
}

TEST_F(FtModuleTest, UploadRefusals) {
  EXPECT_FALSE(ft->UploadFile("noslash.txt"));
  EXPECT_FALSE(ft->UploadFile(tmp + "/missing.bin"));
  // 4 GiB do not fit the announcement's size (a sparse file: no disk used).
  const std::string big = tmp + "/big.bin";
  const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // 4,294,967,296 bytes, one more than an unsigned 32-bit size can hold. The shift is done in
  // off_t because shifting a 32-bit int by 32 is undefined.
  ASSERT_EQ(0, ftruncate(fd, off_t{1} << 32));
  close(fd);
  EXPECT_FALSE(ft->UploadFile(big));
  // Each refusal has to come before the first block reaches the cache.
  EXPECT_TRUE(session.store.empty());
  ft->OnUnRegister(0);
  EXPECT_FALSE(ft->UploadFile(Source(10)));
}

// Blocks from the wire are held to the file: outside it, too long, repeated or after a cancel
// they change nothing.
TEST_F(FtModuleTest, ForgedRepeatedOversizedAndLateBlocksAreDropped) {
  // 65,636 bytes make block 0 with 65,536 bytes and block 1 with the remaining 100.
  const DWORD id = Share(Source(65536 + 100));
  const std::string target = tmp + "/dst.bin";
  ASSERT_TRUE(ft->DownloadFile(id, target));
  const std::string first = session.store[id][0];
  Deliver(id, 2, std::string(10, 'x'));                 // beyond the block count
  // The offset would be 281,474,976,645,120; computed in 32 bits it would wrap to 0xFFFF0000.
  Deliver(id, 0xFFFFFFFF, std::string(10, 'x'));        // offset far past 32 bits
  Deliver(id, 1, std::string(101, 'x'));                // longer than the file's remainder
  Deliver(id, 0, first + "y");                          // longer than a block
  Deliver(id + 1, 0, first);                            // no such file
  EXPECT_TRUE(app.download.empty());
  Deliver(id, 0, first);
  // Were the repeat counted, the download would reach 2 of 2 with block 1 never written.
  Deliver(id, 0, first);
  EXPECT_EQ(std::vector<float>{0.5f}, app.download);
  ASSERT_TRUE(ft->CancelDownload(id));
  Deliver(id, 1, session.store[id][1]);  // late, after the cancel
  EXPECT_EQ(std::vector<float>{0.5f}, app.download);
  // Downloaded again: counted from 0, and complete.
  app.download.clear();
  ASSERT_TRUE(ft->DownloadFile(id, target));
  DeliverAll(id);
  EXPECT_EQ((std::vector<float>{0.5f, 1.0f}), app.download);
  EXPECT_EQ(ReadWhole(tmp + "/src65636.bin"), ReadWhole(target));
}

// A target that refuses its bytes ends the download without 100 %; the file can be fetched again.
TEST_F(FtModuleTest, FullDiskEndsTheDownloadWithoutReportingItDone) {
  for (size_t size : {size_t{1}, size_t{200000}}) {  // a buffered write fails at the close, a big one at once
    SCOPED_TRACE(size);
    const DWORD id = Share(Source(size));
    app.download.clear();
    // Opening /dev/full succeeds on Linux, but writes to it fail for lack of space, so the
    // download starts normally and breaks later.
    ASSERT_TRUE(ft->DownloadFile(id, "/dev/full"));
    DeliverAll(id);
    // The one-byte file has a single block, so its 1.0 may be reported only once the close has
    // succeeded.
    for (float p : app.download) EXPECT_LT(p, 1.0f);
    ASSERT_EQ(1u, ft->Files().count(id));
    // The entry stays while its file handle is gone, which is what lets the second DownloadFile
    // below begin afresh.
    EXPECT_EQ(nullptr, ft->Files().at(id).m_pFile);
    app.download.clear();
    ASSERT_TRUE(ft->DownloadFile(id, tmp + "/again.bin"));
    DeliverAll(id);
    EXPECT_EQ(1.0f, app.download.back());
  }
}

TEST_F(FtModuleTest, ReceivedNamesKeepOnlyTheirLastPart) {
  for (const std::string& name : {std::string("../../etc/passwd"), std::string("..\\..\\boot.ini"), std::string("a/b\\c.txt")}) {
    pdu_ft_file file(77, name, "txt", 10, 9);
    Hear(Encoded(file));
  }
  // The first line comes from the registration in SetUp. The three records share ID 77, and each
  // is still reported as new.
  EXPECT_EQ((std::vector<std::string>{"join 1", "new passwd 10 9", "new boot.ini 10 9", "new c.txt 10 9"}),
            app.events);
  EXPECT_EQ("c.txt", ft->Files().at(77).m_strName);
}

TEST_F(FtModuleTest, RemovalAndFailover) {
  const DWORD id = Share(Source(100));
  ASSERT_TRUE(ft->DownloadFile(id, tmp + "/dst.bin"));
  ASSERT_TRUE(ft->RemoveFile(id));
  ASSERT_EQ(1u, session.sends.size());
  pdu_ft_cmd expect(id, FT_CMD_CANCEL);
  EXPECT_EQ(Encoded(expect), session.sends[0].bytes);
  EXPECT_EQ(0u, ft->Files().count(id));
  // Share plays back whatever is in sends, so the cancel left here would be heard again.
  session.sends.clear();
  const DWORD other = Share(Source(200));
  // The assignment yields a named object, which Encoded can bind to.
  Hear(Encoded(expect = pdu_ft_cmd(other, FT_CMD_CANCEL)));
  EXPECT_EQ("remove " + std::to_string(other), app.events.back());
  // Only the cancel that was heard reaches the cache; the RemoveFile above made no such call.
  EXPECT_EQ(std::vector<DWORD>{other}, session.cancelled);
  EXPECT_TRUE(ft->Files().empty());
  Share(Source(300));
  Register(0x1000);  // a server failover forgets every file
  EXPECT_TRUE(ft->Files().empty());
  // The failover's result is not 0, yet the module still reports itself as joined.
  EXPECT_EQ("join 1", app.events.back());
  FtFeature feature{5, 1000};
  ft->SetFeature(&feature);
  EXPECT_EQ("settings 5 1000", app.events.back());
}

}  // namespace

namespace {

// A cache that confirms every block while it is handed over: the file is announced once, whole.
class ConfirmingSession : public FtSession {
 public:
  // The block is stored first and then confirmed inside the same call, so the module gets the
  // confirmation while UploadFile is still handing blocks over.
  int SendCacheData(DWORD file, DWORD block, const std::string& data, BOOL flag) override {
    FtSession::SendCacheData(file, block, data, flag);
    if (fileSink) fileSink->OnSendCacheData(file, block, 0);
    return 0;
  }
};

TEST(FtModuleConfirmingCache, BlocksConfirmedWhileReadingAnnounceTheWholeFile) {
  CThreadManager::Instance();
  const RoomMaker* maker = GetRoomMaker();
  // The facade is built with no room maker set; the previous one is put back straight afterwards
  // for the tests that follow.
  SetRoomMaker(nullptr);
  CorvaneImpl* facade = Singleton<CorvaneImpl>::instance();
  SetRoomMaker(maker);
  FtApp app;
  facade->SetFtEvent(&app);
  ConfirmingSession session;
  ModuleFt* ft = Singleton<ModuleFt>::instance();
  ASSERT_TRUE(ft->Init(&session, nullptr, ft));
  CSimpleResource def = DefaultChannel(kDefaultChannel);
  ft->OnRegisterConfirm(0, &def, 1, &session);
  const std::string path = "/tmp/ft_confirming_" + std::to_string(getpid());
  std::ofstream(path, std::ios::binary) << std::string(200000, 'a');
  ASSERT_TRUE(ft->UploadFile(path));
  ASSERT_EQ(1u, session.sends.size());
  pdu_ft_file announced;
  CDataPackage pkg(static_cast<unsigned>(session.sends[0].bytes.size()), session.sends[0].bytes.data(),
                   CDataPackage::DONT_DELETE, static_cast<unsigned>(session.sends[0].bytes.size()));
  ASSERT_TRUE(announced.decode(pkg));
  // 200,000 bytes fill four blocks. An announcement made at the first confirmation could know of
  // only 65,536 of them.
  EXPECT_EQ(200000u, announced.m_dwSize);
  ASSERT_FALSE(app.upload.empty());
  EXPECT_EQ(1.0f, app.upload.back());
  // Progress has to be measured against all four blocks: against those read so far, the first
  // confirmation would already be 1 of 1.
  for (size_t i = 0; i + 1 < app.upload.size(); ++i) EXPECT_LT(app.upload[i], 1.0f);
  unlink(path.c_str());
  Singleton<ModuleFt>::release();
  facade->SetFtEvent(nullptr);
  Singleton<CorvaneImpl>::release();
}

}  // namespace
