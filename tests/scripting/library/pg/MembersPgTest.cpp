// Members of data sets, fields, blobs, queries, parameters, data sources and
// the current user, run from scripts against the test server.

#include "LibraryPgFixture.h"

#include "framework/core/query/TKvQuery.h"
#include "platform/base/KvVariant.h"
#include "platform/db/update/KvTableAdapter.h"
#include "platform/db/update/KvSchemaAdapter.h"
#include "platform/script/KvScriptEngine.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An editable query over the table (Q: TFDQuery), for bodies that start with OPEN_Q;.
const char kOpenQuery[] =
    "Q := TFDQuery.Create(nil); Q.Connection := MAINCONNECTION; Q.SQL.Text := 'select id, txt, bin from kv_m order by "
    "id'; Q.Open;";

// Works on its own copy of the text. The marker includes its semicolon because the query text
// brings one along; a body without the marker is returned as it is.
QString withQuery(QString body) { return body.replace(QLatin1String("OPEN_Q;"), QLatin1String(kOpenQuery)); }

// The texts are UTF-8. The body has to set Result, and `what` labels the case when it fails.
struct Case {
  const char* what;
  const char* body;  // Result is compared as text
  const char* expected;
};

class MembersPg : public LibraryPg {
 protected:
  // Adds the table kv_m to the logged-in session. Only row 2 has bytes, the three letters abc
  // written in hexadecimal; the others hold null there. The table is temporary, so each test
  // starts with these three rows, but the cases within one test share it and see what earlier
  // cases wrote to the server.
  void SetUp() override {
    LibraryPg::SetUp();
    // A failed assertion or a skip in the base only leaves the base's SetUp. Without this check
    // the statements below would run with no login behind them.
    if (HasFatalFailure() || IsSkipped()) return;
    runTest(QStringLiteral(
        "MAINCONNECTION.ExecSQL('create temporary table kv_m (id int primary key, txt text, bin bytea)');\n"
        "MAINCONNECTION.ExecSQL('insert into kv_m values (1, ''jeden'', null), (2, ''dwa'', ''\\x616263''), "
        "(3, ''trzy'', null)');"));
  }
  // Runs each body in turn and compares its result as text. An exception becomes part of that
  // text, so a failing case shows its message and the remaining cases still run.
  void runCases(const QList<Case>& cases, const QString& declarations) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      QString got;
      try {
        got = kvVarToStr(runTest(withQuery(QString::fromUtf8(c.body)), declarations));
      } catch (const std::exception& e) {
        got = QStringLiteral("error: ") + QString::fromUtf8(e.what());
      }
      // Compared as standard strings so that a mismatch is printed as readable text.
      EXPECT_EQ(got.toStdString(), std::string(c.expected));
    }
  }
};

