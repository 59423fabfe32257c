// The stored document of a dataset definition, written out by hand from the
// streamer's rules: property order, defaults, kinds, "Type", items, string
// lists with CR LF; and a hand-written document with odd cases read back.

#include "DefTestSupport.h"
#include "RecordingUi.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/xml/TKvXMLStreamer.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

void build(TKvDataSet& d) {
  d.SetName("Klienci");
  d.BusinessObjectOptions()->SetGUID("{290AE95C-E131-43CB-966A-18CB993236F6}");
  d.SetCacheable(false);
  d.SetUpdateTableName("public.klienci");
  TKvStatement* s = d.Statements()->Add();
  s->SetCommandType(arSelect);
  s->SetSQL({"SELECT *", "FROM klienci"});
  s->SetGUID("{11111111-2222-3333-4444-555555555555}");
  s->SetTitle("Wszyscy");
  s->SetDefault(true);
  TKvField* id = d.Fields()->Add();
  id->SetName("ID");
  id->SetDataType(KvDef::ftInteger);
  id->SetProviderFlags(KvDef::pfInKey);
  TKvField* name = d.Fields()->Add();
  name->SetName("NAZWA");
  name->SetDataType(KvDef::ftString);
  name->SetSize(60);
  name->SetRequired(true);
  name->SetDisplayLabel("Nazwa \"firmy\" & <skrót");
  TKvParam* p = d.Params()->Add();
  p->SetName("P_ID");
  p->SetDataType(KvDef::ftInteger);
}

// Idx before Indexes before IndexFieldNames, Cacheable before CachedUpdates,
// EventName before Events: the ASCII upper-case order. Integers and sets
// without a declared default are written at 0 and [] too; the empty script,
// the unlinked master-detail object and empty lists are not.
const QByteArray kDocument = kDecl +
    "<Root>"
    "<AdvisoryLockOptions Type=\"TKvAdvisoryLockOptions\"/>"
    "<BusinessObjectOptions Type=\"TKvBusinessObjectOptions\"><GUID>{290AE95C-E131-43CB-966A-18CB993236F6}</GUID>"
    "</BusinessObjectOptions>"
    "<Cacheable>False</Cacheable>"
    "<Fields Type=\"TKvFields\">"
    "<Item0><Column>0</Column><CustomAttributes Type=\"TStrings\"/><DataType>ftInteger</DataType>"
    "<DecimalPrecision>0</DecimalPrecision><DecimalScale>0</DecimalScale><DisplayWidth>0</DisplayWidth>"
    "<Name>ID</Name><ProviderFlags>[pfInKey]</ProviderFlags><Row>0</Row><Size>0</Size></Item0>"
    "<Item1><Column>0</Column><CustomAttributes Type=\"TStrings\"/><DataType>ftString</DataType>"
    "<DecimalPrecision>0</DecimalPrecision><DecimalScale>0</DecimalScale>"
    "<DisplayLabel>Nazwa \"firmy\" &amp; &lt;skrót</DisplayLabel><DisplayWidth>0</DisplayWidth>"
    "<Name>NAZWA</Name><ProviderFlags>[]</ProviderFlags><Required>True</Required><Row>0</Row><Size>60</Size></Item1>"
    "</Fields>"
    "<ListenNotifyOptions Type=\"TKvListenNotifyOptions\"/>"
    "<Name>Klienci</Name>"
    "<Params Type=\"TKvParams\"><Item0><DataType>ftInteger</DataType><Name>P_ID</Name><Size>0</Size></Item0></Params>"
    "<Statements Type=\"TKvStatements\"><Item0><CommandType>arSelect</CommandType><Default>True</Default>"
    "<GUID>{11111111-2222-3333-4444-555555555555}</GUID><Name>TKvStatement0</Name>"
    "<SQL Type=\"TStrings\">SELECT *&#13;\nFROM klienci&#13;\n</SQL><SQLText>SELECT *&#13;\nFROM klienci&#13;\n</SQLText>"
    "<Title>Wszyscy</Title></Item0></Statements>"
    "<UpdateOptions Type=\"TKvUpdateOptions\"/>"
    "<UpdateTableName>public.klienci</UpdateTableName>"
    "</Root>";

class DataSetDocumentTest : public ::testing::Test {
 protected:
  TKvDatasets list;
};

}  // namespace

TEST_F(DataSetDocumentTest, WrittenExactlyByTheRules) {
  TKvDataSet* d = list.Add();
  build(*d);
  TKvXMLStreamer streamer;
  EXPECT_EQ(streamer.ToXml(d).toStdString(), kDocument.toStdString());

  // Read into a fresh definition, the same document comes out again.
  TKvDataSet* r = list.Add();
  {
    Loading loading;
    streamer.FromXml(r, kDocument);
  }
  EXPECT_EQ(streamer.ToXml(r).toStdString(), kDocument.toStdString());
  EXPECT_EQ(r->Statements()->Items(0)->SQL(), QStringList({"SELECT *", "FROM klienci"}));
  EXPECT_EQ(r->Fields()->Items(1)->DisplayLabel(), QStringLiteral("Nazwa \"firmy\" & <skrót"));
  EXPECT_FALSE(r->Cacheable());
}

