/*
 * Drives page links from end to end against fake data, forms and a fake page opener: each test
 * builds a link in code, adds commands, opens it and compares what the opener, the source form and
 * the message box recorded. Opening has two phases that the tests keep apart. Lock, open, refresh
 * and unlock are logged during the OpenPage call itself, while a locate is posted to the opened
 * form and needs deliver() before it can be seen. The shared fakeLog() keeps the order of steps,
 * so the fixture clears it before a test. Tests outside the fixture cover class lookup, parameter
 * switching, Assign and XML streaming, which open no page.
 */
#include "PageLinkFakes.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/pagelinks/KvOpenPageLink.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/pagelinks/TKvPageLinkCommand.h"
#include "framework/ui/pagelinks/TKvPageLinkCommandParams.h"
#include "framework/ui/pagelinks/TKvPageLinks.h"
#include "platform/base/KvVariant.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace KvPageLinkTypes;

namespace {

// Replaces the process-wide page opener and UI service with recording fakes for one test and puts
// the earlier ones back afterwards, so nothing leaks into the next test.
class PageLinkTest : public ::testing::Test {
 protected:
  // The raw pointers are taken before std::move because the services own the fakes from then on.
  // Install hands back the opener it replaces, while the UI service is taken out with uninstall()
  // before the new one goes in.
  void SetUp() override {
    fakeLog().clear();
    auto o = std::make_unique<FakeOpener>();
    opener = o.get();
    previousOpener = KvPageOpener::Install(std::move(o));
    auto u = std::make_unique<MessagesUi>();
    ui = u.get();
    previousUi = KvUiService::uninstall();
    KvUiService::install(std::move(u));
  }
  // The fakes come back as discarded return values and die here, so opener and ui must not be used
  // after this. There may have been no UI service before the test, hence the check for null.
  void TearDown() override {
    KvPageOpener::Install(std::move(previousOpener));
    KvUiService::uninstall();
    if (previousUi) KvUiService::install(std::move(previousUi));
  }
  // Stands in for the running event loop. Without it a posted locate or a posted link stays in the
  // queue, and a check that nothing arrived would prove nothing.
  static void deliver() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  template <class P>
  static P* addCommand(TKvCustomPageLink& link, TKvPageLinkCommandType type) {
    // The type has to be set before Params() is read: a new command is plctSleep and has no
    // parameter object until its type asks for one. The cast gives null when P does not fit the
    // type.
    TKvPageLinkCommand* c = link.CommandList()->Add();
    c->SetCommandType(type);
    return qobject_cast<P*>(c->Params());
  }

  // Views of the installed fakes, owned by the services and valid between SetUp and TearDown.
  FakeOpener* opener = nullptr;
  MessagesUi* ui = nullptr;
  // Own whatever was installed before the test until TearDown gives it back.
  std::unique_ptr<IKvPageOpener> previousOpener;
  std::unique_ptr<KvUiService> previousUi;
};

}  // namespace

TEST(PageLinkClassesTest, ThreeKindsWithDisplayNamesInOrder) {
  KvPageLinkClassRegistry& r = PageLinkClasses();
  EXPECT_EQ(r.DisplayNames(), (QStringList{"DockedPageLink", "ModalPageLink", "DynamicPageLink"}));
  EXPECT_EQ(r.FindClass("TKvModalPageLink"), &TKvModalPageLink::staticMetaObject);
  // Class names are matched with their case, so the lower-case spelling finds nothing.
  EXPECT_EQ(r.FindClass("tkvmodalpagelink"), nullptr);
  EXPECT_EQ(r.FindByDisplayName("DynamicPageLink"), &TKvDynamicPageLink::staticMetaObject);
  // The caller owns the created link.
  std::unique_ptr<TKvCustomPageLink> link(r.CreateLink("TKvDockedPageLink"));
  ASSERT_TRUE(link);
  EXPECT_STREQ(link->metaObject()->className(), "TKvDockedPageLink");
  // An unknown name gives null, not an exception.
  EXPECT_EQ(r.CreateLink("TKvNoSuchLink"), nullptr);
  // Streaming finds the links and the parameter classes by name.
  for (const char* name : {"TKvDockedPageLink", "TKvModalPageLink", "TKvDynamicPageLink",
                           "TKvLocatePageLinkCommandParam", "TKvRefreshRecordPageLinkCommandParam"})
    EXPECT_TRUE(KvClassRegistry::CanCreate(QString::fromLatin1(name))) << name;
}