// The numbers from Ord(Q.State) are 0 for closed, 1 for browsing and 2 for editing. In the first
// case 3,2,1,0 means three rows, the second one current, browsing, and a row not yet changed. An
// update status of 1 marks a changed row.
TEST_P(MembersPg, DataSetStateAndNavigation) {
  // The order of the cases matters. The first one counts three rows, so it has to run before the
  // Refresh case, which adds row 4 on the server. The CheckBrowseMode case posts x into row 1, yet
  // the next case reads jeden there again, so for a plain query the posted change stays in the
  // data set.
  const QList<Case> cases = {
      {"state properties of an open query",
       "OPEN_Q; Q.Next;\n"
       "Result := Format('%d,%d,%d,%d,%s,%s,%s', [Q.RecordCount, Q.RecNo, Ord(Q.State), Ord(Q.UpdateStatus), "
       "BoolToStr(Q.CanModify, True), BoolToStr(Q.CanRefresh, True), BoolToStr(Q.Modified, True)]); Q.Free;",
       "3,2,1,0,True,True,False"},
      // The registered RecNo is read-only although the data set publishes a writable one.
      {"RecNo cannot be written", "OPEN_Q; try Q.RecNo := 3; except Result := IntToStr(Q.RecNo); end; Q.Free;", "1"},
      {"editing state and modified",
       "OPEN_Q; Q.Edit; Q.FieldByName('TXT').AsString := 'x';\n"
       "Result := IntToStr(Ord(Q.State)) + BoolToStr(Q.Modified, True); Q.Free;",
       "2True"},
      {"CheckBrowseMode posts the edit",
       "OPEN_Q; Q.Edit; Q.FieldByName('TXT').AsString := 'x';\n"
       "Q.CheckBrowseMode; Result := IntToStr(Ord(Q.State)) + Q.FieldByName('TXT').AsString + "
       "IntToStr(Ord(Q.UpdateStatus)); Q.Free;",
       "1x1"},
      {"ForceCancel of a plain query is its Cancel",
       "OPEN_Q; Q.Edit; Q.FieldByName('TXT').AsString := 'x';\n"
       "Q.ForceCancel; Result := IntToStr(Ord(Q.State)) + Q.FieldByName('TXT').AsString; Q.Free;",
       "1jeden"},
      {"SilentPost of a plain query is its Post",
       "OPEN_Q; Q.Last; Q.Edit;\n"
       "Q.FieldByName('TXT').AsString := 'y'; Q.SilentPost; Result := IntToStr(Ord(Q.State)) + "
       "Q.FieldByName('TXT').AsString; Q.Free;",
       "1y"},
      {"Refresh reads rows added on the server",
       "Q := GetTable('select id from kv_m order by id', Null); MAINCONNECTION.ExecSQL('insert into kv_m values (4, ''x'', null)');\n"
       "Result := IntToStr(Q.RecordCount); Q.Refresh; Result := Result + ',' + IntToStr(Q.RecordCount); Q.Free;",
       "3,4"},
      {"Resync and UpdateCursorPos keep the row",
       "Q := GetTable('select id from kv_m order by id', Null); Q.Next; Q.Resync; Q.UpdateCursorPos;\n"
       "Result := Q.FieldByName('ID').AsInteger; Q.Free;",
       "2"},
      {"bookmarks: valid, go back, compare, a forged one",
       "Q := GetTable('select id from kv_m order by id', Null); Q.Next; B := Q.GetBookmark; Q.Last;\n"
       "Result := BoolToStr(Q.BookmarkValid(B), True) + ',' + BoolToStr(Q.BookmarkValid('zz'), True) + ',' + "
       "BoolToStr(Q.BookmarkValid(''), True) + ',' + IntToStr(Q.CompareBookmarks(B, Q.Bookmark));\n"
       "Q.GotoBookmark(B); Q.FreeBookmark(B); Result := Result + ',' + Q.FieldByName('ID').AsString;\n"
       "Q.Last; Q.Bookmark := B; Result := Result + ',' + Q.FieldByName('ID').AsString; Q.Free;",
       "True,False,False,-1,2,2"},
      {"a bookmark of a deleted row is no longer valid",
       "OPEN_Q; B := Q.GetBookmark; Q.Delete;\n"
       "Result := BoolToStr(Q.BookmarkValid(B), True); Q.Free;",
       "False"},
      {"going to an invalid bookmark is an error",
       "Q := GetTable('select id from kv_m order by id', Null); try Q.GotoBookmark('00ff00ff'); Result := 'moved';\n"
       "except Result := 'refused'; end; Q.Free;",
       "refused"},
      {"a GetTable result cannot be changed",
       "Q := GetTable('select id from kv_m', Null); Result := BoolToStr(Q.CanModify, True); Q.Free;", "False"},
      {"state of a closed data set",
       "Q := GetTable('select id from kv_m', Null); Q.Close; Result := IntToStr(Ord(Q.State)) + "
       "BoolToStr(Q.CanModify, True); Q.Free;",
       "0False"},
  };
  // In the bookmark case the mark is on row 2 while the cursor stands on the last row, hence -1
  // from the comparison. Both ways of going back, GotoBookmark and assigning Bookmark, land on 2,
  // even after FreeBookmark. Text that is no bookmark is reported as invalid and refused by
  // GotoBookmark.
  runCases(cases, QStringLiteral("var Q: TFDQuery; B: TBookmark;"));
}

