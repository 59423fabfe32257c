/*
 * Holds a page's state, copies it from page to page and composes it into a form. Setters that
 * compare first leave an equal value alone, and otherwise store it and report through
 * Changed(ectLight). A copy runs from Assign through AssignPage to the layout group's own Assign,
 * so the page's fields are in place before the inherited ones. Compose depends on its order: views
 * are gathered, their providers requested and linked, the elements built, and the provider actions
 * bound last.
 */
#include "shell/pages/TKvUICustomPage.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvGuid.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/core/model/TKvParam.h"
#include "framework/ui/views/TKvUICustomView.h"
#include "shell/pages/IKvPageFormHost.h"
#include "shell/pages/KvPageValidators.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/widgets/layout/KvLayoutControl.h"

#include <QtCore/QMetaProperty>

namespace {

// Every view of the subtree, depth first in child order (a container after
// its own check, views that are containers included).
void collectViews(TKvUIElement* element, QList<TKvUICustomView*>& out) {
  // The cast gives null for a leaf and for a null pointer alike, so either one ends the recursion
  // here.
  auto* container = qobject_cast<TKvUIContainer*>(element);
  if (!container) return;
  for (int i = 0; i < container->Count(); ++i) {
    TKvUIElement* child = container->GetChild(i);
    if (auto* view = qobject_cast<TKvUICustomView*>(child)) out.append(view);
    collectViews(child, out);
  }
}

// Only whole CR LF pairs are removed: "\r\n\r\n" becomes empty, while a lone "\n" stays and counts
// as content.
QString stripLineBreaks(QString text) { return text.remove(QStringLiteral("\r\n")); }

}  // namespace

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid.
const QString& TKvUICustomPage::DefaultScript() {
  static const QString s = QStringLiteral("begin\r\n\r\nend.");
  return s;
}

TKvUICustomPage::TKvUICustomPage(QObject* owner)
    : TKvUICustomLayoutGroup(owner), script_(DefaultScript()), guid_(QUuid::createUuid()),
      params_(new TKvPageParams(this)) {
  {
    KvElementReadScope quiet(this);  // the new page's own values report nothing
    SetAlignHorz(KvUi::ahClient);
    SetAlignVert(KvUi::avTop);
    SetHidden(true);
    SetShowBorder(false);
    SetUseIndent(false);
  }
}

TKvUICustomPage::~TKvUICustomPage() = default;

void TKvUICustomPage::SetActive(bool v) {
  if (active_ == v) return;
  active_ = v;
  Changed(ectLight);
}

void TKvUICustomPage::SetProduction(bool v) {
  if (production_ == v) return;
  production_ = v;
  Changed(ectLight);
}

void TKvUICustomPage::SetRedirectMouseWheelMessagesToGrid(bool v) {
  if (redirectWheel_ == v) return;
  redirectWheel_ = v;
  Changed(ectLight);
}

void TKvUICustomPage::SetShowPagePopupMenu(bool v) {
  if (showPopup_ == v) return;
  showPopup_ = v;
  Changed(ectLight);
}

void TKvUICustomPage::SetScript(const QString& v) {
  if (script_ == v) return;
  script_ = v;
  Changed(ectLight);
}

void TKvUICustomPage::SetCustomizable(bool v) {
  if (customizable_ == v) return;
  customizable_ = v;
  Changed(ectLight);
}

void TKvUICustomPage::SetDocked(bool v) {
  if (docked_ == v) return;
  docked_ = v;
  Changed(ectLight);
}

QString TKvUICustomPage::GUID() const { return KvGUIDToString(guid_); }

void TKvUICustomPage::SetGUID(const QString& v) {
  // The texts are compared, not the parsed values, so the same GUID in lower case is parsed again
  // and reported as a change. A text that fails to parse throws before guid_ is assigned, and the
  // page keeps its identity.
  if (GUID() == v) return;
  guid_ = KvStringToGUID(v);
  Changed(ectLight);
}

void TKvUICustomPage::SetImagesString(const QString& v) {
  if (stripLineBreaks(v).isEmpty()) return;  // nothing but line breaks: the list stays
  images_.SetText(v);
  Changed(ectLight);
}

void TKvUICustomPage::SetLargeImagesString(const QString& v) {
  // An empty text cannot clear the list through this setter either.
  if (stripLineBreaks(v).isEmpty()) return;
  largeImages_.SetText(v);
  Changed(ectLight);
}

void TKvUICustomPage::SetParams(TKvPageParams* v) {
  // Passing the page's own parameters must stop here, because Clear would empty the source before
  // it is read. The page keeps its params_ object and takes over only the contents of v.
  if (!v || v == params_) return;
  params_->Clear();
  params_->AppendFrom(*v);
}

