// The rich-text view on a page over the test server: typing writes the
// shown document as RTF into its own record at once, browsing edits
// nothing, and null, foreign and non-blob fields are shown safely.

#include "KvFixturePageForm.h"
#include "KvPgTableFixture.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/views/KvDocumentFieldLink.h"
#include "framework/ui/views/richtext/TKvRichEditControl.h"
#include "framework/ui/views/richtext/TKvUIRichEditView.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/os/KvSpellDictionary.h"
#include "platform/widgets/richtext/KvRtf.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

// The plain text is "Pierwsza notatka" with only the second word bold, which the formatting check
// relies on. Code page 1250 covers the Polish letters.
const QByteArray kFirst = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 Arial;}}\\pard\\f0 Pierwsza {\\b notatka}\\par}";
const QByteArray kThird = "{\\rtf1\\ansi\\ansicpg1250\\pard Trzecia\\par}";

// Reads the RTF into a fresh document and compares by text, because RTF written by the editor need
// not match the original byte for byte.
QString plainOf(const QByteArray& rtf) {
  QTextDocument d;
  KvRtf::read(rtf, &d);
  return d.toPlainText();
}

// The form is declared before the view, so the view is destroyed first. The names are set before
// Compose(), and the field can be chosen to try one that holds no document.
struct KvRichPage {
  explicit KvRichPage(const QString& field = QStringLiteral("notatka")) {
    view.SetName(QStringLiteral("reNotatka"));
    view.SetDataset(QStringLiteral("Kontrahenci"));
    view.SetField(field);
    view.Compose(form.layout->root());
    form.show();
    QApplication::processEvents();
  }
  TKvRichEditControl* editor() const { return view.Editor(); }
  KvDataSet* ds() const { return view.CurrentProvider()->DataSet(); }
  // Reads notatka from the current record of the dataset, whatever field the view is on. It sees
  // unposted changes, while server() in the fixture sees only what was applied.
  QByteArray stored() const { return ds()->findField(QStringLiteral("notatka"))->asBytes(); }
  void typeAtEnd(const QString& text) {
    editor()->setFocus();
    // With the cursor at the end and nothing selected, the typed text is appended and replaces
    // nothing.
    editor()->moveCursor(QTextCursor::End);
    // Key by key, as typed (Polish letters too, which QTest's key names lack).
    for (const QChar c : text) {
      // ASCII letters and digits get their Qt key code, which is the upper-case character: 'a'
      // gives 0x41, Qt::Key_A. For a space or "ą" the code is 0 and the character travels in the
      // event's text alone.
      QKeyEvent press(QEvent::KeyPress, c.isLetterOrNumber() && c.unicode() < 0x80 ? int(c.toUpper().unicode()) : 0,
                      Qt::NoModifier, QString(c));
      QApplication::sendEvent(editor(), &press);
      QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
      QApplication::sendEvent(editor(), &release);
    }
    QApplication::processEvents();
  }
  KvFixturePageForm form;
  TKvUIRichEditView view;
};

}  // namespace