TEST(PageLinkCommandTest, CommandTypeSwitchesTheParameterClass) {
  // The rows are a sequence, not separate cases, because one command walks through them. Sleep
  // after Locate and Choose after RefreshRecord show that the old parameter object goes away, and
  // the last Sleep leaves the command without one for the check after the loop.
  struct Case {
    TKvPageLinkCommandType type;
    const char* params;  // nullptr: none
  } cases[] = {
      {plctLocate, "TKvLocatePageLinkCommandParam"},
      {plctSleep, nullptr},
      {plctRefreshRecordAfterClose, "TKvRefreshRecordPageLinkCommandParam"},
      {plctChoose, nullptr},
      {plctRefreshAllAfterClose, "TKvRefreshAllPageLinkCommandParam"},
      {plctWhere, "TKvWherePageLinkCommandParam"},
      {plctParam, "TKvParamPageLinkCommandParam"},
      {plctSleep, nullptr},
  };
  TKvDockedPageLink link;
  TKvPageLinkCommand* c = link.CommandList()->Add();
  EXPECT_EQ(c->CommandType(), plctSleep);
  EXPECT_EQ(c->Params(), nullptr);
  for (const Case& k : cases) {
    c->SetCommandType(k.type);
    if (!k.params) {
      EXPECT_EQ(c->Params(), nullptr);
      c->Prepare();  // nothing to do
      c->Execute(nullptr);
      continue;
    }
    ASSERT_TRUE(c->Params()) << k.params;
    EXPECT_STREQ(c->Params()->metaObject()->className(), k.params);
    EXPECT_EQ(c->Params()->PageLink(), &link);
  }
  // Setting the same type keeps the parameter object.
  c->SetCommandType(plctWhere);
  // Addresses are compared, not contents: code that holds a Params() pointer must not lose it when
  // the same type is set again.
  auto* where = c->Params();
  c->SetCommandType(plctWhere);
  EXPECT_EQ(c->Params(), where);
}

// The shape of the value follows the number of source fields: none gives null, one gives the bare
// value, several give a list. The list follows the order of the names in the string, so
// "NAME;KIND;ID" on this row gives "b", 2, 8.
TEST_F(PageLinkTest, LocateValuesForNoneOneAndSeveralFields) {
  FakeProvider provider;
  provider.data.next();  // row (8, "b", 2)
  struct Case {
    const char* fields;
    QVariant values;
  } cases[] = {
      {"", kvNull()},
      {"ID", 8},
      {"ID;NAME", QVariantList{8, QStringLiteral("b")}},
      {"NAME;KIND;ID", QVariantList{QStringLiteral("b"), 2, 8}},
  };
  for (const Case& k : cases) {
    // A new link for each case, so values read for the case before cannot make this one pass.
    TKvDockedPageLink link;
    link.SetPage("Towary");
    auto* locate = addCommand<TKvLocatePageLinkCommandParam>(link, plctLocate);
    locate->SetSourceKeyFields(QString::fromLatin1(k.fields));
    locate->SetDataSet("TOWARY");
    link.OpenPage(&provider, nullptr);
    SCOPED_TRACE(k.fields);
    if (kvIsNull(k.values)) EXPECT_TRUE(kvIsNull(locate->Values()));
    else EXPECT_EQ(locate->Values(), k.values);
  }
  // OpenPage shows errors in a box and does not throw them, so an unexpected failure has to be
  // looked for here.
  EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
}

