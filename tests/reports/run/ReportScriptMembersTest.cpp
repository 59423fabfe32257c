// What scripts reach of reports: TKvReport's Preview, Preview2, ExportReport
// and Variables, the report's variables, script-made data sets and the
// stream routines DesignReport and PreviewReport with a recording designer.

#include "ReportRunFixture.h"

#include "platform/report/engine/KvPreparedReport.h"
#include "platform/script/KvScriptEngine.h"
#include "reports/run/KvReportRun.h"
#include "reports/run/KvReportScriptMembers.h"
#include "reports/run/KvReportStreamRoutines.h"
#include "reports/run/TKvReportPreviewForm.h"
#include "reports/run/TKvfrxReport.h"
#include "scripting/TKvCustomFastScriptingProvider.h"

namespace {

// A script with named objects of the test.
class ObjectsScript : public TKvCustomFastScriptingProvider {
 public:
  // The pairs hold plain pointers, so the test that fills the list owns the objects and keeps them
  // alive while the script can run. It is filled before SetScript, so that the names are known
  // when the text is compiled.
  QList<QPair<QString, QObject*>> objects;

 protected:
  // Each pair becomes one script name. The list is read at the time of this call, so a pair added
  // later stays unknown to an engine that is already set up.
  void RegisterContext(KvScriptEngine& e) const override {
    for (const auto& [name, object] : objects) e.addObject(name, object);
  }
};

// Joins with CRLF and adds no break after the last line, so one list element is one script line.
QString lines(const QStringList& l) { return l.join(QStringLiteral("\r\n")); }

class ReportScriptMembersTest : public ReportRunFixture {
 protected:
  // The base fixture goes first because the steps after it use its report. Both hooks are swapped
  // here for recorders, and the previous ones are kept for TearDown.
  void SetUp() override {
    ReportRunFixture::SetUp();
    KvReportScriptMembers::install();
    KvReportStreamRoutines::install();
    TKvReportTemplate t;
    useTemplate(*clientsTemplate(t));
    addDataset(QStringLiteral("frxKlienci"), QStringLiteral("KLIENCI"));
    // The provider carries the same name, KLIENCI, that the data set was added with, and that
    // shared name is what links its rows to the template.
    provider = std::make_unique<KvCountingProvider>(QStringLiteral("KLIENCI"),
                                                    clients({QStringLiteral("Alfa"), QStringLiteral("Beta")}));
    // Stands in for the modal window: it stores the texts of the first page joined with '|' and
    // returns, so a preview in a test never waits for a user.
    previousShower = KvReportRun::SetModalShower([this](TKvReportPreviewForm& form) {
      shown << form.Pages()->pageTexts(0).join(QLatin1Char('|'));
    });
    // Stands in for the designer: it records the number of pages and of data sets, changes the
    // title as an edit would, and reports success with true.
    previousDesigner = KvReportRun::SetDesigner([this](TKvReportTemplate& t, const QList<TfrxDBDataset*>& sets) {
      designed << QStringLiteral("%1 stron, %2 zbiorów").arg(t.ReportPages().size()).arg(sets.size());
      t.SetTitle(QStringLiteral("Z projektanta"));
      return true;
    });
  }
  void TearDown() override {
    // Both recorders capture this, so they have to be taken out before the fixture is destroyed.
    // Otherwise a later test would call into a dead object.
    KvReportRun::SetModalShower(previousShower);
    KvReportRun::SetDesigner(previousDesigner);
    ReportRunFixture::TearDown();
  }

  // Owned by the fixture and handed to the script only as a plain pointer under the name PROV.
  std::unique_ptr<KvCountingProvider> provider;
  KvReportRun::ModalShower previousShower;
  KvReportRun::Designer previousDesigner;
  // One entry per call of the matching recorder, in call order, so the list size also tells how
  // many times a preview or the designer was opened.
  QStringList shown, designed;
};

}  // namespace