// The virtual GetCustomPageClass supplies the name looked up in the registry, so a kind can be
// made here only after its class has been registered by name.
TKvUICustomPage* TKvUICustomPage::NewOfSameClass(QObject* owner) const {
  const QMetaObject* mo = GetCustomPageClass();
  QObject* made = KvClassRegistry::Create(QString::fromLatin1(mo->className()));
  auto* page = qobject_cast<TKvUICustomPage*>(made);
  if (!page) {
    // Reached with null or with an object that is no page; deleting null does nothing, and the
    // other is freed before the throw.
    delete made;
    throw EKvException(QStringLiteral("Nie można utworzyć strony klasy ") + QString::fromLatin1(mo->className()));
  }
  // Without an owner the new page has no parent set here, and the caller must take care of its
  // lifetime.
  if (owner) page->setParent(owner);
  return page;
}

void TKvUICustomPage::AssignPage(const TKvUICustomPage& s) {
  SetCustomizable(s.Customizable());
  SetCheckApplyUpdatesOnClose(s.CheckApplyUpdatesOnClose());
  SetCheckPostOnClose(s.CheckPostOnClose());
  SetDocked(s.Docked());
  SetHeight(s.Height());
  // With a source ID of 7, a copy gets -1 and a later save inserts a row; a plain assignment keeps
  // 7 and a later save updates that row.
  if (IsCopying()) {
    // A copy made as a new object is a new page: its own GUID, no row yet.
    SetGUID(KvGUIDToString(QUuid::createUuid()));
    SetID(-1);
  } else {
    SetGUID(s.GUID());
    SetID(s.ID());
  }
  // The lists are copied as objects because SetImagesString ignores empty text; this way a source
  // without images also leaves the target without them.
  images_ = s.images_;
  SetIsTemplate(s.IsTemplate());
  largeImages_ = s.largeImages_;
  SetRedirectMouseWheelMessagesToGrid(s.RedirectMouseWheelMessagesToGrid());
  SetRegisterComponentsInScript(s.RegisterComponentsInScript());
  SetScript(s.Script());
  SetShowPagePopupMenu(s.ShowPagePopupMenu());
  SetWidth(s.Width());
  SetWindowState(s.WindowState());
  params_->AppendFrom(*s.params_);
}

void TKvUICustomPage::Assign(const QObject* source) {
  // GetCustomPageClass names the target's kind, so a source of another kind leaves before anything
  // is changed, the layout group's part included. A class derived from the target's kind is
  // accepted.
  auto* s = qobject_cast<const TKvUICustomPage*>(source);
  // Only a page of the same kind is copied.
  if (!s || !s->metaObject()->inherits(GetCustomPageClass())) return;
  AssignPage(*s);
  TKvUICustomLayoutGroup::Assign(source);
}

TKvUIContainerValidatorClass TKvUICustomPage::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUICustomPageValidator>();
}

// Decides by name whether a value goes into the stored form. The default script is not empty, so
// it is written even when nobody changed it.
bool TKvUICustomPage::IsStored(const QMetaProperty& property) const {
  const QLatin1String name(property.name());
  if (name == QLatin1String("ImagesString")) return images_.HasContent();
  if (name == QLatin1String("LargeImagesString")) return largeImages_.HasContent();
  if (name == QLatin1String("Script")) return !script_.isEmpty();
  return TKvUICustomLayoutGroup::IsStored(property);
}

QObject* TKvUICustomPage::Compose(QObject* owner) {
  auto* host = qobject_cast<IKvPageFormHost*>(owner);
  // An owner that is no page form gets the plain layout group composition, with no providers
  // involved.
  if (!host) return TKvUICustomLayoutGroup::Compose(owner);
  // 1. The form becomes the page's wrapped object.
  SetWrappedObject(owner);
  // 2. A provider for every view's dataset.
  QList<TKvUICustomView*> views;
  collectViews(this, views);
  for (TKvUICustomView* view : views) {
    const QString dataset = view->Dataset();
    // Two views on one dataset ask for its provider twice. All requests come before the linking
    // below, which works on the providers of the whole page.
    if (!dataset.isEmpty()) host->ProviderForDataset(dataset);
  }
  // 3. Details linked to their masters.
  host->InitializeProviderRelationships();
  // 4. The element tree into the form's root group, in one update.
  KvLayoutControl* control = host->GetPageLayoutControl();
  // The control may be missing, so each call on it is guarded; the elements are composed either
  // way.
  if (control) control->beginUpdate();
  try {
    TKvUICustomLayoutGroup::Compose(host->GetPageRootGroup());
  } catch (...) {
    // The failing path closes the update too, so beginUpdate and endUpdate stay paired before the
    // error goes on to the caller.
    if (control) control->endUpdate();
    throw;
  }
  if (control) control->endUpdate();
  // 5. Provider actions get their providers.
  host->BindProviderActions();
  // 6.
  return owner;
}
