/*
 * Adds report members to the script classes, each as a Pascal declaration paired with a lambda
 * that unpacks the arguments and calls the C++ object or KvReportRun. The install function
 * registers installMembers with the script library, which passes in the engine to extend. Objects
 * reach scripts as QObject pointers, and where the C++ class name is not the script's, a
 * kvScriptClass property carries the script name. Wrong or nil objects are turned into
 * KvScriptError by the helpers at the top, before a report call starts.
 */
#include "reports/run/KvReportScriptMembers.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "platform/report/template/TKvReportVariables.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"
#include "platform/script/KvScriptLists.h"
#include "platform/script/KvScriptValue.h"
#include "reports/definitions/TKvReport.h"
#include "reports/run/KvReportRun.h"
#include "reports/run/TKvfrxReport.h"
#include "reports/run/TfrxDBDataset.h"
#include "scripting/KvScriptLibrary.h"

#include <QtCore/QMetaEnum>


namespace {

// qobject_cast gives nullptr both for nil and for an object of another class, so one error covers
// both. The member name serves the message alone.
template <class T>
T* self(QObject* instance, const char* member) {
  if (auto* t = qobject_cast<T*>(instance)) return t;
  throw KvScriptError(QStringLiteral("%1: obiekt jest pusty (nil) lub innej klasy").arg(QLatin1String(member)));
}

// Stores the pointer as plain QObject*, whatever its class, so value<QObject*>() can read it back,
// as the DataSet setter does. A nil object stays a typed null pointer and not an invalid variant.
QVariant objectValue(QObject* o) { return QVariant::fromValue<QObject*>(o); }

// A script's TList of providers (nil: no list).
std::optional<QList<TKvCustomProvider*>> providersOf(QObject* list) {
  // Nil and an empty TList differ: nil ends as a null provider list, for which BindDatasets binds
  // nothing, while an empty list is still a list and sends each data set down the missing-provider
  // path.
  if (!list) return std::nullopt;
  QList<TKvCustomProvider*> out;
  auto* l = qobject_cast<KvScriptList*>(list);
  if (!l) throw KvScriptError(QStringLiteral("Lista providerów musi być obiektem TList"));
  for (const KvScriptValue& v : l->items()) {
    QObject* o = KvSv::toObject(v);
    auto* p = qobject_cast<TKvCustomProvider*>(o);
    // A nil element fails here too, as its cast gives nullptr. One bad element rejects the whole
    // list before any preview or export begins.
    if (!p) throw KvScriptError(QStringLiteral("Element listy providerów nie jest providerem"));
    out << p;
  }
  return out;
}

// The report variables as scripts know them.
QVariant variablesValue(TKvReportVariables* v) {
  // Both Variables properties, of the definition and of the run, pass through here, so scripts see
  // the same TfrxVariables class for either.
  v->setProperty("kvScriptClass", QStringLiteral("TfrxVariables"));
  return objectValue(v);
}

// The run's list of enabled data sets and its engine options, as objects.
class TfrxReportDataSets : public QObject {
 public:
  // partOf finds the object among the run's children by this name, so each part class needs a name
  // of its own.
  static constexpr const char* kName = "kvEnabledDataSets";
  // The run is the parent and frees this object, so run_ stays valid for as long as the object
  // exists. The class has no Q_OBJECT, which rules out qobject_cast to it; the kvScriptClass
  // property identifies it instead.
  explicit TfrxReportDataSets(TKvfrxReport* run) : QObject(run), run_(run) {
    setObjectName(QLatin1String(kName));
    setProperty("kvScriptClass", QStringLiteral("TfrxReportDataSets"));
  }
  TKvfrxReport* run_;
};

// Built like TfrxReportDataSets: a named child of the run, created on the first read of
// EngineOptions.
class TfrxEngineOptions : public QObject {
 public:
  static constexpr const char* kName = "kvEngineOptions";
  explicit TfrxEngineOptions(TKvfrxReport* run) : QObject(run) {
    setObjectName(QLatin1String(kName));
    setProperty("kvScriptClass", QStringLiteral("TfrxEngineOptions"));
  }
  // Runs never use a global list of data sets; the setting is kept for scripts.
  bool useGlobalDataSetList = false;
};

// Creates the part on first use and returns the same object afterwards. That is what lets a script
// set EngineOptions.UseGlobalDataSetList in one statement and read it back in the next, although
// each statement fetches EngineOptions anew. The static_cast relies on kName being unique among
// the run's direct children.
template <class T>
T* partOf(TKvfrxReport* run) {
  if (QObject* t = run->findChild<QObject*>(QLatin1String(T::kName), Qt::FindDirectChildrenOnly))
    return static_cast<T*>(t);
  return new T(run);
}

// Each block runs just when extendClass returns a class. Argument numbers in the lambdas follow
// the declaration's order from 0, so a changed declaration needs its indexes changed as well.
void installMembers(KvScriptEngine& e) {
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TKvReport"))) {
    c->addMethod(QStringLiteral("function Preview(AList : TList) : Boolean"),
                 [](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                   // The list is kept in a local because Preview receives a pointer into it; it
                   // has to live until the call returns.
                   const auto list = providersOf(a.object(0));
                   return KvReportRun::Preview(*self<TKvReport>(o, "Preview"), list ? &*list : nullptr);
                 });
    c->addMethod(QStringLiteral("function Preview2(AList : TList; var AForm : TCustomForm) : Boolean"),
                 [](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                   const auto list = providersOf(a.object(0));
                   // A modal preview: its window is gone when the call returns.
                   const bool r = KvReportRun::Preview(*self<TKvReport>(o, "Preview2"), list ? &*list : nullptr);
                   // AForm is argument 1, a var parameter. Nil is written after the preview has
                   // closed, so the script is not left with a pointer to a destroyed window.
                   a.setValue(1, objectValue(nullptr));
                   return r;
                 });
    c->addMethod(QStringLiteral("function ExportReport(AList : TList; AFileName : string; AExportType : "
                                "TKvReportExportType) : TStrings"),
                 [](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                   const auto list = providersOf(a.object(0));
                   const int type = a.value(2).toInt();
                   // Scripts always export with the progress display and without opening the file
                   // afterwards, unlike the Excel branch of Preview, which asks for both. Errors
                   // pass through to the script.
                   const QStringList files = KvReportRun::ExportReport(
                       *self<TKvReport>(o, "ExportReport"), list ? &*list : nullptr, a.value(1).toString(),
                       TKvReportExportType(type), KvSets::reoShowProgress);
                   // The returned file names are copied into a script string list, so the script
                   // can use them as TStrings.
                   auto* out = new KvScriptStringList;
                   for (const QString& f : files) out->add(f);
                   return a.adopt(out);
                 });
    // These are the definition's own variables. Values set here before Preview or ExportReport
    // reach the output, because PrepareFrxReport copies them into the run.
    c->addProperty(QStringLiteral("Variables"), QStringLiteral("TfrxVariables"),
                   [](QObject* o, const KvScriptClass*, const QString&) {
                     return variablesValue(self<TKvReport>(o, "Variables")->Variables());
                   });
  }
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TfrxReport"))) {
    c->addMethod(QStringLiteral("procedure DesignReport"),
                 [](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs&) -> QVariant {
                   TKvfrxReport* run = self<TKvfrxReport>(o, "DesignReport");
                   // Works on a copy of the hook, so replacing the designer while its window is
                   // open cannot destroy the function being run.
                   const KvReportRun::Designer designer = KvReportRun::CurrentDesigner();
                   if (!designer) throw EKvException(QStringLiteral("Projektant raportów jest niedostępny"));
                   // Edits the run's template in place and drops the designer's answer, as the
                   // script member is a procedure. Nothing is written back to a definition here,
                   // in contrast to KvReportRun::Design.
                   designer(*run->Template(), run->EnabledDataSets());
                   return {};
                 });
    c->addProperty(QStringLiteral("EnabledDataSets"), QStringLiteral("TfrxReportDataSets"),
                   [](QObject* o, const KvScriptClass*, const QString&) {
                     return objectValue(partOf<TfrxReportDataSets>(self<TKvfrxReport>(o, "EnabledDataSets")));
                   });
    c->addProperty(QStringLiteral("EngineOptions"), QStringLiteral("TfrxEngineOptions"),
                   [](QObject* o, const KvScriptClass*, const QString&) {
                     return objectValue(partOf<TfrxEngineOptions>(self<TKvfrxReport>(o, "EngineOptions")));
                   });
    // The variables of this run alone: a change made here does not alter the definition's values.
    c->addProperty(QStringLiteral("Variables"), QStringLiteral("TfrxVariables"),
                   [](QObject* o, const KvScriptClass*, const QString&) {
                     return variablesValue(self<TKvfrxReport>(o, "Variables")->Variables());
                   });
  }
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TfrxReportDataSets"))) {
    c->addMethod(QStringLiteral("procedure Add(ADataSet : TfrxDataSet)"),
                 [](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                   auto* list = static_cast<TfrxReportDataSets*>(o);
                   // Nil is tested first, then the class tag, which replaces the cast check that a
                   // class without Q_OBJECT cannot have. run_ is read after both tests have
                   // passed.
                   if (!o || o->property("kvScriptClass").toString() != QLatin1String("TfrxReportDataSets"))
                     throw KvScriptError(QStringLiteral("Add: obiekt jest pusty (nil)"));
                   // The declaration says TfrxDataSet, but self accepts a TfrxDBDataset and raises
                   // for nil or any other class.
                   list->run_->EnableDataSet(self<TfrxDBDataset>(a.object(0), "Add"));
                   return {};
                 });
  }
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TfrxEngineOptions"))) {
    c->addProperty(
        QStringLiteral("UseGlobalDataSetList"), QStringLiteral("Boolean"),
        [](QObject* o, const KvScriptClass*, const QString&) -> QVariant {
          if (!o) throw KvScriptError(QStringLiteral("UseGlobalDataSetList: obiekt jest pusty (nil)"));
          return static_cast<TfrxEngineOptions*>(o)->useGlobalDataSetList;
        },
        [](QObject* o, const KvScriptClass*, const QString&, const QVariant& v) {
          if (!o) throw KvScriptError(QStringLiteral("UseGlobalDataSetList: obiekt jest pusty (nil)"));
          static_cast<TfrxEngineOptions*>(o)->useGlobalDataSetList = v.toBool();
        });
  }
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TfrxVariables"))) {
    c->addMethod(QStringLiteral("function IndexOf(const AName : string) : Integer"),
                 [](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                   return self<TKvReportVariables>(o, "IndexOf")->IndexOf(a.value(0).toString());
                 });
    c->addMethod(QStringLiteral("procedure AddVariable(const ACategory, AName : string; const AValue : Variant)"),
                 [](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                   // The category is trimmed and given exactly one leading blank, so "Dane", "
                   // Dane" and "  Dane " all arrive as " Dane" and name the same category.
                   self<TKvReportVariables>(o, "AddVariable")
                       ->AddVariable(QLatin1Char(' ') + a.value(0).toString().trimmed(), a.value(1).toString(), a.value(2));
                   return {};
                 });
  }
  if (KvScriptClass* c = e.extendClass(QStringLiteral("TfrxDBDataset"))) {
    // AOwner may be any object or nil and goes to the constructor as it is. The new data set is
    // returned through a.adopt, like the file list of ExportReport.
    c->addConstructor(QStringLiteral("constructor Create(AOwner : TComponent)"),
                      [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs& a) -> QVariant {
                        return a.adopt(new TfrxDBDataset(a.object(0)));
                      });
    c->addProperty(
        QStringLiteral("DataSet"), QStringLiteral("TDataSet"),
        [](QObject* o, const KvScriptClass*, const QString&) {
          return objectValue(self<TfrxDBDataset>(o, "DataSet")->DataSet());
        },
        [](QObject* o, const KvScriptClass*, const QString&, const QVariant& v) {
          QObject* d = v.value<QObject*>();
          auto* ds = qobject_cast<KvDataSet*>(d);
          // Nil is a valid value and passes a null data set on. Only a non-nil object that is not
          // a KvDataSet is refused, and the old data set then stays in place.
          if (d && !ds) throw KvScriptError(QStringLiteral("DataSet: obiekt nie jest zbiorem danych"));
          self<TfrxDBDataset>(o, "DataSet")->SetDataSet(ds);
        });
  }
}

}  // namespace

namespace KvReportScriptMembers {

// This only registers the module; the classes change when the library calls installMembers with an
// engine.
void install() {
  KvScriptLibrary::addModule(KvScriptLibrary::Stage::Owners, QStringLiteral("ReportRun"), &installMembers);
}

}  // namespace KvReportScriptMembers
