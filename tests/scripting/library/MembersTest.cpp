// Members that need no server: collections, the clipboard, memory streams,
// the registration of every member the library adds, and the errors of a
// nil or wrong-class object.

#include "LibraryTestSupport.h"

#include "framework/core/model/TKvStyle.h"
#include "platform/base/KvVariant.h"
#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvClipboard.h"
#include "scripting/KvGlobalScriptEngine.h"
#include "scripting/KvScriptVocabulary.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Folds a result or an exception into one string, so a table can hold both in the same column. The
// conversion to text sits inside the try, so its errors are caught as well.
std::string run(const QString& body, const QString& declarations = {}) {
  try {
    return kvVarToStr(runTest(body, declarations)).toStdString();
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

// Looks the classes up in the global engine, which is the parent of the engines that run test
// scripts, so what is found here is what scripts can use. The scope must come first, since it
// installs the layer.
TEST(LibraryMembers, EveryMemberIsRegisteredOnItsClass) {
  LibraryScope scope;
  const struct {
    const char* cls;
    QStringList members;
  } table[] = {
      {"TDataSet",
       {"CanModify", "CanRefresh", "Modified", "RecordCount", "RecNo", "State", "UpdateStatus", "CheckBrowseMode",
        "ForceCancel", "SilentPost", "Refresh", "Resync", "UpdateCursorPos", "BookmarkValid", "GetBookmark",
        "GotoBookmark", "FreeBookmark", "Bookmark"}},
      {"TField", {"FocusControl", "DataChanged", "NewValue", "OldValue", "DataType"}},
      {"TBlobField", {"BlobSize", "LoadFromFile", "SaveToFile", "LoadFromStream", "SaveToStream"}},
      {"TFDParam",
       {"Clear", "AsBoolean", "AsCurrency", "AsDateTime", "AsFloat", "AsInteger", "AsDate", "AsTime", "AsString",
        "Bound", "IsNull", "Text", "Value"}},
      {"TFDDataSet", {"ADParamByName", "EmptyDataSet", "RefreshRecord", "MasterSource"}},
      {"TFDQuery", {"Create", "Connection", "SQL", "Params", "ParamByName", "Open", "ExecSQL", "RowsAffected"}},
      {"TDataSource", {"Create", "DataSet", "Edit"}},
      {"TFDCustomSchemaAdapter", {"ApplyUpdates"}},
      {"TClipboard", {"HasFormat", "AsText"}},
      {"TUser",
       {"GetGroupMembership", "GetRoleMembership", "GetPermission", "GetRolePermission", "GetParameterValue"}},
      {"TCollection", {"Count", "Items"}},
  };
  const KvScriptEngine& e = KvGlobalScriptEngine::engine();
  for (const auto& row : table) {
    const KvScriptClass* c = e.findClass(QLatin1String(row.cls));
    // An ASSERT, because c is dereferenced on the next line. A missing class ends the test at
    // once, while a missing member just fails its own check and lets the rest go on.
    ASSERT_TRUE(c) << row.cls;
    for (const QString& m : row.members) EXPECT_TRUE(c->findMember(m)) << row.cls << "." << m.toStdString();
  }
  // Read-only where the registration says so.
  const KvScriptClass* ds = e.findClass(QStringLiteral("TDataSet"));
  // Goes through the members rather than looking one up, so if a name were registered twice both
  // entries would have to be read-only.
  for (const char* p : {"CanModify", "CanRefresh", "Modified", "RecordCount", "RecNo", "State", "UpdateStatus"})
    for (const auto& m : ds->members())
      if (m->name == QLatin1String(p)) EXPECT_TRUE(m->readOnly) << p;
  EXPECT_EQ(e.findClass(QStringLiteral("TClipboard"))->findMember(QStringLiteral("HasFormat"))->typeName,
            QStringLiteral("Boolean"));
}

// Reads a C++ collection from a script through Count, the Items property and the default index.
// The items have to be cast to TKvStyle before Name can be read.
TEST(LibraryMembers, CollectionCountAndItems) {
  LibraryScope scope;
  // The style list belongs to the style manager, not to this test, and may already hold entries.
  // The new style is therefore reached as the last one, at Count - 1, and not at 0.
  TKvStyle* s = StyleManager()->Styles()->Add();
  s->SetName(QStringLiteral("STYL_KOLEKCJI"));
  KvScriptEngine e;
  e.addObject(QStringLiteral("STYLES"), StyleManager()->Styles());
  // Read after Add, so the expected text includes the new style.
  const int n = StyleManager()->Styles()->Count();
  EXPECT_EQ(kvVarToStr(runTestIn(e, QStringLiteral("Result := IntToStr(STYLES.Count) + ',' + "
                                                   "TKvStyle(STYLES.Items[STYLES.Count - 1]).Name + ',' + "
                                                   "TKvStyle(STYLES[STYLES.Count - 1]).Name;")))
                .toStdString(),
            std::to_string(n) + ",STYL_KOLEKCJI,STYL_KOLEKCJI");
  KvScriptEngine bad;
  bad.addObject(QStringLiteral("STYLES"), StyleManager()->Styles());
  // Valid indexes run from 0 to Count - 1. Count itself is one past the end and must raise an
  // error instead of returning nil or reading beyond the list.
  EXPECT_ANY_THROW(runTestIn(bad, QStringLiteral("Result := STYLES.Items[STYLES.Count];")));
  delete s;
}

TEST(LibraryMembers, ClipboardFormats) {
  LibraryScope scope;
  // The call returns the backend that was in place. It is kept and installed again at the end, so
  // that later tests find the clipboard as it was.
  auto previous = TClipboard::install(nullptr);
  // The expected text is built up in order: no text after Clear gives False, text after the
  // assignment gives True, no bitmap gives False, and then comes the text itself.
  EXPECT_EQ(run(QStringLiteral("CLIPBOARD.Clear; Result := BoolToStr(CLIPBOARD.HasFormat(CF_TEXT), True);\n"
                               "CLIPBOARD.AsText := 'schowek';\n"
                               "Result := Result + BoolToStr(CLIPBOARD.HasFormat(CF_TEXT), True) + "
                               "BoolToStr(CLIPBOARD.HasFormat(CF_BITMAP), True) + CLIPBOARD.AsText;")),
            "FalseTrueFalseschowek");
  TClipboard::install(std::move(previous));
}

// A backend holding only data of the private component format.
class ComponentClipboard : public KvMemoryClipboard {
 public:
  // Says yes to one format number alone. The other formats are refused whatever the memory
  // clipboard holds, so a True in the test can come from nothing but the component format.
  bool hasFormat(int format) const override { return format == kvClipboardFormatComponent; }
};

// Shows that the script constant CF_COMPONENT arrives at the backend as
// kvClipboardFormatComponent. The two False answers show that the query is not simply answered
// with True for whatever is asked.
TEST(LibraryMembers, ClipboardComponentFormatReachesTheBackend) {
  LibraryScope scope;
  auto previous = TClipboard::install(std::make_unique<ComponentClipboard>());
  EXPECT_EQ(run(QStringLiteral("Result := BoolToStr(CLIPBOARD.HasFormat(CF_COMPONENT), True) + "
                               "BoolToStr(CLIPBOARD.HasFormat(CF_TEXT), True) + "
                               "BoolToStr(CLIPBOARD.HasFormat(CF_PICTURE), True);")),
            "TrueFalseFalse");
  TClipboard::install(std::move(previous));
}

// Writing six characters leaves both size and position at 6. The position is then set to 2 before
// saving, yet the loaded copy has size 6 and not 4, so SaveToFile writes the whole stream from its
// start. Clear brings the size back to 0, which gives "6,6,6,0".
TEST(LibraryMembers, MemoryStreamMembers) {
  LibraryScope scope;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The single arg() call fills both places marked %1, so the file that is saved is the one that
  // is loaded. The file name has a letter outside ASCII to take it through the script as well.
  EXPECT_EQ(run(QStringLiteral("S := TMemoryStream.Create; T := TMemoryStream.Create;\n"
                               "try\n"
                               "  S.Write('abcdef', 6); Result := IntToStr(S.Size) + ',' + IntToStr(S.Position);\n"
                               "  S.Position := 2; S.SaveToFile('%1'); T.LoadFromFile('%1');\n"
                               "  Result := Result + ',' + IntToStr(T.Size); S.Clear; Result := Result + ',' + IntToStr(S.Size);\n"
                               "finally S.Free; T.Free; end;")
                    .arg(dir.filePath(QStringLiteral("strumień.bin"))),
                QStringLiteral("var S, T: TMemoryStream;")),
            "6,6,6,0");
}

// A script can call a member on nil or cast an object to an unrelated class. Each of these has to
// end in an exception, because reading the object as the wrong class would be undefined behaviour
// in C++.
TEST(LibraryMembers, NilAndWrongClassObjects) {
  LibraryScope scope;
  const struct {
    const char* body;
    const char* decl;
  } cases[] = {
      {"Q := nil; Q.ExecSQL;", "var Q: TFDQuery;"},
      {"Q := nil; Result := Q.RowsAffected;", "var Q: TFDQuery;"},
      {"Result := TFDParam(CLIPBOARD).AsInteger;", ""},
      {"Result := TFDQuery(CLIPBOARD).ParamByName('a');", ""},
      {"Result := TUser(CLIPBOARD).GetPermission('x');", ""},
      {"Result := TCollection(CLIPBOARD).Count;", ""},
      {"Result := TDataSet(CLIPBOARD).GetBookmark;", ""},
      {"Result := TBlobField(CLIPBOARD).BlobSize;", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // rfind with position 0 looks at the start of the string alone, so this is a prefix test. The
    // wording of the error is left open. A body that does not compile fails too, through the
    // failure that runTest records.
    EXPECT_EQ(run(QLatin1String(c.body), QLatin1String(c.decl)).rfind("error: ", 0), 0u);
  }
}

}  // namespace
