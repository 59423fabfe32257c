// Ini files module.
//
// Classes: TCustomIniFile with ReadString, WriteString, ReadInteger,
// WriteInteger, ReadBool, WriteBool, ReadFloat, WriteFloat, ReadDateTime,
// WriteDateTime, SectionExists, ValueExists, ReadSection, ReadSections,
// ReadSectionValues, EraseSection, DeleteKey, UpdateFile and FileName;
// TIniFile (writes at every change) and TMemIniFile (writes on UpdateFile),
// each with Create(FileName). EIniFileException.

#include "platform/base/KvDateTime.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptIniFile.h"
#include "platform/script/KvScriptLists.h"
#include "platform/script/KvScriptModules.h"

namespace {

using namespace KvScriptModule;

// Serves TIniFile and TMemIniFile alike, since both are backed by the same C++ class and differ in
// how it was constructed.
KvScriptIniFile* ini(QObject* o) { return self<KvScriptIniFile>(o, "TCustomIniFile"); }

// Fetches a list argument, raising a script error for nil before the conversion. The result is the
// script's own list, so filling it is how the Read... procedures deliver their output.
KvScriptStringList* listArg(KvScriptCallArgs& a, int i) {
  QObject* o = a.object(i);
  if (!o) KvRt::error(QStringLiteral("Lista jest nil"), QStringLiteral("EAccessViolation"));
  return self<KvScriptStringList>(o, "TStrings");
}

// Replaces the former contents. Lines go through add, so a sorted target orders them itself and
// applies its duplicate setting; the list can then end up shorter than lines.
void fill(KvScriptStringList* list, const QStringList& lines) {
  list->clear();
  for (const QString& l : lines) list->add(l);
}

// Registers a Read function taking section, name and default. The parse callable returns nullopt
// for text it cannot use, which leads to the same default as a missing entry, so a malformed value
// raises no error here.
template <class F>
void reader(KvScriptClass* c, const char* syntax, F parse) {
  c->addMethod(QLatin1String(syntax), member([parse](QObject* o, KvScriptCallArgs& a) -> QVariant {
                 std::optional<QString> v = ini(o)->read(a[0].toString(), a[1].toString());
                 if (v) {
                   std::optional<QVariant> r = parse(*v);
                   if (r) return *r;
                 }
                 // Reached both when read() found nothing and when parse gave up; the default is
                 // returned just as the script passed it.
                 return a[2];
               }));
}

// Counterpart of reader: the text callable turns a[2] into the stored string. Its format has to be
// one the matching parse accepts, or a written value would come back as the default.
template <class F>
void writer(KvScriptClass* c, const char* syntax, F text) {
  c->addMethod(QLatin1String(syntax), member([text](QObject* o, KvScriptCallArgs& a) {
                 ini(o)->write(a[0].toString(), a[1].toString(), text(a[2]));
                 return QVariant();
               }));
}

}  // namespace