// One script function goes through the members in turn and appends each outcome to Result, so a
// single string comparison covers return values, the var parameter, exports and variables.
TEST_F(ReportScriptMembersTest, ReportMembers) {
  ObjectsScript s;
  s.objects = {{QStringLiteral("RAPORT"), report.get()}, {QStringLiteral("PROV"), provider.get()}};
  // F is set to RAPORT before Preview2, so F = nil afterwards shows that the call itself cleared
  // the variable. L only lists the provider; freeing it leaves PROV to the fixture.
  s.SetScript(lines({"function Run: String;",
                     "var L: TList; F: TCustomForm; S1, S2: TStrings;",
                     "begin",
                     "  L := TList.Create;",
                     "  L.Add(PROV);",
                     "  F := RAPORT;",
                     "  if RAPORT.Preview2(L, F) and (F = nil) then Result := 'nil';",
                     "  if RAPORT.Preview(nil) then Result := Result + ';bez listy';",
                     "  S1 := RAPORT.ExportReport(L, '', retText);",
                     "  S2 := RAPORT.ExportReport(L, '', retPDF);",
                     "  Result := Result + ';' + IntToStr(S1.Count) + ';' + IntToStr(S2.Count) + ';' +",
                     "    ExtractFileExt(S1[0]) + ';' + ExtractFileExt(S2[0]);",
                     "  RAPORT.Variables.AddVariable('Moje', 'ILE', 5);",
                     "  Result := Result + ';' + IntToStr(RAPORT.Variables.IndexOf('ILE')) + ';' +",
                     "    IntToStr(RAPORT.Variables.IndexOf('BRAK'));",
                     "  S1.Free; S2.Free; L.Free;",
                     "end;",
                     "begin",
                     "end."}));
  // Read from the left: Preview2 succeeded and cleared F, Preview took nil, each export returned a
  // list with one file name, ILE sits at index 1, and the unknown BRAK gives -1.
  EXPECT_EQ(s.CallFunction(QStringLiteral("Run")).toString(), QStringLiteral("nil;bez listy;1;1;.txt;.pdf;1;-1"));
  // Two entries for two previews: the two ExportReport calls in the script prepare output without
  // reaching the shower.
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[0].contains(QStringLiteral("Alfa")));
  // Without a list nothing is bound: the template prints no rows.
  EXPECT_FALSE(shown[1].contains(QStringLiteral("Alfa")));
  // The variable added by the script is read back through the C++ object, so both sides work on
  // the same list.
  EXPECT_EQ(report->Variables()->ValueOf(QStringLiteral("ILE")).toInt(), 5);
}

