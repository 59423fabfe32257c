// Classes module: streams and object lists.
//
// Constants: soFromBeginning, soFromCurrent, soFromEnd; fmCreate, fmOpenRead,
// fmOpenWrite, fmOpenReadWrite and the share modes (accepted, not used).
// Classes: EStreamError, EFOpenError, EFCreateError, EReadError, EWriteError;
// TStream (Position, Size, Seek, Read, Write, CopyFrom), TMemoryStream
// (Create, Clear, SetSize, LoadFromFile, SaveToFile, LoadFromStream,
// SaveToStream), TFileStream (Create(FileName, Mode)); TObjectList (Create,
// Count, OwnsObjects, Add, Insert, Delete, Remove, Extract, IndexOf, Clear,
// Items[] default); and on TStringList: LoadFromFile, SaveToFile,
// LoadFromStream, SaveToStream (UTF-8 text).

#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptLists.h"
#include "platform/script/KvScriptModules.h"
#include "platform/script/KvScriptStreams.h"

#include <QtCore/QFileInfo>

// Registers the stream classes, TObjectList and the file and stream members of TStringList with
// the script engine. Each method or constructor is a small lambda that casts the instance to its
// C++ class, takes its arguments from KvScriptCallArgs, calls the C++ object and hands the result
// back as a QVariant. File names from scripts pass through checkedPath before a file is opened,
// and stream arguments pass through streamArg, so failures there surface as script exceptions.
// kvInstallStreamsModule is the entry point: constants and exception classes go in first, then the
// classes, and last the additions to a TStringList that has to exist already.
QString KvScriptModule::checkedPath(const QString& fileName) {
  // The trimmed copy serves this test alone: a name of blanks is refused, but blanks around a real
  // name are kept.
  if (fileName.trimmed().isEmpty())
    KvRt::error(QStringLiteral("Nie podano nazwy pliku"), QStringLiteral("EFOpenError"));
  // System file calls end a name at the first NUL, so without this test the file opened could
  // differ from the name the script shows.
  if (fileName.contains(QChar(u'\0')))
    KvRt::error(QStringLiteral("Nieprawidłowa nazwa pliku"), QStringLiteral("EFOpenError"));
  QFileInfo info(fileName);
  // A path that does not exist yet is not a folder either and passes, which saving and fmCreate
  // need.
  if (info.isDir()) KvRt::error(QStringLiteral("%1 jest folderem, nie plikiem").arg(fileName), QStringLiteral("EFOpenError"));
  // Resolved against the working folder at this moment, so a later change of that folder does not
  // redirect the name. Symbolic links stay unresolved.
  return info.absoluteFilePath();
}

