/*
 * These tests put attributed strings with text, pictures and links into a rich text view, then
 * copy, paste, click, resize and draw it. The fixture makes a window, the view inside it and a
 * temporary folder for picture files. Pictures are addressed by character index, since each takes
 * one character of the text, so the indices noted beside the strings must be kept in step with
 * them. Events are drained after many of the changes, so that pending layout is done before frames
 * are read or the mouse is used.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextCursor>
#include <QtGui/QDesktopServices>
#include <QtTest/QTest>

#include "app/chatwidgets/qv_rich_text_view.h"
#include "app/platform/appkit/window.h"
#include "app/util/property_list.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::AttributedString;
using platform::Rect;
using platform::TextAttributes;

QImage picture(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

// Each run gets a font, which is what makes the view copy it as text. The bold font differs from
// the plain one, so a bold word becomes a run of its own.
AttributedString text(const QString& s, bool bold = false) {
  TextAttributes a;
  platform::Font font = platform::Font::systemFontOfSize(13);
  a.font = bold ? platform::Font::boldSystemFontOfSize(13) : font;
  return AttributedString(s, a);
}

// Catches the file the view asks the desktop to open.
class FileOpener : public QObject {
  Q_OBJECT
 public:
  // The handler is set for the whole process and finds the slot by its name "open", so renaming
  // the slot means changing this string as well.
  FileOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  // Removed with the object, or a later file URL would be sent to a handler that no longer exists.
  ~FileOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened.push_back(url); }
};

// The view is made with the window's content view as parent, and TearDown deletes just the window.
class RichTextView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    window = platform::make<platform::Window>(Rect(100, 100, 320, 240));
    view = platform::make<QVRichTextView>(Rect(0, 0, 320, 240), window->contentView());
    window->makeKeyAndOrderFront();
    peltrix_test::drainEvents();
  }
  void TearDown() override {
    // The QPointer turns null if the window is already gone, and deleting null does nothing.
    delete window.data();
    peltrix_test::drainEvents();
  }
  // Writes a PNG into the temporary folder and returns its path. Using a name again overwrites the
  // earlier file.
  QString file(const char* name, const QImage& image) {
    const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
    image.save(path, "PNG");
    return path;
  }
  // Data that is empty or can't be parsed gives an empty list, so a copy that holds nothing
  // compares equal to {}.
  QVariantList elementsOf(const QMimeData& data) {
    return QVPropertyList::arrayWithData(data.data(QString::fromLatin1(QVRichTextView::kAttributeStringType)))
        .value_or(QVariantList{});
  }
  // One entry of the copied list: element(11, "a ") is a dictionary with QVElementType 11 and
  // QVElementValue "a ".
  QVariantMap element(int type, const QVariant& value) {
    return {{QStringLiteral("QVElementType"), qint64(type)}, {QStringLiteral("QVElementValue"), value}};
  }
  // Clicks the middle of the picture at a character index. The frame is in the view's coordinates,
  // so the point is mapped to the text edit's viewport, the widget that receives the mouse.
  void press(int index, bool twice = false) {
    const Rect f = view->attachmentFrame(index);
    // An empty frame means there is no picture to hit. The assert leaves only this helper, and the
    // calling test goes on.
    ASSERT_FALSE(platform::isEmptyRect(f)) << index;
    const QPoint at = view->textEdit()->viewport()->mapFrom(view, QPoint(int(platform::midX(f)), int(platform::midY(f))));
    if (twice) {
      QTest::mouseDClick(view->textEdit()->viewport(), Qt::LeftButton, {}, at);
    } else {
      QTest::mouseClick(view->textEdit()->viewport(), Qt::LeftButton, {}, at);
    }
  }
  QTemporaryDir dir;
  QPointer<platform::Window> window;
  QVRichTextView* view = nullptr;
};

TEST_F(RichTextView, ACopyHoldsThePlainTextAndOneElementPerRun) {
  const QString red = file("red.png", picture(16, 16, Qt::red));
  AttributedString s = text(QStringLiteral("a "));
  s.append(text(QStringLiteral("bold"), true));
  s.append(text(QStringLiteral(" b")));                                 // 0-7
  s.append(AttributedString::attachment(red));                          // 8: a file, no font
  s.append(AttributedString::attachmentWithIcon(picture(8, 6, Qt::blue)));  // 9: an icon, no file
  s.append(AttributedString::attachment(QString()));                    // 10: neither
  // The font decides how a picture is copied. With one, its placeholder character counts as text
  // and the picture follows; without one, only the picture is written.
  TextAttributes fonted;
  fonted.font = platform::Font::systemFontOfSize(13);
  fonted.attachment = red;
  s.append(AttributedString(QString(AttributedString::kAttachmentCharacter), fonted));  // 11: with a font
  view->setAttributedString(s);
  // 2 + 4 + 2 characters of text and four pictures of one character each make 12. The ranges below
  // rely on these indices.
  ASSERT_EQ(view->string().size(), 12);

  const QString fffc(AttributedString::kAttachmentCharacter);
  struct Case {
    const char* what;
    // Each pair is a start and a length: {2, 4} covers characters 2 to 5, the word "bold".
    std::vector<std::pair<int, int>> ranges;
    QString plain;
    QVariantList elements;
  };
  const Case cases[] = {
      {"a bold word inside plain text is three runs", {{0, 8}}, QStringLiteral("a bold b"),
       {element(11, "a "), element(11, "bold"), element(11, " b")}},
      {"two ranges join with nothing between", {{0, 1}, {2, 4}}, QStringLiteral("abold"),
       {element(11, "a"), element(11, "bold")}},
      {"a picture with a file and no font gives its name only", {{8, 1}}, QString(), {element(1, red)}},
      {"a picture with a font is text first, then the picture", {{11, 1}}, fffc, {element(11, fffc), element(1, red)}},
      {"a picture with neither name nor icon gives nothing", {{10, 1}}, QString(), {}},
      {"nothing selected", {}, QString(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QMimeData data;
    view->writeRangesToPasteboard(c.ranges, &data);
    EXPECT_EQ(data.text(), c.plain);
    // The plain text has to come first in the list of formats, not merely be present.
    EXPECT_EQ(data.formats().value(0), QStringLiteral("text/plain"));
    EXPECT_TRUE(data.hasFormat(QStringLiteral("QVAttributeStringType")));  // declared in any case
    EXPECT_EQ(elementsOf(data), c.elements);
    // With no elements the type is still listed, but its data is empty rather than an empty list.
    if (c.elements.isEmpty()) EXPECT_TRUE(data.data(QStringLiteral("QVAttributeStringType")).isEmpty());
  }

  // The icon of a picture without a file travels as TIFF.
  QMimeData icon;
  view->writeRangesToPasteboard({{9, 1}}, &icon);
  const QVariantList elements = elementsOf(icon);
  ASSERT_EQ(elements.size(), 1);
  EXPECT_EQ(elements[0].toMap().value("QVElementType").toLongLong(), 5);
  const QByteArray tiff = elements[0].toMap().value("QVElementValue").toByteArray();
  // A TIFF begins with its byte order, "II" for little-endian or "MM" for big-endian; either is
  // accepted.
  EXPECT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM")) << "not TIFF";
  EXPECT_EQ(QImage::fromData(tiff, "TIFF").size(), QSize(8, 6));

  // Copying the selection writes the same; a paste reads only the standard types.
  QTextCursor all(view->textEdit()->document());
  all.setPosition(0);
  // The selection ends inside the bold word, so the runs are cut at its edge: "a " and "bo".
  all.setPosition(4, QTextCursor::KeepAnchor);
  view->textEdit()->setTextCursor(all);
  view->textEdit()->copy();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->text(), QStringLiteral("a bo"));
  EXPECT_EQ(elementsOf(*copied), (QVariantList{element(11, "a "), element(11, "bo")}));
  // The clipboard takes ownership in setMimeData, so this is not deleted here.
  auto* paste = new QMimeData;
  paste->setText(QStringLiteral("plain"));
  // Given a different text from the plain one, so that the result tells which of the two types was
  // read.
  paste->setData(QStringLiteral("QVAttributeStringType"), QVPropertyList::dataWithArray({element(11, "typed")}));
  QGuiApplication::clipboard()->setMimeData(paste);
  // Emptied first, so that the string holds only what was pasted.
  view->setString(QString());
  view->textEdit()->paste();
  EXPECT_EQ(view->string(), QStringLiteral("plain"));
}

// The text is laid out as "look " at 0 to 4, a picture at 5, " and " at 6 to 10, then pictures at
// 11 and 12.
TEST_F(RichTextView, AClickSelectsAPictureAndADoubleClickOpensItsFile) {
  FileOpener opener;
  const QString red = file("red.png", picture(40, 30, Qt::red));
  // No file is ever written at this path.
  const QString gone = dir.path() + QStringLiteral("/gone.png");
  AttributedString s = text(QStringLiteral("look "));
  s.append(AttributedString::attachment(red));                              // 5
  s.append(text(QStringLiteral(" and ")));
  s.append(AttributedString::attachmentWithIcon(picture(20, 20, Qt::blue)));  // 11
  s.append(AttributedString::attachment(gone));                             // 12
  view->setAttributedString(s);
  peltrix_test::drainEvents();

  press(5);
  // The remembered frame is the picture's own, in the same coordinates that attachmentFrame uses.
  EXPECT_EQ(view->imageRect(), view->attachmentFrame(5));
  EXPECT_EQ(view->imageRect().size, platform::Size(40, 30));
  EXPECT_EQ(view->getSelectedImagePath(), red);
  EXPECT_EQ(view->iIndex(), 5u);
  EXPECT_EQ(view->textEdit()->textCursor().selectedText(), QString(AttributedString::kAttachmentCharacter));
  // A picture without a file is framed but keeps the remembered path.
  press(11);
  EXPECT_EQ(view->iIndex(), 11u);
  EXPECT_EQ(view->getSelectedImagePath(), red);
  // An empty selection takes the frame away and leaves the path.
  QTextCursor caret(view->textEdit()->document());
  caret.setPosition(2);
  view->textEdit()->setTextCursor(caret);
  EXPECT_TRUE(platform::isEmptyRect(view->imageRect()));
  // 0 is also the index of a first character, so it is the empty frame that tells that no picture
  // is selected.
  EXPECT_EQ(view->iIndex(), 0u);
  EXPECT_EQ(view->getSelectedImagePath(), red);

  press(5, true);
  // The double click takes the frame away again, besides opening the file.
  EXPECT_TRUE(platform::isEmptyRect(view->imageRect()));
  EXPECT_EQ(view->iIndex(), 0u);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(red));
  press(12, true);  // not there: nothing opens
  press(11, true);  // no file at all
  // Still the one URL from picture 5: neither a missing file nor a bare icon reached the desktop.
  EXPECT_EQ(opener.opened.size(), 1u);
}

// Picture files are decoded once while they stay as they were: one written again shows anew.
TEST_F(RichTextView, APictureFileWrittenAgainShowsItsNewPicture) {
  const QString path = file("face.png", picture(40, 30, Qt::red));
  view->setAttributedString(AttributedString::attachment(path));
  peltrix_test::drainEvents();
  EXPECT_EQ(view->attachmentFrame(0).size, platform::Size(40, 30));
  view->setAttributedString(AttributedString::attachment(path));  // the same file: the same picture
  EXPECT_EQ(view->attachmentFrame(0).size, platform::Size(40, 30));
  // The path stays the same and only the contents change. The new size, 24 by 12, shows whether
  // the file was decoded again.
  file("face.png", picture(24, 12, Qt::blue));
  view->setAttributedString(AttributedString::attachment(path));
  peltrix_test::drainEvents();
  EXPECT_EQ(view->attachmentFrame(0).size, platform::Size(24, 12));
  ASSERT_TRUE(QFile::remove(path));
  view->setAttributedString(AttributedString::attachment(path));  // gone: the fixed size, blank
  peltrix_test::drainEvents();
  // With no file left there is no natural size to use, and the picture decoded earlier must not be
  // shown.
  EXPECT_EQ(view->attachmentFrame(0).size,
            platform::Size(AttributedString::kAttachmentSize, AttributedString::kAttachmentSize));
}

TEST_F(RichTextView, PicturesShrinkToTheWidthAndAResizeDropsSubviewsAndTheFrame) {
  const QString wide = file("wide.png", picture(1000, 500, Qt::green));
  const QString small = file("small.png", picture(30, 20, Qt::green));
  AttributedString s = AttributedString::attachment(wide);
  s.append(AttributedString::attachment(small));
  view->setAttributedString(s);
  // The width left between the insets on both sides. A picture of 1000 by 500 shrinks to it and
  // keeps its 2:1 shape, hence room / 2 for the height; one of 30 by 20 fits and is not enlarged.
  const double room = 320 - 2 * QVRichTextView::kTextInset;
  EXPECT_EQ(view->attachmentFrame(0).size, platform::Size(room, room / 2));
  EXPECT_EQ(view->attachmentFrame(1).size, platform::Size(30, 20));

  // A stray child, added only to see that the resize removes it.
  platform::make<platform::View>(Rect(0, 0, 10, 10), view);
  // Selects the small picture, so that there is a frame for the resize to take away.
  press(1);
  ASSERT_FALSE(platform::isEmptyRect(view->imageRect()));
  view->setFrame(Rect(0, 0, 200, 240));
  EXPECT_TRUE(view->subviews().empty());
  EXPECT_TRUE(platform::isEmptyRect(view->imageRect()));
  EXPECT_EQ(view->attachmentFrame(0).size.width, 200 - 2 * QVRichTextView::kTextInset);  // shrunk again
}

TEST_F(RichTextView, ChangesMarkLinksOnlyWithADetector) {
  TextAttributes red;
  red.foregroundColor = platform::Color::colorWithDeviceBytes(255, 0, 0);
  // The first address fills characters 4 to 26, with the comma at 27; the second fills 32 to 44,
  // with the full stop at 45. The checks below sit on these edges.
  const AttributedString s(QStringLiteral("see https://a.example/x?q=1, or www.b.example."), red);
  const auto linkAt = [this](int index) {
    QTextCursor c(view->textEdit()->document());
    // A cursor's charFormat describes the character before it, so the cursor goes one past the
    // index asked about.
    c.setPosition(index + 1);
    return c.charFormat().isAnchor() ? c.charFormat().anchorHref() : QString();
  };
  const auto coloured = [this](int index) {
    QTextCursor c(view->textEdit()->document());
    c.setPosition(index + 1);
    return c.charFormat().hasProperty(QTextFormat::ForegroundBrush);
  };
  view->setAttributedString(s);
  // Without a detector the text keeps the colour it was given and gets no links.
  EXPECT_TRUE(coloured(0));
  EXPECT_EQ(linkAt(5), QString());

  view->setDataDetector(std::make_shared<platform::DataDetector>());
  // Set again because links are marked when the text changes.
  view->setAttributedString(s);
  EXPECT_FALSE(coloured(0));  // every change drops the colours
  EXPECT_EQ(linkAt(3), QString());
  EXPECT_EQ(linkAt(4), QStringLiteral("https://a.example/x?q=1"));
  EXPECT_EQ(linkAt(26), QStringLiteral("https://a.example/x?q=1"));
  EXPECT_EQ(linkAt(27), QString());  // the comma is the sentence's
  // The link is the text as written; no scheme is put before "www".
  EXPECT_EQ(linkAt(32), QStringLiteral("www.b.example"));
  EXPECT_EQ(linkAt(45), QString());
}

TEST(RichTextViewScaling, EachSideIsCappedOnItsOwn) {
  const QImage big = picture(1024, 256, Qt::red);
  // Only the width is over 512, so only the width is cut. The height stays 256, and the shape is
  // not kept.
  EXPECT_EQ(QVRichTextView::scaleImage(big).size(), QSize(512, 256));
  EXPECT_EQ(QVRichTextView::scaleImage(big).pixelColor(100, 100), QColor(Qt::red));
  const QImage within = picture(300, 200, Qt::red);
  // Equal cache keys mean that the very same image data came back, not a scaled copy of equal
  // size.
  EXPECT_EQ(QVRichTextView::scaleImage(within).cacheKey(), within.cacheKey());  // the same image
  const QImage thin = QVRichTextView::scaleImage(picture(600, 1, Qt::red));
  ASSERT_EQ(thin.size(), QSize(512, 1));
  EXPECT_EQ(thin.pixelColor(10, 0).alpha(), 0);  // left blank
  EXPECT_TRUE(QVRichTextView::scaleImage(QImage()).isNull());
}

TEST_F(RichTextView, Golden) {
  view->setDataDetector(std::make_shared<platform::DataDetector>());
  AttributedString s = text(QStringLiteral("会议纪要 see https://a.example/notes "));
  s.append(AttributedString::attachment(file("wide.png", picture(600, 120, QColor(0x3A, 0x7B, 0xD5)))));
  s.append(text(QStringLiteral(" and "), true));
  s.append(AttributedString::attachment(file("small.png", picture(24, 24, QColor(0xD9, 0x3A, 0x3A)))));
  view->setAttributedString(s);
  // The last character is the small picture, so its selection is part of the expected image.
  press(s.length() - 1);
  view->setEditable(false);  // no caret, which blinks
  peltrix_test::drainEvents();
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  // Only the children are drawn below, without the view's own background, so the image needs a
  // known colour beneath them.
  image.fill(Qt::white);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  expectMatchesGolden(image, QStringLiteral("rich_text_view"));
}

}  // namespace

#include "rich_text_view_test.moc"
