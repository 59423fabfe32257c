/*
 * Assembles a template from its four containers (data sets, queries, pages and variables) and
 * offers helpers that add an entry and name it in one step. The constructor creates the containers
 * and also triggers class registration, so making the first template is enough to have the classes
 * registered. Name searches ignore case throughout.
 */
#include "platform/report/template/TKvReportTemplate.h"

#include "platform/base/meta/KvClassRegistry.h"
#include "platform/report/template/TKvReportObjects.h"

// The declared field defaults are an empty format and version 0; the constructor replaces them
// with the marker and version 1, so a new template already differs from those defaults.
TKvReportTemplate::TKvReportTemplate(QObject* owner)
    : TPersistent(owner),
      m_Format(FormatMarker()),
      m_FormatVersion(CurrentVersion),
      dataSets_(new TCollection(this, &TKvTemplateDataSet::staticMetaObject,
                                TCollection::FactoryOf<TKvTemplateDataSet>())),
      queries_(new TCollection(this, &TKvTemplateQuery::staticMetaObject, TCollection::FactoryOf<TKvTemplateQuery>())),
      pages_(new TKvReportObjectList(this, "TKvReportPageBase")),
      variables_(new TKvReportVariables(this)) {
  KvRegisterReportTemplateClasses();
}

TKvReportTemplate::~TKvReportTemplate() = default;

TKvTemplateDataSet* TKvReportTemplate::AddDataSet(const QString& name, const QString& userName) {
  // The cast holds because the collection was built with a factory for exactly this class.
  auto* d = static_cast<TKvTemplateDataSet*>(dataSets_->Add());
  d->SetName(name);
  d->SetUserName(userName);
  return d;
}

TKvTemplateQuery* TKvReportTemplate::AddQuery(const QString& name, const QString& sql) {
  auto* q = static_cast<TKvTemplateQuery*>(queries_->Add());
  q->SetName(name);
  // A query starts with its user name equal to its name, so both lookups in FindDataSet match the
  // same text until one is changed.
  q->SetUserName(name);
  q->SetSQL(sql);
  return q;
}

TKvTemplateDataSet* TKvReportTemplate::FindDataSet(const QString& name) const {
  // Data sets are searched before queries, so a data set wins when a query answers to the same
  // name. Treating queries as data sets relies on the query class deriving from the data set
  // class.
  for (TCollection* c : {dataSets_, queries_})
    for (TCollectionItem* i : c->ItemList()) {
      auto* d = static_cast<TKvTemplateDataSet*>(i);
      if (d->Name().compare(name, Qt::CaseInsensitive) == 0 || d->UserName().compare(name, Qt::CaseInsensitive) == 0)
        return d;
    }
  return nullptr;
}

TKvReportPage* TKvReportTemplate::AddPage(const QString& name) {
  auto* p = pages_->Add<TKvReportPage>();
  // The unique name is worked out while the new page is already in the list but has not been given
  // its name yet.
  p->SetName(name.isEmpty() ? UniquePageName() : name);
  return p;
}

QString TKvReportTemplate::UniquePageName() const {
  // Takes the lowest free number: with Page1 and Page3 present the result is Page2. Since case is
  // ignored, "page1" also blocks Page1.
  for (int n = 1;; ++n) {
    const QString candidate = QStringLiteral("Page%1").arg(n);
    bool used = false;
    for (QObject* o : pages_->Items())
      used = used || static_cast<TKvReportComponent*>(o)->Name().compare(candidate, Qt::CaseInsensitive) == 0;
    if (!used) return candidate;
  }
}

TKvReportTemplate* TKvReportTemplate::CreateNew(QObject* owner) {
  auto* t = new TKvReportTemplate(owner);
  TKvReportPage* p = t->AddPage(QString());
  // Only the orientation changes; the stored paper stays 210 by 297, so PageWidth returns 297.
  p->SetOrientation(KvReportEnums::poLandscape);
  return t;
}

void KvRegisterReportTemplateClasses() {
  // The static initialiser runs once per process, even when several threads arrive together, and
  // later calls do nothing.
  static const bool done = [] {
    KvClassRegistry::Register<TKvReportTemplate>();
    KvClassRegistry::Register<TKvReportPage>();
    KvClassRegistry::Register<TKvDialogPage>();
    KvClassRegistry::Register<TKvDialogControl>();
    KvClassRegistry::Register<TKvReportTitle>();
    KvClassRegistry::Register<TKvPageHeader>();
    KvClassRegistry::Register<TKvPageFooter>();
    KvClassRegistry::Register<TKvReportSummary>();
    KvClassRegistry::Register<TKvDataHeader>();
    KvClassRegistry::Register<TKvDataFooter>();
    KvClassRegistry::Register<TKvGroupHeader>();
    KvClassRegistry::Register<TKvGroupFooter>();
    KvClassRegistry::Register<TKvMasterData>();
    KvClassRegistry::Register<TKvDetailData>();
    KvClassRegistry::Register<TKvReportText>();
    KvClassRegistry::Register<TKvReportLine>();
    KvClassRegistry::Register<TKvReportRect>();
    KvClassRegistry::Register<TKvReportPicture>();
    KvClassRegistry::Register<TKvTemplateDataSet>();
    KvClassRegistry::Register<TKvTemplateQuery>();
    KvClassRegistry::Register<TKvQueryParam>();
    KvClassRegistry::Register<TKvReportVariable>();
    return true;
  }();
  (void)done;
}