TEST_P(MembersPg, FieldMembers) {
  // The old value stays jeden while the edit is open, whereas NewValue and AsString already show
  // the new one. BlobSize is 3 for the bytes abc, 3 for the text dwa and 0 for null. The cast to
  // TBlobField thus works on a text field too, but reading the member through an integer field is
  // refused.
  const QList<Case> cases = {
      {"data types as TFieldType",
       "Q := GetTable('select id, txt, bin, 1.5::float8 as f, now() as d from kv_m', Null);\n"
       "Result := BoolToStr(Q.FieldByName('ID').DataType = ftInteger, True) + BoolToStr(Q.FieldByName('BIN').DataType = "
       "ftBlob, True) + BoolToStr(Q.FieldByName('F').DataType = ftFloat, True) + IntToStr(Ord(Q.FieldByName('TXT').DataType)); Q.Free;",
       "TrueTrueTrue39"},
      {"old and new value while editing",
       "OPEN_Q; Q.Edit; Q.FieldByName('TXT').NewValue := 'nowy';\n"
       "Result := VarToStr(Q.FieldByName('TXT').OldValue) + ',' + VarToStr(Q.FieldByName('TXT').NewValue) + ',' + "
       "Q.FieldByName('TXT').AsString; Q.Free;",
       "jeden,nowy,nowy"},
      {"FocusControl and DataChanged without a bound control",
       "Q := GetTable('select id from kv_m', Null); Q.FieldByName('ID').FocusControl; Q.FieldByName('ID').DataChanged;\n"
       "Result := 'ok'; Q.Free;",
       "ok"},
      {"blob size of bytes, of text and of Null",
       "Q := GetTable('select id, txt, bin from kv_m order by id', Null); Q.Next;\n"
       "Result := IntToStr(TBlobField(Q.FieldByName('BIN')).BlobSize) + ',' + IntToStr(TBlobField(Q.FieldByName('TXT')).BlobSize);\n"
       "Q.First; Result := Result + ',' + IntToStr(TBlobField(Q.FieldByName('BIN')).BlobSize); Q.Free;",
       "3,3,0"},
      {"a blob member on a field of another class",
       "Q := GetTable('select id from kv_m', Null); try Result := TBlobField(Q.FieldByName('ID')).BlobSize;\n"
       "except Result := 'refused'; end; Q.Free;",
       "refused"},
  };
  runCases(cases, QStringLiteral("var Q: TFDQuery;"));
}

