/*
 * Drives the image list editor with real PNG, ICO and SVG files written to a temporary directory.
 * The setter callback passed to the constructor records what the editor hands out, so the tests
 * can count writes and load the resulting text into a separate KvPageImageList to compare pixels.
 * Dialogs and messages go through the scripted UI service of KvShellTestScope, which therefore has
 * to exist before an editor is used.
 */
#include "designer/widgets/KvImageListEditor.h"
#include "shell/pages/KvPageImageList.h"

#include "KvShellTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QListWidget>

namespace {

// One solid colour fills the image, so the centre pixel still identifies it after scaling. A
// failed save is recorded but the path is returned all the same.
QString writeImage(const QTemporaryDir& dir, const QString& name, QColor colour, const char* format) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(colour);
  const QString path = dir.filePath(name);
  EXPECT_TRUE(image.save(path, format)) << name.toStdString();
  return path;
}

// The file is closed when f goes out of scope, so the text is on disk before the caller can use
// the path.
QString writeSvg(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("blue.svg"));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8' fill='#0000ff'/></svg>");
  return path;
}

// Samples the middle, away from edges that scaling may blend: for a 24 pixel image that is pixel
// (12, 12).
QColor centre(const KvPageImageList& list, int i) {
  const QImage img = list.Pixmap(i).toImage();
  return img.pixelColor(img.width() / 2, img.height() / 2);
}

}  // namespace

TEST(KvImageListEditorTest, AddsDeletesMovesAndWritesThroughTheSetter) {
  KvShellTestScope scope;
  QTemporaryDir dir;
  QString written;
  int writes = 0;
  KvImageListEditor editor(QString(), 24, [&](const QString& t) { written = t; ++writes; });
  EXPECT_TRUE(editor.AddFile(writeImage(dir, QStringLiteral("red.png"), Qt::red, "PNG")));
  EXPECT_TRUE(editor.AddFile(writeSvg(dir)));
  EXPECT_TRUE(editor.AddFile(writeImage(dir, QStringLiteral("green.ico"), Qt::green, "ICO")));
  // The file dialog goes through the UI service.
  scope.ui().answer(KvScriptedUiService::Answer::file(writeImage(dir, QStringLiteral("black.png"), Qt::black, "PNG")));
  // The answer has to be queued before this call, which asks for the file name at once.
  editor.AddFromDialog();
  ASSERT_EQ(editor.Thumbnails()->count(), 4);
  // The newly added image becomes the current row, so the DeleteCurrent below removes black and
  // not an earlier image.
  EXPECT_EQ(editor.Thumbnails()->currentRow(), 3);
  editor.DeleteCurrent();                 // black goes
  editor.Thumbnails()->setCurrentRow(0);  // red
  editor.Move(-1);                        // nothing at the start
  editor.Move(1);                         // blue, red, green
  EXPECT_EQ(editor.Thumbnails()->currentRow(), 1);
  editor.Accept();
  // Three direct adds, a dialog add, a delete and a move end in a single write at Accept.
  ASSERT_EQ(writes, 1);
  KvPageImageList back(24);
  back.SetText(written);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Pixmap(0).width(), 24);
  EXPECT_EQ(centre(back, 0), QColor(Qt::blue));
  EXPECT_EQ(centre(back, 1), QColor(Qt::red));
  EXPECT_EQ(centre(back, 2), QColor(Qt::green));
}

TEST(KvImageListEditorTest, ABadFileIsReportedAndAddsNothing) {
  KvShellTestScope scope;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("not.png"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("no image");
  // Closes the file so that its text reaches the disk before the editor reads it.
  f.close();
  KvImageListEditor editor(QString(), 24, [](const QString&) {});
  EXPECT_FALSE(editor.AddFile(path));
  EXPECT_EQ(editor.Count(), 0);
  EXPECT_EQ(scope.ui().count(KvScriptedUiService::CallKind::Message), 1);
}

TEST(KvImageListEditorTest, CancelAndUnchangedForeignTextWriteNothing) {
  KvShellTestScope scope;
  int writes = 0;
  {
    KvImageListEditor editor(QStringLiteral("foreign-format-data"), 24, [&](const QString&) { ++writes; });
    EXPECT_EQ(editor.Count(), 0);
    // The foreign text gave no images, so writing the list out here would replace it with an empty
    // one.
    editor.Accept();  // nothing changed: the kept text stays as it came
    EXPECT_EQ(editor.Text(), QStringLiteral("foreign-format-data"));
  }
  {
    QTemporaryDir dir;
    KvImageListEditor editor(QString(), 32, [&](const QString&) { ++writes; });
    editor.AddFile(writeImage(dir, QStringLiteral("a.png"), Qt::red, "PNG"));
    editor.setModalResult(mrCancel);
  }
  // Checked after both editors are destroyed, so a write made by a destructor would be counted
  // too.
  EXPECT_EQ(writes, 0);
}
