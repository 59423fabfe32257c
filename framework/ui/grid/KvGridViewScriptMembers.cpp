/*
 * Makes four procedures of the table grid view callable from scripts. registerModule hands install
 * to the script library, and install adds each procedure through method, whose wrapper checks the
 * target object with gridView before it runs the body.
 */
#include "framework/ui/grid/KvGridViewScriptMembers.h"

#include "framework/ui/grid/TKvUIGridView.h"
#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"
#include "scripting/KvScriptLibrary.h"

namespace {

TKvUIGridView* gridView(QObject* o, const QString& member) {
  if (!o) throw KvScriptError(QStringLiteral("%1: obiekt jest pusty (nil)").arg(member));
  // The cast also accepts classes derived from TKvUIGridView. Nil and other classes end in a
  // script error that names the member called.
  if (auto* v = qobject_cast<TKvUIGridView*>(o)) return v;
  throw KvScriptError(QStringLiteral("%1: obiekt klasy %2 nie obsługuje tej metody")
                          .arg(member, QString::fromLatin1(o->metaObject()->className())));
}

// body is a plain function pointer, so the lambdas passed in must not capture anything. The
// wrapper returns an empty value because the members are procedures.
void method(KvScriptClass* c, const char* syntax, void (*body)(TKvUIGridView*, KvScriptCallArgs&)) {
  c->addMethod(QLatin1String(syntax),
               [body](QObject* o, const KvScriptClass*, const QString& n, KvScriptCallArgs& a) -> QVariant {
                 body(gridView(o, n), a);
                 return {};
               });
}

}  // namespace

namespace KvGridViewScriptMembers {

void install(KvScriptEngine& e) {
  KvScriptClass* c = e.extendClass(QStringLiteral("TKvUIGridView"));
  if (!c) return;
  method(c, "procedure MassChange", [](TKvUIGridView* v, KvScriptCallArgs&) { v->MassChange(); });
  method(c, "procedure GetSelectedKeyValues(var AArray : Variant)", [](TKvUIGridView* v, KvScriptCallArgs& a) {
    // A var parameter: the view works on a local copy, which has to be written back for the script
    // to see the result.
    QVariant array = a.value(0);
    v->GetSelectedKeyValues(array);
    a.setValue(0, array);
  });
  method(c, "procedure BeginLocate", [](TKvUIGridView* v, KvScriptCallArgs&) { v->BeginLocate(); });
  method(c, "procedure EndLocate", [](TKvUIGridView* v, KvScriptCallArgs&) { v->EndLocate(); });
}

void registerModule() {
  KvScriptLibrary::addModule(KvScriptLibrary::Stage::Owners, QStringLiteral("Members.GridView"), &install);
}

}  // namespace KvGridViewScriptMembers
