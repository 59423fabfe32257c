/*
 * Covers statements and the list that holds them. A statement carries a command type, SQL lines, a
 * GUID and flags; the list searches by those flags and keeps the default flag unique within a
 * command type. The remaining tests follow a statement through the title question asked at design
 * time, GUID parsing, the XML form and Assign. Most lists are local to their test, but the
 * designing and loading states are set through scoped helpers.
 */
#include "DefTestSupport.h"
#include "RecordingUi.h"

#include "framework/core/model/TKvStatement.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "platform/base/KvError.h"

#include <gtest/gtest.h>


namespace {

TKvStatement* add(TKvStatements& list, TFDActionRequest type, bool isDefault) {
  TKvStatement* s = list.Add();
  // The type goes first because exclusivity is judged per command type. In the other order the
  // default flag would be claimed for whatever type a new statement starts with.
  s->SetCommandType(type);
  s->SetDefault(isDefault);
  return s;
}

}  // namespace

TEST(TKvStatement, DefaultIsExclusivePerCommandType) {
  TKvStatements list;
  TKvStatement* a = add(list, arSelect, true);
  TKvStatement* ins = add(list, arInsert, true);
  // Takes the flag from a, the earlier default for arSelect. The arInsert statement keeps its own,
  // since it belongs to another type.
  TKvStatement* b = add(list, arSelect, true);
  EXPECT_FALSE(a->Default());
  EXPECT_TRUE(b->Default());
  EXPECT_TRUE(ins->Default());
  EXPECT_EQ(list.FindDefault(arSelect), b);
  // The search does not fall back to a: that flag was cleared when b became the default, and
  // switching b off does not restore it.
  b->SetActive(false);
  EXPECT_EQ(list.FindDefault(arSelect), nullptr);  // an inactive default does not count
  EXPECT_EQ(list.FindDefault(KvUpd::arFetchRow), nullptr);
  TKvStatement* viaAdd = list.Add("SELECT 1", true);
  EXPECT_EQ(viaAdd->SQL(), QStringList({"SELECT 1"}));
  EXPECT_TRUE(viaAdd->Default());
}

TEST(TKvStatement, FindAllTakesTheFirstActiveOne) {
  TKvStatements list;
  TKvStatement* off = list.Add();
  off->SetAll(true);
  off->SetActive(false);
  EXPECT_EQ(list.FindAll(), nullptr);
  TKvStatement* on = list.Add();
  on->SetAll(true);
  EXPECT_EQ(list.FindAll(), on);
}

TEST(TKvStatement, AllAsksForTheTitleOnlyWhileDesigning) {
  ScopedRecordingUi ui;
  TKvStatements list;
  TKvStatement* s = list.Add();
  s->SetAll(true);  // run time: no question
  EXPECT_TRUE(ui->messages.isEmpty());
  {
    Designing d;
    // One answer is used up per question: yes for SetAll(false), which sets the title, then no for
    // SetAll(true), which leaves "x" alone.
    ui->answers = {true, false};
    s->SetAll(false);  // also on clearing
    EXPECT_EQ(s->Title(), QStringLiteral("Wszystkie"));
    s->SetTitle("x");
    s->SetAll(true);
    EXPECT_EQ(s->Title(), QStringLiteral("x"));
    {
      // Loading silences the question even though designing is still on, so three SetAll calls in
      // this block yield two messages.
      Loading l;
      s->SetAll(false);
    }
  }
  EXPECT_EQ(ui->messages, QStringList({"Czy zmienić wartość atrybutu Title na \"Wszystkie\"?",
                                       "Czy zmienić wartość atrybutu Title na \"Wszystkie\"?"}));
}

TEST(TKvStatement, GuidIsUpperCaseBracedAndParsedStrictly) {
  TKvStatements list;
  TKvStatement* s = list.Add();
  const QString g = s->GUID();
  EXPECT_TRUE(g.startsWith('{') && g.endsWith('}') && g == g.toUpper());
  EXPECT_NE(list.Add()->GUID(), g);
  s->SetGUID("{290ae95c-e131-43cb-966a-18cb993236f6}");
  EXPECT_EQ(s->GUID(), QStringLiteral("{290AE95C-E131-43CB-966A-18CB993236F6}"));
  // Missing braces, no GUID at all, and empty text. Each is rejected before anything is stored, so
  // the previous GUID stays in place.
  for (const char* bad : {"290AE95C-E131-43CB-966A-18CB993236F6", "{nope}", ""}) {
    EXPECT_THROW(s->SetGUID(bad), EKvConvertError) << bad;
    EXPECT_EQ(s->GUID(), QStringLiteral("{290AE95C-E131-43CB-966A-18CB993236F6}"));
  }
}

TEST(TKvStatement, StoredFormHasSqlAndSqlTextOnlyWithLines) {
  TKvXMLStreamer streamer;
  TKvStatements list;
  TKvStatement* s = list.Add();
  // A new statement gets a GUID of its own that differs from the others, so a fixed one is needed
  // to compare whole documents.
  s->SetGUID("{290AE95C-E131-43CB-966A-18CB993236F6}");
  EXPECT_EQ(streamer.ToXml(s).toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><GUID>{290AE95C-E131-43CB-966A-18CB993236F6}</GUID>"
            "<Name>TKvStatement0</Name></Root>");
  s->SetSQL({"SELECT *", "FROM t"});
  s->SetCommandType(arSelect);
  s->SetTitle("Aktywni");
  const QByteArray xml = streamer.ToXml(s);
  // Each line ends in CR LF, with CR as a character reference because an XML parser turns a
  // literal CR LF into a plain LF. The same text appears under SQL and under SQLText.
  EXPECT_EQ(xml.toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><CommandType>arSelect</CommandType>"
            "<GUID>{290AE95C-E131-43CB-966A-18CB993236F6}</GUID><Name>TKvStatement0</Name>"
            "<SQL Type=\"TStrings\">SELECT *&#13;\nFROM t&#13;\n</SQL><SQLText>SELECT *&#13;\nFROM t&#13;\n</SQLText>"
            "<Title>Aktywni</Title></Root>");
  TKvStatement* r = list.Add();
  streamer.FromXml(r, xml);
  // The document holds the lines twice, yet the result has two lines and not four: reading SQLText
  // after SQL does not append.
  EXPECT_EQ(r->SQL(), s->SQL());
  EXPECT_EQ(r->GUID(), s->GUID());
}

TEST(TKvStatement, AssignKeepsTheGuidAndAppendsTheLines) {
  TKvStatements list;
  TKvStatement* src = list.Add();
  src->SetSQL({"b"});
  src->SetTitle("T");
  src->SetCommandType(arSelect);
  src->SetDescription("opis");
  TKvStatements other;
  TKvStatement* dst = other.Add();
  dst->SetSQL({"a"});
  const QString guid = dst->GUID();
  // Not a plain copy: the target keeps its identity, its SQL grows from "a" to "a", "b", and the
  // description stays behind, while name, title and command type are taken over.
  dst->Assign(src);
  EXPECT_EQ(dst->GUID(), guid);
  EXPECT_EQ(dst->SQL(), QStringList({"a", "b"}));
  EXPECT_EQ(dst->Title(), QStringLiteral("T"));
  EXPECT_EQ(dst->CommandType(), arSelect);
  EXPECT_TRUE(dst->Description().isEmpty());
  EXPECT_EQ(dst->Name(), src->Name());
}
