// The RTF reader: a tokenizer feeding a state machine that builds the
// document through a text cursor.

#include "platform/base/KvError.h"
#include "platform/widgets/richtext/KvCodePage.h"
#include "platform/widgets/richtext/KvRtf.h"
#include "platform/widgets/richtext/KvRtfFormat.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>

#include <vector>

namespace {

// Where characters currently go. Nested groups inherit the destination, and text() picks the
// buffer or action from it.
enum class Dest { Text, FontTable, ColorTable, StyleSheet, Skip, Picture, FieldInst, FieldResult, ListText };

// The character formats of a group. The comparison lets text() notice when a new run of formatting
// begins.
struct CharState {
  bool bold = false, italic = false, underline = false, strike = false;
  // RTF gives font sizes in half points, so 24 is 12 points.
  int halfPoints = 24;
  // -1 stands for the document's default font, which charFormat() and codePage() look up in
  // defaultFont_.
  int font = -1;
  int color = 0, background = 0;
  int vertical = 0;  // 1 super, -1 sub
  bool operator==(const CharState&) const = default;
};

// The paragraph formats of a group, with distances in twips. The sign of sl and slMult together
// choose the kind of line spacing, see blockFormat().
struct ParaState {
  int align = 0;  // 0 left, 1 centre, 2 right, 3 justify
  int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
  bool slMult = false;
  bool inTable = false;
};

// What a brace saves and restores: groupStart() pushes a copy of the top state and groupEnd()
// drops it, so changes inside a group end with it.
struct GroupState {
  Dest dest = Dest::Text;
  CharState ch;
  ParaState para;
  int uc = 1;
};

struct Font {
  QString name;
  // 0 means the font names no page of its own and the document's page is used.
  int codePage = 0;
};

struct Style {
  CharState ch;
  ParaState para;
};

struct Picture {
  // Hex digits come as ordinary characters, binary comes from \bin; insertPicture() prefers the
  // binary bytes when there are any.
  QByteArray hex, binary;
  QString kind;  // "png", "jpeg" or another (a placeholder)
  int picw = 0, pich = 0, goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
};

// Reads one RTF text into one document. run() splits the input into braces, control words and
// characters; these change the top of stack_ or collect in pending_, which flush() inserts at
// cursor_. Whatever moves the cursor has to flush first, or the waiting text would land in the new
// place.
class Reader {
 public:
  Reader(const QByteArray& rtf, QTextDocument* doc) : in_(rtf), doc_(doc), cursor_(doc) {}
  void run();

 private:
  // --- tokens
  void controlWord(const QByteArray& word, bool hasParam, int param);
  void controlSymbol(char c);
  void text(QChar c);
  void byte(unsigned char b);
  void groupStart();
  void groupEnd();

  // --- the body
  void flush();
  void ensureContent();
  void endParagraph(bool pageBreak);
  void finishParagraph();
  void applyBlockFormat();
  QTextCharFormat charFormat(const CharState& s) const;
  QTextBlockFormat blockFormat(const ParaState& p) const;
  const KvCodePage& codePage() const;
  void insertPicture();

  // --- tables
  void startRow();
  void endCell();
  void endRow();
  void leaveTable();

  GroupState& st() { return stack_.back(); }

