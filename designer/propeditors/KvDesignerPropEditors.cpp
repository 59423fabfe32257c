/*
 * Supplies the designer's inspector with lists of existing names and with the page-link chooser.
 * GetValues of a name editor passes the caller's list to ReadNames, which appends to it directly
 * from the schema, the application, the style manager, a server query or a constant list. The
 * chooser works on link classes instead: SetValue turns the text into a meta-object and gives it
 * to the setter it was constructed with. KvRegisterDesignerPropertyEditors ties both kinds to
 * property types and owners, and is where each chooser receives its setter.
 */
#include "designer/propeditors/KvDesignerPropEditors.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/persistence/KvDefinitionTables.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/elements/TKvUICustomButton.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/views/TKvCustomViewField.h"
#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/widgets/propertygrid/KvCollectionEditor.h"
#include "platform/widgets/propertygrid/KvPropertyEditorRegistry.h"
#include "shell/pages/TKvUIApp.h"

#include <mutex>

// --- name lists ----------------------------------------------------------------------

KvPropertyAttributes KvNameListProperty::GetAttributes() const {
  return paValueList | paSortList | paRevertable | paFreeText | paMultiSelect;
}

// ReadNames appends straight to the caller's list, so names added before an exception stay in it.
// Editors that leave WarnOnError false let the exception through to the caller; the dataset and
// page editors turn it into a warning.
void KvNameListProperty::GetValues(QStringList& values) const {
  if (!WarnOnError()) {
    ReadNames(values);
    return;
  }
  try {
    ReadNames(values);
  } catch (const std::exception& e) {
    // The names read before the error are offered.
    KvUiService::instance().messageDialog(kvErrorText(e), mtWarning, kvButtons({mbOK}), mbOK);
  }
}

void KvDatasetNameProperty::ReadNames(QStringList& names) const { GetAllDatasetsNamesFromDatabase(names); }

// Only the first inspected lookup decides the list. The fields come from the dataset its
// LookupSource names, so a lookup without a source, or with one the schema does not know, offers
// nothing.
void KvLookupResultFieldProperty::ReadNames(QStringList& names) const {
  auto* lookup = qobject_cast<TKvLookup*>(GetComponent(0));
  if (!lookup || lookup->LookupSource().isEmpty()) return;
  TKvDataSet* dataset = SchemaInstance()->GetDatasetByName(lookup->LookupSource());
  if (!dataset) return;
  for (int i = 0; i < dataset->Fields()->Count(); ++i) names << dataset->Fields()->Items(i)->Name();
}

void KvGeneratorNameProperty::ReadNames(QStringList& names) const {
  // Sequences of the user's own and other schemas, never the system's, named
  // as the server quotes them.
  const auto& ctx = KvPersistenceContext::Current();
  // The query asks PostgreSQL's catalog for relations of kind S, the sequences. quote_ident adds
  // quotes only where a name needs them: Orders_Seq in public is offered as public."Orders_Seq",
  // while orders_seq stays public.orders_seq. The pattern '^pg_' drops each schema whose name
  // starts that way, such as pg_catalog and pg_toast.
  KvCommand cmd(&ctx.Connection(),
                QStringLiteral("SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname) AS nazwa "
                               "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE c.relkind = 'S' AND n.nspname <> 'information_schema' "
                               "AND n.nspname !~ '^pg_' ORDER BY 1"));
  cmd.setExecMode(amBlocking);
  const KvResult r = cmd.open();
  for (int i = 0; i < r.rowCount(); ++i) names << r.value(i, 0).toString();
}

void KvConnectionDefNameProperty::ReadNames(QStringList& names) const {
  names << KvConnectionManager::instance().definitions().names();
}

// Walks from the link through its collection to the group, whose BusinessObjectGUID names the
// dataset. A break anywhere on that path leaves the list empty: a missing parent, an absent or
// empty property, or a dataset the schema does not return.
void KvStatementNameProperty::ReadNames(QStringList& names) const {
  QObject* link = GetComponent(0);
  if (!link || !link->inherits("TKvUIWorkCenterViewLink")) return;
  // The link's group is the owner of the link's collection.
  QObject* collection = link->parent();
  QObject* group = collection ? collection->parent() : nullptr;
  const QString guid = group ? group->property("BusinessObjectGUID").toString() : QString();
  if (guid.isEmpty()) return;
  TKvDataSet* dataset = SchemaInstance()->GetDatasetByGUID(guid);
  if (!dataset) return;
  for (int i = 0; i < dataset->Statements()->Count(); ++i) {
    TKvStatement* s = dataset->Statements()->Items(i);
    // Statements of other command types are left out, so only those that select rows can be picked
    // here.
    if (s->CommandType() == KvUpd::arSelect) names << s->Name();
  }
}

