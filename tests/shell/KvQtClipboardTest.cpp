// The desktop clipboard behind scripts' CLIPBOARD: which data answers which
// clipboard format, the private component format included.

#include "scripting/KvScriptVocabulary.h"
#include "shell/KvQtClipboard.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

constexpr int kText = 1, kBitmap = 2, kMetafile = 3;

// What the clipboard answers for text, bitmap, metafile, picture and component, as "TFFFF".
std::string formats(const KvQtClipboard& c) {
  std::string r;
  for (int f : {kText, kBitmap, kMetafile, kvClipboardFormatPicture, kvClipboardFormatComponent})
    r += c.hasFormat(f) ? 'T' : 'F';
  return r;
}

TEST(KvQtClipboard, EachFormatAnswersForItsOwnData) {
  QClipboard* board = QGuiApplication::clipboard();
  KvQtClipboard clip;

  auto* component = new QMimeData;
  component->setData(QLatin1String(kvClipboardComponentMime), QByteArrayLiteral("object Panel1: TPanel end"));
  board->setMimeData(component);
  EXPECT_EQ(formats(clip), "FFFFT");

  clip.setText(QStringLiteral("schowek"));
  EXPECT_EQ(formats(clip), "TFFFF");
  EXPECT_EQ(clip.text(), QStringLiteral("schowek"));

  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  board->setImage(image);
  EXPECT_EQ(formats(clip), "FTTTF");

  clip.clear();
  EXPECT_EQ(formats(clip), "FFFFF");
  EXPECT_FALSE(clip.hasFormat(0xBEEF));  // an unknown format is never held
}

}  // namespace
