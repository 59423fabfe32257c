/*
 * Pins down how objects are written to XML and read back, property by property, with sample
 * classes that cover scalars, enumerations, sets, variants, string lists, nested objects,
 * collections and object lists. Exact documents fix the written form, and reading them back into a
 * fresh object checks the other direction. Further tests fix which bad input is ignored, which
 * raises an error and which is put to the user as a question. The recording UI supplies the
 * answers and keeps the messages. Random objects at the end check that writing, reading and
 * writing again changes nothing.
 */
#include "CoreSample.h"
#include "RecordingUi.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvText.h"
#include "platform/base/KvVariant.h"
#include "platform/base/meta/KvMetaErrors.h"
#include "framework/core/xml/KvXmlElement.h"
#include "framework/core/xml/KvXmlWriter.h"
#include "framework/core/xml/TKvXMLStreamer.h"

#include <QtCore/QBuffer>
#include <QtCore/QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Has to stay above kFilled: doc() uses it while kFilled is being initialized, and globals within
// one source file are built in order of definition.
const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

QByteArray doc(const char* body) { return kDecl + QByteArray(body); }

TKvSampleItem* addItem(TKvSample& s) { return qobject_cast<TKvSampleItem*>(s.Items()->Add()); }

// Gives the sample one value for each kind of property, including the awkward ones: markup
// characters, a CR LF inside text, non-ASCII letters, a null variant and a nested object. kFilled
// is the exact document for these values, so the two must be changed together.
void fill(TKvSample& s) {
  s.SetActive(true);
  s.SetAlignment(SampleEnums::taCenter);
  s.SetAssignedValues(SampleEnums::svColor | SampleEnums::svFont);
  s.SetBig(1234567890123);
  s.SetColor(0x0000FF);
  s.SetCount(3);
  s.SetDataset("Klienci");
  auto* a = addItem(s);
  a->SetName("A");
  a->SetSize(2);
  a->SetCaption("x<y & \"z\"");
  auto* b = addItem(s);
  b->SetName("B");
  b->SetDescription("opis\r\nlinia");
  s.SetName("Obiekt ąę");
  s.Options()->SetEnabled(false);
  s.Options()->SetHint("h");
  s.SetRatio(2.5);
  s.SetReadOnly(true);
  s.SetSQL({"SELECT *", "FROM t"});
  s.SetValue(kvNull());
  s.SetWidth(100);
}

// Properties appear in alphabetical order, whatever order they were set in. In text, < and & are
// escaped but quotes are not, and the colour 0x0000FF appears by its name.
const QByteArray kFilled = doc(
    "<Root><Active>True</Active><Alignment>taCenter</Alignment><AssignedValues>[svColor,svFont]</AssignedValues>"
    "<Big>1234567890123</Big><Color>clRed</Color><Count>3</Count><Dataset>Klienci</Dataset>"
    "<Items Type=\"TKvSampleItems\"><Item0><Caption>x&lt;y &amp; \"z\"</Caption><Name>A</Name><Size>2</Size></Item0>"
    "<Item1><Description>opis&#13;\nlinia</Description><Name>B</Name></Item1></Items>"
    "<Name>Obiekt ąę</Name><Options Type=\"TKvSampleOptions\"><Enabled>False</Enabled><Hint>h</Hint></Options>"
    "<Ratio>2.5</Ratio><ReadOnly>True</ReadOnly><SQL Type=\"TStrings\">SELECT *&#13;\nFROM t&#13;\n</SQL>"
    "<Value>(NULL)</Value><Width>100</Width></Root>");

class TKvXMLStreamerTest : public ::testing::Test {
 protected:
  // The streamer creates objects from class names found in a document, so the classes must be
  // known first. This runs before each test and so has to tolerate being repeated.
  void SetUp() override { registerSampleClasses(); }
  TKvXMLStreamer streamer;
};

}  // namespace

TEST_F(TKvXMLStreamerTest, FreshObjectWritesOnlyWhatItsRulesAsk) {
  TKvSample s;
  // Booleans and integers without a declared default are written; declared
  // defaults, zero floats, empty strings, empty collections (stored test)
  // and nil objects are not; variants always; string lists always.
  EXPECT_EQ(streamer.ToXml(&s),
            doc("<Root><Active>False</Active><Big>0</Big><Count>0</Count>"
                "<Options Type=\"TKvSampleOptions\"/><SQL Type=\"TStrings\"/><Value/></Root>"));
}

