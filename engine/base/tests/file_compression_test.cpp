/*
 * Checks file compression against the zip, unzip and python3 programs. Calls without a password
 * run the external tools, while calls with one handle the archive inside the process and extract
 * into the working folder. Archives are therefore made by one side and opened by the other, in
 * both directions. Fixture cases use relative file names, so they depend on the working folder
 * that SetUp selects and DecompressIn restores.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include <gtest/gtest.h>

#include "engine/base/file_compression.h"
#include "engine/base/result_codes.h"
#include "engine/base/tests/file_test_support.h"
#include "engine/base/zip_archive.h"

namespace {

using corvane_test::Hex;
using corvane_test::ReadFile;
using corvane_test::RunCommand;
using corvane_test::SetMtime;
using corvane_test::TempFolder;
using corvane_test::WriteFile;

// Names that a shell, an option parser or unzip's pattern matching would misread.
const std::vector<std::string> kAwkwardNames = {"a b.txt", "q'uote\"s.txt", "-dash.txt", "st*r?[x].txt",
                                                "semi;colon.txt"};

// Lists an archive with python3's zipfile: name, content in hex and the encryption bit.
constexpr const char* kZipLister = R"(
import sys, zipfile
pwd = sys.argv[2].encode() if len(sys.argv) > 2 else None
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        print('%s\t%s\t%d' % (info.filename, z.read(info.filename, pwd=pwd).hex(), info.flag_bits & 1))
)";

// Writes a plain archive with the entries given as name=content pairs, any names at all.
constexpr const char* kZipWriter = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for pair in sys.argv[2:]:
        name, content = pair.split('=', 1)
        if name.startswith('link:'):
            info = zipfile.ZipInfo(name[5:])
            info.create_system = 3
            info.external_attr = (0o120777 << 16)
            z.writestr(info, content)
        else:
            z.writestr(name, content)
)";

// Has to match the print format of the lister script, tabs included. Hex keeps any content on one
// line.
std::string ListLine(const std::string& name, const std::string& content, int encrypted) {
  return name + "\t" + Hex(content) + "\t" + std::to_string(encrypted) + "\n";
}

// The recording scripts need the full path of the real tool: their own folder comes first in the
// search path, so a bare name would make them run themselves again. If nothing executable is
// found, the bare name is returned.
std::string Where(const std::string& program) {
  std::string path = getenv("PATH");
  size_t begin = 0;
  // For /a:/b, of length 5, the pieces start at 0 and 3, and the next start of 6 ends the loop.
  while (begin <= path.size()) {
    size_t end = path.find(':', begin);
    if (end == std::string::npos) end = path.size();
    std::string candidate = path.substr(begin, end - begin) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return program;
}

// Every case works in a folder of its own, which is also its working folder.
class Compression : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("zip");
    REQUIRE_PEER("unzip");
    REQUIRE_PEER("python3");
    ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
    // The content repeats the name, so data stored under the wrong entry shows up in a comparison.
    for (const std::string& name : kAwkwardNames) WriteFile(name, "content of " + name);
  }
  std::string Listing(const std::string& archive, const std::string& password = "") {
    std::vector<std::string> command = {"python3", "-c", kZipLister, archive};
    if (!password.empty()) command.push_back(password);
    // CommandResult is declared further down in the class, which works because member bodies see
    // the whole class.
    CommandResult result = RunCommand(command);
    // The marker cannot equal a real listing, so a failed run never passes for an empty archive.
    return result.status == 0 ? result.output : "<python failed>";
  }
  // Extracts a protected archive of the case's folder with the given folder as working folder.
  int DecompressIn(const std::string& folder, const std::string& archive, const std::string& password) {
    // The result is not checked, since a case may have made the folder already. If it is missing
    // after all, chdir fails and gives -1.
    mkdir(folder.c_str(), 0755);
    if (chdir(folder.c_str()) != 0) return -1;
    // The archive path goes through the case's folder because the working folder has just changed.
    // The second argument has no effect when a password is given, and the way back is taken even
    // after a failure.
    int rv = DecompressFile(m_folder / archive, "ignored", password);
    return chdir(m_folder.Path().c_str()) == 0 ? rv : -1;
  }
  using CommandResult = corvane_test::CommandResult;
  TempFolder m_folder;
};

TEST(CompressionArguments, OperandsCannotBecomeOptionsOrPatterns) {
  // The double dash ends option parsing for the file but stands after the archive name, so the
  // archive needs the ./ prefix for protection from a leading dash.
  EXPECT_EQ(CFileCompression::ZipArguments("a b.txt", "out.zip"),
            (std::vector<std::string>{"zip", "out.zip", "--", "a b.txt"}));
  EXPECT_EQ(CFileCompression::ZipArguments("-x", "-o.zip"),
            (std::vector<std::string>{"zip", "./-o.zip", "--", "./-x"}));
  // A dash inside a path is harmless and stays. A lone dash would mean standard input to zip, so
  // it becomes ./- as well.
  EXPECT_EQ(CFileCompression::ZipArguments("-", "/abs/-a.zip"),
            (std::vector<std::string>{"zip", "/abs/-a.zip", "--", "./-"}));
  // Only the last path component is escaped, by putting each of *, ? and [ in brackets of its own.
  // The star in dir* and the closing bracket stay as they are.
  EXPECT_EQ(CFileCompression::UnzipLiteral("dir*/w*x?[y].zip"), "dir*/w[*]x[?][[]y].zip");
  EXPECT_EQ(CFileCompression::UnzipLiteral("-a.zip"), "./-a.zip");
  EXPECT_EQ(CFileCompression::UnzipArguments("a*.zip", "-out"),
            (std::vector<std::string>{"unzip", "-q", "-u", "-o", "a[*].zip", "-d", "./-out"}));
}

