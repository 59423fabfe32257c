/*
 * Tests the Pascal highlighter, the completion name search and the script editor that shows a
 * footer, gutter and error mark. The highlighter is checked on plain documents by asking which
 * format covers a given character. Completion is checked first on name lists taken from an engine
 * chain, then through a key press in the editor. Error marking is checked both by cursor position
 * and by pixels of the drawn widget.
 */
#include "designer/widgets/KvPascalHighlighter.h"
#include "designer/widgets/KvScriptCompletion.h"
#include "designer/widgets/KvScriptEditor.h"
#include "platform/script/KvScriptEngine.h"

#include <gtest/gtest.h>

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace {

enum class Fmt { None, Keyword, String, Number, Comment };

// The kind of colouring at a 1-based line and column of the document.
Fmt formatAt(const QTextDocument& doc, const KvPascalHighlighter& h, int line, int col) {
  // Lines and columns count from 1 in the tests, but blocks and positions count from 0 in Qt.
  const QTextBlock block = doc.findBlockByNumber(line - 1);
  const int pos = col - 1;
  // A syntax highlighter keeps its colours in the block's layout, not in the document's own
  // character formats, so they have to be read here.
  for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
    // A range covers start up to but not including start + length: start 0 with length 5 covers
    // columns 1 to 5.
    if (pos < r.start || pos >= r.start + r.length) continue;
    if (r.format == h.KeywordFormat()) return Fmt::Keyword;
    if (r.format == h.StringFormat()) return Fmt::String;
    if (r.format == h.NumberFormat()) return Fmt::Number;
    if (r.format == h.CommentFormat()) return Fmt::Comment;
  }
  return Fmt::None;
}

// One expected colouring. Line and column count from 1, as formatAt expects.
struct Probe {
  int line, col;
  Fmt fmt;
};
struct Snippet {
  const char* name;
  const char* text;
  std::vector<Probe> probes;
};

}  // namespace

TEST(KvPascalHighlighterTest, ColoursTheSnippets) {
  const std::vector<Snippet> snippets = {
      {"keywords any case", "Begin x := 1; END.", {{1, 1, Fmt::Keyword}, {1, 7, Fmt::None}, {1, 15, Fmt::Keyword}}},
      {"word containing a keyword", "beginner := endx;", {{1, 1, Fmt::None}, {1, 13, Fmt::None}}},
      {"string with doubled quote", "s := 'it''s' + x;",
       {{1, 6, Fmt::String}, {1, 9, Fmt::String}, {1, 12, Fmt::String}, {1, 16, Fmt::None}}},
      {"char codes joined to text", "s := 'a'#13#10'b';#$0D", {{1, 9, Fmt::String}, {1, 12, Fmt::String}, {1, 15, Fmt::String}, {1, 19, Fmt::String}}},
      {"brace comment over three lines", "x := 1; { one\ntwo begin\nthree } begin",
       {{1, 9, Fmt::Comment}, {2, 5, Fmt::Comment}, {3, 7, Fmt::Comment}, {3, 9, Fmt::Keyword}}},
      {"paren-star comment over lines", "(* a\nend *) end",
       {{1, 1, Fmt::Comment}, {2, 1, Fmt::Comment}, {2, 5, Fmt::Comment}, {2, 8, Fmt::Keyword}}},
      {"(*) does not close itself", "(*) end\n*) if", {{1, 5, Fmt::Comment}, {2, 4, Fmt::Keyword}}},
      {"line comment", "x := 2; // begin 'a'\nend", {{1, 9, Fmt::Comment}, {1, 18, Fmt::Comment}, {2, 1, Fmt::Keyword}}},
      {"numbers", "x := 12.5e3 + $FF + 7;",
       {{1, 6, Fmt::Number}, {1, 11, Fmt::Number}, {1, 15, Fmt::Number}, {1, 21, Fmt::Number}, {1, 1, Fmt::None}}},
      {"comment marks inside text", "s := '{ not (* a comment'; begin", {{1, 8, Fmt::String}, {1, 28, Fmt::Keyword}}},
  };
  for (const Snippet& s : snippets) {
    // A new document for each snippet keeps an open comment from carrying over into the next one.
    QTextDocument doc;
    // Attached before the text is set: QSyntaxHighlighter colours changes right away, but its
    // first pass over text already present waits for the event loop, which doesn't run here.
    // Declared after doc, it is also destroyed before it.
    KvPascalHighlighter h(&doc);
    doc.setPlainText(QString::fromUtf8(s.text));
    for (const Probe& p : s.probes)
      EXPECT_EQ(formatAt(doc, h, p.line, p.col), p.fmt) << s.name << " at " << p.line << ":" << p.col;
  }
}