TEST_F(TKvXMLStreamerTest, GoldenDocumentBothWays) {
  TKvSample s;
  fill(s);
  EXPECT_EQ(streamer.ToXml(&s), kFilled);

  TKvSample r;
  streamer.FromXml(&r, kFilled);
  EXPECT_TRUE(r.Active());
  EXPECT_EQ(r.Alignment(), SampleEnums::taCenter);
  EXPECT_EQ(r.AssignedValues(), SampleEnums::svColor | SampleEnums::svFont);
  EXPECT_EQ(r.Big(), 1234567890123);
  EXPECT_EQ(r.Color(), 0x0000FF);
  EXPECT_EQ(r.Count(), 3);
  ASSERT_EQ(r.Items()->Count(), 2);
  EXPECT_EQ(qobject_cast<TKvSampleItem*>(r.Items()->Item(0))->Caption(), QStringLiteral("x<y & \"z\""));
  EXPECT_EQ(r.Items()->Item(1)->Description(), QStringLiteral("opis\r\nlinia"));
  EXPECT_EQ(r.Name(), QStringLiteral("Obiekt ąę"));
  EXPECT_FALSE(r.Options()->Enabled());
  EXPECT_EQ(r.Ratio(), 2.5);
  EXPECT_EQ(r.SQL(), QStringList({"SELECT *", "FROM t"}));
  EXPECT_TRUE(kvIsNull(r.Value()));
  EXPECT_EQ(r.Width(), 100);
  // Writing the object that was read must give the same document, which also covers Dataset,
  // ReadOnly and the item sizes that are not checked above.
  EXPECT_EQ(streamer.ToXml(&r), kFilled);
}

TEST_F(TKvXMLStreamerTest, ColoursAndDefaultsAtTheEdges) {
  TKvSample s;
  // This colour has no name, so it is written as a decimal number: 0x123456 is 1193046. Both forms
  // are accepted when reading.
  s.SetColor(0x123456);
  s.SetWidth(-1);   // the declared default: not written
  s.SetActive(false);  // no declared default: written
  const QByteArray xml = streamer.ToXml(&s);
  EXPECT_TRUE(xml.contains("<Color>1193046</Color>"));
  EXPECT_FALSE(xml.contains("<Width>"));
  EXPECT_TRUE(xml.contains("<Active>False</Active>"));
  TKvSample r;
  streamer.FromXml(&r, doc("<Root><Color>clRed</Color></Root>"));
  EXPECT_EQ(r.Color(), 0x0000FF);
  streamer.FromXml(&r, doc("<Root><Color>1193046</Color></Root>"));
  EXPECT_EQ(r.Color(), 0x123456);
  streamer.FromXml(&r, doc("<Root><Color>clNoSuch</Color><Count>abc</Count></Root>"));  // neither: unchanged
  EXPECT_EQ(r.Color(), 0x123456);
  EXPECT_EQ(r.Count(), 0);
  // The number is 2^32 + 1. Cutting it to 32 bits would give 1, so the 0 below shows that the
  // value was rejected and not truncated.
  streamer.FromXml(&r, doc("<Root><Count>4294967297</Count></Root>"));  // beyond 32 bits: unchanged
  EXPECT_EQ(r.Count(), 0);
  streamer.FromXml(&r, doc("<Root><Count>-2147483648</Count></Root>"));
  // Written as a subtraction because 2147483648 does not fit in an int, so the minimum cannot be
  // spelled as one negated int literal.
  EXPECT_EQ(r.Count(), -2147483647 - 1);
}