class RichEditViewPg : public KvPgViewTest {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    pg.start(QStringLiteral("RTF_ADMIN"), QStringLiteral("rtf"),
             QStringLiteral("id integer PRIMARY KEY, nazwa text, notatka bytea, ilosc integer"), {});
    // Row 1 has bold text, row 2 is null, row 3 is a second document, and row 4 holds bytes that
    // are no RTF. They are bound as parameters so that they arrive as raw bytes.
    admin->execSQL(QStringLiteral("INSERT INTO public.%1 VALUES (1, 'pierwszy', :a, 1), (2, 'pusty', NULL, 2), "
                                  "(3, 'trzeci', :b, 3), (4, 'obcy', :c, 4)").arg(table),
                   {kFirst, kThird, QByteArray("%PDF-1.4 to nie RTF")});
    def = pg.define(QStringLiteral("Kontrahenci"), QStringLiteral("SELECT * FROM %1 ORDER BY id"),
                    {{"id", KvDef::ftInteger, "", false, "", KvDef::pfInKey | KvDef::pfInWhere | KvDef::pfInUpdate},
                     {"nazwa", KvDef::ftWideString, "", false, "", KvDef::pfInUpdate},
                     {"notatka", KvDef::ftBlob, "", false, "", KvDef::pfInUpdate},
                     {"ilosc", KvDef::ftInteger, "", false, "", KvDef::pfInUpdate}});
  }
  void TearDown() override {
    page.reset();
    pg.finish();
  }
  KvRichPage& open(const QString& field = QStringLiteral("notatka")) {
    page = std::make_unique<KvRichPage>(field);
    return *page;
  }
  // Returns the bytes as the server has them, so an edit shows here only after Post() and
  // ApplyUpdates().
  QByteArray server(int id) {
    return pg.scalar(QStringLiteral("SELECT notatka FROM %1 WHERE id = ") + QString::number(id)).toByteArray();
  }
  std::unique_ptr<KvRichPage> page;
};

TEST_F(RichEditViewPg, TypingWritesTheShownDocumentAsRtfAtOnce) {
  KvRichPage& p = open();
  ASSERT_NE(p.editor(), nullptr) << ui.scripted().texts().join('\n').toStdString();
  EXPECT_EQ(p.editor()->toPlainText(), QStringLiteral("Pierwsza notatka"));
  EXPECT_FALSE(p.editor()->isReadOnly());
  EXPECT_EQ(p.ds()->state(), dsBrowse);

  p.typeAtEnd(QStringLiteral(" i dopisek ąę"));
  // The first key puts the dataset into edit, and the field already holds the text although
  // nothing has been posted.
  EXPECT_EQ(p.ds()->state(), dsEdit);
  ASSERT_TRUE(KvRtf::isRtf(p.stored()));
  EXPECT_EQ(plainOf(p.stored()), QStringLiteral("Pierwsza notatka i dopisek ąę"));
  EXPECT_EQ(plainOf(p.stored()), p.editor()->toPlainText());
  // A cleared flag means that nothing typed is still waiting to be written to the field.
  EXPECT_FALSE(p.editor()->document()->isModified());
  // Formatting survives: the bold word is bold in the stored document.
  QTextDocument d;
  KvRtf::read(p.stored(), &d);
  QTextCursor c(d.firstBlock());
  // "Pierwsza " takes nine characters, so "notatka" fills positions 9 to 15. A cursor at 12
  // reports the format of the character before it, which is inside the bold word.
  c.setPosition(12);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);

  p.view.CurrentProvider()->Post();
  p.view.CurrentProvider()->ApplyUpdates();
  EXPECT_EQ(plainOf(server(1)), QStringLiteral("Pierwsza notatka i dopisek ąę"));
}

TEST_F(RichEditViewPg, BrowsingEditsNothingAndANullFieldShowsAnEmptyDocument) {
  KvRichPage& p = open();
  p.ds()->next();
  EXPECT_EQ(p.editor()->toPlainText(), QString());
  p.ds()->next();
  EXPECT_EQ(p.editor()->toPlainText(), QStringLiteral("Trzecia"));
  // Loading a document changes the editor's content just as typing does. Jumping between the ends
  // checks that such a change is not taken for an edit: no record enters edit and none counts as
  // changed.
  p.ds()->first();
  p.ds()->last();
  p.ds()->first();
  EXPECT_EQ(p.ds()->state(), dsBrowse);
  EXPECT_EQ(p.ds()->changedRowCount(), 0);

  // Typing into the null record writes only the typed text there.
  p.ds()->setRecNo(2);
  p.typeAtEnd(QStringLiteral("nowa"));
  // Only "nowa" may be there; text left over from the record shown before would appear in front of
  // it.
  EXPECT_EQ(plainOf(p.stored()), QStringLiteral("nowa"));
  p.view.CurrentProvider()->Post();
  p.view.CurrentProvider()->ApplyUpdates();
  EXPECT_EQ(plainOf(server(2)), QStringLiteral("nowa"));
  // The neighbours are compared as raw bytes, so even a rewrite that kept the text could be
  // noticed.
  EXPECT_EQ(server(1), kFirst);
  EXPECT_EQ(server(3), kThird);
}