void kvInstallIniModule(KvScriptEngine& e) {
  e.addClass(QStringLiteral("EIniFileException"), QStringLiteral("Exception"));
  // The shared members are installed on this base class, so the two concrete classes below add
  // nothing but a constructor.
  KvScriptClass* c = e.addClass(QStringLiteral("TCustomIniFile"), QStringLiteral("TObject"), &KvScriptIniFile::staticMetaObject);
  // Text needs no parsing, so an entry that is present but empty gives an empty string and not the
  // default.
  reader(c, "function ReadString(const Section, Ident, Default: string): string",
         [](const QString& v) -> std::optional<QVariant> { return QVariant(v); });
  reader(c, "function ReadInteger(const Section, Ident: string; Default: Longint): Longint",
         [](const QString& v) -> std::optional<QVariant> {
           qint64 r = 0;
           // Parsed as 64 bits and then held to the 32-bit range of Longint: 3000000000 gives the
           // default instead of a wrapped negative number.
           if (kvTryStrToInt64(v, &r) && r >= INT_MIN && r <= INT_MAX) return QVariant(r);
           return std::nullopt;
         });
  reader(c, "function ReadBool(const Section, Ident: string; Default: Boolean): Boolean",
         [](const QString& v) -> std::optional<QVariant> {
           qint64 r = 0;
           // Booleans are stored as numbers. 0 is false and another integer, such as 2, is true; a
           // word like yes is not a number and gives the default.
           if (kvTryStrToInt64(v, &r)) return QVariant(r != 0);
           return std::nullopt;
         });
  reader(c, "function ReadFloat(const Section, Name: string; Default: Double): Double",
         [](const QString& v) -> std::optional<QVariant> {
           double d = 0;
           if (kvTryStrToFloat(v, &d)) return QVariant(d);
           return std::nullopt;
         });
  reader(c, "function ReadDateTime(const Section, Name: string; Default: TDateTime): TDateTime",
         [](const QString& v) -> std::optional<QVariant> {
           TDateTime d = 0;
           if (kvTryStrToDateTime(v, &d)) return kvVarFromDateTime(d);
           return std::nullopt;
         });
  writer(c, "procedure WriteString(const Section, Ident, Value: String)", [](const QVariant& v) { return v.toString(); });
  writer(c, "procedure WriteInteger(const Section, Ident: string; Value: Longint)",
         [](const QVariant& v) { return QString::number(v.toLongLong()); });
  // Writes 1 or 0, the form ReadBool parses.
  writer(c, "procedure WriteBool(const Section, Ident: string; Value: Boolean)",
         [](const QVariant& v) { return v.toBool() ? QStringLiteral("1") : QStringLiteral("0"); });
  writer(c, "procedure WriteFloat(const Section, Name: string; Value: Double)",
         [](const QVariant& v) { return kvFloatToStr(v.toDouble()); });
  // The variant is brought to a plain double, the day number, before formatting; ReadDateTime
  // parses the resulting text.
  writer(c, "procedure WriteDateTime(const Section, Name: string; Value: TDateTime)",
         [](const QVariant& v) { return kvDateTimeToStr(KvSv::toDouble(KvSv::fromVariant(v))); });
  c->addMethod(QStringLiteral("function SectionExists(const Section: string): Boolean"), member([](QObject* o, KvScriptCallArgs& a) {
                 return QVariant(ini(o)->sectionExists(a[0].toString()));
               }));
  c->addMethod(QStringLiteral("function ValueExists(const Section, Ident: string): Boolean"), member([](QObject* o, KvScriptCallArgs& a) {
                 return QVariant(ini(o)->valueExists(a[0].toString(), a[1].toString()));
               }));
  c->addMethod(QStringLiteral("procedure ReadSection(const Section: string; Strings: TStrings)"), member([](QObject* o, KvScriptCallArgs& a) {
                 // Both arguments are evaluated before fill clears anything, so a nil list or a
                 // failing read leaves no half-filled list behind.
                 fill(listArg(a, 1), ini(o)->names(a[0].toString()));
                 return QVariant();
               }));
  c->addMethod(QStringLiteral("procedure ReadSections(Strings: TStrings)"), member([](QObject* o, KvScriptCallArgs& a) {
                 fill(listArg(a, 0), ini(o)->sections());
                 return QVariant();
               }));
  c->addMethod(QStringLiteral("procedure ReadSectionValues(const Section: string; Strings: TStrings)"),
               member([](QObject* o, KvScriptCallArgs& a) {
                 fill(listArg(a, 1), ini(o)->values(a[0].toString()));
                 return QVariant();
               }));
  c->addMethod(QStringLiteral("procedure EraseSection(const Section: string)"), member([](QObject* o, KvScriptCallArgs& a) {
                 ini(o)->eraseSection(a[0].toString());
                 return QVariant();
               }));
  c->addMethod(QStringLiteral("procedure DeleteKey(const Section, Ident: String)"), member([](QObject* o, KvScriptCallArgs& a) {
                 ini(o)->deleteKey(a[0].toString(), a[1].toString());
                 return QVariant();
               }));
  // Matters most for TMemIniFile, whose changes otherwise stay in memory.
  c->addMethod(QStringLiteral("procedure UpdateFile"), member([](QObject* o, KvScriptCallArgs&) {
                 ini(o)->updateFile();
                 return QVariant();
               }));
  // Creates both concrete classes from one body. They pass no meta-object of their own and rest on
  // the one given to TCustomIniFile.
  for (bool mem : {false, true}) {
    KvScriptClass* k = e.addClass(mem ? QStringLiteral("TMemIniFile") : QStringLiteral("TIniFile"), QStringLiteral("TCustomIniFile"));
    // mem is captured by value, because the handler runs after the loop variable is gone.
    k->addConstructor(QStringLiteral("constructor Create(const FileName: string)"), member([mem](QObject*, KvScriptCallArgs& a) {
                        // The path goes through checkedPath before a file object exists. The
                        // second argument is true for TIniFile, which writes at once, and false
                        // for TMemIniFile.
                        auto* f = new KvScriptIniFile(checkedPath(a[0].toString()), !mem);
                        // The C++ type is the same for both classes, so the script class name is
                        // recorded on the object itself, before it is handed to the script.
                        f->setProperty("kvScriptClass", mem ? QStringLiteral("TMemIniFile") : QStringLiteral("TIniFile"));
                        return objectValue(f);
                      }));
  }
}