TEST_F(TKvXMLStreamerTest, ReadingRules) {
  TKvSample r;
  // Values set beforehand show that reading updates the object and does not reset it: what the
  // document leaves out keeps its value.
  r.SetRatio(2.5);
  r.SetName("keep");
  r.SetSQL({"old"});
  streamer.FromXml(&r, doc("<Root>"
                           "<Count>1</Count><Count>2</Count>"  // the first wins
                           "<Nope>1</Nope>"                    // unknown: ignored
                           "<Name>&#13;&#10;&#13;&#10;</Name>" // only CR LF: unchanged
                           "<SQL Type=\"TStrings\"/>"          // empty: clears
                           "<Value>5</Value>"                  // comes back as text
                           "<Items Type=\"TKvSampleItems\"><Item0><Name>a</Name></Item0><Item1><Name>b</Name></Item1>"
                           "<ItemClass>TKvSampleItem</ItemClass><item7><Name>c</Name></item7><ItemX/></Items>"
                           "<Alignment>TACENTER</Alignment>"
                           "</Root>"));
  EXPECT_EQ(r.Count(), 1);
  EXPECT_EQ(r.Ratio(), 2.5);  // absent: kept
  EXPECT_EQ(r.Name(), QStringLiteral("keep"));
  EXPECT_TRUE(r.SQL().isEmpty());
  EXPECT_EQ(r.Value().metaType().id(), QMetaType::QString);
  EXPECT_EQ(r.Value().toString(), QStringLiteral("5"));
  // Item0, Item1, item7 and ItemX count as items; ItemClass does not. The number in the element
  // name is not used as a position: item7 becomes index 2, and the nameless ItemX at index 3 gets
  // its default name from class and index.
  ASSERT_EQ(r.Items()->Count(), 4);
  EXPECT_EQ(r.Items()->Item(2)->Name(), QStringLiteral("c"));
  EXPECT_EQ(r.Items()->Item(3)->Name(), QStringLiteral("TKvSampleItem3"));
  // Enumeration names are matched without regard to case.
  EXPECT_EQ(r.Alignment(), SampleEnums::taCenter);
}

TEST_F(TKvXMLStreamerTest, FirstDuplicateWinsAlsoInLargeElements) {
  QByteArray body = "<Root>";
  // Twenty unknown elements make the root large, so the rule that the first duplicate wins is
  // tested on a long list of children as well as on a short one.
  for (int i = 0; i < 20; ++i) body += "<Extra" + QByteArray::number(i) + "/>";
  body += "<Width>5</Width><Width>6</Width><Dataset>a</Dataset><Dataset>b</Dataset></Root>";
  TKvSample r;
  streamer.FromXml(&r, kDecl + body);
  EXPECT_EQ(r.Width(), 5);
  EXPECT_EQ(r.Dataset(), QStringLiteral("a"));
}

TEST_F(TKvXMLStreamerTest, IgnoredPropertiesAreNeitherWrittenNorRead) {
  // The names differ in case from the properties Count and Options but still match them. The list
  // itself is returned as it was given.
  TKvXMLStreamer s(nullptr, {"count", "OPTIONS"});
  TKvSample o;
  o.SetCount(4);
  const QByteArray xml = s.ToXml(&o);
  EXPECT_FALSE(xml.contains("Count"));
  EXPECT_FALSE(xml.contains("Options"));
  TKvSample r;
  s.FromXml(&r, doc("<Root><Count>9</Count><Options Type=\"TKvSampleOptions\"><Hint>x</Hint></Options></Root>"));
  EXPECT_EQ(r.Count(), 0);
  EXPECT_TRUE(r.Options()->Hint().isEmpty());
  EXPECT_EQ(s.IgnoreProperties(), QStringList({"count", "OPTIONS"}));
}

TEST_F(TKvXMLStreamerTest, ControlCharactersSurviveARoundTrip) {
  TKvSample s;
  // The literal is split after \x01 because a hex escape takes as many hex digits as follow, so
  // the b would become part of it.
  s.SetName(QStringLiteral("a\x01" "b\rc\td\r\ne\x1f"));
  // A lone CR must be written as a reference, since a parser would turn a literal one into LF. It
  // also shows that a single CR is read, while text made only of CR LF pairs leaves a property
  // unchanged.
  s.SetDataset(QStringLiteral("\r"));
  const QByteArray xml = streamer.ToXml(&s);
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.1\""));  // references XML 1.0 forbids
  TKvSample r;
  streamer.FromXml(&r, xml);
  EXPECT_EQ(r.Name(), s.Name());
  EXPECT_EQ(r.Dataset(), QStringLiteral("\r"));
}

TEST_F(TKvXMLStreamerTest, AnXml10CopyReplacesWhatXml10Forbids) {
  TKvSample s;
  s.SetName(QStringLiteral("a\x01" "b\fc\td\r\ne\x7f") + QChar(0xFFFF));
  const QByteArray xml = streamer.ToXml(&s, KvXmlChars::Xml10);
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\""));
  EXPECT_FALSE(xml.contains("&#1;"));
  EXPECT_FALSE(xml.contains("&#12;"));
  TKvSample r;
  streamer.FromXml(&r, xml);
  // 0x01, the form feed and U+FFFF each become U+FFFD, one for one. Tab, CR, LF and 0x7F are
  // allowed in XML 1.0 and stay. This form loses data, so it is a copy and not a replacement for
  // the exact document.
  EXPECT_EQ(r.Name(), QStringLiteral("a\uFFFDb\uFFFDc\td\r\ne\x7f\uFFFD"));
  // The exact document is untouched by the copy's rule.
  streamer.FromXml(&r, streamer.ToXml(&s));
  EXPECT_EQ(r.Name(), s.Name());
}