// Reads the pages the application object holds at this moment and runs no query of its own, unlike
// the page-name list, which asks for the names from the database.
void KvObjectWorkListNameProperty::ReadNames(QStringList& names) const {
  TKvUIApp* app = UIApp();
  for (int i = 0; i < app->GetCount(); ++i)
    if (TKvUIElement* page = app->GetItem(i); page->inherits("TKvUIObjectWorkList")) names << page->Name();
}

void KvPageNameProperty::ReadNames(QStringList& names) const { UIApp()->GetAllPagesNamesFromDatabase(names); }

// The pages are loaded before the base class steps on. A load error is caught here, so the base
// Edit runs in either case.
void KvPageNameProperty::Edit(QWidget* parent) {
  try {
    UIApp()->GetAllPagesFromDatabase();
  } catch (const std::exception& e) {
    // A page that does not read is no reason not to step to the next name.
    KvUiService::instance().messageDialog(kvErrorText(e), mtWarning, kvButtons({mbOK}), mbOK);
  }
  KvNameListProperty::Edit(parent);
}

void KvVariableNameProperty::ReadNames(QStringList& names) const {
  TKvVariables* v = SchemaInstance()->Variables();
  if (!v) return;
  for (int i = 0; i < v->Count(); ++i) names << v->Items(i)->Name();
}

// Offers nothing when there is no style manager or it has no style collection.
void KvStyleNameProperty::ReadNames(QStringList& names) const {
  TKvStyleManager* m = StyleManager();
  if (!m || !m->Styles()) return;
  for (int i = 0; i < m->Styles()->Count(); ++i) names << m->Styles()->Items(i)->Name();
}

// A constant list that needs neither schema nor connection. Its order here does not matter for
// display, because the inherited attributes ask for sorting.
void KvGaugeScaleStyleNameProperty::ReadNames(QStringList& names) const {
  names << QStringLiteral("AfricaSunset") << QStringLiteral("Classic") << QStringLiteral("CleanWhite")
        << QStringLiteral("Clever") << QStringLiteral("Cosmic") << QStringLiteral("DarkNight")
        << QStringLiteral("DeepFire") << QStringLiteral("Disco") << QStringLiteral("Eco") << QStringLiteral("Future")
        << QStringLiteral("IceColdZone") << QStringLiteral("iStyle") << QStringLiteral("Mechanical")
        << QStringLiteral("Military") << QStringLiteral("Red") << QStringLiteral("Retro")
        << QStringLiteral("SilverBlur") << QStringLiteral("ShiningDark") << QStringLiteral("Smart")
        << QStringLiteral("SportCar") << QStringLiteral("YellowSubmarine") << QStringLiteral("White");
}

// --- page-link chooser ------------------------------------------------------------------

KvPropertyAttributes KvPageLinkClassProperty::GetAttributes() const {
  // Unlike the name lists this has no paFreeText, since the text has to resolve to a link class,
  // and it adds paSubProperties so that the link's own properties can unfold.
  return paValueList | paSortList | paSubProperties | paRevertable | paMultiSelect;
}

bool KvPageLinkClassProperty::AllHaveLinks() const {
  // With no properties the loop would find nothing missing and return true, and GetValue would
  // then read element 0 of nothing.
  if (PropCount() == 0) return false;
  for (int i = 0; i < PropCount(); ++i)
    if (!GetVariant(i).value<QObject*>()) return false;
  return true;
}

// Liveness is tested before the links are read. The name shown is that of the first object's link,
// found by comparing meta-object pointers, so a link of a class derived from a registered one does
// not match the base entry and gives an empty value.
QString KvPageLinkClassProperty::GetValue() const {
  if (!AllComponentsAlive() || !AllHaveLinks()) return {};
  QObject* link = GetVariant(0).value<QObject*>();
  for (const KvPageLinkClass& c : PageLinkClasses().Classes())
    if (c.metaObject == link->metaObject()) return c.displayName;
  return {};
}

void KvPageLinkClassProperty::GetValues(QStringList& values) const { values << PageLinkClasses().DisplayNames(); }

// The trimmed text is tried as a class name first and as a display name second. If neither
// matches, cls stays null and is still passed on, which is how a link gets removed. Objects that
// GetComponent returns as null are skipped.
void KvPageLinkClassProperty::SetValue(const QString& value) {
  const KvPageLinkClassRegistry& r = PageLinkClasses();
  const QMetaObject* cls = r.FindClass(value.trimmed());
  if (!cls) cls = r.FindByDisplayName(value.trimmed());
  for (int i = 0; i < PropCount(); ++i)
    if (QObject* o = GetComponent(i)) setter_(o, cls);
}

