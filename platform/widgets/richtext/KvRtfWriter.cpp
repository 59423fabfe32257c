// The RTF writer: the document's fonts and colours into the tables, then
// each paragraph and table of the root frame in order.

#include "platform/widgets/richtext/KvCodePage.h"
#include "platform/widgets/richtext/KvRtf.h"
#include "platform/widgets/richtext/KvRtfFormat.h"

#include <QtCore/QBuffer>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>

namespace {

// The two values belong together: the code page turns characters into bytes, the charset marks
// each font entry. run() spells 1250 out again in the header text, so a change here has to be made
// there too.
constexpr int kCodePage = 1250;
constexpr int kCharset = 238;

// One Writer serves one document. run() appends to fonts_, colors_ and out_ without clearing them,
// so a second call would repeat the first output. The document is borrowed and has to outlive the
// writer.
class Writer {
 public:
  explicit Writer(const QTextDocument* doc) : doc_(doc), cp_(KvCodePage::of(kCodePage)) {}
  QByteArray run();

 private:
  void collect();
  int fontIndex(const QTextCharFormat& f) const;
  int colorIndex(const QColor& c) const;
  void writeFrame(const QTextFrame* frame);
  void writeTable(const QTextTable* table);
  void writeParagraph(const QTextBlock& block, bool inTable);
  void writeParagraphProps(const QTextBlock& block, bool inTable);
  void writeFragment(const QTextFragment& fragment);
  void writeCharProps(const QTextCharFormat& f);
  void writeImage(const QTextImageFormat& f);
  void writeText(const QString& text);
  void word(const char* w) { out_ += w; needSpace_ = true; }
  void word(const char* w, int value) {
    out_ += w;
    out_ += QByteArray::number(value);
    needSpace_ = true;
  }
  void raw(const QByteArray& b) {
    out_ += b;
    needSpace_ = false;
  }

  const QTextDocument* doc_;
  const KvCodePage& cp_;
  QByteArray out_;
  // True while out_ ends in a control word that plain text could run into. writeText() then puts a
  // space first: \b followed by "Hi" becomes "\b Hi", where "\bHi" would read as another control
  // word. A backslash or brace ends the word by itself, so no space is spent before those.
  bool needSpace_ = false;
  QStringList fonts_;
  QList<QColor> colors_;
  QString defaultFamily_;
  double defaultSize_ = 12;
};

QString familyOf(const QTextCharFormat& f) {
  const QStringList families = f.fontFamilies().toStringList();
  return families.isEmpty() ? QString() : families.first();
}

// Has to run before any output, because the tables stand ahead of the text that refers to them by
// index. The brush tests match those in writeCharProps(), so each colour looked up there has been
// entered here.
void Writer::collect() {
  defaultFamily_ = doc_->defaultFont().family();
  // A default font sized in pixels reports -1 points; the size then stays at 12.
  if (doc_->defaultFont().pointSizeF() > 0) defaultSize_ = doc_->defaultFont().pointSizeF();
  // The default family takes index 0, which \deff0 names and fontIndex() falls back to.
  fonts_ << defaultFamily_;
  for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QString family = familyOf(f);
      if (!family.isEmpty() && !fonts_.contains(family)) fonts_ << family;
      if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush &&
          !colors_.contains(f.foreground().color()))
        colors_ << f.foreground().color();
      if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush &&
          !colors_.contains(f.background().color()))
        colors_ << f.background().color();
    }
}

int Writer::fontIndex(const QTextCharFormat& f) const {
  const QString family = familyOf(f);
  const int i = family.isEmpty() ? 0 : int(fonts_.indexOf(family));
  return i < 0 ? 0 : i;
}

// Entry 0 of the colour table is the empty one before the first ";", so the first collected colour
// is number 1. A colour not in the list gives -1 + 1 = 0, the reader's default colour.
int Writer::colorIndex(const QColor& c) const { return int(colors_.indexOf(c)) + 1; }

QByteArray Writer::run() {
  collect();
  raw("{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1\n{\\fonttbl");
  for (int i = 0; i < fonts_.size(); ++i) {
    raw("{");
    word("\\f", i);
    word("\\fnil");
    word("\\fcharset", kCharset);
    writeText(fonts_[i]);
    raw(";}");
  }
  raw("}\n{\\colortbl ;");
  for (const QColor& c : colors_) {
    word("\\red", c.red());
    word("\\green", c.green());
    word("\\blue", c.blue());
    raw(";");
  }
  raw("}\n\\viewkind4\n");
  writeFrame(doc_->rootFrame());
  raw("}\n");
  return out_;
}