TEST_F(TKvXMLStreamerTest, DocumentsAreReadAsUtf8WhateverTheyDeclare) {
  TKvSample r;
  // Starts with a UTF-8 byte order mark, then declares a different encoding. Decoding by the
  // declaration would garble the Polish letters. The comment before the root and the white space
  // between elements must not disturb the read either.
  streamer.FromXml(&r, QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
                                  "<!-- komentarz --><Root>\r\n  <Name>Zażółć</Name>\r\n</Root>\r\n"));
  EXPECT_EQ(r.Name(), QStringLiteral("Zażółć"));
}

TEST_F(TKvXMLStreamerTest, MalformedDocumentsFailClearly) {
  TKvSample r;
  // In order: empty input, an unclosed root, mismatched tags, an undefined entity, a second root,
  // an unquoted attribute value, and a reference to a surrogate, which is not a character.
  const char* bad[] = {"", "<Root>", "<Root><A></B></Root>", "<Root>&bogus;</Root>", "<Root/><More/>",
                       "<Root a=1/>", "<Root>&#xD800;</Root>"};
  for (const char* b : bad) EXPECT_THROW(streamer.FromXml(&r, QByteArray(b)), EKvError) << b;
  try {
    // The line break puts the mismatched tag on the second line, which is the line number the
    // message has to report.
    streamer.FromXml(&r, QByteArray("<Root>\n<A></B></Root>"));
  } catch (const EKvError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Błąd w dokumencie XML (wiersz 2)"))) << e.message().toStdString();
  }
}

TEST_F(TKvXMLStreamerTest, BadEnumerationIsOfferedAndYesGoesOn) {
  ScopedRecordingUi ui;
  ui->answers = {true};
  TKvSample r;
  streamer.FromXml(&r, doc("<Root><Alignment>taNowhere</Alignment><Width>7</Width></Root>"));
  // The rejected value is skipped and the property keeps what it had; Width, which comes later, is
  // still read.
  EXPECT_EQ(r.Alignment(), SampleEnums::taLeftJustify);
  EXPECT_EQ(r.Width(), 7);
  EXPECT_EQ(ui->messages,
            QStringList({QStringLiteral("Wystąpił błąd, kontynuować?\r\nBłędna wartość [tkEnumeration TSampleAlignment taNowhere]")}));
}

TEST_F(TKvXMLStreamerTest, NoEndsTheWholeReadWithoutAskingAgain) {
  ScopedRecordingUi ui;
  ui->answers = {false};
  TKvSample r;
  try {
    streamer.FromXml(&r, doc("<Root><Items Type=\"TKvSampleItems\"><Item0><Weight>abc</Weight></Item0>"
                             "<Item1><Name>b</Name></Item1></Items><Width>7</Width></Root>"));
    FAIL();
  } catch (const EKvConvertError& e) {
    // The caller gets the original conversion error, with its own type and text, and not a wrapper
    // around it.
    EXPECT_EQ(e.message(), QStringLiteral("'abc' nie jest poprawną wartością zmiennoprzecinkową"));
  }
  // The error starts in an item and passes through the collection and the root. Each level could
  // ask again, but after one no the read simply unwinds.
  EXPECT_EQ(ui->messages.size(), 1);
  // Width stands after Items in the document, so it was never reached and keeps its declared
  // default.
  EXPECT_EQ(r.Width(), -1);
  EXPECT_EQ(r.Items()->UpdateCount(), 0);  // EndUpdate ran
}

TEST_F(TKvXMLStreamerTest, FailedItemIsSkippedOnYes) {
  ScopedRecordingUi ui;
  TKvSample r;
  // No answers are queued here, and the read goes on, so an unanswered question counts as yes in
  // the recording UI.
  streamer.FromXml(&r, doc("<Root><Items Type=\"TKvSampleItems\"><Item0><Weight>abc</Weight><Name>a</Name></Item0>"
                           "<Item1><Name>b</Name><Weight>1,5</Weight></Item1></Items></Root>"));
  // Skipping gives up the rest of the failed item but leaves it in the list, so the next item is
  // still at index 1. Its weight "1,5" shows that a decimal comma is read as 1.5.
  ASSERT_EQ(r.Items()->Count(), 2);
  EXPECT_EQ(r.Items()->Item(1)->Name(), QStringLiteral("b"));
  EXPECT_EQ(qobject_cast<TKvSampleItem*>(r.Items()->Item(1))->Weight(), 1.5);
  EXPECT_EQ(ui->messages.size(), 1);
}