TEST(KvPascalHighlighterTest, ClosingACommentRecoloursTheLinesBelow) {
  QTextDocument doc;
  KvPascalHighlighter h(&doc);
  doc.setPlainText(QStringLiteral("{ open\nbegin\nend"));
  EXPECT_EQ(formatAt(doc, h, 3, 1), Fmt::Comment);
  QTextCursor c(doc.findBlockByNumber(0));
  c.movePosition(QTextCursor::EndOfBlock);
  c.insertText(QStringLiteral(" }"));
  EXPECT_EQ(formatAt(doc, h, 2, 1), Fmt::Keyword);
  EXPECT_EQ(formatAt(doc, h, 3, 1), Fmt::Keyword);
}

TEST(KvScriptCompletionTest, OffersTheEngineChainByPrefix) {
  // Declared before engine, which is given its address, and so destroyed after it.
  KvScriptEngine parent;
  parent.addVariable(QStringLiteral("PageCount"), QStringLiteral("Integer"), 0);
  KvScriptEngine engine;
  engine.setParent(&parent);
  engine.addVariable(QStringLiteral("PAGES"), QStringLiteral("Integer"), 0);
  engine.addVariable(QStringLiteral("Other"), QStringLiteral("Integer"), 0);
  const QStringList names = KvScriptCompletionNames(engine);
  // The prefix matches in any case, and the names keep the spelling they were declared with. A
  // plain ASCII sort would put PAGES first, because capital A comes before small a; ignoring case,
  // "pagec" comes before "pages".
  EXPECT_EQ(KvScriptCompletions(names, QStringLiteral("pag")), QStringList({"PageCount", "PAGES"}));
  // The standard library ends every chain.
  EXPECT_TRUE(KvScriptCompletions(names, QStringLiteral("inttos")).contains(QStringLiteral("IntToStr"),
                                                                             Qt::CaseInsensitive));
  EXPECT_TRUE(KvScriptCompletions(names, QStringLiteral("zzq")).isEmpty());
}

TEST(KvScriptEditorTest, CtrlSpaceCompletesASingleCandidate) {
  KvScriptEngine engine;
  engine.addVariable(QStringLiteral("Zeppelin_Count"), QStringLiteral("Integer"), 0);
  KvScriptEditor editor;
  editor.SetCompletionEngine(&engine);
  editor.setPlainText(QStringLiteral("x := zeppe"));
  // setPlainText leaves the cursor at the start, and completion needs it behind the typed prefix.
  editor.moveCursor(QTextCursor::End);
  QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
  // With one candidate the prefix is replaced, not extended: "zeppe" turns into the declared
  // spelling with its capital Z.
  EXPECT_EQ(editor.toPlainText(), QStringLiteral("x := Zeppelin_Count"));
}

TEST(KvScriptEditorTest, FooterShowsLineAndColumn) {
  KvScriptEditor editor;
  editor.setPlainText(QStringLiteral("begin\n  x := 1;\nend."));
  QTextCursor c(editor.document()->findBlockByNumber(1));
  // Four steps from the start of the block reach position 4, which the footer shows as column 5.
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
  editor.setTextCursor(c);
  EXPECT_EQ(editor.Footer()->text(), QStringLiteral("2:5"));
}

TEST(KvScriptEditorTest, AnErrorIsMarkedUntilTheNextEdit) {
  KvScriptEditor editor;
  editor.resize(400, 300);
  editor.setPlainText(QStringLiteral("begin\n  x := ;\nend."));
  editor.show();
  QApplication::processEvents();
  // Column 8 of "  x := ;" is the semicolon, so the cursor must end up in block 1 at position 7.
  editor.MarkError(2, 8);
  EXPECT_EQ(editor.textCursor().blockNumber(), 1);
  EXPECT_EQ(editor.textCursor().positionInBlock(), 7);
  const QImage shot = editor.grab().toImage();
  const QRect line2 = editor.cursorRect(QTextCursor(editor.document()->findBlockByNumber(1)));
  // Converts from viewport to whole-widget coordinates, as the grabbed picture includes everything
  // around the viewport.
  const int y = line2.center().y() + editor.viewport()->geometry().top();
  // The gutter and the text area of the error line are both marked.
  EXPECT_EQ(shot.pixelColor(editor.Gutter()->geometry().left() + 2, y), KvScriptEditor::ErrorLineColor());
  EXPECT_EQ(shot.pixelColor(editor.viewport()->geometry().right() - 3, y), KvScriptEditor::ErrorLineColor());
  editor.insertPlainText(QStringLiteral("1"));
  EXPECT_EQ(editor.ErrorLine(), 0);
  const QImage after = editor.grab().toImage();
  EXPECT_NE(after.pixelColor(editor.viewport()->geometry().right() - 3, y), KvScriptEditor::ErrorLineColor());
}
