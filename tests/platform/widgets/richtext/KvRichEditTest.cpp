// The rich-text editor: keys, RTF on the clipboard, the context menu, and
// the spelling underline with the Polish dictionary.

#include "support/KvQStringPrinter.h"
#include "platform/base/KvError.h"
#include "platform/os/KvSpellDictionary.h"
#include "platform/widgets/richtext/KvRichEdit.h"
#include "platform/widgets/richtext/KvRtf.h"
#include "platform/widgets/richtext/KvSpellHighlighter.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The words of the first block underlined with a wave.
QStringList waved(KvRichEdit& e, int blockNo = 0) {
  // Lets pending highlighting finish before the formats are read.
  QApplication::processEvents();
  const QTextBlock b = e.document()->findBlockByNumber(blockNo);
  QStringList out;
  // A highlighter puts its formats on the block's layout and not into the document, so the wave
  // has to be looked for here; the character formats of the text would not show it.
  for (const QTextLayout::FormatRange& r : b.layout()->formats())
    if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline) out << b.text().mid(r.start, r.length);
  return out;
}

QStringList menuTexts(QMenu* m) {
  QStringList out;
  // Separators become "-", so that tests can check how the menu is grouped as well as its entries.
  for (QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

const KvSpellDictionary& polish() {
  // Kept for the whole run, so a dictionary that has loaded is not read again by later callers.
  static KvSpellDictionary d;
  if (!d.loaded()) d.load(QStringLiteral("/nonexistent/"));
  return d;
}

// An editor on screen with the focus asked for, ready for simulated keys and for questions about
// cursor positions.
struct Shown {
  Shown() {
    edit.resize(400, 200);
    edit.show();
    edit.setFocus();
    QApplication::processEvents();
  }
  KvRichEdit edit;
};

}  // namespace

TEST(KvRichEdit, FormattingKeysAndUndoRedo) {
  Shown s;
  QSignalSpy changes(&s.edit, &KvRichEdit::userChanged);
  QTest::keyClicks(&s.edit, QStringLiteral("ala "));
  QTest::keyClick(&s.edit, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(&s.edit, QStringLiteral("gruba"));
  // The second Ctrl+B switches bold off again, so the italic and underline that follow apply to
  // "x" without bold.
  QTest::keyClick(&s.edit, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(&s.edit, Qt::Key_I, Qt::ControlModifier);
  QTest::keyClick(&s.edit, Qt::Key_U, Qt::ControlModifier);
  QTest::keyClicks(&s.edit, QStringLiteral("x"));
  QTest::keyClick(&s.edit, Qt::Key_E, Qt::ControlModifier);
  // Ten characters are typed in all (4 + 5 + 1), so at least ten changes by the user are expected.
  EXPECT_GE(changes.count(), 10);
  const QTextBlock b = s.edit.document()->firstBlock();
  EXPECT_EQ(b.text(), QStringLiteral("ala grubax"));
  // The mask drops the vertical bits of the alignment, so that only the horizontal part is
  // compared.
  EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  QStringList runs;
  for (auto it = b.begin(); !it.atEnd(); ++it)
    runs << it.fragment().text() + QString::number(it.fragment().charFormat().fontWeight() >= QFont::Bold) +
                QString::number(it.fragment().charFormat().fontItalic()) + QString::number(it.fragment().charFormat().fontUnderline());
  // Each run is its text followed by three digits for bold, italic and underline: "x011" is an "x"
  // that is not bold but italic and underlined.
  EXPECT_EQ(runs, (QStringList{"ala 000", "gruba100", "x011"}));
  for (auto [key, align] : {std::pair{Qt::Key_R, Qt::AlignRight}, {Qt::Key_J, Qt::AlignJustify}, {Qt::Key_L, Qt::AlignLeft}}) {
    QTest::keyClick(&s.edit, key, Qt::ControlModifier);
    EXPECT_EQ(s.edit.document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, align);
  }
  // The alignments, then the typed "x", are undone step by step.
  for (int i = 0; i < 5 && s.edit.document()->firstBlock().text() != QStringLiteral("ala gruba"); ++i)
    QTest::keyClick(&s.edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(s.edit.document()->firstBlock().text(), QStringLiteral("ala gruba"));
  QTest::keyClick(&s.edit, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(s.edit.document()->firstBlock().text(), QStringLiteral("ala grubax"));
}

TEST(KvRichEdit, LoadingIsNoChangeOfTheUser) {
  Shown s;
  QSignalSpy changes(&s.edit, &KvRichEdit::userChanged);
  s.edit.setRtf("{\\rtf1\\ansi {\\b gruby} tekst\\par}");
  s.edit.clearDocument();
  s.edit.setRtf("{\\rtf1\\ansi inny\\par}");
  EXPECT_EQ(changes.count(), 0);
  // Loading must leave nothing to undo either, or Ctrl+Z would bring back an earlier document.
  EXPECT_FALSE(s.edit.document()->isUndoAvailable());
  // A failed load throws and leaves the document as it was, so the text loaded before is still
  // there.
  EXPECT_THROW(s.edit.setRtf("nie RTF"), EKvError);
  EXPECT_EQ(s.edit.toPlainText(), QStringLiteral("inny"));
}

TEST(KvRichEdit, PastedRtfKeepsItsFormatting) {
  KvRichEdit other;
  other.show();
  // The clipboard takes ownership of this object, so the test does not delete it.
  auto* mime = new QMimeData;
  // The escape \'9c is a byte in code page 1250 and has to arrive as "ś", which checks the
  // decoding along with the formatting.
  mime->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi\\ansicpg1250 {\\b mocny} i {\\ul podkre\\'9clony}}");
  // Plain text is offered as well, so finding bold and underline below proves that the editor
  // chose the RTF.
  mime->setText(QStringLiteral("mocny i podkreślony"));
  QApplication::clipboard()->setMimeData(mime);
  other.paste();
  const QTextBlock b = other.document()->firstBlock();
  EXPECT_EQ(b.text(), QStringLiteral("mocny i podkreślony"));
  auto it = b.begin();
  EXPECT_EQ(it.fragment().charFormat().fontWeight(), QFont::Bold);
  QTextCursor c(b);
  // The underlined word starts at position 8. A cursor reports the format of the character before
  // it, so position 10 lies well inside the word.
  c.setPosition(b.position() + 10);
  EXPECT_TRUE(c.charFormat().fontUnderline());
}

TEST(KvRichEdit, MisspelledWordsAreUnderlinedAndASuggestionReplacesThem) {
  ASSERT_TRUE(polish().loaded());
  Shown s;
  s.edit.setSpellDictionary(&polish());
  s.edit.setPlainText(QStringLiteral("Ala ma kota i bląd, ABCXYZ, x2yq oraz źdźbło"));
  // Only "bląd" may be marked: the word in capitals and the one with a digit are passed over, and
  // "źdźbło" is spelled correctly.
  EXPECT_EQ(waved(s.edit), QStringList{QStringLiteral("bląd")});

  // The menu at the word: suggestions first, then the editing entries.
  const int at = s.edit.toPlainText().indexOf(QStringLiteral("bląd")) + 2;
  QTextCursor c(s.edit.document());
  c.setPosition(at);
  const QPoint p = s.edit.cursorRect(c).center();
  std::unique_ptr<QMenu> menu(s.edit.createMenuAt(p));
  const QStringList texts = menuTexts(menu.get());
  ASSERT_TRUE(texts.contains(QStringLiteral("błąd"))) << texts.join('|').toStdString();
  // Everything after the first separator is the fixed editing part; the suggestions stand before
  // it.
  EXPECT_EQ(texts.mid(texts.indexOf("-") + 1),
            (QStringList{"Cofnij", "Wytnij", "Kopiuj", "Wklej", "-", "Zaznacz wszystko"}));
  for (QAction* a : menu->actions())
    if (a->text() == QStringLiteral("błąd")) a->trigger();
  EXPECT_EQ(s.edit.toPlainText(), QStringLiteral("Ala ma kota i błąd, ABCXYZ, x2yq oraz źdźbło"));
  EXPECT_TRUE(waved(s.edit).isEmpty());
  // One undo must bring back the whole misspelled word, so the replacement has to be a single
  // step.
  s.edit.undo();
  EXPECT_EQ(s.edit.toPlainText(), QStringLiteral("Ala ma kota i bląd, ABCXYZ, x2yq oraz źdźbło"));

  // A correct word offers no suggestion.
  c.setPosition(1);
  std::unique_ptr<QMenu> plain(s.edit.createMenuAt(s.edit.cursorRect(c).center()));
  EXPECT_EQ(menuTexts(plain.get()).first(), QStringLiteral("Cofnij"));
}

TEST(KvRichEdit, NothingIsUnderlinedWithoutADictionary) {
  Shown s;
  KvSpellDictionary none;  // not loaded, as with "-nospellcheck"
  s.edit.setSpellDictionary(&none);
  s.edit.setPlainText(QStringLiteral("bląd qwzx"));
  EXPECT_TRUE(waved(s.edit).isEmpty());
  // A null dictionary is allowed and must behave like one that is not loaded.
  s.edit.setSpellDictionary(nullptr);
  EXPECT_TRUE(waved(s.edit).isEmpty());
}

// Copying (Ctrl+C, "Kopiuj") and cutting ("Wytnij") put the selection on the
// clipboard as "text/rtf" beside plain text, so that a word processor - or
// another editor - keeps its formatting; the RTF holds the selection only.
TEST(KvRichEdit, CopiedTextGoesToTheClipboardAsRtfWithItsFormatting) {
  Shown s;
  s.edit.setRtf("{\\rtf1\\ansi\\ansicpg1250 zwyk\\'b3y {\\b mocny \\'9cwit} koniec\\par}");
  const QString all = s.edit.toPlainText();
  const int from = int(all.indexOf(QStringLiteral("mocny")));
  ASSERT_GE(from, 0);
  // Selects the ten characters of "mocny świt", starting from its anchor. It is called again
  // before each way of copying, so that no way depends on the selection left by the one before.
  const auto select = [&] {
    QTextCursor c = s.edit.textCursor();
    c.setPosition(from);
    c.setPosition(from + int(QStringLiteral("mocny świt").size()), QTextCursor::KeepAnchor);
    s.edit.setTextCursor(c);
  };
  struct Way {
    const char* name;
    std::function<void()> run;
    bool removes;
  };
  // Cutting must come last: it removes the text that the other ways select.
  const Way ways[] = {
      {"Ctrl+C", [&] { QTest::keyClick(&s.edit, Qt::Key_C, Qt::ControlModifier); }, false},
      {"Kopiuj",
       [&] {
         std::unique_ptr<QMenu> m(s.edit.createMenuAt(QPoint(2, 2)));
         for (QAction* a : m->actions())
           if (a->text() == QStringLiteral("Kopiuj")) a->trigger();
       },
       false},
      {"Wytnij",
       [&] {
         std::unique_ptr<QMenu> m(s.edit.createMenuAt(QPoint(2, 2)));
         for (QAction* a : m->actions())
           if (a->text() == QStringLiteral("Wytnij")) a->trigger();
       },
       true}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    // Emptied first, so that the result of the previous way cannot make this one pass.
    QApplication::clipboard()->clear();
    select();
    w.run();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("text/rtf"))) << mime->formats().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(mime->text(), QStringLiteral("mocny świt"));
    const QByteArray rtf = mime->data(QStringLiteral("text/rtf"));
    ASSERT_TRUE(KvRtf::isRtf(rtf));
    QTextDocument copied;
    // Reads the RTF back into a separate document, which shows that it holds the selection alone
    // and keeps it bold.
    KvRtf::read(rtf, &copied);
    EXPECT_EQ(copied.toPlainText(), QStringLiteral("mocny świt"));
    EXPECT_EQ(copied.firstBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // The selection had a space on either side and cutting removes neither, hence the two spaces
    // in the remaining text.
    EXPECT_EQ(s.edit.toPlainText(), w.removes ? QStringLiteral("zwykły  koniec") : all);
    // Another editor pastes it with its formatting.
    KvRichEdit other;
    other.paste();
    EXPECT_EQ(other.toPlainText(), QStringLiteral("mocny świt"));
    EXPECT_EQ(other.document()->firstBlock().begin().fragment().charFormat().fontWeight(), QFont::Bold);
  }
}