TEST_F(TKvXMLStreamerTest, FloatErrorOutsideAnItemEndsTheReadAtOnce) {
  ScopedRecordingUi ui;
  TKvSample r;
  // Unlike an integer such as Count, where bad text is ignored, a bad float or 64-bit number
  // raises an error. Outside an item there is no question either, so the caller sees it directly.
  EXPECT_THROW(streamer.FromXml(&r, doc("<Root><Ratio>x</Ratio></Root>")), EKvConvertError);
  EXPECT_THROW(streamer.FromXml(&r, doc("<Root><Big>x</Big></Root>")), EKvConvertError);
  EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(TKvXMLStreamerTest, NilObjectPropertyIsReadIntoATemporaryAndFreed) {
  ScopedRecordingUi ui;
  TKvSample r;
  // The count already includes the options object inside r, so the test compares before and after
  // instead of expecting zero.
  const int before = TKvSampleOptions::alive;
  // The property is nil, so the class in the Type attribute is created just to read the element,
  // and then freed. Nothing is assigned to the property and nobody is asked.
  streamer.FromXml(&r, doc("<Root><Missing Type=\"TKvSampleOptions\"><Hint>x</Hint></Missing></Root>"));
  EXPECT_EQ(TKvSampleOptions::alive, before);
  EXPECT_TRUE(ui->messages.isEmpty());
  // An unknown class is offered through the question.
  streamer.FromXml(&r, doc("<Root><Missing Type=\"TKvNoSuchClass\"/><Width>3</Width></Root>"));
  EXPECT_EQ(ui->messages, QStringList({QStringLiteral("Wystąpił błąd, kontynuować?\r\nNie znaleziono klasy TKvNoSuchClass")}));
  EXPECT_EQ(r.Width(), 3);
}

TEST_F(TKvXMLStreamerTest, ObjectListsCarryTheEntryClass) {
  ScopedRecordingUi ui;
  TKvSampleHolder h;
  h.Elements()->AddStreamedObject("TKvSampleOptions");
  // An ASSERT, because the object comparison later relies on both entries being there.
  ASSERT_NE(qobject_cast<TKvSample*>(h.Elements()->AddStreamedObject("TKvSample")), nullptr);
  qobject_cast<TKvSampleOptions*>(h.Elements()->ObjectAt(0))->SetHint("first");
  const QByteArray xml = streamer.ToXml(&h);
  // Entries of such a list can differ in class, so each item names its own, unlike items of a
  // typed collection. Only the beginning is compared, since the properties of the nested sample
  // follow.
  EXPECT_TRUE(xml.startsWith(doc("<Root><Elements Type=\"TList\"><Item0 Type=\"TKvSampleOptions\"><Hint>first</Hint></Item0>"
                                 "<Item1 Type=\"TKvSample\">")));
  TKvSampleHolder r;
  streamer.FromXml(&r, xml);
  ASSERT_EQ(r.Elements()->ObjectCount(), 2);
  EXPECT_STREQ(r.Elements()->ObjectAt(1)->metaObject()->className(), "TKvSample");
  EXPECT_EQ(streamer.ToXml(&r), xml);

  // A container refuses without a question; a menu-like list asks.
  const QByteArray badEntry = doc("<Root><Elements Type=\"TList\"><Item0 Type=\"TKvNoSuchClass\"/>"
                                  "<Item1 Type=\"TKvSampleOptions\"/></Elements></Root>");
  // The flag on the list decides how an unknown entry class is handled: false lets the exception
  // through, true turns it into a question.
  r.Elements()->offers = false;
  EXPECT_THROW(streamer.FromXml(&r, badEntry), EKvClassNotFound);
  EXPECT_TRUE(ui->messages.isEmpty());
  r.Elements()->offers = true;
  streamer.FromXml(&r, badEntry);
  EXPECT_EQ(ui->messages.size(), 1);
  // The two entries read earlier are gone and the bad one was skipped, leaving just Item1. Reading
  // therefore replaces the contents of the list and does not append.
  EXPECT_EQ(r.Elements()->ObjectCount(), 1);
}

TEST_F(TKvXMLStreamerTest, StreamsAndTheWaitWindowMode) {
  ScopedRecordingUi ui;
  TKvSample s;
  fill(s);
  QBuffer buf;
  buf.open(QIODevice::ReadWrite);
  // Six bytes ahead of the document prove that writing starts at the current position of the
  // stream and leaves earlier content alone.
  buf.write("prefix");
  streamer.Serialize(&s, &buf, KvStreamMode::WaitWindow);
  EXPECT_EQ(buf.data().mid(6), kFilled);
  // Writing left the position at the end, so it must be moved back to the first byte after the
  // prefix before reading.
  buf.seek(6);
  TKvSample r;
  streamer.Deserialize(&r, &buf, KvStreamMode::WaitWindow);
  EXPECT_EQ(streamer.ToXml(&r), kFilled);
  // One wait window for writing and one for reading. The plain ToXml calls add none.
  EXPECT_EQ(ui->waits, 2);
  EXPECT_THROW(streamer.Serialize(nullptr, &buf), EKvException);
  EXPECT_THROW(streamer.Deserialize(nullptr, &buf), EKvException);
}

TEST_F(TKvXMLStreamerTest, RandomTreesRoundTrip) {
  // A fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  QRandomGenerator rng(20261217);
  auto text = [&](int maxLen) {
    // Mixes plain and Polish letters with markup characters, line breaks, a tab and a control
    // character. It has no parentheses, so random text cannot turn into the (NULL) that stands for
    // a null variant.
    const QString alphabet = QStringLiteral("abcXYZ ąęŻ<>&\"'\r\n\t\x01;09");
    QString t;
    const int n = rng.bounded(maxLen + 1);
    for (int i = 0; i < n; ++i) t += alphabet.at(rng.bounded(alphabet.size()));
    return t;
  };
  for (int round = 0; round < 50; ++round) {
    TKvSample s;
    s.SetActive(rng.bounded(2));
    s.SetAlignment(SampleEnums::TSampleAlignment(rng.bounded(3)));
    // Values 0 to 7 cover all combinations of three flags, including the empty set.
    s.SetAssignedValues(SampleEnums::TSampleValues(rng.bounded(8)));
    // The shift clears the top bit, so the number fits a signed 64-bit integer and can be negated
    // without overflow.
    s.SetBig(qint64(rng.generate64() >> 1) * (rng.bounded(2) ? 1 : -1));
    // Half of the colours are the one written by name; the others are random 24-bit values.
    s.SetColor(rng.bounded(2) ? 0xFF : int(rng.generate() >> 8));
    s.SetCount(int(rng.generate()));
    s.SetDataset(text(8));
    s.SetName(text(12));
    s.SetRatio(rng.bounded(2) ? 0 : (rng.generateDouble() - 0.5) * std::pow(10.0, rng.bounded(-8, 20)));
    // The range -2 to 299 includes -1, the declared default, so the omitted element is exercised
    // too.
    s.SetWidth(rng.bounded(-2, 300));
    QStringList sql;
    // Line breaks are removed because one inside a line would come back as two separate lines.
    for (int i = rng.bounded(4); i > 0; --i) sql << text(10).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    s.SetSQL(sql);
    s.SetValue(rng.bounded(2) ? kvNull() : QVariant(text(5)));
    s.Options()->SetEnabled(rng.bounded(2));
    s.Options()->SetHint(text(6));
    for (int i = rng.bounded(5); i > 0; --i) {
      auto* it = addItem(s);
      it->SetName(QStringLiteral("n") + text(5));  // an empty name reads back as the default name
      it->SetDescription(text(9));
      it->SetSize(rng.bounded(-3, 3));
      it->SetWeight(rng.bounded(2) ? 0.0 : rng.generateDouble() * 1000);
    }
    const QByteArray first = streamer.ToXml(&s);
    TKvSample r;
    streamer.FromXml(&r, first);
    // Documents are compared, not objects, so values that are left out on writing do not count as
    // differences. The ASSERT stops at the first failing round.
    ASSERT_EQ(streamer.ToXml(&r).toStdString(), first.toStdString());
    EXPECT_EQ(r.Big(), s.Big());
    EXPECT_EQ(r.Items()->Count(), s.Items()->Count());
  }
}
