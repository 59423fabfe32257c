/*
 * Exposes the state, refresh, bookmark and blob side of data sets and fields to scripts. install
 * makes sure the bookmark type exists, then runs one installer each for TDataSet, TField and
 * TBlobField, and each of these stops quietly if its class is not found. Callbacks cast the
 * instance with ds, fld or blob and forward the call. Bookmarks cross the border as hex text, and
 * blob contents pass through blobBytes and setBlobBytes, so files and streams follow the same
 * rules.
 */
#include "scripting/library/members/KvDataSetStateMembers.h"

#include "framework/core/query/TKvCustomQuery.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvFieldKinds.h"
#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptModules.h"
#include "platform/script/KvScriptStreams.h"
#include "scripting/library/members/KvMemberArgs.h"

#include <QtCore/QFile>

using KvMembers::instanceAs;

namespace {

KvDataSet* ds(QObject* o, const QString& n) { return instanceAs<KvDataSet>(o, n); }
KvField* fld(QObject* o, const QString& n) { return instanceAs<KvField>(o, n); }
KvBlobField* blob(QObject* o, const QString& n) { return instanceAs<KvBlobField>(o, n); }

// A bookmark travels in scripts as text (the hex form of the data set's
// bookmark): a forged or stale one is simply not valid.
QVariant bookmarkText(const KvBookmark& b) { return QString::fromLatin1(b.toHex()); }
// Reverses bookmarkText: the bytes 01 AF travel as "01af" and come back the same. fromHex skips
// characters that are not hex digits and reports no error, so bad text gives other bytes or none,
// and it is left to the data set to judge them.
KvBookmark bookmarkOf(const QVariant& v) { return QByteArray::fromHex(kvVarToStr(v).toLatin1()); }

// Takes a function pointer, so the lambdas passed in cannot capture; the pointer is copied into
// the callback, which runs later.
void action(KvScriptClass* c, const char* name, void (*a)(KvDataSet*)) {
  c->addMethod(QStringLiteral("procedure ") + QLatin1String(name),
               [a](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 a(ds(o, n));
                 return {};
               });
}

// Registers a property with a getter only. The getter returns a QVariant, so each caller chooses
// the conversion, such as int for an enum.
void readOnly(KvScriptClass* c, const char* name, const char* type, QVariant (*get)(KvDataSet*)) {
  c->addProperty(QLatin1String(name), QLatin1String(type),
                 [get](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return get(ds(o, n)); })
      .readOnly = true;
}

void installDataSet(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TDataSet"));
  if (!c) return;
  readOnly(c, "CanModify", "Boolean", [](KvDataSet* d) -> QVariant { return d->canModify(); });
  readOnly(c, "CanRefresh", "Boolean", [](KvDataSet* d) -> QVariant { return d->canRefresh(); });
  readOnly(c, "Modified", "Boolean", [](KvDataSet* d) -> QVariant { return d->modified(); });
  readOnly(c, "RecordCount", "Integer", [](KvDataSet* d) -> QVariant { return d->recordCount(); });
  readOnly(c, "RecNo", "Integer", [](KvDataSet* d) -> QVariant { return d->recNo(); });
  // The cast drops the C++ enum type, so the script receives the bare number; the enum values
  // therefore have to agree with those of the script type. The same goes for UpdateStatus and for
  // DataType of a field.
  readOnly(c, "State", "TDatasetState", [](KvDataSet* d) -> QVariant { return int(d->state()); });
  readOnly(c, "UpdateStatus", "TUpdateStatus", [](KvDataSet* d) -> QVariant { return int(d->updateStatus()); });
  action(c, "CheckBrowseMode", [](KvDataSet* d) { d->checkBrowseMode(); });
  // The system's queries cancel without their question and post without
  // their error box; any other data set cancels and posts as usual.
  action(c, "ForceCancel", [](KvDataSet* d) {
    // qobject_cast gives null for a data set of another class, which then takes the plain path.
    // ForceCancel tests for TKvQuery and SilentPost for TKvCustomQuery, so a data set that is only
    // a TKvCustomQuery posts silently but cancels in the usual way.
    if (auto* q = qobject_cast<TKvQuery*>(d)) q->ForceCancel();
    else d->cancel();
  });
  action(c, "SilentPost", [](KvDataSet* d) {
    if (auto* q = qobject_cast<TKvCustomQuery*>(d)) q->SilentPost();
    else d->post();
  });
  action(c, "Refresh", [](KvDataSet* d) { d->refresh(); });
  action(c, "Resync", [](KvDataSet* d) { d->resync(0); });
  action(c, "UpdateCursorPos", [](KvDataSet* d) { d->updateCursorPos(); });
  // Nothing here pairs this with EnableControls: the script has to balance the two calls itself,
  // also when an error occurs between them.
  action(c, "DisableControls", [](KvDataSet* d) { d->disableControls(); });
  action(c, "EnableControls", [](KvDataSet* d) { d->enableControls(); });
  c->addMethod(QStringLiteral("function BookmarkValid(Bookmark: TBookmark): Boolean"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return ds(o, n)->bookmarkValid(bookmarkOf(a.value(0)));
               });
  c->addMethod(QStringLiteral("function GetBookmark: TBookmark"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 return bookmarkText(ds(o, n)->getBookmark());
               });
  c->addMethod(QStringLiteral("procedure GotoBookmark(Bookmark: TBookmark)"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 ds(o, n)->gotoBookmark(bookmarkOf(a.value(0)));
                 return {};
               });
  c->addMethod(QStringLiteral("procedure FreeBookmark(Bookmark: TBookmark)"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 // The cast is kept so that the instance is still checked as in the other members.
                 ds(o, n);  // nothing is held for a bookmark
                 return {};
               });
  c->addMethod(QStringLiteral("function CompareBookmarks(Bookmark1, Bookmark2: TBookmark): Integer"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 return ds(o, n)->compareBookmarks(bookmarkOf(a.value(0)), bookmarkOf(a.value(1)));
               });
  // Reading marks the current record; assigning moves the data set. A script can therefore store
  // Bookmark, walk through the records and assign the stored text to return.
  c->addProperty(
      QStringLiteral("Bookmark"), QStringLiteral("TBookmark"),
      [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return bookmarkText(ds(o, n)->getBookmark()); },
      [](QObject* o, const KvScriptClass*, const QString& n, const QVariant& v) { ds(o, n)->gotoBookmark(bookmarkOf(v)); });
}

void installField(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TField"));
  if (!c) return;
  c->addMethod(QStringLiteral("procedure FocusControl"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 fld(o, n)->focusControl();
                 return {};
               });
  c->addMethod(QStringLiteral("procedure DataChanged"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs&) -> QVariant {
                 fld(o, n)->dataChanged();
                 return {};
               });
  c->addProperty(QStringLiteral("DataType"), QStringLiteral("TFieldType"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return int(fld(o, n)->dataType()); })
      .readOnly = true;
  // NewValue can be written and goes to setNewValue unconverted, while OldValue below has a getter
  // only.
  c->addProperty(
      QStringLiteral("NewValue"), QStringLiteral("Variant"),
      [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return fld(o, n)->newValue(); },
      [](QObject* o, const KvScriptClass*, const QString& n, const QVariant& v) { fld(o, n)->setNewValue(v); });
  c->addProperty(QStringLiteral("OldValue"), QStringLiteral("Variant"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return fld(o, n)->oldValue(); })
      .readOnly = true;
}

// The bytes of a blob: a memo keeps text (UTF-8 in files and streams), any
// other blob its bytes; no bytes is Null.
QByteArray blobBytes(KvBlobField* f) { return f->asBytes(); }
// The test for no bytes comes first, so an empty file or stream clears a memo too, instead of
// storing an empty text. Only a memo is decoded: in a binary blob a byte such as FF is not valid
// UTF-8 and would be replaced, which would damage the contents.
void setBlobBytes(KvBlobField* f, const QByteArray& bytes) {
  if (bytes.isEmpty()) f->clear();
  else if (f->isMemo()) f->setValue(QString::fromUtf8(bytes));
  else f->setAsBytes(bytes);
}

// The stream argument of a blob member: the whole stream is read; writing
// goes at the stream's position.
KvScriptStream* streamArg(KvScriptCallArgs& a, const QString& n) {
  // nil is caught before the cast, so the script gets a message that names the member it called.
  QObject* s = a.object(0);
  if (!s) throw KvScriptError(QStringLiteral("%1: strumień jest pusty (nil)").arg(n));
  return instanceAs<KvScriptStream>(s, n);
}

void installBlobField(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TBlobField"));
  if (!c) return;
  c->addProperty(QStringLiteral("BlobSize"), QStringLiteral("Integer"),
                 [](QObject* o, const KvScriptClass*, const QString& n) -> QVariant { return blob(o, n)->blobSize(); })
      .readOnly = true;
  c->addMethod(QStringLiteral("procedure LoadFromFile(const FileName: string)"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 // The field is resolved before the path is looked at, so a wrong instance fails
                 // before any file is touched.
                 KvBlobField* f = blob(o, n);
                 // Paths from scripts go through checkedPath before a file is opened, here and in
                 // SaveToFile; keep that order in any new file member.
                 QFile file(KvScriptModule::checkedPath(kvVarToStr(a.value(0))));
                 if (!file.open(QIODevice::ReadOnly))
                   throw KvScriptError(QStringLiteral("Nie można otworzyć pliku %1").arg(file.fileName()),
                                       QStringLiteral("EFOpenError"));
                 // The whole file is held in memory at once. The QFile closes itself when it goes
                 // out of scope, also when an error is thrown.
                 setBlobBytes(f, file.readAll());
                 return {};
               });
  c->addMethod(QStringLiteral("procedure SaveToFile(const FileName: string)"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 KvBlobField* f = blob(o, n);
                 QFile file(KvScriptModule::checkedPath(kvVarToStr(a.value(0))));
                 // The bytes are fetched before the file is opened, because opening truncates it:
                 // if the read from the field throws, an existing file keeps its contents.
                 const QByteArray bytes = blobBytes(f);
                 // The write runs only if the open succeeded, and a short count is an error too:
                 // 10 bytes written out of 100 raise it. A blob without bytes passes, as 0 equals
                 // 0, and leaves an empty file.
                 if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
                   throw KvScriptError(QStringLiteral("Nie można zapisać pliku %1").arg(file.fileName()),
                                       QStringLiteral("EFCreateError"));
                 return {};
               });
  c->addMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 KvBlobField* f = blob(o, n);
                 setBlobBytes(f, streamArg(a, n)->all());
                 return {};
               });
  c->addMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"),
               [](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 KvBlobField* f = blob(o, n);
                 // The bytes go in at the stream's current position, so the script has to set that
                 // position beforehand if it matters.
                 streamArg(a, n)->write(blobBytes(f));
                 return {};
               });
}

}  // namespace

namespace KvDataSetStateMembers {

void install(KvScriptEngine& e) {
  // The type has to exist before installDataSet, whose signatures name it. The find test keeps a
  // type that is already registered from being added again.
  if (!e.find(QStringLiteral("TBookmark"))) e.addType(QStringLiteral("TBookmark"), KvScriptEngine::BaseKind::String);
  installDataSet(e);
  installField(e);
  installBlobField(e);
}

}  // namespace KvDataSetStateMembers
