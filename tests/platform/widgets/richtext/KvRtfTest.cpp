// The RTF codec: small documents as word processors write them, feature by
// feature, and documents that go out and come back unchanged.

#include "support/KvQStringPrinter.h"
#include "platform/base/KvError.h"
#include "platform/widgets/richtext/KvRtf.h"

#include <QtCore/QBuffer>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>

#include <gtest/gtest.h>

namespace {

// Describes one character format as comma-separated tokens, so that a test can compare formats as
// text. A token appears only when its property is set, and the order is fixed: bold 16-point Arial
// gives "b,16,Arial", and an expected string with the tokens in another order would not match.
QString fmt(const QTextCharFormat& f) {
  QStringList p;
  // Weights from DemiBold up count as bold, so the description does not tell one heavy weight from
  // another.
  if (f.fontWeight() >= QFont::DemiBold) p << "b";
  if (f.fontItalic()) p << "i";
  if (f.fontUnderline()) p << "u";
  if (f.fontStrikeOut()) p << "s";
  if (f.fontPointSize() > 0) p << QString::number(f.fontPointSize());
  const QStringList fam = f.fontFamilies().toStringList();
  if (!fam.isEmpty()) p << fam.first();
  // The property is tested first because foreground() returns a default brush when none is set,
  // which would put a colour on each plain fragment.
  if (f.hasProperty(QTextFormat::ForegroundBrush)) p << "fg" + f.foreground().color().name();
  if (f.hasProperty(QTextFormat::BackgroundBrush)) p << "bg" + f.background().color().name();
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) p << "sup";
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) p << "sub";
  if (f.isAnchor()) p << "href=" + f.anchorHref();
  // These are the sizes stored in the format, not the pixels of the picture. The PNG case holds 4
  // by 3 pixels but asks for 600 by 450 twips, and at 15 twips to a pixel that is img40x30.
  if (f.isImageFormat()) p << QStringLiteral("img%1x%2").arg(f.toImageFormat().width()).arg(f.toImageFormat().height());
  return p.join(',');
}

// Describes one paragraph: its block format in brackets, then each run of equal formatting as
// {text|format}. An empty paragraph gives the brackets alone.
QString para(const QTextBlock& b) {
  const QTextBlockFormat f = b.blockFormat();
  // The mask drops the vertical alignment bits, which leaves 1 for left, 2 for right, 4 for
  // centred and 8 for justified. The line height is written as type/value, so 1/150 is 150 percent
  // and 2/20 is a fixed 20 pixels.
  QString s = QStringLiteral("P[a%1 l%2 r%3 t%4 sb%5 sa%6 lh%7/%8").arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
                  .arg(f.leftMargin()).arg(f.rightMargin()).arg(f.textIndent()).arg(f.topMargin())
                  .arg(f.bottomMargin()).arg(f.lineHeightType()).arg(f.lineHeight());
  if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) s += " page";
  // Qt's list styles are negative numbers and items count from 0: " list-4#1" is the second item
  // of a decimal list, " list-1#0" the first of a bulleted one.
  if (QTextList* l = b.textList()) s += QStringLiteral(" list%1#%2").arg(l->format().style()).arg(l->itemNumber(b));
  s += "]";
  for (auto it = b.begin(); !it.atEnd(); ++it)
    s += "{" + it.fragment().text().replace(QChar::LineSeparator, "<br>") + "|" + fmt(it.fragment().charFormat()) + "}";
  return s;
}

// Walks a frame in document order and adds one line per paragraph. A table gives a size line
// followed by the paragraphs of its cells, row by row, and other frames are entered by recursion.
void describeFrame(const QTextFrame* frame, QStringList& out) {
  // The iterator stands on either a child frame or a block. The frame cases come first and end in
  // continue, so that the last line of the loop meets only blocks.
  for (auto it = frame->begin(); !it.atEnd(); ++it) {
    if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
      out << QStringLiteral("T%1x%2").arg(t->rows()).arg(t->columns());
      for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
          const QTextTableCell cell = t->cellAt(r, c);
          // A cell with several paragraphs gives several lines with the same coordinates. Frames
          // nested in a cell are skipped, so a table inside a table leaves no trace here.
          for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
            if (!ci.currentFrame()) out << QStringLiteral(" c%1,%2 ").arg(r).arg(c) + para(ci.currentBlock());
        }
      continue;
    }
    if (it.currentFrame()) {
      describeFrame(it.currentFrame(), out);
      continue;
    }
    out << para(it.currentBlock());
  }
}

