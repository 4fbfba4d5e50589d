#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/base/config_reader.h"
#include "engine/base/configure_mgr.h"
#include "engine/base/home_files.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/tests/file_test_support.h"

namespace {

using corvane_test::ReadFile;
using corvane_test::TempFolder;
using corvane_test::WriteFile;

std::string ConfigFileName() {
  char path[CConfigReader::kFileNameBytes];
  if (!CConfigReader::GetConfigFileName(path)) return "<too long>";
  return path;
}

std::string Lookup(const char* section, const char* key) {
  char value[256] = "<untouched>";
  return CConfigReader::ReadConfigFile(section, key, value, sizeof(value)) ? value : "<missing>";
}

// Each case runs in a process of its own, so each may fix the home directory once.
class ConfigHome : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("YW_RUN_HOME");
    setenv("HOME", m_home.Path().c_str(), 1);
  }
  void WriteConfig(const std::string& text) {
    mkdir((m_home / "conf").c_str(), 0755);
    WriteFile(m_home / "conf/setup.cfg", text);
  }
  TempFolder m_home;
};

TEST(ConfigHomeFallback, NoHomeGivesTmp) {
  unsetenv("HOME");
  unsetenv("YW_RUN_HOME");
  EXPECT_STREQ(CConfigReader::GetProcRunHome(), "/tmp");
  EXPECT_EQ(ConfigFileName(), "/tmp/conf/setup.cfg");
  EXPECT_EQ(CHomeFiles::SharedFolderOf("/tmp/conf/setup.cfg"), "/tmp");
  EXPECT_EQ(CHomeFiles::SharedFolderOf("/tmp"), "");
  EXPECT_EQ(CHomeFiles::SharedFolderOf("/var/tmp/x"), "");
}

TEST(ConfigHomeFallback, MissingHomeGivesTmp) {
  setenv("HOME", "/nonexistent-corvane-home", 1);
  EXPECT_STREQ(CConfigReader::GetProcRunHome(), "/tmp");
}

TEST(ConfigHomeFallback, RootHomeGivesTmp) {
  setenv("HOME", "/", 1);
  EXPECT_STREQ(CConfigReader::GetProcRunHome(), "/tmp");
}

TEST_F(ConfigHome, TrailingSlashIsCutAndTheHomeStaysFixed) {
  setenv("HOME", (m_home.Path() + "/").c_str(), 1);
  EXPECT_EQ(CConfigReader::GetProcRunHome(), m_home.Path());
  setenv("HOME", "/elsewhere", 1);
  EXPECT_EQ(CConfigReader::GetProcRunHome(), m_home.Path());
  EXPECT_EQ(CHomeFiles::SharedFolderOf(m_home / "conf/setup.cfg"), "");
}

TEST_F(ConfigHome, FallbackVariableOnlyWithoutAFileUnderTheHome) {
  EXPECT_EQ(ConfigFileName(), m_home / "conf/setup.cfg");
  setenv("YW_RUN_HOME", "/opt/x/", 1);
  EXPECT_EQ(ConfigFileName(), "/opt/x/conf/setup.cfg");
  setenv("OTHER_RUN_HOME", "/y", 1);
  CConfigReader::SetHomeEvn("OTHER_RUN_HOME");
  EXPECT_EQ(ConfigFileName(), "/y/conf/setup.cfg");
  CConfigReader::SetHomeEvn(nullptr);
  EXPECT_EQ(ConfigFileName(), "/y/conf/setup.cfg");
  setenv("OTHER_RUN_HOME", "", 1);
  EXPECT_EQ(ConfigFileName(), "/conf/setup.cfg");
  WriteConfig("");
  EXPECT_EQ(ConfigFileName(), m_home / "conf/setup.cfg");
  // A name that does not fit the 512-byte buffer is refused, not cut.
  unlink((m_home / "conf/setup.cfg").c_str());
  setenv("OTHER_RUN_HOME", std::string(600, 'd').c_str(), 1);
  EXPECT_EQ(ConfigFileName(), "<too long>");
  EXPECT_EQ(Lookup("a", "b"), "<missing>");
}

