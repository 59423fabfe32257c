// The standard modules: every member a stored script calls, compiled and run
// as a script, one row each: dialogs (through the UI service), data sets and
// fields, streams and object lists, graphics, ini files.

#include "platform/base/KvHeadlessUiService.h"
#include "platform/base/meta/TFont.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records the dialogs and answers them as a user would.
class AnsweringUi : public KvHeadlessUiService {
 public:
  // One entry per call, fields joined by '|'. The test prints the joined log when a row's result
  // is wrong, so a failure shows which dialogs reached the service and with what arguments.
  QStringList log;
  // Returned whatever buttons the dialog offers: the MessageDlg row asks with mbYes and mbNo and
  // gets 6 (mrYes), and a dialog opened with mbOKCancel is answered with mrYes just the same.
  TModalResult answer = mrYes;
  // Differs from the defaults in the rows ('domyślny' in InputBox, 'start' in InputQuery), so a
  // result of "typed" proves that the answer came through the service and not from the script's
  // own default.
  std::optional<QString> text = QStringLiteral("typed");
  // Logs text, type, button set and default button in that order, the enums as numbers. The last
  // parameter is left out of the log.
  TModalResult messageDialog(const QString& t, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn def,
                             const QString&) override {
    log << QStringLiteral("%1|%2|%3|%4").arg(t).arg(int(type)).arg(buttons).arg(int(def));
    return answer;
  }
  // The proposed value is only logged. The reply comes from the text field, so a row can tell an
  // answer from an echo of its input.
  std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& value) override {
    log << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + value;
    return text;
  }
};

// Puts an AnsweringUi in place of the installed UI service for the length of a scope and gives the
// earlier one back at the end. The unique_ptr member and the declared destructor make it neither
// copyable nor movable, so the swap is undone exactly once.
struct UiScope {
  // Not owned: ownership went to KvUiService in the constructor. Use it only while this scope is
  // alive.
  AnsweringUi* ui;
  std::unique_ptr<KvUiService> previous;
  UiScope() {
    auto owned = std::make_unique<AnsweringUi>();
    // Must be read before the move below, which leaves owned empty.
    ui = owned.get();
    // Has to come before install: uninstall hands over the service that is in place, and after the
    // install that would be the fake itself rather than the one to restore.
    previous = KvUiService::uninstall();
    KvUiService::install(std::move(owned));
  }
  ~UiScope() { KvUiService::install(std::move(previous)); }
};