// Exact decimals in scripts: field texts keep every digit and the scale (with
// the settings' decimal separator); a four-place value keeps its value through
// Value, and the text of a thirty-digit one goes back to the server whole.
TEST_P(MembersPg, DecimalsThroughScriptsAndBack) {
  // Q holds the three source values: scale 4, scale 2, and thirty digits of which six are
  // decimals. R is connected but has no statement yet; the cases use it to send a value back and
  // let the server compare it with the exact number.
  const char open[] =
      "Q := TFDQuery.Create(nil); Q.Connection := MAINCONNECTION;\n"
      "Q.SQL.Text := 'select 12.5000::numeric(20,4) as four, 1.10::numeric(12,2) as trailing, "
      "123456789012345678901234.567890::numeric(30,6) as thirty'; Q.Open;\n"
      "R := TFDQuery.Create(nil); R.Connection := MAINCONNECTION;\n";
  // Scripts show a decimal comma, so the case that sends text replaces it with a point before the
  // server reads it. Where the result starts with true, the server found the number equal, and
  // what follows is the parameter's text as it arrived. Doubling the long value and subtracting 1
  // gives 246913578024691357802468,13578, which no double could hold; adding the float 0.5 drops
  // the result to fifteen significant digits.
  const QList<Case> cases = {
      {"field texts keep the digits and the scale",
       "Result := Q.FieldByName('four').AsString + '|' + Q.FieldByName('trailing').AsString + '|' + "
       "Q.FieldByName('thirty').AsString;",
       "12,5000|1,10|123456789012345678901234,567890"},
      {"four-place values as Value, back to the server",
       "R.SQL.Text := 'select (:A::numeric = 12.5 and :B::numeric = 1.1)::text as same';\n"
       "R.ParamByName('A').Value := Q.FieldByName('four').Value; R.ParamByName('B').Value := "
       "Q.FieldByName('trailing').Value; R.Open; Result := R.FieldByName('same').AsString;",
       "true"},
      {"thirty digits as text, back to the server",
       "R.SQL.Text := 'select (:A::numeric = 123456789012345678901234.567890)::text || :A::text as same';\n"
       "R.ParamByName('A').AsString := StringReplace(Q.FieldByName('thirty').AsString, ',', '.', []); R.Open; "
       "Result := R.FieldByName('same').AsString;",
       "true123456789012345678901234.567890"},
      {"a four-place value computes exactly", "Result := Q.FieldByName('trailing').Value * 3 + 0.0001;", "3,3001"},
      {"thirty digits as Value, back to the server whole",
       "R.SQL.Text := 'select (:A::numeric = 123456789012345678901234.567890)::text || :A::text as same';\n"
       "R.ParamByName('A').Value := Q.FieldByName('thirty').Value; R.Open; Result := R.FieldByName('same').AsString;",
       "true123456789012345678901234.567890"},
      {"thirty digits as Value keep every digit and the scale in the script",
       "V := Q.FieldByName('thirty').Value; Result := VarToStr(V) + '|' + IntToStr(VarType(V)) + '|' + "
       "VarToStr(Q.FieldByName('four').Value);",
       "123456789012345678901234,567890|5|12,5000"},
      {"thirty digits compute exactly with integers and compare exactly",
       "V := Q.FieldByName('thirty').Value; Result := VarToStr(V * 2 - 1) + '|' + BoolToStr(V + 1 > V, True) + '|' + "
       "BoolToStr(V = Q.FieldByName('thirty').Value, True);",
       "246913578024691357802468,13578|True|True"},
      {"thirty digits with a float are a float",
       "Result := VarToStr(Q.FieldByName('thirty').Value + 0.5);", "1,23456789012346E23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each body sits between the shared opening and the two Free calls. This frame replaces the
    // OPEN_Q; marker, which is why the loop is written out here instead of going through runCases.
    const QString body = QString::fromUtf8(open) + QString::fromUtf8(c.body) + QStringLiteral("\nQ.Free; R.Free;");
    QString got;
    try {
      got = kvVarToStr(runTest(body, QStringLiteral("var Q, R: TFDQuery; V: Variant;")));
    } catch (const std::exception& e) {
      got = QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
    EXPECT_EQ(got.toStdString(), std::string(c.expected));
  }
}

TEST_P(MembersPg, BlobFilesAndStreams) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The blank and the Polish letter in the name check that the path passes through the script
  // unchanged.
  const QString file = dir.filePath(QStringLiteral("blob z odstępem.bin"));
  const QString r = kvVarToStr(runTest(
      withQuery(QStringLiteral(
          "OPEN_Q; Q.Next;\n"
          "TBlobField(Q.FieldByName('BIN')).SaveToFile('%1');\n"
          "Q.Next; Q.Edit; TBlobField(Q.FieldByName('BIN')).LoadFromFile('%1');\n"
          "TBlobField(Q.FieldByName('TXT')).LoadFromFile('%1'); Q.Post;\n"
          "Result := Q.FieldByName('TXT').AsString + ',' + IntToStr(TBlobField(Q.FieldByName('BIN')).BlobSize);\n"
          "S := TMemoryStream.Create;\n"
          "try\n"
          "  TBlobField(Q.FieldByName('BIN')).SaveToStream(S);\n"
          "  Result := Result + ',' + IntToStr(S.Size) + ',' + IntToStr(S.Position);\n"
          "  Q.First; Q.Edit; S.Position := 0; TBlobField(Q.FieldByName('TXT')).LoadFromStream(S); Q.Post;\n"
          "  Result := Result + ',' + Q.FieldByName('TXT').AsString;\n"
          "  S.Clear; Q.Edit; TBlobField(Q.FieldByName('TXT')).LoadFromStream(S); Q.Post;\n"
          "  Result := Result + ',' + BoolToStr(Q.FieldByName('TXT').IsNull, True);\n"
          "finally S.Free; Q.Free; end;")
          .arg(file)),
      QStringLiteral("var Q: TFDQuery; S: TMemoryStream;")));
  // Row 2 is saved to the file and loaded into both fields of row 3, which gives abc and size 3.
  // Saving to the stream leaves 3 bytes with the position at the end, 3, so the script rewinds
  // before loading row 1, which then reads abc. Loading the emptied stream turns the text into
  // null, hence the final True.
  EXPECT_EQ(r.toStdString(), "abc,3,3,3,abc,True");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Read without the library's help, to show that the file holds the raw bytes and nothing else.
  EXPECT_EQ(f.readAll(), QByteArray("abc"));
  // A missing file and a folder are clear errors; nothing changes.
  for (const QString& bad : {dir.filePath(QStringLiteral("brak.bin")), dir.path(), QString()}) {
    SCOPED_TRACE(bad.toStdString());
    try {
      // The script has no except part, so the error passes through finally, which frees the query,
      // and reaches the catch below.
      runTest(withQuery(QStringLiteral("OPEN_Q; try Q.Edit; TBlobField(Q.FieldByName('BIN')).LoadFromFile('%1');\n"
                                       "finally Q.Free; end;")
                            .arg(bad)),
              QStringLiteral("var Q: TFDQuery;"));
      // Records the failure without leaving the test, so the remaining names are still tried.
      ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
      const QString m = QString::fromUtf8(e.what());
      // The wording depends on which of the three names was given: the missing file, the folder or
      // the empty one. It is enough that the message speaks of a file or a folder.
      EXPECT_TRUE(m.contains(QLatin1String("pliku")) || m.contains(QLatin1String("folderem"))) << e.what();
    }
  }
}

TEST_P(MembersPg, QueryParamsAndDataSource) {
  // Parameters by position follow their order in the statement, so in the update t is number 0 and
  // id number 1. Rows 2 and 3 match, which gives two parameters, two affected rows and a count of
  // 2. With m set to 1 the later query also finds two rows, until EmptyDataSet removes them from
  // the data set.
  const QList<Case> cases = {
      {"SQL lines, a parameter by name, Open",
       "Q := TFDQuery.Create(nil); Q.Connection := MAINCONNECTION; Q.SQL.Add('select :a::int * 2 as x');\n"
       "Q.ParamByName('A').AsInteger := 21; Q.Open; Result := Q.FieldByName('X').AsInteger; Q.Free;",
       "42"},
      {"SQL text, parameters by position, ExecSQL and RowsAffected",
       "Q := TFDQuery.Create(nil); Q.Connection := MAINCONNECTION;\n"
       "Q.SQL.Text := 'update kv_m set txt = :t where id >= :id'; Q.Params[0].AsString := 'wiele'; Q.Params[1].Value := 2;\n"
       "Q.ExecSQL; Result := IntToStr(Q.ParamCount) + ',' + IntToStr(Q.RowsAffected) + ',' + "
       "VarToStr(MAINCONNECTION.ExecSQLScalar('select count(*) from kv_m where txt = ''wiele''')); Q.Free;",
       "2,2,2"},
      {"the lines go to the query also when it is opened as a TDataSet",
       "Q := TFDQuery.Create(nil); Q.Connection := MAINCONNECTION; Q.SQL.Text := 'select 7 as x';\n"
       "D := Q; D.Open; Result := D.FieldByName('X').AsInteger; Q.Free;",
       "7"},
      {"a parameter of a statement that was replaced is an error",
       "Q := TFDQuery.Create(nil); Q.SQL.Text := 'select :a as x'; P := Q.ParamByName('a');\n"
       "Q.SQL.Text := 'select :b as x'; try P.AsInteger := 1; Result := 'set'; except Result := 'refused'; end;\n"
       "Result := Result + ',' + Q.ParamByName('B').Name; Q.Free;",
       "refused,b"},
      {"a missing parameter is an error",
       "Q := TFDQuery.Create(nil); Q.SQL.Text := 'select 1'; try Q.ParamByName('x'); Result := 'found';\n"
       "except Result := 'refused'; end; Q.Free;",
       "refused"},
      {"ExecSQL without a connection is an error",
       "Q := TFDQuery.Create(nil); Q.SQL.Text := 'select 1'; try Q.ExecSQL; Result := 'ran';\n"
       "except Result := 'refused'; end; Q.Free;",
       "refused"},
      {"ADParamByName, EmptyDataSet and MasterSource of a query",
       "Q := TFDQuery.Create(nil); Q.Connection := MAINCONNECTION; Q.SQL.Text := 'select id from kv_m where id > :m';\n"
       "Q.ADParamByName('m').AsInteger := 1; Q.Open; Result := IntToStr(Q.RecordCount);\n"
       "Q.EmptyDataSet; Result := Result + ',' + IntToStr(Q.RecordCount) + ',' + BoolToStr(Q.MasterSource = nil, True); Q.Free;",
       "2,0,True"},
      {"RefreshRecord reads the row again",
       "Q := TFDQuery.Create(nil); Q.Connection := MAINCONNECTION; Q.SQL.Text := 'select id, txt from kv_m order by id';\n"
       "Q.Open; MAINCONNECTION.ExecSQL('update kv_m set txt = ''inny'' where id = 1');\n"
       "Result := BoolToStr(Q.RefreshRecord(False), True) + Q.FieldByName('TXT').AsString; Q.Free;",
       "Trueinny"},
      {"a data source over a query",
       "Q := TFDQuery.Create(nil); Q.Connection := MAINCONNECTION; Q.SQL.Text := 'select id from kv_m order by id';\n"
       "S := TDataSource.Create(nil); S.DataSet := Q; Q.Open; S.AutoEdit := True; S.Edit;\n"
       "Result := IntToStr(S.DataSet.FieldByName('ID').AsInteger) + ',' + IntToStr(Ord(S.State)); S.DataSet := nil;\n"
       "Result := Result + ',' + BoolToStr(S.DataSet = nil, True); S.Free; Q.Free;",
       "1,2,True"},
  };
  // One set of declarations serves all the cases. P matters in the case that replaces the
  // statement: it still refers to a parameter of the old text, so writing to it must fail, while
  // the new parameter b is found under its name in either case of letters.
  runCases(cases, QStringLiteral("var Q: TFDQuery; D: TDataSet; P: TFDParam; S: TDataSource;"));
}

TEST_P(MembersPg, ParameterForms) {
  // Each setter, then the value as the server reads it.
  struct ParamCase {
    const char* setter;
    const char* sql;
    const char* expected;
  };
  // The server computes with each value, so the parameter has to arrive with a usable type and not
  // just as similar text: 41 + 1 is 42, 1.25 * 2 is 2.5, and the day after 29 February 2024 is 1
  // March. In the last row Clear replaces a value already set with null.
  const ParamCase cases[] = {
      {"P.AsInteger := 41", "select (:p::int + 1)::text", "42"},
      {"P.AsFloat := 1.25", "select (:p::float8 * 2)::text", "2.5"},
      {"P.AsCurrency := 12.34", "select (:p::numeric)::text", "12.34"},
      {"P.AsBoolean := True", "select (not :p::bool)::text", "false"},
      {"P.AsString := 'zażółć'", "select upper(:p)", "ZAŻÓŁĆ"},
      {"P.AsDate := EncodeDate(2024, 2, 29)", "select (:p::date + 1)::text", "2024-03-01"},
      {"P.AsDateTime := EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 0, 0)",
       "select to_char(:p::timestamp, 'YYYY-MM-DD HH24:MI')", "2024-02-29 13:45"},
      {"P.AsTime := EncodeTime(8, 30, 0, 0)", "select (:p::time)::text", "08:30:00"},
      {"P.Text := '17'", "select (:p::int * 2)::text", "34"},
      {"P.AsInteger := 5; P.Clear", "select coalesce(:p::text, 'null')", "null"},
  };
  for (const ParamCase& c : cases) {
    SCOPED_TRACE(c.setter);
    // The statement is placed inside a Pascal literal, so its apostrophes are doubled. The setter
    // is script code and goes in as it stands. Both are filled in by one call of arg, so a percent
    // sign in the first text cannot be taken for the second place.
    const QString body = QStringLiteral(
                             "Q := TFDQuery.Create(nil); Q.Connection := MAINCONNECTION; Q.SQL.Text := '%1 as v';\n"
                             "P := Q.ParamByName('p'); %2; Q.Open; Result := Q.Fields[0].AsString; Q.Free;")
                             .arg(QString::fromUtf8(c.sql).replace(QLatin1String("'"), QLatin1String("''")),
                                  QString::fromUtf8(c.setter));
    EXPECT_EQ(kvVarToStr(runTest(body, QStringLiteral("var Q: TFDQuery; P: TFDParam;"))).toStdString(), std::string(c.expected));
  }
  // Reading back in each form; IsNull ignores writes; Bound reads and writes.
  const QString r = kvVarToStr(runTest(
      QStringLiteral("Q := TFDQuery.Create(nil); Q.SQL.Text := 'select :p'; P := Q.ParamByName('P');\n"
                     "Result := BoolToStr(P.IsNull, True); try P.IsNull := False; except Result := Result + 'RO'; end;\n"
                     "P.AsDate := EncodeDate(2024, 2, 29); Result := Result + ',' + FormatDateTime('yyyy-mm-dd', P.AsDate);\n"
                     "P.AsDateTime := EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 0, 0);\n"
                     "Result := Result + ',' + FormatDateTime('yyyy-mm-dd hh:nn', P.AsDateTime) + ',' + FormatDateTime('hh:nn', P.AsTime);\n"
                     "P.AsFloat := 2.5; Result := Result + ',' + FloatToStr(P.AsFloat) + ',' + IntToStr(P.AsInteger) + ',' + P.Text;\n"
                     "P.Bound := True; Result := Result + ',' + BoolToStr(P.Bound, True) + BoolToStr(P.AsBoolean, True); Q.Free;"),
      QStringLiteral("var Q: TFDQuery; P: TFDParam;")));
  // A fresh parameter is null, and the attempt to write IsNull raises an error, which adds RO. One
  // date with time is read back both whole and as 13:45 alone. The float 2.5 reads as 2,5, as the
  // integer 2, as the text 2,5 and as True. The query is never opened, so it needs no connection.
  EXPECT_EQ(r.toStdString(), "TrueRO,2024-02-29,2024-02-29 13:45,13:45,2,5,2,2,5,TrueTrue");
}

TEST_P(MembersPg, SchemaAdapterApplyUpdates) {
  // Declared before the engine and so destroyed after it; the script's ADAPTER refers to this
  // object for as long as the engine lives.
  KvSchemaAdapter adapter;
  KvScriptEngine e;
  e.addObject(QStringLiteral("ADAPTER"), &adapter);
  // The method can be called with or without its argument. With no changes to apply both calls
  // return 0, and so does their sum.
  EXPECT_EQ(runTestIn(e, QStringLiteral("Result := ADAPTER.ApplyUpdates; Result := Result + ADAPTER.ApplyUpdates(0);"))
                .toInt(),
            0);
}

TEST_P(MembersPg, ForceCancelAndSilentPostOfTheSystemsQuery) {
  // The constraint gives the test a value that the server itself refuses: a row with the text zly
  // can be edited but not written.
  runTest(QStringLiteral("MAINCONNECTION.ExecSQL('alter table kv_m add constraint kv_m_txt check (txt <> ''zly'')');"));
  TKvQuery q(nullptr, QStringLiteral("KV_M"));
  q.setConnection(CurrentUser()->Connection());
  // The table and its key are named explicitly before the query is opened, so that a post has a
  // target for its update.
  q.UpdateObject()->options().updateTableName = QStringLiteral("kv_m");
  q.UpdateObject()->options().keyFields = QStringLiteral("ID");
  q.setSQL(QStringLiteral("select id, txt from kv_m order by id"));
  q.open();
  KvScriptEngine e;
  e.addObject(QStringLiteral("Q"), &q);
  KvScriptedUiService& ui = library->ui();
  // ForceCancel drops the change without the question Cancel asks.
  const int asked = int(ui.calls().size());
  EXPECT_EQ(kvVarToStr(runTestIn(e, QStringLiteral("Q.Edit; Q.FieldByName('TXT').AsString := 'x'; Q.ForceCancel;\n"
                                                   "Result := IntToStr(Ord(Q.State)) + Q.FieldByName('TXT').AsString;")))
                .toStdString(),
            "1jeden");
  EXPECT_EQ(int(ui.calls().size()), asked);
  // SilentPost writes; a refused row fails without the warning box, Post shows it.
  EXPECT_EQ(kvVarToStr(runTestIn(e, QStringLiteral("Q.Edit; Q.FieldByName('TXT').AsString := 'raz'; Q.SilentPost;\n"
                                                   "Result := MAINCONNECTION.ExecSQLScalar('select txt from kv_m where id = 1');")))
                .toStdString(),
            "raz");
  // The refused post raises an error that the script catches. ForceCancel then drops the rejected
  // text, so the next script can start its own edit from an unchanged row.
  const std::string silent =
      kvVarToStr(runTestIn(e, QStringLiteral("Q.Edit; Q.FieldByName('TXT').AsString := 'zly';\n"
                                             "try Q.SilentPost; Result := 'posted'; except Result := 'refused'; end;\n"
                                             "Q.ForceCancel;")))
          .toStdString();
  EXPECT_EQ(silent, "refused");
  // Still the same number: neither the successful nor the refused SilentPost opened a box.
  EXPECT_EQ(int(ui.calls().size()), asked);
  // The same refused text, now through Post. The error is swallowed because only the warning
  // counts here, and the higher number of calls afterwards proves that it was shown.
  kvVarToStr(runTestIn(e, QStringLiteral("Q.Edit; Q.FieldByName('TXT').AsString := 'zly';\n"
                                         "try Q.Post; except end; Q.ForceCancel;")));
  EXPECT_GT(int(ui.calls().size()), asked);
}

class UserMembersPg : public LibraryPg {
 protected:
  // The base calls this after it has created the user and before it logs in, so userId is already
  // valid and the login finds the grants in place.
  void beforeLogin() override {
    fx->grantPermission(userId, QStringLiteral("SKRYPT_MOZE"));
    fx->grantRolePermission(userId, QStringLiteral("ROLA_MOZE"));
    // The parameter has a general default and a value for this user. The call returns the name to
    // ask for, which the script needs later.
    param = fx->addParameter(QStringLiteral("S"), QStringLiteral("domyślna"), userId, QStringLiteral("moja"));
  }
  QString param;
};

TEST_P(UserMembersPg, PermissionsAndParameters) {
  const QString r = kvVarToStr(runTest(
      QStringLiteral("U := TUser(USER);\n"
                     "Result := BoolToStr(U.GetPermission('SKRYPT_MOZE'), True) + BoolToStr(U.GetPermission('SKRYPT_NIE'), True) + ',' +\n"
                     "  BoolToStr(U.GetRolePermission('ROLA_MOZE'), True) + BoolToStr(U.GetRolePermission('ROLA_NIE'), True) + ',' +\n"
                     "  BoolToStr(U.GetGroupMembership('ADMINISTRATORZY'), True) + BoolToStr(U.GetRoleMembership('ROLA_MOZE'), True) + ',' +\n"
                     "  VarToStr(U.GetParameterValue('%1'));")
          .arg(param),
      QStringLiteral("var U: TUser;")));
  // Each pair asks first for a granted name and then for one that was not granted. ROLA_MOZE was
  // granted as a role permission, which does not make the user a member of a role by that name, so
  // both membership questions give False. The parameter returns the user's own value, moja, ahead
  // of the default.
  EXPECT_EQ(r.toStdString(), "TrueFalse,TrueFalse,FalseFalse,moja");
}

// The two suites are instantiated separately, because the macro covers one suite at a time. The
// second derives straight from LibraryPg, so its tests run without the table kv_m.
KV_LIBRARY_FLAVOURS(MembersPg);
KV_LIBRARY_FLAVOURS(UserMembersPg);

}  // namespace
