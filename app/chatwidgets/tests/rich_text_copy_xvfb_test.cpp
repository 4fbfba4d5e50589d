// A copy from the rich text view on a real X clipboard, read by other programs: xclip lists both
// targets and reads them, python3's plistlib parses the element list, and ImageMagick's
// identify reads the icon's TIFF.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextCursor>

#include "app/chatwidgets/qv_rich_text_view.h"
#include "app/platform/appkit/window.h"
#include "tests/support/python_script.h"
#include "tests/support/qt/event_helpers.h"

namespace {

using platform::AttributedString;
using platform::Rect;

// What a finished program left behind. Look at ran first: QProcess reports exit code 0 for a
// program that never started.
struct Output {
  bool ran = false;
  int exitCode = -1;
  QByteArray out;
};

// Runs a program to its end while this process serves the clipboard it owns.
Output runServing(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // The event loop has to turn while the program runs. The clipboard's owner answers each request
  // from its own loop, so a blocking wait here would leave xclip waiting for data that never
  // comes.
  const bool done = peltrix_test::spinUntil([&] { return process.state() == QProcess::NotRunning; });
  if (!done) process.kill();
  Output result;
  // A program that can't be started is also NotRunning and ends the wait at once, so the error has
  // to be checked as well.
  result.ran = done && process.error() != QProcess::FailedToStart;
  result.exitCode = process.exitCode();
  result.out = process.readAllStandardOutput();
  return result;
}

// When the variable is set, even to an empty value, a missing xclip or identify fails the test
// instead of skipping it.
bool peersRequired() { return std::getenv("CORVANE_REQUIRE_PEERS") != nullptr; }

// Copies one text run, one icon and one file picture, then follows each through the clipboard to a
// program that knows nothing of this code.
TEST(RichTextCopyOnX, OtherProgramsReadBothTargetsAndTheIconsTiff) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::unique_ptr<platform::Window> window(platform::make<platform::Window>(Rect(100, 100, 320, 200)));
  auto* view = platform::make<QVRichTextView>(Rect(0, 0, 320, 200), window->contentView());
  platform::TextAttributes plain;
  plain.font = platform::Font::systemFontOfSize(13);
  // The first character lies outside ASCII, so a wrong text encoding shows in both targets.
  AttributedString s(QStringLiteral("看 this "), plain);
  // The sides differ, so that a swapped width and height would show in the size that identify
  // prints.
  QImage icon(8, 6, QImage::Format_ARGB32);
  icon.fill(QColor(0x1F, 0x6F, 0xEB));
  s.append(AttributedString::attachmentWithIcon(icon));
  s.append(AttributedString::attachment(QStringLiteral("/tmp/picture.png")));
  view->setAttributedString(s);
  window->makeKeyAndOrderFront();
  peltrix_test::drainEvents();
  view->textEdit()->selectAll();
  view->textEdit()->copy();
  peltrix_test::drainEvents();

  const QStringList clipboard = {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                 QStringLiteral("-t")};
  const Output targets = runServing(QStringLiteral("xclip"), clipboard + QStringList{QStringLiteral("TARGETS")});
  if (!targets.ran && !peersRequired()) GTEST_SKIP() << "no xclip";
  ASSERT_TRUE(targets.ran);
  // xclip prints one target per line.
  const QList<QByteArray> names = targets.out.split('\n');
  EXPECT_TRUE(names.contains("text/plain")) << targets.out.toStdString();
  EXPECT_TRUE(names.contains("QVAttributeStringType")) << targets.out.toStdString();
  // The two pictures carry no font and so add nothing to the plain text, which ends with the space
  // after "this".
  EXPECT_EQ(runServing(QStringLiteral("xclip"), clipboard + QStringList{QStringLiteral("text/plain")}).out,
            QStringLiteral("看 this ").toUtf8());

  const Output list = runServing(QStringLiteral("xclip"), clipboard + QStringList{QStringLiteral("QVAttributeStringType")});
  ASSERT_EQ(list.exitCode, 0);
  const QString tiff = dir.path() + QStringLiteral("/icon.tiff");
  // The kinds are 11 for a text run, 5 for an icon's TIFF bytes and 1 for a file's path, in the
  // order of the text. The script also writes the icon's bytes to a file for identify.
  const std::string script =
      "import plistlib, sys\n"
      "elements = plistlib.loads(sys.stdin.buffer.read())\n"
      "kinds = [e['QVElementType'] for e in elements]\n"
      "assert kinds == [11, 5, 1], kinds\n"
      "assert elements[0]['QVElementValue'] == '\\u770b this '\n"
      "assert elements[2]['QVElementValue'] == '/tmp/picture.png'\n"
      "open('" + tiff.toStdString() + "', 'wb').write(elements[1]['QVElementValue'])\n"
      "print('ok')\n";
  std::string output;
  if (!corvane_test::RunPythonScript(script, list.out.toStdString(), output)) GTEST_SKIP() << "no python3";
  // The script prints only after its last step, so any failed assert leaves this output without
  // "ok".
  ASSERT_EQ(output, "ok\n");
  const Output identify = runServing(QStringLiteral("identify"), {tiff});
  if (!identify.ran && !peersRequired()) GTEST_SKIP() << "no identify";
  ASSERT_EQ(identify.exitCode, 0);
  EXPECT_TRUE(identify.out.contains("TIFF 8x6")) << identify.out.toStdString();
}

}  // namespace