namespace {

using namespace KvScriptModule;

// These four helpers give the instance its C++ type. A null or an object of another class raises
// EInvalidCast, so handlers can use the result without a test; the second argument only names the
// class in the message.
KvScriptStream* stream(QObject* o) { return self<KvScriptStream>(o, "TStream"); }
KvScriptMemoryStream* memory(QObject* o) { return self<KvScriptMemoryStream>(o, "TMemoryStream"); }
KvScriptObjectList* objects(QObject* o) { return self<KvScriptObjectList>(o, "TObjectList"); }
KvScriptStringList* lines(QObject* o) { return self<KvScriptStringList>(o, "TStringList"); }

// Takes argument i as a stream. Nil is caught first because self would report it as a wrong class
// instead of a missing object.
KvScriptStream* streamArg(KvScriptCallArgs& a, int i) {
  QObject* o = a.object(i);
  if (!o) KvRt::error(QStringLiteral("Strumień jest nil"), QStringLiteral("EAccessViolation"));
  return stream(o);
}

// Bytes travel in scripts as text, one character per byte.
QString bytesText(const QByteArray& b) { return QString::fromLatin1(b); }

// TStream gets no constructor here; scripts create the two descendants. The meta-object handed to
// addClass lets member lookup find published properties of the C++ class as well, so not every
// member has to be added by hand.
void installStream(KvScriptEngine& e) {
  KvScriptClass* c = e.addClass(QStringLiteral("TStream"), QStringLiteral("TObject"), &KvScriptStream::staticMetaObject);
  c->addMethod(QStringLiteral("function Seek(const Offset: Int64; Origin: Word): Int64"), member([](QObject* o, KvScriptCallArgs& a) {
                 return QVariant(stream(o)->seek(a[0].toLongLong(), a[1].toInt()));
               }));
  c->addMethod(QStringLiteral("function Read(var Buffer: string; Count: Longint): Longint"), member([](QObject* o, KvScriptCallArgs& a) {
                 QByteArray b = stream(o)->read(a[1].toLongLong());
                 // Sets the var parameter in the argument list; callRegisteredMethod copies it
                 // from there to the caller's variable after the handler returns.
                 a.setValue(0, bytesText(b));
                 // The count of bytes obtained, which can be below Count, so a script loop should
                 // go by this result.
                 return QVariant(qint64(b.size()));
               }));
  c->addMethod(QStringLiteral("function Write(const Buffer: string; Count: Longint): Longint"), member([](QObject* o, KvScriptCallArgs& a) {
                 const QString text = a[0].toString();
                 // Count is held to the text's length: for 'abc', a Count of 10 writes 3 bytes and
                 // a Count of -1 writes none. Each character becomes one byte, so characters and
                 // bytes count alike.
                 const qint64 n = std::clamp<qint64>(a[1].toLongLong(), 0, text.size());
                 return QVariant(stream(o)->write(text.left(qsizetype(n)).toLatin1()));
               }));
  c->addMethod(QStringLiteral("function CopyFrom(Source: TStream; Count: Int64): Int64"), member([](QObject* o, KvScriptCallArgs& a) {
                 return QVariant(stream(o)->copyFrom(*streamArg(a, 0), a[1].toLongLong()));
               }));

  KvScriptClass* m = e.addClass(QStringLiteral("TMemoryStream"), QStringLiteral("TStream"), &KvScriptMemoryStream::staticMetaObject);
  m->addConstructor(QStringLiteral("constructor Create"), member([](QObject*, KvScriptCallArgs&) {
                      // Created without a parent; KvConstructExpr::eval has the engine adopt such
                      // an object after the constructor returns.
                      return objectValue(new KvScriptMemoryStream);
                    }));
  m->addMethod(QStringLiteral("procedure Clear"), member([](QObject* o, KvScriptCallArgs&) {
                 memory(o)->clear();
                 return QVariant();
               }));
  m->addMethod(QStringLiteral("procedure SetSize(NewSize: Int64)"), member([](QObject* o, KvScriptCallArgs& a) {
                 memory(o)->setSize(a[0].toLongLong());
                 return QVariant();
               }));
  m->addMethod(QStringLiteral("procedure LoadFromFile(const FileName: string)"), member([](QObject* o, KvScriptCallArgs& a) {
                 memory(o)->loadFromFile(checkedPath(a[0].toString()));
                 return QVariant();
               }));
  m->addMethod(QStringLiteral("procedure SaveToFile(const FileName: string)"), member([](QObject* o, KvScriptCallArgs& a) {
                 memory(o)->saveToFile(checkedPath(a[0].toString()));
                 return QVariant();
               }));
  m->addMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), member([](QObject* o, KvScriptCallArgs& a) {
                 // Asks for all() and passes no position, unlike TStringList.LoadFromStream, which
                 // starts at the stream's current position.
                 memory(o)->setBytes(streamArg(a, 0)->all());
                 return QVariant();
               }));
  m->addMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), member([](QObject* o, KvScriptCallArgs& a) {
                 streamArg(a, 0)->write(memory(o)->all());
                 return QVariant();
               }));

  KvScriptClass* f = e.addClass(QStringLiteral("TFileStream"), QStringLiteral("TStream"), &KvScriptFileStream::staticMetaObject);
  f->addConstructor(QStringLiteral("constructor Create(const AFileName: string; Mode: Word)"),
                    member([](QObject*, KvScriptCallArgs& a) {
                      // The name is checked before the object is built, so a bad name raises
                      // without a half-made stream. Mode goes on as the plain number, share bits
                      // included.
                      return objectValue(new KvScriptFileStream(checkedPath(a[0].toString()), a[1].toInt()));
                    }));
  f->addProperty(QStringLiteral("FileName"), QStringLiteral("string"),
                 [](QObject* o, const KvScriptClass*, const QString&) {
                   return QVariant(self<KvScriptFileStream>(o, "TFileStream")->fileName());
                 });
}