constexpr const char* kSettings =
    "top=never\n"
    "[Log]\n"
    "Level = 3\n"
    "quoted = ' v '\n"
    "semi=v;\n"
    "dq=\"abc\";\n"
    "inq=\"abc;\"\n"
    "eq=a=b\n"
    "  # hidden=1\n"
    "Level=second\n"
    "not an entry\n"
    "[Note] # remark\n"
    "afternote=yes\n"
    "[a]\n"
    "x=1\n"
    "[b]\n"
    "[a]\n"
    "y=2\n"
    "[ spaced ]\n"
    "k=v\n"
    "[bools]\n"
    "t1=TRUE\n"
    "t2=1\n"
    "f1=yes\n"
    "f2=2\n"
    "f3=TRUE1\n"
    "f4=01\n"
    "empty=\n"
    "[nums]\n"
    "word=70000\n"
    "dword=-1\n"
    "int=12abc\n"
    "big=4294967295\n"
    "plus=+5\n"
    "none=abc\n"
    "ll=-9000000000\n"
    "llbad=x9\n";

TEST_F(ConfigHome, LookupsFollowTheLineRules) {
  WriteConfig(kSettings);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"log", "LEVEL", "3"},           // letter case is ignored; the first entry wins
      {"Log", "top", "<missing>"},     // before the first header: no section
      {"Log", "quoted", "v"},          // quotes go, then blanks inside them
      {"Log", "semi", "v"},            // one trailing semicolon goes
      {"Log", "dq", "\"abc\""},        // quoted and then ";": only the semicolon goes
      {"Log", "inq", "abc"},           // semicolon inside the quotes
      {"Log", "eq", "a=b"},            // the key ends at the first "="
      {"Log", "hidden", "<missing>"},  // a comment line
      {"Log", "afternote", "yes"},     // "[Note] # remark" is no header
      {"Note", "afternote", "<missing>"},
      {"a", "x", "1"},
      {"a", "y", "<missing>"},  // only the first section of a name is searched
      {" spaced ", "k", "v"},   // blanks inside the brackets belong to the name
      {"spaced", "k", "<missing>"},
      {"nosuch", "k", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Lookup(c.section, c.key), c.value);
  }
  EXPECT_EQ(CConfigReader::GetBOOLParam("bools", "t1", 7), 1);
  EXPECT_EQ(CConfigReader::GetBOOLParam("bools", "t2", 7), 1);
  for (const char* key : {"f1", "f2", "f3", "f4"})
    EXPECT_EQ(CConfigReader::GetBOOLParam("bools", key, 7), 0) << key;
  EXPECT_EQ(CConfigReader::GetBOOLParam("bools", "empty", 7), 7);
  EXPECT_EQ(CConfigReader::GetBOOLParam("bools", "missing", 7), 7);
  EXPECT_EQ(CConfigReader::GetWordParam("nums", "word", 9), 4464);
  EXPECT_EQ(CConfigReader::GetDWordParam("nums", "dword", 9), 4294967295u);
  EXPECT_EQ(CConfigReader::GetIntParam("nums", "int", 9), 12);
  EXPECT_EQ(CConfigReader::GetIntParam("nums", "big", 9), -1);
  EXPECT_EQ(CConfigReader::GetIntParam("nums", "plus", 9), 5);
  EXPECT_EQ(CConfigReader::GetIntParam("nums", "none", 9), 9);
  EXPECT_EQ(CConfigReader::GetIntParam("nums", "missing", 9), 9);
  EXPECT_EQ(CConfigReader::GetLongLongParam("nums", "ll", 9), -9000000000LL);
  EXPECT_EQ(CConfigReader::GetLongLongParam("nums", "llbad", 9), 0);
  EXPECT_EQ(CConfigReader::GetLongLongParam("bools", "empty", 9), 9);

  char small[3] = "zz";
  EXPECT_EQ(CConfigReader::GetStringParam("Log", "eq", small, sizeof(small), "dflt"), 2);
  EXPECT_STREQ(small, "a=");
  char buffer[16] = "untouched";
  EXPECT_EQ(CConfigReader::GetStringParam("Log", "missing", buffer, sizeof(buffer), nullptr), 0);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(CConfigReader::GetStringParam("Log", "missing", buffer, sizeof(buffer), "dflt"), 4);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_FALSE(CConfigReader::ReadConfigFile(nullptr, "k", buffer, sizeof(buffer)));
  EXPECT_FALSE(CConfigReader::ReadConfigFile("Log", nullptr, buffer, sizeof(buffer)));
  EXPECT_FALSE(CConfigReader::ReadConfigFile("Log", "Level", nullptr, 4));
}