// --- registration --------------------------------------------------------------------

namespace {

template <class T>
void reg(const char* type, const char* owner, const char* property) {
  KvPropertyEditorRegistry::Register(QLatin1String(type), QLatin1String(owner), QLatin1String(property), KvEditorOf<T>());
}

// Registers a null factory for a string property. It is used for the properties that hold a link's
// class name, each paired below with a chooser on the link itself.
void hide(const char* owner, const char* property) {
  KvPropertyEditorRegistry::Register(QStringLiteral("string"), QLatin1String(owner), QLatin1String(property), nullptr);
}

// The setter is captured by value because the factory outlives this call; each editor it creates
// gets its own copy.
void chooser(const char* owner, const char* property, KvPageLinkClassProperty::Setter setter) {
  KvPropertyEditorRegistry::Register(QStringLiteral("TKvCustomPageLink"), QLatin1String(owner),
                                     QLatin1String(property), [setter] {
                                       return std::make_unique<KvPageLinkClassProperty>(setter);
                                     });
}

// Owners whose class is not built yet keep their link class in a string
// property; writing it makes the owner follow.
KvPageLinkClassProperty::Setter byClassName(const char* property) {
  // The lambda keeps the bare character pointer, not a copy of the text, so property must live as
  // long as the registration. String literals, as passed below, do. A null class is written as an
  // empty string.
  return [property](QObject* owner, const QMetaObject* cls) {
    owner->setProperty(property, cls ? QString::fromLatin1(cls->className()) : QString());
  };
}

}  // namespace

void KvRegisterDesignerPropertyEditors() {
  static std::once_flag once;
  // Later calls do nothing. Should a registration throw, call_once leaves the flag unset and the
  // next call runs the whole block again.
  std::call_once(once, [] {
    KvRegisterCollectionPropertyEditor();
    reg<KvDatasetNameProperty>("TDatasetName", "", "");
    reg<KvLookupResultFieldProperty>("TFieldName", "TKvLookup", "LookupResultField");
    reg<KvGeneratorNameProperty>("TGeneratorName", "", "");
    reg<KvConnectionDefNameProperty>("TConnectionDefName", "", "");
    reg<KvStatementNameProperty>("TStatementName", "", "");
    reg<KvObjectWorkListNameProperty>("TKvObjectWorkListName", "", "");
    reg<KvPageNameProperty>("TPageName", "", "");
    // Gauge styles are plain strings with no type name of their own, so this entry is narrowed by
    // owner instead; registering it for "string" alone would not tell them from other text.
    reg<KvGaugeScaleStyleNameProperty>("string", "TKvUIGaugeCustomScale", "");
    reg<KvVariableNameProperty>("TVariableName", "", "");
    reg<KvStyleNameProperty>("TStyleName", "", "");

    hide("TKvUIGridViewOptionsBehavior", "DblClickLinkClassName");
    // The registry hands over a plain QObject, so the setter casts it first; an object of another
    // class is left alone.
    chooser("TKvUIGridViewOptionsBehavior", "DblClickPageLink", [](QObject* o, const QMetaObject* cls) {
      if (auto* b = qobject_cast<TKvUIGridViewOptionsBehavior*>(o)) b->SetDblClickPageLinkClass(cls);
    });
    hide("TKvCustomViewField", "LinkClassName");
    chooser("TKvCustomViewField", "PageLink", [](QObject* o, const QMetaObject* cls) {
      if (auto* f = qobject_cast<TKvCustomViewField*>(o)) f->SetPageLinkClass(cls);
    });
    hide("TKvExtRLookupComboBoxProperties", "LinkClassName");
    // The name given to byClassName must be the string property hidden just above, since writing
    // that property is what changes the link.
    chooser("TKvExtRLookupComboBoxProperties", "PageLink", byClassName("LinkClassName"));
    hide("TKvUICustomButton", "LinkClassName");
    chooser("TKvUICustomButton", "PageLink", [](QObject* o, const QMetaObject* cls) {
      if (auto* b = qobject_cast<TKvUICustomButton*>(o)) b->SetPageLinkClass(cls);
    });
    hide("TKvUITreeListOptionsBehavior", "DblClickLinkClassName");
    chooser("TKvUITreeListOptionsBehavior", "DblClickPageLink", byClassName("DblClickLinkClassName"));
  });
}