  // A reference, not a copy: the caller's bytes must outlive the reader.
  const QByteArray& in_;
  QTextDocument* doc_;
  QTextCursor cursor_;
  std::vector<GroupState> stack_;
  int skipChars_ = 0;  // fallback characters still to skip after \uN
  bool ignorable_ = false;  // "\*" seen: the next word names a destination
  int ansiCodePage_ = 1252;
  int defaultFont_ = 0;
  QHash<int, Font> fonts_;
  int fontDefining_ = -1;
  QString fontName_;
  QList<QColor> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorTouched_ = false;
  QHash<int, Style> styles_;
  int styleDefining_ = 0;
  QString pending_;  // text not yet inserted, in the format of `pendingFormat_`
  QTextCharFormat pendingFormat_;
  // The run's format is cached with the state and link it was made from. formatValid_ is cleared
  // when the font or colour table changes, since an equal CharState may then mean another format.
  CharState formatState_;  // what pendingFormat_ was made from
  QString formatHref_;
  bool formatValid_ = false;
  // Whether the open paragraph or cell has received text or a picture.
  bool haveContent_ = false;
  bool endedByMark_ = false;  // the paragraph now open was begun by \par
  // Set by \page and cleared by applyBlockFormat(), which puts the break before the following
  // paragraph.
  bool pageBreakNext_ = false;
  // Lists: the marker text of the paragraph's \listtext, and the list it joins.
  QString listText_;
  bool paraIsListItem_ = false;
  QTextList* list_ = nullptr;
  int listStyle_ = 0;
  // Pictures and fields.
  Picture pict_;
  QString fieldInst_;
  QString fieldHref_;
  int imageCount_ = 0;
  // Tables.
  QTextTable* table_ = nullptr;
  // The table row being filled and the cell within it; row_ is -1 outside a table.
  int row_ = -1, cell_ = 0;
  bool rowOpen_ = false;
  // True from \trowd until startRow() uses the definition.
  bool rowDefPending_ = false;
  // Right edges of the cells in twips, measured from the left and not from each other.
  QList<int> cellx_;
};

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void Reader::run() {
  doc_->clear();
  cursor_ = QTextCursor(doc_);
  // This base state lies below the outermost group and is not popped, so st() is valid even before
  // the first brace.
  stack_.push_back(GroupState());
  const int n = in_.size();
  const char* s = in_.constData();
  int i = 0;
  int depth = 0;
  while (i < n) {
    const char c = s[i];
    if (c == '{') {
      groupStart();
      ++depth;
      ++i;
    } else if (c == '}') {
      groupEnd();
      // The brace that closes the outermost group ends the document; bytes after it are ignored.
      if (--depth <= 0) break;
      ++i;
    } else if (c == '\\') {
      ++i;
      if (i >= n) break;
      const char d = s[i];
      if (isAlpha(d)) {
        int j = i;
        while (j < n && isAlpha(s[j])) ++j;
        const QByteArray word(s + i, j - i);
        bool neg = false, hasParam = false;
        long long param = 0;
        // A minus belongs to the word only when a digit follows: \li-360 gives -360, while in
        // "\b-x" the minus is text.
        if (j < n && s[j] == '-' && j + 1 < n && isDigit(s[j + 1])) {
          neg = true;
          ++j;
        }
        while (j < n && isDigit(s[j])) {
          hasParam = true;
          // Stops adding digits from 100000000 on, so the value stays at or below 999999999 and
          // fits an int. The remaining digits are still consumed and do not turn into text.
          if (param < 100000000) param = param * 10 + (s[j] - '0');
          ++j;
        }
        // One space ends the control word and belongs to it; a second one is text.
        if (j < n && s[j] == ' ') ++j;
        i = j;
        const int value = static_cast<int>(neg ? -param : param);
        // Handled here because the raw bytes may contain braces and backslashes that must not be
        // read as RTF. The length is cut to what is left of the input.
        if (word == "bin" && hasParam) {
          // Raw bytes follow.
          const int len = qMax(0, qMin(value, n - i));
          if (st().dest == Dest::Picture) pict_.binary.append(s + i, len);
          i += len;
          continue;
        }
        controlWord(word, hasParam, value);
      } else if (d == '\'') {
        if (i + 2 < n + 0 && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
          // \'e9 becomes 14 * 16 + 9 = 233, which byte() then decodes in the current font's code
          // page.
          byte(static_cast<unsigned char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
          i += 3;
        } else {
          ++i;
        }
      } else {
        controlSymbol(d);
        ++i;
      }
    } else if (c == '\r' || c == '\n') {
      // Line breaks in the source merely wrap it; \par ends a paragraph.
      ++i;
    } else {
      if (st().dest == Dest::Picture) {
        pict_.hex.append(c);
      } else {
        byte(static_cast<unsigned char>(c));
      }
      ++i;
    }
  }
  // Input cut off before its closing brace can still have text waiting.
  flush();
  finishParagraph();
  // The mark that ends the last paragraph opens no paragraph of its own.
  if (endedByMark_ && !haveContent_ && !table_ && cursor_.block().length() <= 1 && cursor_.block().previous().isValid())
    cursor_.deletePreviousChar();
}

void Reader::groupStart() {
  skipChars_ = 0;
  ignorable_ = false;
  if (st().dest == Dest::Text || st().dest == Dest::FieldResult) flush();
  stack_.push_back(stack_.back());
  // A new group inside the style sheet starts another style.
  if (st().dest == Dest::StyleSheet) {
    // The pushed copy carries the outer formats, but a style has to start from the defaults.
    st().ch = CharState();
    st().para = ParaState();
    styleDefining_ = 0;
  }
}

// Closes a group. Destinations are compared with the outer group's because nested groups inherit
// them: a picture or a field instruction is complete only when its outermost group ends.
void Reader::groupEnd() {
  skipChars_ = 0;
  ignorable_ = false;
  if (stack_.size() <= 1) return;
  const GroupState ending = stack_.back();
  if (ending.dest == Dest::Text || ending.dest == Dest::FieldResult) flush();
  stack_.pop_back();
  const Dest outer = stack_.back().dest;
  if (ending.dest == Dest::Picture && outer != Dest::Picture) insertPicture();
  if (ending.dest == Dest::FieldInst && outer != Dest::FieldInst) {
    // HYPERLINK "url" [switches]
    const QString inst = fieldInst_.trimmed();
    fieldHref_.clear();
    if (inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) {
      const int q1 = inst.indexOf(QLatin1Char('"'));
      const int q2 = q1 >= 0 ? inst.indexOf(QLatin1Char('"'), q1 + 1) : -1;
      // For HYPERLINK "a.htm" the quotes are at 10 and 16, so 5 characters from 11 are taken.
      // Without a closed pair of quotes, all that follows the 9 letters of the keyword is the
      // target.
      fieldHref_ = q2 > q1 ? inst.mid(q1 + 1, q2 - q1 - 1) : inst.mid(9).trimmed();
    }
    fieldInst_.clear();
  }
  // The link target lasts from the end of the instruction to the end of the field's result.
  if (ending.dest == Dest::FieldResult && outer != Dest::FieldResult) fieldHref_.clear();
  if (ending.dest == Dest::FontTable && outer == Dest::FontTable && fontDefining_ >= 0) {
    // A font defined in its own group, ended without ';'.
    if (!fontName_.trimmed().isEmpty()) fonts_[fontDefining_].name = fontName_.trimmed();
    fontName_.clear();
  }
}

// Chooses the page for bytes from 0x80 up: that of the current or default font if it has one,
// otherwise the document's \ansicpg.
const KvCodePage& Reader::codePage() const {
  const int f = stack_.back().ch.font >= 0 ? stack_.back().ch.font : defaultFont_;
  const auto it = fonts_.constFind(f);
  if (it != fonts_.constEnd() && it->codePage > 0) return KvCodePage::of(it->codePage);
  return KvCodePage::of(ansiCodePage_);
}

void Reader::byte(unsigned char b) {
  if (skipChars_ > 0) {
    --skipChars_;
    return;
  }
  if (b < 0x80) text(QChar(b));
  else text(codePage().toUnicode(b));
}

void Reader::text(QChar c) {
  GroupState& g = st();
  switch (g.dest) {
    case Dest::Text:
    case Dest::FieldResult: {
      // Comes before anything is appended, since it may move the cursor into or out of a table.
      ensureContent();
      const QString href = g.dest == Dest::FieldResult ? fieldHref_ : QString();
      // Characters of equal format and link gather in pending_ and go into the document in one
      // insertion.
      if (!formatValid_ || !(g.ch == formatState_) || href != formatHref_) {
        // The waiting text belongs to the old format and has to go in before that is replaced.
        flush();
        pendingFormat_ = charFormat(g.ch);
        if (!href.isEmpty()) {
          pendingFormat_.setAnchor(true);
          pendingFormat_.setAnchorHref(href);
        }
        formatState_ = g.ch;
        formatHref_ = href;
        formatValid_ = true;
      }
      pending_.append(c);
      haveContent_ = true;
      endedByMark_ = false;
      break;
    }
    case Dest::FontTable:
      if (c == QLatin1Char(';')) {
        if (fontDefining_ >= 0) fonts_[fontDefining_].name = fontName_.trimmed();
        fontName_.clear();
      } else {
        fontName_.append(c);
      }
      break;
    case Dest::ColorTable:
      if (c == QLatin1Char(';')) {
        formatValid_ = false;
        // An entry without components is stored as an invalid colour, meaning automatic. The table
        // ";\red255\green0\blue0;" thus has automatic at 0 and red at 1, so \cf1 selects red.
        colors_.append(colorTouched_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        colorTouched_ = false;
      }
      break;
    case Dest::StyleSheet:
      // The semicolon after the style's name stores the formats the group has gathered so far. The
      // name itself is not kept.
      if (c == QLatin1Char(';')) styles_[styleDefining_] = Style{g.ch, g.para};
      break;
    case Dest::FieldInst:
      fieldInst_.append(c);
      break;
    case Dest::ListText:
      listText_.append(c);
      break;
    case Dest::Picture:
    case Dest::Skip:
      break;
  }
}

void Reader::flush() {
  if (pending_.isEmpty()) return;
  cursor_.insertText(pending_, pendingFormat_);
  pending_.clear();
}

// Before the first character of a paragraph: leave a table the paragraph is
// not in, or start a row it is in.
void Reader::ensureContent() {
  const bool inTable = st().para.inTable;
  // The table is left only once its row has ended: text without \intbl in an open row still
  // belongs to the cell.
  if (table_ && !inTable && !rowOpen_) leaveTable();
  if (inTable && (!table_ || !rowOpen_)) startRow();
  if (pageBreakNext_ && !haveContent_) {
    // applyBlockFormat() sets the break again at the paragraph's end, because it replaces the
    // whole block format, and clears the flag there.
    QTextBlockFormat f = cursor_.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor_.setBlockFormat(f);
  }
}

QTextCharFormat Reader::charFormat(const CharState& s) const {
  QTextCharFormat f;
  f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(s.italic);
  f.setFontUnderline(s.underline);
  f.setFontStrikeOut(s.strike);
  f.setFontPointSize(s.halfPoints / 2.0);
  const int fi = s.font >= 0 ? s.font : defaultFont_;
  const auto it = fonts_.constFind(fi);
  if (it != fonts_.constEnd() && !it->name.isEmpty()) f.setFontFamilies({it->name});
  // Colour 0, numbers beyond the table and automatic entries set nothing, so the document's
  // default colour shows.
  if (s.color > 0 && s.color < colors_.size() && colors_[s.color].isValid()) f.setForeground(colors_[s.color]);
  if (s.background > 0 && s.background < colors_.size() && colors_[s.background].isValid())
    f.setBackground(colors_[s.background]);
  if (s.vertical > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  else if (s.vertical < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  return f;
}

QTextBlockFormat Reader::blockFormat(const ParaState& p) const {
  QTextBlockFormat f;
  static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
  // The bound keeps the index inside the four alignments.
  f.setAlignment(aligns[qBound(0, p.align, 3)]);
  if (p.li) f.setLeftMargin(KvRtfFormat::twipsToPx(p.li));
  if (p.ri) f.setRightMargin(KvRtfFormat::twipsToPx(p.ri));
  if (p.fi) f.setTextIndent(KvRtfFormat::twipsToPx(p.fi));
  if (p.sb) f.setTopMargin(KvRtfFormat::twipsToPx(p.sb));
  if (p.sa) f.setBottomMargin(KvRtfFormat::twipsToPx(p.sa));
  // With \slmult, 240 is single spacing: \sl360 gives 150 percent. Without it, \sl300 means at
  // least 20 pixels and \sl-300 exactly 20.
  if (p.sl > 0 && p.slMult) f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
  else if (p.sl > 0) f.setLineHeight(KvRtfFormat::twipsToPx(p.sl), QTextBlockFormat::MinimumHeight);
  else if (p.sl < 0) f.setLineHeight(KvRtfFormat::twipsToPx(-p.sl), QTextBlockFormat::FixedHeight);
  return f;
}

void Reader::applyBlockFormat() {
  QTextBlockFormat f = blockFormat(st().para);
  if (pageBreakNext_) {
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    pageBreakNext_ = false;
  }
  cursor_.setBlockFormat(f);
}

// Ends the paragraph at \par or \page. Its block format is set only now, because the paragraph
// properties that count are those in force at its end.
void Reader::endParagraph(bool pageBreak) {
  flush();
  // An empty paragraph gets no call from text(), yet it too may have to leave a table or open a
  // row.
  ensureContent();
  finishParagraph();
  // The new block starts with a plain format so that it takes nothing over from the finished one.
  cursor_.insertBlock(QTextBlockFormat(), charFormat(st().ch));
  haveContent_ = false;
  // Marks the new block as one that run() or startRow() may remove if it stays empty. The block
  // after \page is kept.
  endedByMark_ = !pageBreak;
  if (pageBreak) pageBreakNext_ = true;
}

void Reader::finishParagraph() {
  // Has to precede the list handling: setting a block format replaces it entirely, list membership
  // included.
  applyBlockFormat();
  if (paraIsListItem_) {
    // The marker text decides the style: "1." starts with a digit and gives numbers, while a
    // bullet, a letter or an empty marker gives discs.
    const int style = listText_.trimmed().isEmpty() || !listText_.trimmed().at(0).isDigit() ? QTextListFormat::ListDisc
                                                                                          : QTextListFormat::ListDecimal;
    const QTextBlock prev = cursor_.block().previous();
    // Joins the running list only if the block just before is in it and the style matches;
    // otherwise a new list begins and numbering restarts.
    if (list_ && listStyle_ == style && prev.isValid() && prev.textList() == list_) {
      list_->add(cursor_.block());
    } else {
      QTextListFormat lf;
      lf.setStyle(static_cast<QTextListFormat::Style>(style));
      list_ = cursor_.createList(lf);
      listStyle_ = style;
    }
  }
  paraIsListItem_ = false;
  listText_.clear();
}

// Opens a table row and puts the cursor in its first cell. The first row creates the table; later
// ones are appended to it until leaveTable() forgets it.
void Reader::startRow() {
  flush();
  // A row without any \cellx still gets one column.
  const int columns = qMax(1, int(cellx_.size()));
  if (!table_) {
    QTextTableFormat tf;
    tf.setCellPadding(2);
    tf.setCellSpacing(0);
    tf.setBorder(1);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    QList<QTextLength> widths;
    int last = 0;
    for (int x : cellx_) {
      // Edges 1500 and 4500 give widths of 1500 and 3000 twips, that is 100 and 200 pixels. An
      // edge left of the one before gives 0, not a negative width.
      widths << QTextLength(QTextLength::FixedLength, KvRtfFormat::twipsToPx(qMax(0, x - last)));
      last = x;
    }
    if (!widths.isEmpty()) tf.setColumnWidthConstraints(widths);
    // A table keeps the paragraph before it: the mark that ended that
    // paragraph opened none of its own.
    if (endedByMark_ && !haveContent_ && cursor_.block().length() <= 1 && cursor_.block().previous().isValid())
      cursor_.deletePreviousChar();
    table_ = cursor_.insertTable(1, columns, tf);
    row_ = 0;
  } else {
    table_->appendRows(1);
    row_ = table_->rows() - 1;
    // Columns are added for a wider row but not removed for a narrower one, whose last cells stay
    // empty.
    if (table_->columns() < columns) table_->appendColumns(columns - table_->columns());
  }
  cell_ = 0;
  rowOpen_ = true;
  rowDefPending_ = false;
  cursor_ = table_->cellAt(row_, 0).firstCursorPosition();
}

void Reader::endCell() {
  // When the first cell is empty no text has opened the row, so its \cell does.
  if (!table_ || !rowOpen_) {
    if (!st().para.inTable) return;
    startRow();
  }
  flush();
  // The last paragraph of a cell ends with \cell instead of \par, so it gets its format here.
  applyBlockFormat();
  ++cell_;
  // After the last cell the cursor stays where it is until \row, unless the definition lists more
  // cells than the table has columns.
  if (cell_ >= table_->columns()) {
    if (cell_ < cellx_.size()) table_->appendColumns(1);
    else return;
  }
  cursor_ = table_->cellAt(row_, cell_).firstCursorPosition();
  haveContent_ = false;
}

void Reader::endRow() {
  flush();
  // Only the row closes. The table stays current, so the next paragraph decides: with \intbl it
  // appends a row, without it the table is left.
  rowOpen_ = false;
}

void Reader::leaveTable() {
  flush();
  cursor_ = table_->lastCursorPosition();
  // Qt keeps a block behind a table, and the text that follows goes there.
  cursor_.movePosition(QTextCursor::NextBlock);
  table_ = nullptr;
  rowOpen_ = false;
  row_ = -1;
  cellx_.clear();
}

// Runs after groupEnd() has popped the picture's group, so the formats and table state are those
// of the surrounding text.
void Reader::insertPicture() {
  QByteArray data = pict_.binary;
  // fromHex skips characters that are not hex digits.
  if (data.isEmpty()) data = QByteArray::fromHex(pict_.hex);
  QImage image;
  if (pict_.kind == QLatin1String("png") || pict_.kind == QLatin1String("jpeg")) image.loadFromData(data);
  ensureContent();
  // Text read before the picture has to stand before it.
  flush();
  // PNG or JPEG data that does not decode ends up here too and leaves the placeholder.
  if (image.isNull()) {
    // Pictures of other kinds (metafiles, bitmaps) are not drawn here.
    QTextCharFormat f = charFormat(st().ch);
    cursor_.insertText(QStringLiteral("[obraz]"), f);
    haveContent_ = true;
    pict_ = Picture();
    return;
  }
  // The number makes the name unique within this reading; the image format finds its resource by
  // that name.
  const QString name = QStringLiteral("kvrtf://obraz%1").arg(++imageCount_);
  doc_->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat f;
  f.setName(name);
  // A goal width of 3000 twips at 50 percent gives 1500 twips, or 100 pixels. Without a goal size
  // the image keeps its own size in pixels.
  const int w = pict_.goalW ? pict_.goalW * pict_.scaleX / 100 : 0;
  const int h = pict_.goalH ? pict_.goalH * pict_.scaleY / 100 : 0;
  f.setWidth(w ? KvRtfFormat::twipsToPx(w) : image.width());
  f.setHeight(h ? KvRtfFormat::twipsToPx(h) : image.height());
  cursor_.insertImage(f);
  haveContent_ = true;
  pict_ = Picture();
}

void Reader::controlSymbol(char c) {
  if (st().dest == Dest::Skip) return;
  switch (c) {
    case '\\':
    case '{':
    case '}':
      byte(static_cast<unsigned char>(c));
      break;
    case '~':
      text(QChar(0x00A0));
      break;
    case '_':
      text(QChar(0x2011));
      break;
    case '-':
      break;  // optional hyphen
    case '*':
      // An ignorable destination: skipped unless its word is known.
      ignorable_ = true;
      break;
    // A backslash before a line break means \par. Of a CR LF pair the CR is taken here and run()
    // drops the LF, so one paragraph ends.
    case '\n':
    case '\r':
      controlWord("par", false, 0);
      break;
    default:
      break;
  }
}

// Applies one control word to the current group. The order of the blocks matters: skipped groups,
// pictures and tables of definitions take their words first, so that a word such as \f or \s,
// which has another meaning there, does not reach the text formats below.
void Reader::controlWord(const QByteArray& w, bool hasParam, int p) {
  GroupState& g = st();
  // First word after "\*": an unknown one makes the whole group skipped. For \shppict the
  // destination stays as it is, so the \pict group inside is read as usual.
  if (ignorable_) {
    ignorable_ = false;
    if (w == "fldinst") g.dest = Dest::FieldInst;
    else if (w == "shppict") {  // the picture Word writes for readers that draw it
    } else if (w == "pntext") {
      g.dest = Dest::ListText;
      paraIsListItem_ = true;
    } else {
      g.dest = Dest::Skip;
    }
    return;
  }
  if (g.dest == Dest::Skip) return;
  // A switch without a number turns on: \b gives 1, \b0 gives 0.
  const int v = hasParam ? p : 1;
  CharState& c = g.ch;
  ParaState& para = g.para;

  if (g.dest == Dest::Picture) {
    if (w == "pngblip") pict_.kind = QStringLiteral("png");
    else if (w == "jpegblip") pict_.kind = QStringLiteral("jpeg");
    else if (w == "wmetafile" || w == "emfblip" || w == "dibitmap" || w == "wbitmap" || w == "macpict")
      pict_.kind = QString::fromLatin1(w);
    else if (w == "picw") pict_.picw = p;
    else if (w == "pich") pict_.pich = p;
    else if (w == "picwgoal") pict_.goalW = p;
    else if (w == "pichgoal") pict_.goalH = p;
    else if (w == "picscalex") pict_.scaleX = p > 0 ? p : 100;
    else if (w == "picscaley") pict_.scaleY = p > 0 ? p : 100;
    return;
  }

  // Destinations.
  if (w == "fonttbl") { g.dest = Dest::FontTable; return; }
  if (w == "colortbl") { g.dest = Dest::ColorTable; return; }
  if (w == "stylesheet") { g.dest = Dest::StyleSheet; return; }
  // Starts from a fresh picture so that no size or data of an earlier one carries over.
  if (w == "pict") { pict_ = Picture(); g.dest = Dest::Picture; return; }
  if (w == "fldrslt") { g.dest = Dest::FieldResult; return; }
  if (w == "listtext" || w == "pntext") { g.dest = Dest::ListText; paraIsListItem_ = true; return; }
  // Groups whose text is not part of the body; read as text, they would show up in the document.
  if (w == "nonshppict" || w == "info" || w == "header" || w == "footer" || w == "headerl" || w == "headerr" ||
      w == "headerf" || w == "footerl" || w == "footerr" || w == "footerf" || w == "footnote" || w == "annotation" ||
      w == "xe" || w == "tc" || w == "filetbl" || w == "listtable" || w == "listoverridetable" || w == "revtbl" ||
      w == "rsidtbl" || w == "generator" || w == "author" || w == "operator" || w == "title" || w == "comment") {
    g.dest = Dest::Skip;
    return;
  }

  // Document.
  if (w == "rtf" || w == "ansi") return;
  if (w == "ansicpg") { if (hasParam && p > 0) ansiCodePage_ = p; return; }
  if (w == "deff") { defaultFont_ = p; return; }
  if (w == "uc") { g.uc = qMax(0, p); return; }
  if (w == "u") {
    if (g.dest == Dest::Picture) return;
    // The number is a signed 16-bit value: -10179 becomes 55357. Characters beyond 16 bits come as
    // two such words, one for each half of the pair.
    text(QChar(static_cast<char16_t>(p < 0 ? p + 65536 : p)));
    skipChars_ = g.uc;
    return;
  }

  // The font table.
  if (g.dest == Dest::FontTable) {
    formatValid_ = false;
    // Here \f defines a font instead of selecting one. The bare lookup creates its entry even if
    // no name follows.
    if (w == "f") { fontDefining_ = p; fontName_.clear(); fonts_[p]; }
    else if (w == "fcharset" && fontDefining_ >= 0) fonts_[fontDefining_].codePage = KvCodePage::ofCharset(p);
    else if (w == "cpg" && fontDefining_ >= 0 && p > 0) fonts_[fontDefining_].codePage = p;
    return;
  }
  if (g.dest == Dest::ColorTable) {
    if (w == "red") { red_ = qBound(0, p, 255); colorTouched_ = true; }
    else if (w == "green") { green_ = qBound(0, p, 255); colorTouched_ = true; }
    else if (w == "blue") { blue_ = qBound(0, p, 255); colorTouched_ = true; }
    return;
  }
  // In the style sheet these words give the number to store under; in the body \s applies the
  // style. Other format words fall through and gather in the group's state until the semicolon.
  if (g.dest == Dest::StyleSheet && (w == "s" || w == "cs" || w == "ds")) { styleDefining_ = p; return; }

  // Character formats.
  if (w == "b") { c.bold = v != 0; return; }
  if (w == "i") { c.italic = v != 0; return; }
  if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulwave" || w == "ulth") {
    c.underline = v != 0;
    return;
  }
  if (w == "ulnone") { c.underline = false; return; }
  if (w == "strike" || w == "striked") { c.strike = v != 0; return; }
  if (w == "fs") { c.halfPoints = hasParam && p > 0 ? p : 24; return; }
  if (w == "f") { c.font = p; return; }
  if (w == "cf") { c.color = p; return; }
  if (w == "cb" || w == "highlight" || w == "chcbpat") { c.background = p; return; }
  if (w == "super") { c.vertical = 1; return; }
  if (w == "sub") { c.vertical = -1; return; }
  if (w == "nosupersub") { c.vertical = 0; return; }
  if (w == "plain") { c = CharState(); return; }

  // Paragraph formats.
  if (w == "pard") {  // \intbl follows for a paragraph in a table
    para = ParaState();
    return;
  }
  if (w == "s") {
    const auto it = styles_.constFind(p);
    if (it != styles_.constEnd()) {
      // Being in a table belongs to the paragraph and not to the style, so it survives the
      // assignment.
      const bool inTable = para.inTable;
      para = it->para;
      para.inTable = inTable;
      c = it->ch;
    }
    return;
  }
  if (w == "ql") { para.align = 0; return; }
  if (w == "qc") { para.align = 1; return; }
  if (w == "qr") { para.align = 2; return; }
  if (w == "qj") { para.align = 3; return; }
  if (w == "li") { para.li = p; return; }
  if (w == "ri") { para.ri = p; return; }
  if (w == "fi") { para.fi = p; return; }
  if (w == "sb") { para.sb = p; return; }
  if (w == "sa") { para.sa = p; return; }
  if (w == "sl") { para.sl = p; return; }
  if (w == "slmult") { para.slMult = p != 0; return; }
  if (w == "intbl") { para.inTable = true; return; }

  // These destinations only collect definitions or text. A \par inside them would otherwise end a
  // paragraph of the body.
  if (g.dest == Dest::StyleSheet || g.dest == Dest::FontTable || g.dest == Dest::ColorTable ||
      g.dest == Dest::FieldInst || g.dest == Dest::ListText)
    return;

  // Breaks and special characters.
  if (w == "par") { endParagraph(false); return; }
  if (w == "page") { endParagraph(true); return; }
  if (w == "line") { text(QChar(QChar::LineSeparator)); return; }
  if (w == "tab") { text(QLatin1Char('\t')); return; }
  if (w == "emdash") { text(QChar(0x2014)); return; }
  if (w == "endash") { text(QChar(0x2013)); return; }
  if (w == "bullet") { text(QChar(0x2022)); return; }
  if (w == "lquote") { text(QChar(0x2018)); return; }
  if (w == "rquote") { text(QChar(0x2019)); return; }
  if (w == "ldblquote") { text(QChar(0x201C)); return; }
  if (w == "rdblquote") { text(QChar(0x201D)); return; }

  // Tables.
  if (w == "trowd") {
    // A definition repeated while the row is open is ignored, here and at \cellx; otherwise its
    // edges would be added to the list a second time.
    if (!rowOpen_) {
      cellx_.clear();
      rowDefPending_ = true;
    }
    return;
  }
  if (w == "cellx") {
    if (rowDefPending_ || !rowOpen_) cellx_.append(p);
    return;
  }
  // Setting inTable first lets a cell without \intbl still open its row.
  if (w == "cell") { para.inTable = true; endCell(); return; }
  if (w == "row") { endRow(); return; }
}

}  // namespace

namespace KvRtf {

bool isRtf(const QByteArray& bytes) {
  int i = 0;
  // Steps over a UTF-8 byte order mark.
  if (bytes.startsWith("\xEF\xBB\xBF")) i = 3;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
  return bytes.mid(i, 5) == "{\\rtf";
}

void read(const QByteArray& rtf, QTextDocument* document) {
  // Checked before the document is touched, because run() clears it at once.
  if (!isRtf(rtf)) throw EKvError(QStringLiteral("Dane nie są dokumentem RTF"));
  const bool undo = document->isUndoRedoEnabled();
  // Building the document is not recorded for undo; switching undo off also empties its history.
  // The caller's setting comes back afterwards.
  document->setUndoRedoEnabled(false);
  Reader(rtf, document).run();
  document->setUndoRedoEnabled(undo);
  document->setModified(false);
}

}  // namespace KvRtf