void installObjectList(KvScriptEngine& e) {
  KvScriptClass* c = e.addClass(QStringLiteral("TObjectList"), QStringLiteral("TList"), &KvScriptObjectList::staticMetaObject);
  c->addConstructor(QStringLiteral("constructor Create(AOwnsObjects: Boolean = True)"), member([](QObject*, KvScriptCallArgs& a) {
                      // A missing argument counts as True, the same as the declared default:
                      // Create gives an owning list, Create(False) one that does not own its
                      // items.
                      return objectValue(new KvScriptObjectList(!a[0].isValid() || a[0].toBool()));
                    }));
  c->addMethod(QStringLiteral("function Add(AObject: TObject): Integer"), member([](QObject* o, KvScriptCallArgs& a) {
                 return QVariant(objects(o)->add(a.object(0)));
               }));
  c->addMethod(QStringLiteral("procedure Insert(Index: Integer; AObject: TObject)"), member([](QObject* o, KvScriptCallArgs& a) {
                 objects(o)->insert(a[0].toInt(), a.object(1));
                 return QVariant();
               }));
  c->addMethod(QStringLiteral("procedure Delete(Index: Integer)"), member([](QObject* o, KvScriptCallArgs& a) {
                 objects(o)->remove(a[0].toInt());
                 return QVariant();
               }));
  c->addMethod(QStringLiteral("function Remove(AObject: TObject): Integer"), member([](QObject* o, KvScriptCallArgs& a) {
                 // The result is the index the object had before it was taken out, or a negative
                 // number when it was not in the list, in which case nothing changes.
                 int i = objects(o)->indexOf(a.object(0));
                 if (i >= 0) objects(o)->remove(i);
                 return QVariant(i);
               }));
  c->addMethod(QStringLiteral("function Extract(Item: TObject): TObject"), member([](QObject* o, KvScriptCallArgs& a) {
                 int i = objects(o)->indexOf(a.object(0));
                 // Uses extract and not remove because the script gets the object back and goes on
                 // using it. An item that is not in the list gives nil.
                 return objectValue(i >= 0 ? objects(o)->extract(i) : nullptr);
               }));
  c->addMethod(QStringLiteral("function IndexOf(AObject: TObject): Integer"), member([](QObject* o, KvScriptCallArgs& a) {
                 return QVariant(objects(o)->indexOf(a.object(0)));
               }));
  c->addMethod(QStringLiteral("procedure Clear"), member([](QObject* o, KvScriptCallArgs&) {
                 objects(o)->clear();
                 return QVariant();
               }));
  c->addIndexedProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TObject"),
                        [](QObject* o, const KvScriptClass*, const QString& name, KvScriptCallArgs& a) {
                          // One handler serves reading and writing. The caller adds .GET or .SET
                          // to the upper-case name, and on .SET the new value follows the index,
                          // hence argument 1.
                          if (name.endsWith(QLatin1String(".SET"))) {
                            objects(o)->set(a[0].toInt(), a.object(1));
                            return QVariant();
                          }
                          return objectValue(objects(o)->at(a[0].toInt()));
                        });
  // Makes List[i] work without naming Items: indexGet and KvMemberIndexExpr::assign look this name
  // up along the class chain.
  c->setDefaultProperty(QStringLiteral("Items"));
}