TEST_F(PageLinkTest, DockedLinkLocatesInTheReusedTabAndANewPageOnRequest) {
  FakeProvider provider;
  FakeSourceForm source;
  TKvDockedPageLink link;
  link.SetPage("Towary");
  auto* locate = addCommand<TKvLocatePageLinkCommandParam>(link, plctLocate);
  locate->SetDataSet("TOWARY");
  locate->SetSourceKeyFields("ID;NAME");
  locate->SetDestinationKeyFields("TOWAR_ID");
  locate->SetErrorIfNotFound(true);
  addCommand<TKvRefreshRecordPageLinkCommandParam>(link, plctRefreshRecordAfterClose);
  addCommand<TKvRefreshAllPageLinkCommandParam>(link, plctRefreshAllAfterClose);

  link.OpenPage(&provider, &source);
  // For a docked link both refresh commands run inside the OpenPage call, after the page opens and
  // before the unlock. The locate has no entry because it has only been posted so far.
  EXPECT_EQ(fakeLog(), (QStringList{"lock", "open Towary", "refreshRecord", "refresh", "unlock"}));
  ASSERT_EQ(opener->forms["Towary"].size(), 1);
  FakeTargetForm* tab = opener->forms["Towary"].first();
  deliver();
  // Has to stop the test on failure, since first() on an empty list is not allowed.
  ASSERT_EQ(tab->locates.size(), 1);
  const KV_PAGE_LINK_INFORMATION& info = tab->locates.first();
  EXPECT_EQ(info.Dataset, "TOWARY");
  EXPECT_EQ(info.KeyFields, "TOWAR_ID");  // the destination field; two source values
  EXPECT_EQ(info.Values, (QVariantList{7, QStringLiteral("a")}));
  EXPECT_TRUE(info.ErrorIfNotFound);
  EXPECT_FALSE(info.Feedback);
  EXPECT_EQ(info.SourcePageAddress, nullptr);

  // Again on the next row: the open tab is reused and locates there.
  provider.data.next();
  // The key values are read again at each opening, so the same link now carries 8 and "b" from the
  // second row in place of 7 and "a".
  link.OpenPage(&provider, &source);
  deliver();
  EXPECT_EQ(opener->forms["Towary"].size(), 1);
  ASSERT_EQ(tab->locates.size(), 2);
  EXPECT_EQ(tab->locates.last().Values, (QVariantList{8, QStringLiteral("b")}));

  // OpenInNewPage: a second form.
  link.SetOpenInNewPage(true);
  link.OpenPage(&provider, &source);
  deliver();
  EXPECT_EQ(opener->forms["Towary"].size(), 2);
  EXPECT_EQ(opener->forms["Towary"].last()->locates.size(), 1);
  // The first tab still has its two locates: the third went to the form just opened, not to each
  // form of that page.
  EXPECT_EQ(tab->locates.size(), 2);
  EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(PageLinkTest, LocateKeyFieldsFallBackToTheSourceFields) {
  FakeProvider provider;
  TKvDockedPageLink link;
  link.SetPage("Towary");
  auto* locate = addCommand<TKvLocatePageLinkCommandParam>(link, plctLocate);
  // Sets the source fields and leaves the destination fields empty. When the locate is sent, the
  // empty destination falls back to "ID", and the single field gives the bare value 7, not a list.
  locate->SetKeyFields("ID");
  EXPECT_EQ(locate->SourceKeyFields(), "ID");
  EXPECT_EQ(locate->DestinationKeyFields(), "");
  link.OpenPage(&provider, nullptr);
  deliver();
  FakeTargetForm* tab = opener->forms["Towary"].first();
  ASSERT_EQ(tab->locates.size(), 1);
  EXPECT_EQ(tab->locates.first().KeyFields, "ID");
  EXPECT_EQ(tab->locates.first().Values, QVariant(7));
}

TEST_F(PageLinkTest, LocateIsNotSentWithoutASourceDataSetOrForm) {
  TKvDockedPageLink link;
  link.SetPage("Towary");
  auto* locate = addCommand<TKvLocatePageLinkCommandParam>(link, plctLocate);
  locate->SetKeyFields("ID");
  // The page opens all the same; only the locate is dropped, as there is no row to read key values
  // from.
  link.OpenPage(nullptr, nullptr);  // no provider: no data set
  deliver();
  EXPECT_TRUE(opener->forms["Towary"].first()->locates.isEmpty());
  FakeProvider provider;
  link.OpenPage(&provider, nullptr);
  locate->Execute(nullptr);  // no form: nothing posted, nothing breaks
  deliver();
  // The one locate comes from the opening with a provider. Neither the opening without one nor the
  // direct Execute(nullptr) added another.
  EXPECT_EQ(opener->forms["Towary"].first()->locates.size(), 1);
}

// The same three commands as on the docked link are added here, so their absence from the log and
// from the opened forms is due to the link's modal kind.
TEST_F(PageLinkTest, ModalLinkNeitherLocatesNorRefreshesAndGivesTheFocusBack) {
  FakeProvider provider;
  FakeSourceForm source;
  auto* layout = new QVBoxLayout(&source);
  auto* first = new QLineEdit(&source);
  auto* second = new QLineEdit(&source);
  layout->addWidget(first);
  layout->addWidget(second);
  source.show();
  source.activateWindow();
  // The second field is used because the first could hold the focus by default, and then a focus
  // that was not given back would go unnoticed.
  second->setFocus();
  for (TKvModalType type : {mtCurrentForm, mtMainForm, mtApplication, mtPageType}) {
    fakeLog().clear();
    TKvModalPageLink link;
    link.SetModalType(type);
    link.SetPage("Karta");
    addCommand<TKvLocatePageLinkCommandParam>(link, plctLocate)->SetKeyFields("ID");
    addCommand<TKvRefreshRecordPageLinkCommandParam>(link, plctRefreshRecordAfterClose);
    addCommand<TKvRefreshAllPageLinkCommandParam>(link, plctRefreshAllAfterClose);
    // The opened page takes the focus, as a modal window does.
    opener->onOpen = [&](TKvCustomPageLink*) { first->setFocus(); };
    link.OpenPage(&provider, &source);
    // Lets a wrongly posted locate arrive, so that the empty lists below mean none was sent.
    deliver();
    EXPECT_EQ(fakeLog(), (QStringList{"lock", "open Karta", "unlock"})) << type;
    for (FakeTargetForm* f : opener->forms["Karta"]) EXPECT_TRUE(f->locates.isEmpty()) << type;
    // The handler moved the focus to the first field during the opening, so finding it on the
    // second shows that the link remembered it beforehand and restored it.
    EXPECT_EQ(source.focusWidget(), second) << type;
    EXPECT_TRUE(link.IsAfterPageCreate());
  }
}

// OpenPage is where an opening error ends: it is shown once, the source form is unlocked, and the
// source data set is left as it was, neither posted nor cancelled.
TEST_F(PageLinkTest, AnErrorIsShownTheSourceFormUnlockedAndItsChangeKept) {
  FakeProvider provider;
  FakeSourceForm source;
  // The edit is started before the opening, so that cancelling or posting it on the error path
  // would show in the state or in the field.
  provider.data.edit();
  provider.data.fieldByName("NAME")->setAsString("zmieniona");
  TKvDockedPageLink link;
  link.SetPage("Brak");
  opener->onOpen = [](TKvCustomPageLink* l) { throw EKvException(QStringLiteral("Nie znaleziono strony [%1]").arg(l->Page())); };
  link.OpenPage(&provider, &source);
  EXPECT_EQ(ui->messages, QStringList{"Nie znaleziono strony [Brak]"});
  // The opener logs the page before the handler throws, and the unlock still follows the failed
  // opening.
  EXPECT_EQ(fakeLog(), (QStringList{"lock", "open Brak", "unlock"}));
  // The pending edit of the source (maybe unrelated to the link) is kept.
  EXPECT_EQ(provider.data.state(), dsEdit);
  EXPECT_EQ(provider.data.fieldByName("NAME")->asString(), "zmieniona");

  // The same for a bare data set.
  ui->messages.clear();
  // Only the messages were cleared, not the log, so this second opening is judged by its message
  // and the state of the data set.
  link.OpenPageForDataSet(&provider.data, &source);
  EXPECT_EQ(ui->messages, QStringList{"Nie znaleziono strony [Brak]"});
  EXPECT_EQ(provider.data.state(), dsEdit);
  EXPECT_EQ(provider.data.fieldByName("NAME")->asString(), "zmieniona");
}

TEST_F(PageLinkTest, ASilentAbortShowsNoBoxAndStillUnlocks) {
  FakeProvider provider;
  FakeSourceForm source;
  TKvDockedPageLink link;
  link.SetPage("Zabroniona");
  // kvAbort leaves the opening as an exception too, but one that means "stop quietly": the unlock
  // runs as for an error, without a box.
  opener->onOpen = [](TKvCustomPageLink*) { kvAbort(); };
  link.OpenPage(&provider, &source);
  EXPECT_TRUE(ui->messages.isEmpty());
  EXPECT_EQ(fakeLog(), (QStringList{"lock", "open Zabroniona", "unlock"}));
}

// Commands are prepared before the source form is locked and before the opener is called, so a
// field that does not exist stops the link while nothing has been opened yet.
TEST_F(PageLinkTest, AMissingParamFieldIsShownAndNothingOpens) {
  FakeProvider provider;
  FakeSourceForm source;
  TKvDockedPageLink link;
  link.SetPage("Towary");
  auto* param = addCommand<TKvParamPageLinkCommandParam>(link, plctParam);
  param->SetFieldName("BRAK");
  param->SetParamName("P_ID");
  link.OpenPage(&provider, &source);
  ASSERT_EQ(ui->messages.size(), 1);
  EXPECT_TRUE(ui->messages.first().contains("BRAK")) << ui->messages.first().toStdString();
  // A source form must therefore accept an unlock that no lock came before.
  EXPECT_EQ(fakeLog(), QStringList{"unlock"});  // failed before locking: still unlocked
  EXPECT_TRUE(opener->opened.isEmpty());
  // With the field: its value is read before the page opens.
  param->SetFieldName("NAME");
  // The same link and parameter are used again: the failed attempt leaves them usable, and the
  // value now comes from the first row.
  link.OpenPage(&provider, &source);
  EXPECT_EQ(param->Value(), QVariant(QStringLiteral("a")));
}

// The setting governs the lock alone; the unlock is sent either way. The link has no provider and
// no commands here, and the page still opens.
TEST_F(PageLinkTest, LockSourceFormOffOnlyUnlocks) {
  FakeSourceForm source;
  TKvDockedPageLink link;
  link.SetPage("Towary");
  link.SetLockSourceForm(false);
  link.OpenPage(nullptr, &source);
  EXPECT_EQ(fakeLog(), (QStringList{"open Towary", "unlock"}));
}

// The row chooses the page: KIND 4711 finds the definition with Idx 4711, which gives the page
// "FakturaEdycja" and the key field FAKTURA_ID. The source field ID supplies the value 7, so the
// opened page is told to locate FAKTURA_ID = 7.
TEST_F(PageLinkTest, DynamicLinkTakesThePageAndKeysFromTheSourceRow) {
  // The definition goes into the shared schema, which is why the test clears the data sets at its
  // end.
  TKvDataSet* def = SchemaInstance()->Datasets()->Add();
  def->SetName("Faktury");
  def->SetIdx(4711);
  def->BusinessObjectOptions()->SetBusinessObjectPage("FakturaEdycja");
  TKvField* key = def->Fields()->Add();
  key->SetName("FAKTURA_ID");
  // The key flag is what makes this field the destination of the locate.
  key->SetProviderFlags(KvDef::pfInKey | KvDef::pfInWhere);

  FakeProvider provider;  // KIND is the type-id field
  provider.data.edit();
  provider.data.fieldByName("KIND")->setValue(4711);
  provider.data.post();
  TKvDynamicPageLink link;
  link.SetBusinessObjectTypeIdField("KIND");
  link.SetBusinessObjectIdFields("ID");
  link.SetPage("Ignorowana");
  // The page set by hand is not used: a dynamic link works its page out from the source row, and
  // without a provider there is no row.
  EXPECT_EQ(link.Page(), "");  // no source provider yet
  auto* locate = addCommand<TKvLocatePageLinkCommandParam>(link, plctLocate);
  link.OpenPage(&provider, nullptr);
  deliver();
  EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
  EXPECT_EQ(link.Page(), "FakturaEdycja");
  // The test set no fields on the locate. The link filled them in while opening: the destination
  // from the definition's key, the source from its own id fields.
  EXPECT_EQ(locate->DestinationKeyFields(), "FAKTURA_ID");
  EXPECT_EQ(locate->SourceKeyFields(), "ID");
  ASSERT_EQ(opener->forms["FakturaEdycja"].size(), 1);
  ASSERT_EQ(opener->forms["FakturaEdycja"].first()->locates.size(), 1);
  EXPECT_EQ(opener->forms["FakturaEdycja"].first()->locates.first().KeyFields, "FAKTURA_ID");
  EXPECT_EQ(opener->forms["FakturaEdycja"].first()->locates.first().Values, QVariant(7));

  // A row whose type id names no definition: the empty page is refused and shown.
  provider.data.edit();
  provider.data.fieldByName("KIND")->setValue(999999);
  provider.data.post();
  link.OpenPage(&provider, nullptr);
  EXPECT_EQ(ui->messages, QStringList{"Brak identyfikatora strony"});
  // The fields of the earlier row must not stay behind, or a locate could carry the key of another
  // business object.
  EXPECT_EQ(locate->DestinationKeyFields(), "");
  SchemaInstance()->Datasets()->Clear();
}

TEST(PageLinkAssignTest, CopiesCommandsSettingsAndThePageAsRead) {
  TKvModalPageLink source;
  source.SetModalType(mtApplication);
  source.SetPage("Klienci");
  source.SetDescription("opis");
  source.SetOpenInNewPage(true);
  source.SetLockSourceForm(false);
  TKvPageLinkCommand* c = source.CommandList()->Add();
  c->SetCommandType(plctLocate);
  auto* locate = qobject_cast<TKvLocatePageLinkCommandParam*>(c->Params());
  locate->SetDataSet("KLIENCI");
  locate->SetKeyFields("ID");
  locate->SetDestinationKeyFields("KLIENT_ID");
  locate->SetErrorIfNotFound(true);
  // Given a value on purpose, as is the Param command below, so that the checks for invalid values
  // on the copy mean something. Values belong to one opening, not to the link's settings.
  locate->SetValues(5);
  TKvPageLinkCommand* w = source.CommandList()->Add();
  w->SetCommandType(plctWhere);
  qobject_cast<TKvWherePageLinkCommandParam*>(w->Params())->SetCustomWhere("aktywny");
  TKvPageLinkCommand* p = source.CommandList()->Add();
  p->SetCommandType(plctParam);
  qobject_cast<TKvParamPageLinkCommandParam*>(p->Params())->SetParamName("P");
  qobject_cast<TKvParamPageLinkCommandParam*>(p->Params())->SetValue(3);

  TKvModalPageLink copy;
  // Assign replaces the list and does not append to it, so the copy ends with 3 commands, not 4.
  copy.CommandList()->Add();  // replaced
  copy.Assign(&source);
  EXPECT_EQ(copy.ModalType(), mtApplication);
  EXPECT_EQ(copy.Page(), "Klienci");
  EXPECT_EQ(copy.Description(), "opis");
  EXPECT_TRUE(copy.OpenInNewPage());
  EXPECT_FALSE(copy.LockSourceForm());
  ASSERT_EQ(copy.CommandList()->Count(), 3);
  auto* l = qobject_cast<TKvLocatePageLinkCommandParam*>(copy.CommandList()->Items(0)->Params());
  ASSERT_TRUE(l);
  EXPECT_EQ(l->DataSet(), "KLIENCI");
  // The source never set a destination data set, so this reads as the plain data set name.
  EXPECT_EQ(l->DestinationDataSet(), "KLIENCI");
  EXPECT_EQ(l->KeyFields(), "ID");
  EXPECT_EQ(l->DestinationKeyFields(), "KLIENT_ID");
  EXPECT_TRUE(l->ErrorIfNotFound());
  EXPECT_FALSE(l->Values().isValid());  // values are not copied
  // The copied parameters must belong to the new link; pointing back at the source would tie the
  // copy to its lifetime.
  EXPECT_EQ(l->PageLink(), &copy);
  EXPECT_EQ(qobject_cast<TKvWherePageLinkCommandParam*>(copy.CommandList()->Items(1)->Params())->CustomWhere(),
            "aktywny");
  auto* cp = qobject_cast<TKvParamPageLinkCommandParam*>(copy.CommandList()->Items(2)->Params());
  EXPECT_EQ(cp->ParamName(), "P");
  EXPECT_FALSE(cp->Value().isValid());

  // A docked link copies what it has; the dynamic link its own fields first.
  TKvDockedPageLink docked;
  // Assign works across link classes: the shared settings are taken over, while the modal type has
  // no counterpart on a docked link.
  docked.Assign(&source);
  EXPECT_EQ(docked.Page(), "Klienci");
  EXPECT_FALSE(docked.LockSourceForm());
  TKvDynamicPageLink dynamic;
  dynamic.SetBusinessObjectTypeIdField("TYP");
  dynamic.SetBusinessObjectIdFields("ID");
  TKvDynamicPageLink dynamicCopy;
  dynamicCopy.Assign(&dynamic);
  EXPECT_EQ(dynamicCopy.BusinessObjectTypeIdField(), "TYP");
  EXPECT_EQ(dynamicCopy.BusinessObjectIdFields(), "ID");
  EXPECT_TRUE(dynamicCopy.LockSourceForm());
}

TEST(PageLinkStreamingTest, CommandTypeIsWrittenBeforeParamsAndReadsBack) {
  // Called for its effect alone, before streaming needs to find classes by name; the returned
  // registry is not used.
  PageLinkClasses();
  TKvModalPageLink link;
  link.SetPage("Klienci");
  link.SetModalType(mtMainForm);
  link.SetLockSourceForm(false);
  TKvPageLinkCommand* c = link.CommandList()->Add();
  c->SetCommandType(plctLocate);
  qobject_cast<TKvLocatePageLinkCommandParam*>(c->Params())->SetKeyFields("ID");
  TKvPageLinkCommand* w = link.CommandList()->Add();
  w->SetCommandType(plctWhere);
  qobject_cast<TKvWherePageLinkCommandParam*>(w->Params())->SetCustomWhere("a > 1");
  TKvXMLStreamer streamer;
  const QByteArray xml = streamer.ToXml(&link);
  // A new command has no parameter object until its type is set, so a reader must meet CommandType
  // first or it has nothing to read Params into. A missing Params element fails the comparison as
  // well, because indexOf then gives -1 and the type's position is at least 0.
  const qsizetype type = xml.indexOf("<CommandType>plctLocate</CommandType>");
  ASSERT_GE(type, 0) << xml.toStdString();
  EXPECT_LT(type, xml.indexOf("<Params")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<LockSourceForm>False</LockSourceForm>")) << xml.toStdString();

  TKvModalPageLink read;
  streamer.FromXml(&read, xml);
  EXPECT_EQ(read.Page(), "Klienci");
  EXPECT_EQ(read.ModalType(), mtMainForm);
  EXPECT_FALSE(read.LockSourceForm());
  ASSERT_EQ(read.CommandList()->Count(), 2);
  auto* l = qobject_cast<TKvLocatePageLinkCommandParam*>(read.CommandList()->Items(0)->Params());
  ASSERT_TRUE(l);
  EXPECT_EQ(l->KeyFields(), "ID");
  auto* rw = qobject_cast<TKvWherePageLinkCommandParam*>(read.CommandList()->Items(1)->Params());
  ASSERT_TRUE(rw);
  EXPECT_EQ(rw->CustomWhere(), "a > 1");
  // Writing the object again must give the same bytes, which also catches a stored property that
  // was lost in reading and has no check of its own above.
  EXPECT_EQ(streamer.ToXml(&read), xml);

  // The dynamic link's page comes from the row and is not stored.
  TKvDynamicPageLink dynamic;
  dynamic.SetPage("X");
  dynamic.SetBusinessObjectTypeIdField("TYP");
  const QByteArray dynamicXml = streamer.ToXml(&dynamic);
  EXPECT_FALSE(dynamicXml.contains("<Page>")) << dynamicXml.toStdString();
  EXPECT_TRUE(dynamicXml.contains("<BusinessObjectTypeIdField>TYP</BusinessObjectTypeIdField>"));
}

TEST_F(PageLinkTest, PostedLinkIsACopyAndOpensLater) {
  FakeProvider provider;
  FakeSourceForm source;
  auto link = std::make_unique<TKvDockedPageLink>();
  link->SetPage("Towary");
  addCommand<TKvLocatePageLinkCommandParam>(*link, plctLocate)->SetKeyFields("ID");
  link->SetSourceForm(&source);
  // No form is passed, so the one set on the link counts as the source.
  ASSERT_TRUE(kvPostOpenPageLink(link.get(), &provider));
  EXPECT_TRUE(opener->opened.isEmpty());
  link.reset();  // the source page's copy goes first: the event does not need it
  // Handling the posted event opens the page, and only that opening posts the locate, so the
  // locate is looked for after a further deliver().
  deliver();
  ASSERT_EQ(opener->opened.size(), 1);
  EXPECT_EQ(fakeLog(), (QStringList{"lock", "open Towary", "unlock"}));
  deliver();
  EXPECT_EQ(opener->forms["Towary"].first()->locates.size(), 1);
  // Without a link nothing is posted and the result is false.
  EXPECT_FALSE(kvPostOpenPageLink(nullptr, nullptr));
}

TEST_F(PageLinkTest, ALinkPostedByAFormThatThenClosesIsDropped) {
  FakeProvider provider;
  auto source = std::make_unique<FakeSourceForm>();
  TKvDockedPageLink link;
  link.SetPage("Towary");
  link.SetSourceForm(source.get());
  ASSERT_TRUE(kvPostOpenPageLink(&link, &provider));
  // Posting succeeded while the form was alive, so the event itself has to notice on arrival that
  // its form is gone.
  source.reset();  // "post and close"
  deliver();
  EXPECT_TRUE(opener->opened.isEmpty());
  EXPECT_TRUE(fakeLog().isEmpty());
  EXPECT_TRUE(ui->messages.isEmpty());

  // The provider going first makes the event stale too.
  FakeSourceForm form;
  auto gone = std::make_unique<FakeProvider>();
  // The form is passed explicitly because the one set on the link no longer exists.
  ASSERT_TRUE(kvPostOpenPageLink(&link, gone.get(), &form));
  gone.reset();
  deliver();
  EXPECT_TRUE(opener->opened.isEmpty());

  // Without a provider, from a live form: opened.
  ASSERT_TRUE(kvPostOpenPageLink(&link, nullptr, &form));
  deliver();
  EXPECT_EQ(opener->opened.size(), 1);
}