// Starts at the root frame, so the list covers the whole document. The number of lines then serves
// as a measure of its structure, which the round trip test compares.
QStringList describe(const QTextDocument& d) {
  QStringList out;
  describeFrame(d.rootFrame(), out);
  return out;
}

// Reads into a new document that the caller owns; the tests put it in a unique_ptr at once.
QTextDocument* readDoc(const QByteArray& rtf) {
  auto* d = new QTextDocument;
  KvRtf::read(rtf, d);
  return d;
}

// Makes a one-colour picture as encoded PNG bytes, without a file. The same bytes serve as hex
// digits inside an RTF text and as an image resource.
QByteArray png(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  QByteArray b;
  QBuffer buf(&b);
  // save() writes through the buffer into b, and needs the device open for writing.
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return b;
}

const QByteArray kHead = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}"
                         "{\\f1\\froman\\fcharset0 Times New Roman;}}"
                         "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}\n"
                         "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \n";

// A null plain skips the comparison of the text, which an empty but non-null string would not do.
// The lines in expected need not be all that describe() returns.
struct Case {
  const char* name;
  QByteArray body;
  QString plain;        // the document's plain text
  QStringList expected;  // describe() lines that must be present
};

}  // namespace

TEST(KvRtfRead, EachFeatureAsWordProcessorsWriteIt) {
  // RTF carries picture data as hex digits.
  const QByteArray red = png(4, 3, Qt::red).toHex();
  const QList<Case> cases = {
      {"cp1250 bytes in a central-European font",
       "\\pard\\f0\\fs20 Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 ja\\'9f\\'f1\\par\n}",
       "Zażółć gęślą jaźń", {}},
      {"cp1252 bytes in a western font", "\\pard\\f1 caf\\'e9 \\'80\\par}", "café €", {}},
      {"unicode with its fallback", "\\pard\\f0 \\u321?\\u243?d\\'9f {\\uc2\\u347??x}\\uc0\\u378 a\\par}",
       "Łódź śxźa", {}},
      {"a character beyond the basic plane", "\\pard \\u-10179?\\u-8704?\\par}", QString::fromUtf8("😀"), {}},
      {"character formats",
       "\\pard\\f0\\fs24 n {\\b b}{\\i i}{\\ul u\\ulnone n}{\\strike s}{\\fs32 d}{\\f1 t}{\\cf1 r}{\\highlight3 h}"
       "{\\cb2 k}{\\super 2}{\\sub x}{\\b\\i\\plain p}\\par}",
       "n biunsdtrhk2xp",
       {"P[a1 l0 r0 t0 sb0 sa0 lh0/0]{n |12,Arial}{b|b,12,Arial}{i|i,12,Arial}{u|u,12,Arial}{n|12,Arial}"
        "{s|s,12,Arial}{d|16,Arial}{t|12,Times New Roman}{r|12,Arial,fg#ff0000}{h|12,Arial,bg#ffff00}"
        "{k|12,Arial,bg#0000ff}{2|12,Arial,sup}{x|12,Arial,sub}{p|12,Arial}"}},
      {"paragraph formats",
       "\\pard\\qc c\\par\\pard\\qr r\\par\\pard\\qj\\li720\\ri360\\fi-360\\sb120\\sa240\\sl360\\slmult1 j\\par"
       "\\pard\\sl-300\\slmult0 x\\par}",
       "c\nr\nj\nx",
       {"P[a4 l0 r0 t0 sb0 sa0 lh0/0]{c|12,Arial}", "P[a2 l0 r0 t0 sb0 sa0 lh0/0]{r|12,Arial}",
        "P[a8 l48 r24 t-24 sb8 sa16 lh1/150]{j|12,Arial}", "P[a1 l0 r0 t0 sb0 sa0 lh2/20]{x|12,Arial}"}},
      {"breaks inside and between paragraphs", "\\pard a\\line b\\tab c\\page d\\par}", "a\nb\tc\nd",
       {"P[a1 l0 r0 t0 sb0 sa0 lh0/0 page]{d|12,Arial}"}},
      {"unknown words and ignorable groups",
       "{\\*\\rsidtbl \\rsid1}{\\info{\\title Tytu\\'b3}{\\author Jan}}\\pard\\nowidctlpar\\hyphpar0\\kerning2 "
       "a{\\*\\bkmkstart x}b{\\*\\unknown {zz}yy}c\\par}",
       "abc", {}},
      {"styles",
       "{\\stylesheet{\\s0 Normal;}{\\s1\\qc\\b\\fs32 heading 1;}}\\pard\\s1 Tytu\\'b3\\par\\pard\\s0 tre\\'9c\\'e6\\par}",
       "Tytuł\ntreść", {"P[a4 l0 r0 t0 sb0 sa0 lh0/0]{Tytuł|b,16,Arial}"}},
      {"numbered and bulleted list paragraphs",
       "\\pard{\\listtext 1.\\tab}\\ls1 raz\\par{\\listtext 2.\\tab}dwa\\par\\pard "
       "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}punkt\\par\\pard koniec\\par}",
       "raz\ndwa\npunkt\nkoniec",
       {"P[a1 l0 r0 t0 sb0 sa0 lh0/0 list-4#0]{raz|12,Arial}", "P[a1 l0 r0 t0 sb0 sa0 lh0/0 list-4#1]{dwa|12,Arial}",
        "P[a1 l0 r0 t0 sb0 sa0 lh0/0 list-1#0]{punkt|12,Arial}"}},
      {"a table of two rows",
       "\\pard przed\\par\\trowd\\trgaph108\\cellx1500\\cellx4500\\pard\\intbl a1\\cell b1\\cell\\row"
       "\\trowd\\trgaph108\\cellx1500\\cellx4500\\pard\\intbl a2\\cell{\\b b2}\\cell\\row\\pard po\\par}",
       QString(), {"T2x2", " c0,0 P[a1 l0 r0 t0 sb0 sa0 lh0/0]{a1|12,Arial}",
                   " c1,1 P[a1 l0 r0 t0 sb0 sa0 lh0/0]{b2|b,12,Arial}", "P[a1 l0 r0 t0 sb0 sa0 lh0/0]{po|12,Arial}"}},
      {"a PNG picture in Word's wrapper",
       "\\pard x{\\*\\shppict{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450\n" + red +
           "}}{\\nonshppict{\\pict\\wmetafile8 0102}}y\\par}",
       QString(), {"P[a1 l0 r0 t0 sb0 sa0 lh0/0]{x|12,Arial}{\uFFFC|img40x30}{y|12,Arial}"}},
      {"a metafile picture becomes a placeholder", "\\pard {\\pict\\wmetafile8\\picw10\\pich10 0102ff}\\par}",
       "[obraz]", {}},
      {"a hyperlink field",
       "\\pard zob. {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1\"}}{\\fldrslt{\\ul\\cf2 strona}}} "
       "dalej\\par}",
       "zob. strona dalej", {"P[a1 l0 r0 t0 sb0 sa0 lh0/0]{zob. |12,Arial}{strona|u,12,Arial,fg#0000ff,href=https://example.org/a?b=1}{ dalej|12,Arial}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QTextDocument> d(readDoc(kHead + c.body));
    if (!c.plain.isNull()) EXPECT_EQ(d->toPlainText(), c.plain);
    const QStringList got = describe(*d);
    // A whole line has to match, but further lines and their order are not checked. On failure the
    // full description is printed next to the missing line.
    for (const QString& e : c.expected) EXPECT_TRUE(got.contains(e)) << e.toStdString() << "\n in \n" << got.join('\n').toStdString();
  }
}

// One document is used for all the inputs and must still hold its text after each of them, so a
// reader that cleared the document before refusing the data would fail here.
TEST(KvRtfRead, BytesThatAreNoRtfAreRefusedAndTheDocumentKept) {
  QTextDocument d;
  d.setPlainText(QStringLiteral("zostaje"));
  // Among them are empty data and a text that has the word rtf1 but no opening brace.
  for (const QByteArray& bad : {QByteArray("%PDF-1.4"), QByteArray("<html><b>x</b></html>"), QByteArray(),
                                QByteArray("rtf1 bez nawiasu"), QByteArray("\x89PNG\r\n")}) {
    try {
      KvRtf::read(bad, &d);
      // Reached only when read() returns normally; without it, accepted data would pass the test
      // unnoticed.
      ADD_FAILURE() << bad.constData();
    } catch (const EKvError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Dane nie są dokumentem RTF"));
    }
    EXPECT_EQ(d.toPlainText(), QStringLiteral("zostaje"));
  }
  // White space before the opening brace does not stop data from being recognised.
  EXPECT_TRUE(KvRtf::isRtf("  \r\n{\\rtf1 x}"));
}

// Builds a document in code, writes it, reads it back, then writes and reads once more. The second
// pass is compared in full, the first by its text, its number of lines and a few features.
TEST(KvRtfRoundTrip, AWrittenDocumentReadsBackTheSame) {
  QTextDocument d;
  // The image is registered under the name that the image format below uses, which is how the
  // document finds its pixels.
  d.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem://a")), QImage::fromData(png(5, 2, Qt::blue)));
  QTextCursor c(&d);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setFontPointSize(14);
  bold.setFontFamilies({QStringLiteral("DejaVu Sans")});
  bold.setForeground(QColor(10, 120, 30));
  QTextCharFormat plain;
  plain.setFontPointSize(10);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  centred.setTopMargin(8);
  centred.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
  c.setBlockFormat(centred);
  c.insertText(QStringLiteral("Zażółć "), bold);
  // Braces and the backslash are RTF's own syntax and have to come back as plain text. The last
  // two signs are not in code page 1250.
  c.insertText(QStringLiteral("gęślą {jaźń} \\ ✓ Ω"), plain);
  QTextCharFormat link = plain;
  link.setAnchor(true);
  link.setAnchorHref(QStringLiteral("https://example.org/ż"));
  link.setFontUnderline(true);
  // A fresh block format is passed because insertBlock() without one would carry the centring,
  // margin and line height over.
  c.insertBlock(QTextBlockFormat());
  c.insertText(QStringLiteral("łącze"), link);
  c.insertText(QStringLiteral("\tpo"), plain);
  QTextCharFormat sup = plain;
  sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  sup.setBackground(QColor(255, 255, 0));
  c.insertText(QStringLiteral("2"), sup);
  QTextImageFormat img;
  img.setName(QStringLiteral("mem://a"));
  img.setWidth(50);
  img.setHeight(20);
  c.insertImage(img);
  QTextListFormat lf;
  lf.setStyle(QTextListFormat::ListDecimal);
  c.insertBlock(QTextBlockFormat());
  c.insertText(QStringLiteral("pierwszy"), plain);
  // createList() makes the current paragraph the first item. The insertBlock() after it takes no
  // format, so the new paragraph inherits the list and becomes the second item.
  c.createList(lf);
  c.insertBlock();
  c.insertText(QStringLiteral("drugi"), plain);
  QTextBlockFormat breakBefore;
  breakBefore.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  breakBefore.setLeftMargin(30);
  // This format belongs to no list, so the paragraph leaves the list as it starts the new page.
  c.insertBlock(breakBefore);
  c.insertText(QStringLiteral("nowa strona"), plain);
  c.insertBlock(QTextBlockFormat());
  QTextTable* t = c.insertTable(2, 3);
  // Each cell gets its own text, such as k12 for row 1 and column 2, so that swapped or lost cells
  // show.
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < 3; ++col) t->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("k%1%2").arg(r).arg(col), plain);
  // The last position of the table is inside its last cell; the next block is the paragraph after
  // the table.
  c = t->lastCursorPosition();
  c.movePosition(QTextCursor::NextBlock);
  c.insertText(QStringLiteral("koniec"), plain);

  const QByteArray rtf = KvRtf::write(&d);
  EXPECT_TRUE(KvRtf::isRtf(rtf));
  EXPECT_TRUE(rtf.contains("\\ansicpg1250"));
  EXPECT_TRUE(rtf.contains("\\'bf"));   // ż in cp1250
  EXPECT_TRUE(rtf.contains("\\u10003?"));  // ✓ beyond it
  // The cast matters where char is signed: a byte such as 0xBF would be negative there and pass as
  // less than 0x80.
  for (char ch : rtf) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "7-bit";

  std::unique_ptr<QTextDocument> back(readDoc(rtf));
  // The reader names every fragment's font; the document compared is the one read.
  const QByteArray again = KvRtf::write(back.get());
  std::unique_ptr<QTextDocument> twice(readDoc(again));
  EXPECT_EQ(describe(*back), describe(*twice));
  // Equal bytes show that writing has settled: reading and writing again changes nothing more.
  EXPECT_EQ(again, KvRtf::write(twice.get()));
  EXPECT_EQ(back->toPlainText(), d.toPlainText());
  const QStringList got = describe(*back);
  const QStringList original = describe(d);
  // Only the number of lines is compared with the original, because the plain format there names
  // no font while the one read back does.
  ASSERT_EQ(got.size(), original.size()) << got.join('\n').toStdString() << "\n---\n" << original.join('\n').toStdString();
  EXPECT_TRUE(got.join('\n').contains("href=https://example.org/ż"));
  EXPECT_TRUE(got.join('\n').contains("img50x20"));
  EXPECT_TRUE(got.join('\n').contains("T2x3"));
  // para() writes the page mark before the list mark, so the text after " page" is either a list
  // or the closing bracket.
  EXPECT_TRUE(got.join('\n').contains(" page list") || got.join('\n').contains(" page]"));
}