void extendStringList(KvScriptEngine& e) {
  // The standard library is being built: its own entry takes the members.
  auto* c = const_cast<KvScriptClass*>(e.findClass(QStringLiteral("TStringList")));
  // Without TStringList there is nothing to extend; the rest of the module stays installed.
  if (!c) return;
  c->addMethod(QStringLiteral("procedure LoadFromFile(const FileName: string)"), member([](QObject* o, KvScriptCallArgs& a) {
                 const QString path = checkedPath(a[0].toString());
                 QFile f(path);
                 if (!f.open(QIODevice::ReadOnly))
                   KvRt::error(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(path, f.errorString()), QStringLiteral("EFOpenError"));
                 // Reached only after the file opened, so a failed open leaves the list's old text
                 // in place. Bytes that are not valid UTF-8 become replacement characters.
                 lines(o)->setText(QString::fromUtf8(f.readAll()));
                 return QVariant();
               }));
  c->addMethod(QStringLiteral("procedure SaveToFile(const FileName: string)"), member([](QObject* o, KvScriptCallArgs& a) {
                 const QString path = checkedPath(a[0].toString());
                 QFile f(path);
                 // Encoded before the file is opened: a wrong instance raises here, while the old
                 // file content is not yet truncated.
                 const QByteArray bytes = lines(o)->text().toUtf8();
                 // The comparison is in bytes, not characters, as 'ż' takes two in UTF-8. A short
                 // write is reported like a failed open.
                 if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                   KvRt::error(QStringLiteral("Nie można utworzyć pliku %1: %2").arg(path, f.errorString()), QStringLiteral("EFCreateError"));
                 return QVariant();
               }));
  c->addMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), member([](QObject* o, KvScriptCallArgs& a) {
                 KvScriptStream* s = streamArg(a, 0);
                 // Reads from the current position to the end: with Size 100 and Position 40, the
                 // last 60 bytes become the text.
                 lines(o)->setText(QString::fromUtf8(s->read(s->size() - s->position())));
                 return QVariant();
               }));
  c->addMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), member([](QObject* o, KvScriptCallArgs& a) {
                 // UTF-8 here, while TStream.Write sends one Latin-1 byte per character: 'ó' takes
                 // two bytes this way and one byte that way.
                 streamArg(a, 0)->write(lines(o)->text().toUtf8());
                 return QVariant();
               }));
}

}  // namespace

void kvInstallStreamsModule(KvScriptEngine& e) {
  // Seek passes Origin on as a plain number, so these three values have to agree with what
  // KvScriptStream::seek expects.
  e.addConst(QStringLiteral("soFromBeginning"), QStringLiteral("Word"), 0);
  e.addConst(QStringLiteral("soFromCurrent"), QStringLiteral("Word"), 1);
  e.addConst(QStringLiteral("soFromEnd"), QStringLiteral("Word"), 2);
  // Access modes use the low bits and share modes the bits from 0x10 up, so a script can combine
  // them: fmOpenReadWrite or fmShareDenyNone is 0x42.
  const std::pair<const char*, int> modes[] = {{"fmCreate", 0xFF00},        {"fmOpenRead", 0},
                                               {"fmOpenWrite", 1},          {"fmOpenReadWrite", 2},
                                               {"fmShareCompat", 0},        {"fmShareExclusive", 0x10},
                                               {"fmShareDenyWrite", 0x20},  {"fmShareDenyRead", 0x30},
                                               {"fmShareDenyNone", 0x40}};
  for (const auto& [name, value] : modes) e.addConst(QLatin1String(name), QStringLiteral("Word"), value);
  // The base comes before the four classes that name it as parent; a script handler for
  // EStreamError then covers them too.
  e.addClass(QStringLiteral("EStreamError"), QStringLiteral("Exception"));
  e.addClass(QStringLiteral("EFOpenError"), QStringLiteral("EStreamError"));
  e.addClass(QStringLiteral("EFCreateError"), QStringLiteral("EStreamError"));
  e.addClass(QStringLiteral("EReadError"), QStringLiteral("EStreamError"));
  e.addClass(QStringLiteral("EWriteError"), QStringLiteral("EStreamError"));
  installStream(e);
  installObjectList(e);
  // Looks TStringList up by name, so the core lists must be registered before this module is
  // installed.
  extendStringList(e);
}