// Frames other than tables leave no trace of their own: the recursion writes their paragraphs in
// place, in document order.
void Writer::writeFrame(const QTextFrame* frame) {
  for (auto it = frame->begin(); !it.atEnd(); ++it) {
    if (QTextFrame* child = it.currentFrame()) {
      if (auto* table = qobject_cast<QTextTable*>(child)) writeTable(table);
      else writeFrame(child);
      continue;
    }
    const QTextBlock block = it.currentBlock();
    writeParagraph(block, false);
    // Every paragraph ends with its mark, the last one too, as word
    // processors write it.
    const QTextBlock next = block.next();
    const bool pageBreak = next.isValid() && (next.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    raw(pageBreak ? "\\page\n" : "\\par\n");
  }
}

void Writer::writeTable(const QTextTable* table) {
  const QTextTableFormat tf = table->format();
  const QList<QTextLength> widths = tf.columnWidthConstraints();
  for (int r = 0; r < table->rows(); ++r) {
    raw("\\trowd");
    word("\\trgaph", 30);
    int x = 0;
    for (int c = 0; c < table->columns(); ++c) {
      const bool fixed = c < widths.size() && widths[c].type() == QTextLength::FixedLength;
      // \cellx takes the right edge of a cell, not its width, so x adds up along the row: two
      // columns without a fixed width give 2000 and 4000.
      x += fixed ? KvRtfFormat::pxToTwips(widths[c].rawValue()) : 2000;
      word("\\cellx", x);
    }
    raw("\n");
    for (int c = 0; c < table->columns(); ++c) {
      const QTextTableCell cell = table->cellAt(r, c);
      // For a position inside a span cellAt() returns the spanning cell, whose own row and column
      // differ from r and c. An empty cell is written there so that the row has as many \cell
      // marks as \cellx edges.
      if (cell.row() != r || cell.column() != c) {  // covered by a span
        raw("\\pard\\intbl\\cell\n");
        continue;
      }
      for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentFrame()) continue;  // nested frames are not written
        const QTextBlock block = it.currentBlock();
        writeParagraph(block, true);
        auto next = it;
        ++next;
        // The last paragraph of a cell is closed by \cell in place of \par, which would leave an
        // empty line at the bottom. Hence the look ahead with a copy of the iterator.
        raw(next.atEnd() ? "\\cell\n" : "\\par\n");
      }
    }
    raw("\\row\n");
  }
}

// \pard resets the paragraph to defaults, so nothing carries over from the one before and zero
// margins can be left out.
void Writer::writeParagraphProps(const QTextBlock& block, bool inTable) {
  const QTextBlockFormat f = block.blockFormat();
  raw("\\pard");
  // raw() has cleared the flag, yet \pard is a control word and needs its delimiter.
  needSpace_ = true;
  if (inTable) word("\\intbl");
  const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignHCenter) word("\\qc");
  else if (a & Qt::AlignRight) word("\\qr");
  else if (a & Qt::AlignJustify) word("\\qj");
  else word("\\ql");
  if (f.leftMargin() != 0) word("\\li", KvRtfFormat::pxToTwips(f.leftMargin()));
  if (f.rightMargin() != 0) word("\\ri", KvRtfFormat::pxToTwips(f.rightMargin()));
  if (f.textIndent() != 0) word("\\fi", KvRtfFormat::pxToTwips(f.textIndent()));
  if (f.topMargin() != 0) word("\\sb", KvRtfFormat::pxToTwips(f.topMargin()));
  if (f.bottomMargin() != 0) word("\\sa", KvRtfFormat::pxToTwips(f.bottomMargin()));
  switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
      if (f.lineHeight() != 100 && f.lineHeight() > 0) {
        // With \slmult1 the unit is 1/240 of a single line: 150 percent gives 360. 100 percent is
        // the default and is not written.
        word("\\sl", static_cast<int>(std::lround(f.lineHeight() * 240.0 / 100.0)));
        word("\\slmult", 1);
      }
      break;
    case QTextBlockFormat::MinimumHeight:
      word("\\sl", KvRtfFormat::pxToTwips(f.lineHeight()));
      word("\\slmult", 0);
      break;
    case QTextBlockFormat::FixedHeight:
      // The sign carries the meaning: a negative \sl is an exact height, a positive one, as in the
      // case above, a minimum.
      word("\\sl", -KvRtfFormat::pxToTwips(f.lineHeight()));
      word("\\slmult", 0);
      break;
    default:
      break;
  }
}