TEST(CompressionArguments, PlaceholdersAndTheEmptyCase) {
  EXPECT_EQ(CompressPath2File("a", "b", "c"), RV_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(DecompressFile2Path("", "", ""), RV_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(DecompressOneFile("a", "", "p"), RV_ERROR_NOT_IMPLEMENTED);
  setenv("PATH", "/nonexistent", 1);  // whatever ran would fail now
  // Three empty arguments succeed without starting a tool, which the useless search path proves.
  // The next call does need zip and fails for that reason.
  EXPECT_EQ(DecompressFile("", "", ""), RV_OK);
  EXPECT_EQ(CompressFile("a", "b.zip", ""), RV_ERROR_FAILURE);
}

TEST(CompressionNames, EntryNamesAndTheirSafety) {
  // Leading slashes and ./ parts are dropped from the stored name, but a leading ../ is kept, so
  // extraction has to check names for itself.
  EXPECT_EQ(CZipArchive::EntryName("/abs/path/f", false), "abs/path/f");
  EXPECT_EQ(CZipArchive::EntryName("././-x", false), "-x");
  EXPECT_EQ(CZipArchive::EntryName("../up/f", false), "../up/f");  // as the zip tool stores it
  // A folder entry ends in exactly one slash. The current folder has no name left to store and
  // gives an empty string.
  EXPECT_EQ(CZipArchive::EntryName("dir//", true), "dir/");
  EXPECT_EQ(CZipArchive::EntryName(".", true), "");
  // Two dots count only as a whole path component: a/.. is refused, while ..a and a..b/c are
  // ordinary names.
  for (const char* bad : {"", "/abs", "..", "../x", "a/../../x", "a/.."})
    EXPECT_FALSE(CZipArchive::IsSafeEntryName(bad)) << bad;
  for (const char* good : {"a", "a/b/", "..a", "a..b/c", ".hidden"})
    EXPECT_TRUE(CZipArchive::IsSafeEntryName(good)) << good;
}

TEST_F(Compression, PlainArchivesGoThroughTheZipToolWithExactOperands) {
  // A zip on the search path that records its arguments before running the real one.
  ASSERT_EQ(mkdir("bin", 0755), 0);
  // Writes one argument per line and then becomes the real tool, so output and exit status reach
  // the caller unchanged.
  WriteFile("bin/zip",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$ARGV_LOG\"\nexec " + Where("zip") + " \"$@\"\n");
  WriteFile("bin/unzip",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$ARGV_LOG\"\nexec " + Where("unzip") + " \"$@\"\n");
  chmod("bin/zip", 0755);
  chmod("bin/unzip", 0755);
  setenv("PATH", (m_folder.Path() + "/bin:" + getenv("PATH")).c_str(), 1);
  // A full path, so the scripts find the log from any working folder.
  setenv("ARGV_LOG", (m_folder / "argv.log").c_str(), 1);

  std::string expectedLog;
  std::string expectedList;
  for (const std::string& name : kAwkwardNames) {
    ASSERT_EQ(CompressFile(name, "-plain.zip", ""), RV_OK) << name;
    // The log begins with the archive because the arguments in a shell script do not include the
    // program name. The prefix appears in the operand of -dash.txt but not in the listing, as zip
    // stores the name without it.
    expectedLog += "./-plain.zip\n--\n" + (name[0] == '-' ? "./" + name : name) + "\n";
    expectedList += ListLine(name, "content of " + name, 0);
  }
  EXPECT_EQ(ReadFile("argv.log"), expectedLog);
  EXPECT_EQ(Listing("-plain.zip"), expectedList);
  EXPECT_EQ(RunCommand({"unzip", "-tq", "./-plain.zip"}).status, 0);

  // The password never reaches a tool: protected archives are made in the process.
  unlink("argv.log");
  ASSERT_EQ(CompressFile("a b.txt", "secret.zip", "pa ss;word"), RV_OK);
  ASSERT_EQ(DecompressIn("out", "secret.zip", "pa ss;word"), RV_OK);
  // A negative size means the file does not exist, so neither script ran after the log was
  // removed.
  EXPECT_LT(corvane_test::FileSize("argv.log"), 0);
  EXPECT_EQ(ReadFile("out/a b.txt"), "content of a b.txt");
}

TEST_F(Compression, ProtectedArchivesOfTheEngineOpenInOtherTools) {
  std::string expected;
  for (const std::string& name : kAwkwardNames) {
    ASSERT_EQ(CompressFile(name, "secret.zip", "s3cr3t"), RV_OK) << name;
    // File entries carry the encryption bit; the folder entry added later has no content to
    // protect and is listed with 0.
    expected += ListLine(name, "content of " + name, 1);
  }
  ASSERT_EQ(mkdir("folder", 0755), 0);
  ASSERT_EQ(CompressFile("folder", "secret.zip", "s3cr3t"), RV_OK);
  expected += ListLine("folder/", "", 0);
  EXPECT_EQ(Listing("secret.zip", "s3cr3t"), expected);
  EXPECT_EQ(RunCommand({"unzip", "-tq", "-P", "s3cr3t", "secret.zip"}).status, 0);
  // A wrong password has to fail in both tools, which shows that the entries are really encrypted.
  EXPECT_NE(RunCommand({"unzip", "-tq", "-P", "wrong", "secret.zip"}).status, 0);
  EXPECT_EQ(Listing("secret.zip", "wrong"), "<python failed>");
}

TEST_F(Compression, LargeAndEmptyFilesRoundTrip) {
  std::string random(300000, '\0');
  unsigned state = 12345;
  // A fixed start value gives the same bytes on every run. The unsigned product wraps by
  // definition, and the byte is taken from bit 16 upwards because the low bits of such a generator
  // repeat quickly. The result hardly compresses, in contrast to the zeros.
  for (char& c : random) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  WriteFile("random.bin", random);
  WriteFile("zeros.bin", std::string(1 << 20, '\0'));
  WriteFile("empty.bin", "");
  for (const char* name : {"random.bin", "zeros.bin", "empty.bin"})
    ASSERT_EQ(CompressFile(name, "big.zip", "pw"), RV_OK);
  EXPECT_EQ(RunCommand({"unzip", "-tq", "-P", "pw", "big.zip"}).status, 0);
  EXPECT_EQ(RunCommand({"python3", "-c", kZipLister, "big.zip", "pw"}).status, 0);
  EXPECT_EQ(DecompressIn("out", "big.zip", "pw"), RV_OK);
  EXPECT_EQ(ReadFile("out/random.bin"), random);
  EXPECT_EQ(ReadFile("out/zeros.bin"), std::string(1 << 20, '\0'));
  // Zero tells an extracted empty file from a missing one, whose size would be negative.
  EXPECT_EQ(corvane_test::FileSize("out/empty.bin"), 0);
}

TEST_F(Compression, AddingReplacesTheEntryOfTheSameNameAndKeepsTheOthers) {
  // An archive of the zip tool, protected, with entries the engine must copy unchanged.
  ASSERT_EQ(RunCommand({"zip", "-q", "-P", "pw", "mixed.zip", "--", "a b.txt", "semi;colon.txt"}).status, 0);
  WriteFile("a b.txt", "changed");
  // The old entry is dropped and the new one goes to the end, so the untouched semi;colon.txt
  // moves to the front of the expected listing.
  ASSERT_EQ(CompressFile("a b.txt", "mixed.zip", "pw"), RV_OK);
  ASSERT_EQ(CompressFile("./-dash.txt", "mixed.zip", "pw"), RV_OK);
  EXPECT_EQ(Listing("mixed.zip", "pw"), ListLine("semi;colon.txt", "content of semi;colon.txt", 1) +
                                            ListLine("a b.txt", "changed", 1) +
                                            ListLine("-dash.txt", "content of -dash.txt", 1));
  EXPECT_EQ(RunCommand({"unzip", "-tq", "-P", "pw", "mixed.zip"}).status, 0);
  struct stat st {};
  ASSERT_EQ(stat("mixed.zip", &st), 0);
  WriteFile("not.zip", "this is no archive");
  // An existing file that is no archive must be refused and left as it was, not overwritten with a
  // new archive.
  EXPECT_EQ(CompressFile("a b.txt", "not.zip", "pw"), RV_ERROR_FAILURE);
  EXPECT_EQ(ReadFile("not.zip"), "this is no archive");
  EXPECT_EQ(CompressFile("missing", "mixed.zip", "pw"), RV_ERROR_FAILURE);
}

TEST_F(Compression, ArchivesOfTheZipToolOpenInTheEngine) {
  std::vector<std::string> command = {"zip", "-q", "-P", "pw", "made.zip", "--"};
  for (const std::string& name : kAwkwardNames) command.push_back(name);
  ASSERT_EQ(RunCommand(command).status, 0);
  command[3] = "";
  // Removes -P and the password at positions 2 and 3, so the archive name slides to position 2,
  // where the next line replaces it.
  command.erase(command.begin() + 2, command.begin() + 4);
  command[2] = "plain.zip";
  ASSERT_EQ(RunCommand(command).status, 0);

  EXPECT_EQ(DecompressIn("protected", "made.zip", "pw"), RV_OK);
  // The output folder begins with a dash and contains a space, so it too must reach unzip as one
  // plain operand.
  EXPECT_EQ(DecompressFile("plain.zip", "-plain out", ""), RV_OK);
  for (const std::string& name : kAwkwardNames) {
    EXPECT_EQ(ReadFile("protected/" + name), "content of " + name);
    EXPECT_EQ(ReadFile("-plain out/" + name), "content of " + name);
  }
}

TEST_F(Compression, OnlyNewOrNewerEntriesReplaceFilesOnDisk) {
  time_t now = time(nullptr);
  WriteFile("keep.txt", "archived");
  WriteFile("replace.txt", "archived");
  // Both files are archived as one hour old. On disk keep.txt is then newer and must stay, while
  // replace.txt is two hours old and must give way.
  SetMtime("keep.txt", now - 3600);
  SetMtime("replace.txt", now - 3600);
  ASSERT_EQ(CompressFile("keep.txt", "s.zip", "pw"), RV_OK);
  ASSERT_EQ(CompressFile("replace.txt", "s.zip", "pw"), RV_OK);
  ASSERT_EQ(RunCommand({"zip", "-q", "p.zip", "keep.txt", "replace.txt"}).status, 0);
  // The first round uses the protected archive inside the process, the second the unzip tool, and
  // both have to follow the same rule.
  for (const std::string& place : {std::string("in"), std::string("tool")}) {
    SCOPED_TRACE(place);
    ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
    WriteFile(place + "/keep.txt", "newer on disk");
    WriteFile(place + "/replace.txt", "older on disk");
    SetMtime(place + "/keep.txt", now);
    SetMtime(place + "/replace.txt", now - 7200);
    if (place == "in") {
      EXPECT_EQ(DecompressIn("in", "s.zip", "pw"), RV_OK);
    } else {
      EXPECT_EQ(DecompressFile("p.zip", "tool", ""), RV_OK);
    }
    EXPECT_EQ(ReadFile(place + "/keep.txt"), "newer on disk");
    EXPECT_EQ(ReadFile(place + "/replace.txt"), "archived");
    struct stat st {};
    ASSERT_EQ(stat((place + "/replace.txt").c_str(), &st), 0);
    // The basic time field of a zip entry counts in steps of two seconds, so an exact match can
    // need the finer time stored beside it.
    EXPECT_EQ(st.st_mtime, now - 3600);  // the entry's time comes along
  }
}

TEST_F(Compression, WildcardsInTheArchiveNameAreTakenLiterally) {
  // As a pattern, w*x.zip would match both archives. The second one holds a different file, whose
  // absence shows that only the literal name was opened.
  ASSERT_EQ(RunCommand({"zip", "-q", "w*x.zip", "a b.txt"}).status, 0);
  ASSERT_EQ(RunCommand({"zip", "-q", "wAx.zip", "semi;colon.txt"}).status, 0);
  EXPECT_EQ(DecompressFile("w*x.zip", "out", ""), RV_OK);
  EXPECT_EQ(ReadFile("out/a b.txt"), "content of a b.txt");
  EXPECT_LT(corvane_test::FileSize("out/semi;colon.txt"), 0);
}

TEST_F(Compression, ToolFailuresAreFailures) {
  EXPECT_EQ(CompressFile("missing.txt", "x.zip", ""), RV_ERROR_FAILURE);  // zip: nothing to do
  WriteFile("not.zip", "no archive");
  EXPECT_EQ(DecompressFile("not.zip", "out", ""), RV_ERROR_FAILURE);
  EXPECT_EQ(DecompressFile("missing.zip", "out", ""), RV_ERROR_FAILURE);
  EXPECT_EQ(DecompressFile("missing.zip", "", "pw"), RV_ERROR_FAILURE);
  ASSERT_EQ(CompressFile("a b.txt", "s.zip", "right"), RV_OK);
  // The wrong password must leave neither the target file nor a partial one behind.
  EXPECT_EQ(DecompressIn("wrong", "s.zip", "wrong"), RV_ERROR_FAILURE);
  EXPECT_LT(corvane_test::FileSize("wrong/a b.txt"), 0);
  size_t left = 0;
  // The path of a directory entry is never empty, so this counts everything in the folder.
  for (const auto& entry : std::filesystem::directory_iterator("wrong")) left += !entry.path().empty();
  EXPECT_EQ(left, 0u);  // no temporary file stays behind either
}

TEST_F(Compression, EntriesThatLeaveTheFolderAreNotExtracted) {
  ASSERT_EQ(mkdir("target", 0755), 0);
  WriteFile("outside.txt", "untouched");
  // The harmless entry comes last, so its extraction shows that refused entries are skipped and do
  // not end the run.
  CommandResult made = RunCommand({"python3", "-c", kZipWriter, "evil.zip", "../outside.txt=bad",
                                   "/abs.txt=bad", "link:ln=/etc", "sub/ok.txt=fine"});
  ASSERT_EQ(made.status, 0);
  // The entries are not encrypted; the password only selects the extraction inside the process.
  // One refused entry is enough for the whole call to report failure.
  EXPECT_EQ(DecompressIn("target", "evil.zip", "pw"), RV_ERROR_FAILURE);
  EXPECT_EQ(ReadFile("outside.txt"), "untouched");
  EXPECT_LT(corvane_test::FileSize("target/abs.txt"), 0);
  struct stat st {};
  // Looks at the link itself, since stat would follow it and report on its target.
  EXPECT_NE(lstat("target/ln", &st), 0);
  EXPECT_EQ(ReadFile("target/sub/ok.txt"), "fine");
}

}  // namespace