TEST_F(ConfigHome, LongLinesAreReadInPieces) {
  // 4095 characters a read: the rest of the line is a line of its own.
  WriteConfig("[s]\nk=" + std::string(4093, 'x') + "k2=tail\n");
  std::string value(5000, '\0');
  EXPECT_EQ(CConfigReader::GetStringParam("s", "k", value.data(), 5000, nullptr), 4093);
  EXPECT_EQ(value.c_str(), std::string(4093, 'x'));
  EXPECT_EQ(Lookup("s", "k2"), "tail");
}

TEST(ConfigLine, TrimAndComments) {
  char text[] = " \t a b \r\n";
  EXPECT_STREQ(CConfigReader::TrimString(text), "a b");
  EXPECT_EQ(CConfigReader::TrimString(nullptr), nullptr);
  char high[] = "\xA0x\xA0";  // bytes of 128 and above are no blanks
  EXPECT_STREQ(CConfigReader::TrimString(high), "\xA0x\xA0");
  EXPECT_TRUE(CConfigReader::IsCommentLine("  # note"));
  EXPECT_FALSE(CConfigReader::IsCommentLine("a # note"));
}

TEST(ConfigProcess, NameOfTheRunningProgram) {
  EXPECT_NE(std::string(CConfigReader::GetEexecName()).find("corvane_base_tests"), std::string::npos);
  EXPECT_STREQ(CConfigReader::GetProcessName(), "corvane_base_tests");
}

TEST_F(ConfigHome, SaveMergesTheStoreIntoTheFileInByteOrder) {
  WriteConfig("# note\n[zeta]\nb=2\na='1'\n[Alpha]\nk=\nx=y\n");
  EXPECT_TRUE(CConfigReader::WriteStringParam("s", "k", "v"));
  EXPECT_TRUE(CConfigReader::WriteDWORDParam("s", "n", 4294967295u));
  EXPECT_TRUE(CConfigReader::WriteBOOLParam("s", "t", 5));
  EXPECT_TRUE(CConfigReader::WriteBOOLParam("s", "f", 0));
  EXPECT_TRUE(CConfigReader::WriteLongLongParam("s", "m", -5));
  EXPECT_TRUE(CConfigReader::WriteStringParam("zeta", "b", "3"));
  EXPECT_FALSE(CConfigReader::WriteStringParam("s", nullptr, "v"));
  // Nothing reaches the file before Save.
  EXPECT_EQ(Lookup("s", "k"), "<missing>");
  CConfigReader::Save();
  EXPECT_EQ(ReadFile(m_home / "conf/setup.cfg"),
            "[Alpha]\nx=y\n[s]\nf=false\nk=v\nm=-5\nn=4294967295\nt=true\n[zeta]\na=1\nb=3\n");
  EXPECT_EQ(Lookup("S", "K"), "v");
}