// Run sends an empty stream to the designer; Show writes given bytes to a stream and previews it.
// Both build their data set inside the script instead of using the fixture's.
TEST_F(ReportScriptMembersTest, StreamRoutinesWithScriptDataSets) {
  auto rows = clients({QStringLiteral("Gamma")});
  // The single row Gamma does not occur in the fixture's provider, so finding it in the preview
  // proves that the script's own data set was read.
  ObjectsScript s;
  s.objects = {{QStringLiteral("WIERSZE"), rows.get()}};
  // TObjectList.Create(False) does not own its items, which is why the script frees D itself after
  // L. With an owning list D would be freed twice. UserName is KLIENCI because the template looks
  // its rows up by that name.
  s.SetScript(lines({"function Run: String;",
                     "var S: TMemoryStream; L: TObjectList; D: TfrxDBDataset;",
                     "begin",
                     "  S := TMemoryStream.Create;",
                     "  L := TObjectList.Create(False);",
                     "  D := TfrxDBDataset.Create(nil);",
                     "  D.UserName := 'KLIENCI';",
                     "  D.DataSet := WIERSZE;",
                     "  L.Add(D);",
                     "  DesignReport(S, L);",
                     "  Result := IntToStr(S.Size) + ';' + IntToStr(S.Position);",
                     "  S.Free; L.Free; D.Free;",
                     "end;",
                     "function Show(const ABytes: String): String;",
                     "var S: TMemoryStream; L: TObjectList; D: TfrxDBDataset;",
                     "begin",
                     "  S := TMemoryStream.Create;",
                     "  S.Write(ABytes, Length(ABytes));",
                     "  L := TObjectList.Create(False);",
                     "  D := TfrxDBDataset.Create(nil);",
                     "  D.UserName := 'KLIENCI';",
                     "  D.DataSet := WIERSZE;",
                     "  L.Add(D);",
                     "  try",
                     "    PreviewReport(S, L);",
                     "    Result := 'ok';",
                     "  except",
                     "    on E: Exception do Result := E.Message;",
                     "  end;",
                     "  Result := Result + ';' + IntToStr(S.Size);",
                     "  S.Free; L.Free; D.Free;",
                     "end;",
                     "begin",
                     "end."}));
  // An empty stream: a new template through the designer, written back.
  const QStringList r = s.CallFunction(QStringLiteral("Run")).toString().split(QLatin1Char(';'));
  // The new template arrives with one page, and the list made by the script with its one data set.
  EXPECT_EQ(designed, QStringList{QStringLiteral("1 stron, 1 zbiorów")});
  ASSERT_EQ(r.size(), 2);
  EXPECT_GT(r[0].toInt(), 0);
  // The position is back at the start after writing, so a reader can load the template without
  // seeking first.
  EXPECT_EQ(r[1], QStringLiteral("0"));
  // The preview of a stream: the script's data set, no definition, no access rule.
  KvPermissions::SetCheck([](const QString&) { return false; });
  TKvReportTemplate t;
  // The call also points the fixture's title at this template, so the text set through title below
  // ends up in t and in the saved bytes.
  clientsTemplate(t);
  // Script strings carry single bytes: a template of plain letters.
  static_cast<TKvReportText*>(title->Objects()->Items().first())->SetText(QStringLiteral("Autor: [Imie] [Nazwisko]"));
  const QByteArray bytes = KvSaveReportTemplate(t);
  // Show leaves the position at the end of what it wrote and does not rewind, yet the preview
  // loads the template. The size is still the number of bytes written, so previewing does not
  // change the stream.
  EXPECT_EQ(s.CallFunction(QStringLiteral("Show"), QVariantList{QString::fromUtf8(bytes)}).toString(),
            QStringLiteral("ok;%1").arg(bytes.size()));
  // This is the only preview so far; DesignReport in the first part showed nothing.
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0], QStringLiteral("Autor: Jan Kowalski|Gamma"));
  // Unreadable bytes: the error reaches the script, the stream stays as it was.
  const QString bad = s.CallFunction(QStringLiteral("Show"), QVariantList{QStringLiteral("nie szablon")}).toString();
  EXPECT_TRUE(bad.startsWith(QStringLiteral("Nieobsługiwany format szablonu raportu"))) << bad.toStdString();
  // "nie szablon" is 11 characters long, 3 + 1 + 7, so the suffix says that the stream kept its
  // full content.
  EXPECT_TRUE(bad.endsWith(QStringLiteral(";11")));
}

// The same rule for the designer's routine, here with nil in place of a list.
TEST_F(ReportScriptMembersTest, DesignOfAnUnreadableStreamLeavesItAsItWas) {
  ObjectsScript s;
  // The count passed to Write is the length of the literal, 11, and has to follow it if the text
  // changes.
  s.SetScript(lines({"function Run: String;",
                     "var S: TMemoryStream;",
                     "begin",
                     "  S := TMemoryStream.Create;",
                     "  S.Write('nie szablon', 11);",
                     "  try",
                     "    DesignReport(S, nil);",
                     "  except",
                     "    on E: Exception do Result := E.Message;",
                     "  end;",
                     "  Result := Result + ';' + IntToStr(S.Size);",
                     "  S.Free;",
                     "end;",
                     "begin",
                     "end."}));
  const QString r = s.CallFunction(QStringLiteral("Run")).toString();
  EXPECT_TRUE(r.startsWith(QStringLiteral("Nieobsługiwany format szablonu raportu"))) << r.toStdString();
  EXPECT_TRUE(r.endsWith(QStringLiteral(";11")));
  // Reading fails before the designer is opened, so the recorder has no entry.
  EXPECT_TRUE(designed.isEmpty());
}