TEST_F(RichEditViewPg, BytesThatAreNoRtfAreNamedReadOnlyAndKept) {
  KvRichPage& p = open();
  p.ds()->last();
  EXPECT_EQ(p.editor()->Message(), QStringLiteral("Pole notatka nie zawiera dokumentu RTF"));
  // A QTextEdit paints its placeholder only while the document is empty, so the message is no part
  // of the content and cannot be stored as text.
  EXPECT_EQ(p.editor()->placeholderText(), QStringLiteral("Pole notatka nie zawiera dokumentu RTF"));
  EXPECT_TRUE(p.editor()->isReadOnly());
  EXPECT_TRUE(ui.scripted().texts().isEmpty());
  // The editor is read-only on this record, so the keys change neither the dataset's state nor the
  // foreign bytes.
  p.typeAtEnd(QStringLiteral("xyz"));
  EXPECT_EQ(p.ds()->state(), dsBrowse);
  EXPECT_EQ(p.stored(), QByteArray("%PDF-1.4 to nie RTF"));
  // Back on a record with a document, it can be edited again.
  p.ds()->first();
  EXPECT_TRUE(p.editor()->Message().isEmpty());
  EXPECT_FALSE(p.editor()->isReadOnly());
}

TEST_F(RichEditViewPg, ADataSetThatCannotBeModifiedMakesTheDocumentReadOnly) {
  KvRichPage& p = open();
  p.ds()->setReadOnly(true);
  // Moving away and back makes the editor load the record again under the new setting, and ends on
  // row 1, whose bytes are checked below.
  p.ds()->next();
  p.ds()->prior();
  EXPECT_TRUE(p.editor()->isReadOnly());
  p.typeAtEnd(QStringLiteral("xyz"));
  EXPECT_EQ(p.stored(), kFirst);
  EXPECT_EQ(p.ds()->state(), dsBrowse);
}

TEST_F(RichEditViewPg, AFieldThatIsNoBlobShowsAndWritesNothing) {
  // nazwa holds "pierwszy" in this record, yet the editor stays empty: a text field is not taken
  // for a document.
  KvRichPage& p = open(QStringLiteral("nazwa"));
  EXPECT_EQ(p.editor()->toPlainText(), QString());
  EXPECT_TRUE(p.editor()->isReadOnly());
  EXPECT_EQ(p.editor()->DataLink()->BlobField(), nullptr);
  p.typeAtEnd(QStringLiteral("xyz"));
  EXPECT_EQ(p.ds()->state(), dsBrowse);
}

TEST_F(RichEditViewPg, MisspelledWordsAreUnderlinedWithThePolishDictionary) {
  // The dictionary is one shared instance, so it is loaded only if that has not happened yet.
  // Without it no word could be marked, hence the assertion.
  ASSERT_TRUE(KvSpellDictionary::instance().loaded() || KvSpellDictionary::instance().load(QStringLiteral("/nonexistent/")));
  KvRichPage& p = open();
  // The correct spelling is "błąd". The two words already in the record are spelled properly, so
  // exactly one underline is expected.
  p.typeAtEnd(QStringLiteral(" bląd"));
  const QTextBlock b = p.editor()->document()->firstBlock();
  QStringList waved;
  // These are the formats laid over the text for display, kept in the block's layout and apart
  // from the document's own character formats. That is why the underline can be seen here and
  // still be missing from the RTF.
  for (const QTextLayout::FormatRange& r : b.layout()->formats())
    if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline) waved << b.text().mid(r.start, r.length);
  EXPECT_EQ(waved, QStringList{QStringLiteral("bląd")});
  // The underline is no part of the stored document.
  EXPECT_FALSE(p.stored().contains("ulwave"));
}