TEST_F(ConfigHome, SaveCreatesTheConfFolderWithItsMode) {
  umask(022);
  EXPECT_TRUE(CConfigReader::WriteStringParam("s", "k", "v"));
  CConfigReader::Save();
  struct stat st {};
  ASSERT_EQ(stat((m_home / "conf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(ReadFile(m_home / "conf/setup.cfg"), "[s]\nk=v\n");
}

TEST_F(ConfigHome, FailedSaveLosesThePendingWrites) {
  setenv("YW_RUN_HOME", (m_home / "missing/deeper").c_str(), 1);
  EXPECT_TRUE(CConfigReader::WriteStringParam("s", "k", "v"));
  CConfigReader::Save();
  EXPECT_FALSE(corvane_test::FileSize(m_home / "missing/deeper/conf/setup.cfg") >= 0);
  mkdir((m_home / "missing").c_str(), 0755);
  mkdir((m_home / "missing/deeper").c_str(), 0755);
  CConfigReader::Save();  // no store any more
  EXPECT_LT(corvane_test::FileSize(m_home / "missing/deeper/conf/setup.cfg"), 0);
}

TEST_F(ConfigHome, ClearDeletesTheFileAndLaterSavesHoldOnlyNewWrites) {
  WriteConfig("[a]\nx=1\n");
  CConfigReader::Clear();
  EXPECT_LT(corvane_test::FileSize(m_home / "conf/setup.cfg"), 0);
  EXPECT_TRUE(CConfigReader::WriteStringParam("b", "y", "2"));
  CConfigReader::Save();
  EXPECT_EQ(ReadFile(m_home / "conf/setup.cfg"), "[b]\ny=2\n");
}

TEST(ConfigureMgr, StoreOrderRemovalAndMerging) {
  CConfigureMgr::strltcompare less;
  EXPECT_TRUE(less("ab", "abc"));
  EXPECT_FALSE(less("abc", "ab"));
  EXPECT_TRUE(less("B", "a"));  // case-sensitive, byte-wise
  EXPECT_TRUE(less("a", "\xC3"));

  CConfigureMgr store;
  EXPECT_TRUE(store.UpdateConfigure("s", "k", "1"));
  EXPECT_TRUE(store.UpdateConfigure("s", "k", "2"));
  EXPECT_FALSE(store.UpdateConfigure("s", "k", nullptr));
  EXPECT_FALSE(store.RemoveConfigure("s", "missing"));
  EXPECT_FALSE(store.RemoveConfigure("missing", "k"));
  EXPECT_TRUE(store.RemoveConfigure("s", "k"));
  EXPECT_TRUE(store.GetSections().empty());

  TempFolder folder;
  WriteFile(folder / "f.cfg", "top=1\n[a]\nx=1\n[b]\n[a]\ny=2\nx=3\n[c]\n#k=v\n");
  store.ReadConfigureFromFile((folder / "f.cfg").c_str());
  store.ReadConfigureFromFile((folder / "missing.cfg").c_str());
  store.ReadConfigureFromFile(nullptr);
  ASSERT_EQ(store.GetSections().size(), 1u);  // b and c got no keys
  const CConfigureMgr::KeyMap& a = *store.GetSections().at("a");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a.at("x"), "3");
  EXPECT_EQ(a.at("y"), "2");
  EXPECT_TRUE(store.Save2File((folder / "out.cfg").c_str()));
  EXPECT_EQ(ReadFile(folder / "out.cfg"), "[a]\nx=3\ny=2\n");
  EXPECT_TRUE(store.GetSections().empty());
  EXPECT_TRUE(store.Clear((folder / "out.cfg").c_str()));
  EXPECT_LT(corvane_test::FileSize(folder / "out.cfg"), 0);
}

TEST_F(ConfigHome, LogSettingReadsTheLogSection) {
  // The log's section name is empty, so its keys live under "[]".
  WriteConfig("[]\nshort=abc\nnamed=name_TRUE\nplain=TRUE\nother=falsy\n");
  char out[64];
  char key1[] = "short";
  EXPECT_TRUE(CLogWrapper::Instance()->GetLogSetting(key1, out));
  EXPECT_STREQ(out, "");
  char key2[] = "named";
  EXPECT_TRUE(CLogWrapper::Instance()->GetLogSetting(key2, out));
  EXPECT_STREQ(out, "name");
  char key3[] = "plain";
  EXPECT_TRUE(CLogWrapper::Instance()->GetLogSetting(key3, out));
  EXPECT_STREQ(out, "");
  char key4[] = "other";
  EXPECT_FALSE(CLogWrapper::Instance()->GetLogSetting(key4, out));
  char key5[] = "missing";
  EXPECT_TRUE(CLogWrapper::Instance()->GetLogSetting(key5, out));
}

// A folder standing for the shared /tmp: world-writable with the sticky bit.
class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    umask(022);
    m_shared = m_folder / "shared";
    ASSERT_EQ(mkdir(m_shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(m_shared.c_str(), 01777), 0);
    ASSERT_EQ(mkdir((m_folder / "elsewhere").c_str(), 0755), 0);
  }
  std::string In(const std::string& name) const { return m_shared + "/" + name; }
  // Gives a name to another user; false when this process may not.
  static bool GiveAway(const std::string& path) {
    return lchown(path.c_str(), 65534, 65534) == 0 && geteuid() != 65534;
  }

  TempFolder m_folder;
  std::string m_shared;
};

TEST_F(SharedFolder, CreatesWithTheGivenModes) {
  ASSERT_EQ(CHomeFiles::MakeFolderIn(m_shared, In("conf"), 0755), 0);
  ASSERT_EQ(CHomeFiles::MakeFolderIn(m_shared, In("conf"), 0755), 0);  // ours already
  struct stat st {};
  ASSERT_EQ(stat(In("conf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  int fd = CHomeFiles::OpenIn(m_shared, In("conf/setup.cfg"), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "x", 1), 1);
  close(fd);
  EXPECT_TRUE(CHomeFiles::ExistsIn(m_shared, In("conf/setup.cfg")));
  ASSERT_EQ(CHomeFiles::RenameIn(m_shared, In("conf/setup.cfg"), In("conf/other")), 0);
  EXPECT_EQ(CHomeFiles::RemoveIn(m_shared, In("conf/other")), 0);
  EXPECT_FALSE(CHomeFiles::ExistsIn(m_shared, In("conf/other")));
}

TEST_F(SharedFolder, RefusesLinksPlantedThere) {
  WriteFile(m_folder / "elsewhere/setup.cfg", "[a]\nx=1\n");
  ASSERT_EQ(symlink((m_folder / "elsewhere").c_str(), In("conf").c_str()), 0);
  ASSERT_EQ(symlink((m_folder / "elsewhere/setup.cfg").c_str(), In("direct.cfg").c_str()), 0);
  struct Case {
    std::string path;
    int flags;
  };
  for (const Case& c : {Case{In("conf/setup.cfg"), O_RDONLY}, Case{In("conf/new"), O_WRONLY | O_CREAT},
                        Case{In("direct.cfg"), O_RDONLY}, Case{In("direct.cfg"), O_WRONLY | O_TRUNC}}) {
    SCOPED_TRACE(c.path);
    errno = 0;
    EXPECT_EQ(CHomeFiles::OpenIn(m_shared, c.path, c.flags, 0666), -1);
    EXPECT_EQ(errno, EPERM);
  }
  EXPECT_FALSE(CHomeFiles::ExistsIn(m_shared, In("conf/setup.cfg")));
  EXPECT_EQ(CHomeFiles::MakeFolderIn(m_shared, In("conf"), 0755), -1);
  EXPECT_EQ(CHomeFiles::MakeFolderIn(m_shared, In("conf/sub"), 0755), -1);
  EXPECT_EQ(CHomeFiles::OpenIn(m_shared, In("../elsewhere/setup.cfg"), O_RDONLY, 0), -1);
  EXPECT_EQ(ReadFile(m_folder / "elsewhere/setup.cfg"), "[a]\nx=1\n");  // not truncated
  EXPECT_LT(corvane_test::FileSize(m_folder / "elsewhere/new"), 0);
  // Away from the shared folder the same names are plain paths.
  int fd = CHomeFiles::OpenIn("", In("conf/setup.cfg"), O_RDONLY, 0);
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
}

TEST_F(SharedFolder, RefusesFifosWithoutBlocking) {
  ASSERT_EQ(mkfifo(In("fifo").c_str(), 0600), 0);
  EXPECT_EQ(CHomeFiles::OpenIn(m_shared, In("fifo"), O_RDONLY, 0), -1);
  EXPECT_EQ(CHomeFiles::OpenIn(m_shared, In("fifo"), O_WRONLY | O_APPEND, 0), -1);
}

TEST_F(SharedFolder, RefusesWhatBelongsToAnotherUser) {
  ASSERT_EQ(mkdir(In("conf").c_str(), 0777), 0);
  WriteFile(In("conf/setup.cfg"), "[a]\nx=1\n");
  WriteFile(In(".notify.svr"), "keep");
  if (!GiveAway(In("conf")) || !GiveAway(In(".notify.svr")))
    GTEST_SKIP() << "cannot give files to another user";
  EXPECT_EQ(CHomeFiles::OpenIn(m_shared, In("conf/setup.cfg"), O_RDONLY, 0), -1);
  EXPECT_FALSE(CHomeFiles::ExistsIn(m_shared, In("conf/setup.cfg")));
  EXPECT_EQ(CHomeFiles::MakeFolderIn(m_shared, In("conf"), 0755), -1);
  EXPECT_EQ(CHomeFiles::OpenIn(m_shared, In(".notify.svr"), O_WRONLY | O_TRUNC, 0), -1);
  EXPECT_EQ(ReadFile(In(".notify.svr")), "keep");
}

}  // namespace