// One test case. The pointers refer to string literals, so rows can be copied freely. The name
// becomes part of the test name, which GoogleTest limits to letters, digits and underscores and
// wants unique within an instantiation.
struct Row {
  const char* name;
  // UTF-8, pasted into the function that the test builds. It may use the variables declared there
  // (L, M, M2, F, O, I, MI, Fn, s, n, b, v) and the names DS and DIR.
  const char* body;      // statements of a function that sets Result
  // Compared as UTF-8 text. Rows often join several values without a separator, so "36ANS" reads
  // as 3 records, 6 fields, then the three flags A, N and S.
  const char* expected;  // Result as text
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
// Without it a parameter would be printed as raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// GoogleTest builds a new fixture for each row, so a row may edit records, close the data set or
// rewrite app.ini without touching what the next row sees.
class ModuleMembers : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no row works on a half-built
    // fixture.
    ASSERT_TRUE(dir.isValid());
    ds = std::make_unique<KvMemDataSet>();
    // The order of definition matters to the rows: NAME is second, so DS.Fields[1] and an Index of
    // 1 both mean NAME, and FieldCount is 6.
    ds->addFieldDef(QStringLiteral("ID"), ftInteger);
    ds->addFieldDef(QStringLiteral("NAME"), ftWideString, 40);
    ds->addFieldDef(QStringLiteral("AMOUNT"), ftFloat);
    ds->addFieldDef(QStringLiteral("PRICE"), ftCurrency);
    ds->addFieldDef(QStringLiteral("DAY"), ftDateTime);
    ds->addFieldDef(QStringLiteral("FLAG"), ftBoolean);
    ds->open();
    // The fractions show the decimal comma in results (1.5 becomes "1,5"), and the time of day
    // shows that DAY keeps more than a date: FieldTypedValues expects "2024-02-29 10:30".
    ds->appendRecord({1, QStringLiteral("Anna"), 1.5, 2.25, QDateTime(QDate(2024, 2, 29), QTime(10, 30)), true});
    ds->appendRecord({2, QStringLiteral("Bartek"), 2.5, 3.5, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), false});
    // The last record has nulls after NAME; FieldNullAndClear goes there with DS.Last to test
    // IsNull.
    ds->appendRecord({3, QStringLiteral("Celina"), QVariant(), QVariant(), QVariant(), QVariant()});
    ds->commitUpdates();
    // Some rows, such as Locate and CountsAndActive, start without a DS.First of their own, so the
    // cursor is put in a known place after the appends.
    ds->first();
    // A local object on purpose: its destructor flushes and closes the file at the end of SetUp,
    // before a script opens app.ini by name.
    QFile ini(dir.filePath(QStringLiteral("app.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Mixes the forms a reader has to cope with: a comment line, spaces around '=', a decimal
    // comma and a blank line between sections. IniReads and IniSections spell out these names and
    // values, so a change here means changing those rows.
    ini.write("; settings\n[Main]\nName = Kavrin\nCount=12\nOn=1\nRate=2,5\n\n[Other]\nX=y\n");
  }
  // Removed with its contents when the fixture ends, so files that rows create need no cleanup.
  // Declared before ds, it outlives it.
  QTemporaryDir dir;
  std::unique_ptr<KvMemDataSet> ds;
};

// Wraps the row's statements in a function Run, compiles that, calls it and compares the text it
// returns. Compile errors, exceptions and wrong results are reported separately, so a failure
// tells at which stage the row broke.
TEST_P(ModuleMembers, CompilesAndRuns) {
  const Row& row = GetParam();
  // Declared before the engine and therefore destroyed after it, so the fake service is still
  // installed while the engine is torn down.
  UiScope ui;
  KvScriptEngine e;
  // The fixture keeps ownership through ds, which outlives the local engine.
  e.addObject(QStringLiteral("DS"), ds.get());
  // Ends with a slash because the rows append bare file names, as in DIR + 'm.bin'.
  e.addConst(QStringLiteral("DIR"), QStringLiteral("string"), dir.path() + QLatin1Char('/'));
  e.setText(QStringLiteral("function Run: string;\nvar L: TStringList; M, M2: TMemoryStream; F: TFileStream; "
                           "O: TObjectList; I: TIniFile; MI: TMemIniFile; Fn: TFont; s: string; n: Integer; "
                           "b: Boolean; v: Variant;\nbegin\n  Result := '';\n%1\nend;\nbegin end.")
                .arg(QString::fromUtf8(row.body)));
  // Stops here on a failed compile, since there would be no Run to call. The position goes with
  // the message because a row is one long line.
  ASSERT_TRUE(e.compile()) << e.errorMessage().toStdString() << " at " << e.errorPos().toStdString();
  QString result;
  // A script error becomes a failure of this row with its message. Rows that expect an exception
  // catch it inside the script and turn it into a result, as FileStreamMissing does.
  try {
    result = e.callFunction(QStringLiteral("Run")).toString();
  } catch (const std::exception& err) {
    FAIL() << err.what();
  }
  // Converting expected to std::string compares contents; two char pointers would be compared by
  // address. Both sides are UTF-8.
  EXPECT_EQ(result.toStdString(), std::string(row.expected)) << ui.ui->log.join(QLatin1Char('\n')).toStdString();
}

// Several rows pin the numeric values that scripts can print or store. Button sets are bit sums:
// mbYesNo is 3, and mbYesNoCancel is 11, which adds 8 for Cancel. "34512" is mrAbort 3, mrRetry 4,
// mrIgnore 5 and mrAll 12 in a row.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, ModuleMembers,
    ::testing::Values(
        Row{"MessageDlg", "n := MessageDlg('Usunąć?', mtConfirmation, [mbYes, mbNo], 0); Result := IntToStr(n) + IntToStr(mrYes);", "66"},
        Row{"MessageDlgSets", "n := MessageDlg('x', mtWarning, mbOKCancel, 0); b := n = mrYes; Result := IntToStr(Ord(mtWarning)) + IntToStr(mrOk) + IntToStr(mrCancel) + IntToStr(mrNo) + IntToStr(mrNone);", "01270"},
        Row{"ModalResultsAndButtons", "Result := IntToStr(mbYesNoCancel) + ' ' + IntToStr(mbAbortRetryIgnore) + ' ' + IntToStr(mbYesNo) + ' ' + IntToStr(mrAbort) + IntToStr(mrRetry) + IntToStr(mrIgnore) + IntToStr(mrAll);", "11 112 3 34512"},
        Row{"MsgDlgTypes", "Result := IntToStr(Ord(mtError)) + IntToStr(Ord(mtInformation)) + IntToStr(Ord(mtCustom));", "124"},
        Row{"ShowMessage", "ShowMessage('Gotowe'); Result := 'ok';", "ok"},
        Row{"InputBox", "Result := InputBox('Tytuł', 'Podaj', 'domyślny');", "typed"},
        Row{"InputQuery", "s := 'start'; if InputQuery('T', 'P', s) then Result := s;", "typed"}),
    [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// In NavigationAndState, Prior from the last of three records gives RecNo 2, with Bof still false,
// so no 'B' appears; only a Prior tried on the first record sets Bof and adds 'b'.
// AppendInsertDelete goes from 3 records to 5, then to 4 after Delete, hence "I54". UpdateStatus
// reads as 0, 2, 0 and 12.
INSTANTIATE_TEST_SUITE_P(
    DataSets, ModuleMembers,
    ::testing::Values(
        Row{"NavigationAndState", "DS.First; Result := DS.FieldByName('NAME').AsString; DS.Next; Result := Result + DS.FieldByName('NAME').AsString; DS.Last; Result := Result + DS.Fields[1].AsString; DS.Prior; Result := Result + IntToStr(DS.RecNo); if DS.Bof then Result := Result + 'B'; DS.First; DS.Prior; if DS.Bof then Result := Result + 'b'; DS.Last; DS.Next; if DS.Eof then Result := Result + 'e';", "AnnaBartekCelina2be"},
        Row{"CountsAndActive", "Result := IntToStr(DS.RecordCount) + IntToStr(DS.FieldCount); if DS.Active then Result := Result + 'A'; if not DS.IsEmpty then Result := Result + 'N'; if DS.State = dsBrowse then Result := Result + 'S';", "36ANS"},
        Row{"WhileNotEof", "DS.First; while not DS.Eof do begin Result := Result + DS.FieldByName('ID').AsString; DS.Next; end;", "123"},
        Row{"EditPost", "DS.First; DS.Edit; if DS.State = dsEdit then Result := 'E'; DS.FieldByName('NAME').AsString := 'Ania'; DS.Post; Result := Result + DS.FieldByName('NAME').AsString;", "EAnia"},
        Row{"EditCancel", "DS.First; DS.Edit; DS.FieldByName('NAME').Value := 'X'; DS.Cancel; Result := DS.FieldByName('NAME').Value;", "Anna"},
        Row{"AppendInsertDelete", "DS.Append; DS.FieldByName('ID').AsInteger := 9; DS.Post; DS.Insert; if DS.State = dsInsert then Result := 'I'; DS.FieldByName('ID').AsInteger := 8; DS.Post; Result := Result + IntToStr(DS.RecordCount); DS.Delete; Result := Result + IntToStr(DS.RecordCount);", "I54"},
        Row{"Locate", "if DS.Locate('NAME', 'bartek', [loCaseInsensitive]) then Result := DS.FieldByName('ID').AsString; if not DS.Locate('NAME', 'bartek', []) then Result := Result + 'n'; if DS.Locate('NAME', 'Cel', [loPartialKey]) then Result := Result + DS.FieldByName('ID').AsString;", "2n3"},
        Row{"LookupAndFieldValues", "Result := VarToStr(DS.Lookup('ID', 3, 'NAME')); DS.First; Result := Result + DS['NAME'] + VarToStr(DS.FieldValues['ID']);", "CelinaAnna1"},
        Row{"FindField", "if DS.FindField('nope') = nil then Result := 'nil'; if Assigned(DS.FindField('name')) then Result := Result + '+';", "nil+"},
        Row{"ControlsAndBrowseMode", "DS.DisableControls; DS.First; DS.Edit; DS.CheckBrowseMode; DS.EnableControls; if DS.State = dsBrowse then Result := 'ok';", "ok"},
        Row{"CloseOpen", "DS.Close; if not DS.Active then Result := 'c'; DS.Open; if DS.Active then Result := Result + 'o'; DS.Active := False; DS.Active := True; Result := Result + IntToStr(Ord(DS.State));", "co1"},
        Row{"MoveByRefresh", "DS.First; n := DS.MoveBy(2); DS.Refresh; Result := IntToStr(n);", "2"},
        Row{"FieldTypedValues", "DS.First; with DS.FieldByName('AMOUNT') do Result := FloatToStr(AsFloat); Result := Result + ' ' + IntToStr(DS.FieldByName('ID').AsInteger) + ' ' + FloatToStr(DS.FieldByName('PRICE').AsCurrency) + ' ' + FormatDateTime('yyyy-mm-dd hh:nn', DS.FieldByName('DAY').AsDateTime); if DS.FieldByName('FLAG').AsBoolean then Result := Result + ' T'; Result := Result + ' ' + IntToStr(DS.FieldByName('ID').AsLargeInt) + VarToStr(DS.FieldByName('ID').AsVariant);", "1,5 1 2,25 2024-02-29 10:30 T 11"},
        Row{"FieldWrites", "DS.First; DS.Edit; DS.FieldByName('AMOUNT').AsFloat := 7.25; DS.FieldByName('PRICE').AsCurrency := 1.5; DS.FieldByName('DAY').AsDateTime := EncodeDate(2020, 1, 2); DS.FieldByName('FLAG').AsBoolean := False; DS.FieldByName('ID').AsLargeInt := 70; DS.FieldByName('NAME').AsVariant := 'Z'; DS.Post; Result := DS.FieldByName('AMOUNT').AsString + ' ' + DS.FieldByName('PRICE').AsString + ' ' + DateToStr(DS.FieldByName('DAY').AsDateTime) + ' ' + BoolToStr(DS.FieldByName('FLAG').AsBoolean, True) + ' ' + DS.FieldByName('ID').AsString + DS.FieldByName('NAME').AsString;", "7,25 1,5 2020-01-02 False 70Z"},
        Row{"FieldNullAndClear", "DS.Last; if DS.FieldByName('AMOUNT').IsNull then Result := 'null'; DS.First; DS.Edit; DS.FieldByName('NAME').Clear; if VarIsNull(DS.FieldByName('NAME').Value) then Result := Result + ' cleared'; DS.Cancel;", "null cleared"},
        Row{"FieldDescription", "with DS.FieldByName('NAME') do begin DisplayLabel := 'Imię'; Visible := False; ReadOnly := True; Result := FieldName + ' ' + DisplayLabel + ' ' + BoolToStr(Visible, True) + ' ' + BoolToStr(ReadOnly, True) + ' ' + IntToStr(Index); end; if DS.FieldByName('ID').DataSet = DS then Result := Result + ' same';", "NAME Imię False True 1 same"},
        Row{"UpdateStatus", "Result := IntToStr(Ord(usUnmodified)) + IntToStr(Ord(usInserted)) + IntToStr(Ord(dsInactive)) + IntToStr(Ord(dsOpening));", "02012"}),
    [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// MemoryStreamWriteReadSeek gives "6cde6513": 6 written, "cde" read from position 2, size 6, then
// seeks landing on 5, 1 and 3. In ObjectList, Extract must release L without freeing it, as L is
// added again later; the final Clear does free it, and Assigned(L) then turns false.
// MemoryStreamCopy relies on a count of 0 copying the whole source, although its position is at
// the end.
INSTANTIATE_TEST_SUITE_P(
    Streams, ModuleMembers,
    ::testing::Values(
        Row{"MemoryStreamWriteReadSeek", "M := TMemoryStream.Create; n := M.Write('abcdef', 6); M.Position := 2; M.Read(s, 3); Result := IntToStr(n) + s + IntToStr(M.Size) + IntToStr(M.Seek(-1, soFromEnd)) + IntToStr(M.Seek(1, soFromBeginning)) + IntToStr(M.Seek(2, soFromCurrent)); M.Free;", "6cde6513"},
        Row{"MemoryStreamFiles", "M := TMemoryStream.Create; M.Write('data', 4); M.SaveToFile(DIR + 'm.bin'); M.Clear; Result := IntToStr(M.Size); M.LoadFromFile(DIR + 'm.bin'); M.Position := 0; M.Read(s, 10); Result := Result + s; M.SetSize(2); Result := Result + IntToStr(M.Size); M.Free;", "0data2"},
        Row{"MemoryStreamCopy", "M := TMemoryStream.Create; M.Write('xyz', 3); M2 := TMemoryStream.Create; M2.CopyFrom(M, 0); M2.SaveToStream(M); M.LoadFromStream(M2); M.Position := 0; M.Read(s, 9); Result := s + IntToStr(M2.Size); M.Free; M2.Free;", "xyz3"},
        Row{"FileStream", "F := TFileStream.Create(DIR + 'f.txt', fmCreate); F.Write('hello', 5); F.Free; F := TFileStream.Create(DIR + 'f.txt', fmOpenRead or fmShareDenyNone); F.Read(s, 5); Result := s + IntToStr(F.Size); F.Free;", "hello5"},
        Row{"FileStreamMissing", "try F := TFileStream.Create(DIR + 'missing.txt', fmOpenRead); except on E: EFOpenError do Result := 'EFOpenError'; end;", "EFOpenError"},
        Row{"FileStreamEmptyName", "try F := TFileStream.Create('', fmCreate); except on E: EStreamError do Result := 'refused'; end;", "refused"},
        Row{"StringListFilesAndStreams", "L := TStringList.Create; L.Add('a'); L.Add('ż'); L.SaveToFile(DIR + 'l.txt'); L.Clear; L.LoadFromFile(DIR + 'l.txt'); M := TMemoryStream.Create; L.SaveToStream(M); L.Clear; M.Position := 0; L.LoadFromStream(M); Result := L.CommaText + IntToStr(L.Count); L.Free; M.Free;", "a,ż2"},
        Row{"ObjectList", "O := TObjectList.Create; L := TStringList.Create; n := O.Add(L); O.Add(TStringList.Create); O.Insert(0, nil); Result := IntToStr(n) + IntToStr(O.Count) + IntToStr(O.IndexOf(L)); if O[1] = L then Result := Result + '='; O.Extract(L); Result := Result + IntToStr(O.Count); O.Delete(0); O.Remove(O.Items[0]); Result := Result + IntToStr(O.Count); if O.OwnsObjects then Result := Result + 'own'; O.Add(L); O.Clear; if not Assigned(L) then Result := Result + 'freed'; O.Free;", "031=20ownfreed"},
        Row{"ObjectListNotOwning", "O := TObjectList.Create(False); L := TStringList.Create; O.Add(L); O.Free; L.Add('alive'); Result := L[0]; L.Free;", "alive"}),
    [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// Colours hold red in the lowest byte: RGB(1, 2, 3) is 1 + 2*256 + 3*65536 = 197121. A font style
// set converts to a bit mask, so [fsStrikeOut] alone prints as 8. "BuArial128388608" ends in size
// 12 followed by clNavy, 8388608.
INSTANTIATE_TEST_SUITE_P(
    Graphics, ModuleMembers,
    ::testing::Values(
        Row{"Colours", "Result := IntToStr(clRed) + ' ' + IntToStr(clBlue) + ' ' + IntToStr(RGB(1, 2, 3)) + ' ' + IntToStr(RGB(255, 0, 0)) + ' ' + ColorToString(clWindow) + ' ' + IntToStr(StringToColor('clLime')) + ' ' + IntToStr(ColorToRGB(clBlack));", "255 16711680 197121 255 clWindow 65280 0"},
        Row{"Font", "Fn := TFont.Create; Fn.Name := 'Arial'; Fn.Size := 12; Fn.Color := clNavy; Fn.Style := [fsBold, fsItalic]; if fsBold in Fn.Style then Result := 'B'; if not (fsUnderline in Fn.Style) then Result := Result + 'u'; Result := Result + Fn.Name + IntToStr(Fn.Size) + IntToStr(Fn.Color); Fn.Free;", "BuArial128388608"},
        Row{"FontAssign", "Fn := TFont.Create; Fn.Name := 'Courier'; Fn.Style := [fsStrikeOut]; with TFont.Create do begin Assign(Fn); Result := Name + IntToStr(Style); Free; end; Fn.Free;", "Courier8"}),
    [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// Section and key names match without regard to case, and a value that is no number yields the
// default: ReadInteger of Name gives -1. IniSections reuses L without clearing it, so each read
// must replace the list's contents. MemIniUpdateFile reads the file through a second object:
// 'none' before UpdateFile and 'x' after it, which shows that TMemIniFile holds its writes back
// until then.
INSTANTIATE_TEST_SUITE_P(
    IniFiles, ModuleMembers,
    ::testing::Values(
        Row{"IniReads", "I := TIniFile.Create(DIR + 'app.ini'); Result := I.ReadString('main', 'NAME', '?') + I.ReadString('Main', 'Missing', 'def') + IntToStr(I.ReadInteger('Main', 'Count', 0)) + IntToStr(I.ReadInteger('Main', 'Name', -1)) + BoolToStr(I.ReadBool('Main', 'On', False), True) + FloatToStr(I.ReadFloat('Main', 'Rate', 0)); I.Free;", "Kavrindef12-1True2,5"},
        Row{"IniSections", "I := TIniFile.Create(DIR + 'app.ini'); L := TStringList.Create; I.ReadSections(L); Result := L.CommaText; I.ReadSection('Main', L); Result := Result + ' ' + L.CommaText; I.ReadSectionValues('Other', L); Result := Result + ' ' + L.CommaText; if I.SectionExists('other') and I.ValueExists('Main', 'count') and not I.ValueExists('Main', 'x') then Result := Result + ' ok'; L.Free; I.Free;", "Main,Other Name,Count,On,Rate X=y ok"},
        Row{"IniWritesThrough", "I := TIniFile.Create(DIR + 'w.ini'); I.WriteString('S', 'A', 'x'); I.WriteInteger('S', 'B', 5); I.WriteBool('S', 'C', True); I.WriteFloat('S', 'D', 1.5); I.WriteDateTime('S', 'E', EncodeDate(2021, 5, 6)); I.Free; I := TIniFile.Create(DIR + 'w.ini'); Result := I.ReadString('S', 'A', '') + IntToStr(I.ReadInteger('S', 'B', 0)) + BoolToStr(I.ReadBool('S', 'C', False), True) + FloatToStr(I.ReadFloat('S', 'D', 0)) + DateToStr(I.ReadDateTime('S', 'E', 0)); if Pos('w.ini', I.FileName) > 0 then Result := Result + ' f'; I.Free;", "x5True1,52021-05-06 f"},
        Row{"IniEraseDelete", "I := TIniFile.Create(DIR + 'app.ini'); I.DeleteKey('Main', 'Count'); I.EraseSection('Other'); I.Free; I := TIniFile.Create(DIR + 'app.ini'); Result := IntToStr(I.ReadInteger('Main', 'Count', -1)) + BoolToStr(I.SectionExists('Other'), True); I.Free;", "-1False"},
        Row{"MemIniUpdateFile", "MI := TMemIniFile.Create(DIR + 'm.ini'); MI.WriteString('S', 'A', 'x'); I := TIniFile.Create(DIR + 'm.ini'); Result := I.ReadString('S', 'A', 'none'); I.Free; MI.UpdateFile; MI.Free; I := TIniFile.Create(DIR + 'm.ini'); Result := Result + I.ReadString('S', 'A', 'none'); I.Free;", "nonex"},
        Row{"IniBadName", "I := TIniFile.Create(DIR + 'b.ini'); try I.WriteString('', 'A', 'x'); except on E: EIniFileException do Result := 'refused'; end; I.Free;", "refused"}),
    [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

}  // namespace