TEST_F(DataSetDocumentTest, ReadingOddDocuments) {
  ScopedRecordingUi ui;
  TKvDataSet* d = list.Add();
  d->SetGeneratorName("seq_stary");
  d->SetSearchFields("NIP");
  d->Fields()->Add()->SetName("STARE");  // the document replaces the items
  // Out of order; a lower-case twin before the real element; the first of
  // two equal elements wins; unknown elements, "ItemClass" and a lower-case
  // "item" child; a bad enumeration offered and skipped on Yes; a string of
  // CR LF only leaves the value; an element with no text clears nothing.
  const QByteArray odd = kDecl +
      "<Root>"
      "<UpdateTableName>public.x</UpdateTableName>"
      "<name>zle</name><Name>Odczytany</Name><Name>Drugi</Name>"
      "<Cacheable>False</Cacheable><Cacheable>True</Cacheable>"
      "<Nieznany Type=\"TNieznany\"><A>1</A></Nieznany>"
      "<FetchMode>fmNieMa</FetchMode>"
      "<RecordCountMode>cmTotal</RecordCountMode>"
      "<GeneratorName>&#13;\n&#13;\n</GeneratorName>"
      "<SearchFields/>"
      "<Fields Type=\"TKvFields\"><Item0><Name>A</Name><Size>4</Size></Item0>"
      "<ItemClass>TKvField</ItemClass><item7><Name>B</Name></item7></Fields>"
      "<Statements Type=\"TKvStatements\"><Item0><SQLText>SELECT 1</SQLText><Title>T</Title></Item0></Statements>"
      "</Root>";
  TKvXMLStreamer streamer;
  {
    Loading loading;
    streamer.FromXml(d, odd);
  }
  EXPECT_EQ(d->UpdateTableName(), QStringLiteral("public.x"));
  EXPECT_EQ(d->Name(), QStringLiteral("Odczytany"));
  EXPECT_FALSE(d->Cacheable());
  EXPECT_EQ(d->FetchMode(), KvDb::fmOnDemand);
  EXPECT_EQ(d->RecordCountMode(), KvDb::cmTotal);  // the read went on after Yes
  EXPECT_EQ(d->GeneratorName(), QStringLiteral("seq_stary"));
  EXPECT_EQ(d->SearchFields(), QStringLiteral("NIP"));
  ASSERT_EQ(d->Fields()->Count(), 2);
  EXPECT_EQ(d->Fields()->Items(0)->Name(), QStringLiteral("A"));
  EXPECT_EQ(d->Fields()->Items(0)->Size(), 4);
  EXPECT_EQ(d->Fields()->Items(1)->Name(), QStringLiteral("B"));
  ASSERT_EQ(d->Statements()->Count(), 1);
  EXPECT_EQ(d->Statements()->Items(0)->SQL(), QStringList({"SELECT 1"}));
  ASSERT_EQ(ui->messages.size(), 1);
  EXPECT_TRUE(ui->messages[0].startsWith(QStringLiteral("Wystąpił błąd, kontynuować?\r\nBłędna wartość [tkEnumeration ")))
      << ui->messages[0].toStdString();
  EXPECT_TRUE(ui->messages[0].endsWith(QStringLiteral(" fmNieMa]"))) << ui->messages[0].toStdString();

  // No ends the read there.
  ui->messages.clear();
  ui->answers = {false};
  TKvDataSet* e = list.Add();
  {
    Loading loading;
    EXPECT_THROW(streamer.FromXml(e, odd), EKvException);
  }
  EXPECT_EQ(e->RecordCountMode(), KvDb::cmVisible);
  EXPECT_EQ(ui->messages.size(), 1);
}

TEST_F(DataSetDocumentTest, IgnoredNamesAnyCaseNeitherWrittenNorRead) {
  TKvDataSet* d = list.Add();
  build(*d);
  TKvXMLStreamer streamer(nullptr, {"updatetablename", "FIELDS"});
  const QByteArray xml = streamer.ToXml(d);
  EXPECT_FALSE(xml.contains("UpdateTableName"));
  EXPECT_FALSE(xml.contains("<Fields"));
  TKvDataSet* r = list.Add();
  streamer.FromXml(r, kDocument);
  EXPECT_TRUE(r->UpdateTableName().isEmpty());
  EXPECT_EQ(r->Fields()->Count(), 0);
  EXPECT_EQ(r->Statements()->Count(), 1);
}