void Writer::writeParagraph(const QTextBlock& block, bool inTable) {
  writeParagraphProps(block, inTable);
  if (QTextList* list = block.textList()) {
    const QTextListFormat::Style style = list->format().style();
    const bool numbered = style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
                          style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
                          style == QTextListFormat::ListUpperRoman;
    // The label goes out as literal text, worked out from the item's place in its list.
    // itemNumber() counts from 0, so the third item gets "3.".
    raw("{\\listtext ");
    if (numbered) writeText(QString::number(list->itemNumber(block) + 1) + QLatin1Char('.'));
    else writeText(QString(QChar(0x2022)));
    raw("\\tab}");
  }
  for (auto it = block.begin(); !it.atEnd(); ++it) writeFragment(it.fragment());
}

// Switches properties on but never off; the caller wraps the call and its text in a group, whose
// closing brace ends them.
void Writer::writeCharProps(const QTextCharFormat& f) {
  word("\\f", fontIndex(f));
  const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : defaultSize_;
  // \fs counts half points: 10.5 pt gives 21. A fragment without a point size takes the document's
  // default.
  word("\\fs", static_cast<int>(std::lround(pt * 2)));
  if (f.fontWeight() >= QFont::DemiBold) word("\\b");
  if (f.fontItalic()) word("\\i");
  if (f.fontUnderline()) word("\\ul");
  if (f.fontStrikeOut()) word("\\strike");
  if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
    word("\\cf", colorIndex(f.foreground().color()));
  if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
    word("\\highlight", colorIndex(f.background().color()));
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) word("\\super");
  else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) word("\\sub");
}

void Writer::writeFragment(const QTextFragment& fragment) {
  const QTextCharFormat f = fragment.charFormat();
  if (f.isImageFormat()) {
    // One replacement character per picture.
    for (int i = 0; i < fragment.length(); ++i) writeImage(f.toImageFormat());
    return;
  }
  const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
  if (link) {
    // Opens three groups and the next raw() closes two of them before opening \fldrslt, so the
    // final "}}" ends the result and the field. The address passes through writeText() because a
    // brace in it would upset this nesting.
    raw("{\\field{\\*\\fldinst{HYPERLINK \"");
    writeText(f.anchorHref());
    raw("\"}}{\\fldrslt");
  }
  raw("{");
  writeCharProps(f);
  writeText(fragment.text());
  raw("}");
  if (link) raw("}}");
}

void Writer::writeImage(const QTextImageFormat& f) {
  const QVariant res = doc_->resource(QTextDocument::ImageResource, QUrl(f.name()));
  QImage image = res.value<QImage>();
  // The resource may be held as an image or as a pixmap. If neither yields a picture, a text
  // placeholder marks its position.
  if (image.isNull()) image = res.value<QPixmap>().toImage();
  if (image.isNull()) {
    writeText(QStringLiteral("[obraz]"));
    return;
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  const double w = f.width() > 0 ? f.width() : image.width();
  const double h = f.height() > 0 ? f.height() : image.height();
  raw("{\\pict\\pngblip");
  // \picw and \pich give the bitmap's own pixels, the goal values the displayed size in twips,
  // taken from the format where it sets one.
  word("\\picw", image.width());
  word("\\pich", image.height());
  word("\\picwgoal", KvRtfFormat::pxToTwips(w));
  word("\\pichgoal", KvRtfFormat::pxToTwips(h));
  // The line break also ends \pichgoal. Without it the first hex digits, 89 for a PNG, would be
  // read as part of its number.
  raw("\n");
  const QByteArray hex = png.toHex();
  for (int i = 0; i < hex.size(); i += 128) {
    out_ += hex.mid(i, 128);
    out_ += '\n';
  }
  raw("}");
}

void Writer::writeText(const QString& text) {
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      char e[3] = {'\\', static_cast<char>(u), 0};
      raw(e);
    } else if (u == '\t') {
      // word() leaves a delimiter pending, so a space that follows the tab in the text is written
      // after it and not swallowed.
      word("\\tab");
    } else if (u == QChar::LineSeparator || u == '\n') {
      word("\\line");
    } else if (u == 0x00A0) {
      raw("\\~");
    } else if (u >= 0x20 && u < 0x80) {
      if (needSpace_) out_ += ' ';
      needSpace_ = false;
      out_ += static_cast<char>(u);
    } else if (u < 0x20) {
      continue;  // other control characters are no text
    } else {
      unsigned char b = 0;
      if (cp_.fromUnicode(ch, b)) {
        static const char hexd[] = "0123456789abcdef";
        char e[5] = {'\\', '\'', hexd[b >> 4], hexd[b & 15], 0};
        // The byte always takes two hex digits: 0xB9 becomes \'b9.
        raw(e);
      } else {
        word("\\u", static_cast<int>(static_cast<int16_t>(u)));
        raw("?");
      }
    }
  }
}

}  // namespace

namespace KvRtf {

QByteArray write(const QTextDocument* document) { return Writer(document).run(); }

}  // namespace KvRtf
