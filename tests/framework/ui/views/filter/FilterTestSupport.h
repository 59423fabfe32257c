#pragma once
// Fixtures of the filter-view tests: a page form whose providers come from
// the provider factory and are rebuilt on request, an object work list root
// (IKvOWL) over the saved queries, and acting on a modal dialog once it
// shows.

#include "support/KvQStringPrinter.h"
#include "KvFixturePageForm.h"
#include "KvPgTableFixture.h"
#include "framework/core/KvIntf.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/ui/elements/IKvUIPageRoot.h"
#include "framework/ui/elements/TKvUIContainer.h"
#include "framework/ui/views/filter/KvSavedQueries.h"
#include "framework/ui/views/filter/TKvOWLStatement.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>

// One provider per data source (any case), as the page forms keep them,
// rebuilt on request.
class KvFilterTestPageForm : public KvFixturePageForm {
  Q_OBJECT
 public:
  explicit KvFilterTestPageForm(const QString& name = QStringLiteral("StronaTowary"))
      : KvFixturePageForm(name, {900, 700}) {}
  QObject* GetProviderByDatasetName(const QString& name, const QString& statement, bool activate) override {
    for (TKvCustomProvider* p : providers)
      if (p && p->DataSetName().compare(name, Qt::CaseInsensitive) == 0) {
        if (activate && !p->IsActive()) p->Open();
        return p;
      }
    if (!withProviders) return nullptr;
    TKvCustomProvider* p = ProviderFactory()->CreateProvider(name, statement, objectName(), nullptr, activate);
    providers << p;
    return p;
  }
  void RebuildProviders() override {
    ++rebuilds;
    for (TKvCustomProvider* p : providers)
      if (p) p->Rebuild();
  }
  QList<QPointer<TKvCustomProvider>> providers;
  bool withProviders = true;
  int rebuilds = 0;
};

// An object work list's definition, as far as the filter view needs one.
class TKvFilterTestOwl : public TKvUIContainer, public IKvUIPageRoot, public IKvOWL {
  Q_OBJECT
  Q_INTERFACES(IKvUIPageRoot)
 public:
  explicit TKvFilterTestOwl(QObject* owner = nullptr) : TKvUIContainer(owner) { SetName(QStringLiteral("OwlTowary")); }
  TKvUIContainerValidatorClass GetValidatorClass() const override {
    return KvValidatorClassOf<TKvUIContainerValidator>();
  }
  QString GetPageGUID() const override { return {}; }
  void SetPageGUID(const QString&) override {}
  bool GetPageModified() const override { return false; }
  void SetPageModified(bool) override {}
  QList<TKvOWLStatement*> GetStatements() override {
    QList<TKvOWLStatement*> out;
    for (auto& e : entries) out << e.get();
    return out;
  }
  // Statements first (not custom), then the saved queries.
  void LoadQueries() override {
    ++loads;
    entries.clear();
    for (const QString& s : statements) {
      auto e = std::make_unique<TKvOWLStatement>();
      e->Description = s;
      e->QueryName = s;
      e->PageName = Name();
      entries.push_back(std::move(e));
    }
    for (const KvSavedQuery& q : KvSavedQueries::load(Name())) {
      auto e = std::make_unique<TKvOWLStatement>();
      e->Name = q.name;
      e->Description = q.name + QStringLiteral(" <") + q.queryName + QLatin1Char('>');
      e->Custom = true;
      e->Default = q.isDefault;
      e->FilterText = q.filterText;
      e->Filter = q.filter;
      e->QueryName = q.queryName;
      e->PageName = Name();
      entries.push_back(std::move(e));
    }
    for (size_t i = 0; i < entries.size(); ++i) entries[i]->ID = static_cast<int>(i);
  }
  QStringList statements{QStringLiteral("Wszystkie")};
  std::vector<std::unique_ptr<TKvOWLStatement>> entries;
  int loads = 0;
};

// Runs `act` on the first visible top-level window of class T once it shows
// (polled; gives up after two seconds).
template <class T>
void kvWhenShown(std::function<void(T*)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
        timer->stop();
        timer->deleteLater();
        act(t);
        return;
      }
    if (++*tries > 200) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}
