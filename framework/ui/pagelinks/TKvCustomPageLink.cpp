/*
 * Carries a jump from a source row to another page. Both ways of opening first record the source
 * and then enter runOpening, because preparing the commands reads the row of the recorded data
 * set. The page itself comes from the registered opener, and the commands run on the form it
 * returns. Setters and Assign report through LinkChanged, which does nothing here and is there for
 * subclasses to override.
 */
#include "framework/ui/pagelinks/TKvCustomPageLink.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "framework/ui/pagelinks/TKvPageLinkCommand.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"

#include <QtWidgets/QWidget>

namespace {

// Unlocks the source form on every way out of the opening.
class UnlockGuard {
 public:
  explicit UnlockGuard(QWidget* form) : form_(form) {}
  ~UnlockGuard() {
    if (auto* f = qobject_cast<IKvPageLinkSourceForm*>(form_.data())) f->Unlock();
  }

 private:
  // Turns null if the form is destroyed during the opening; the destructor's cast then yields null
  // and nothing is unlocked.
  QPointer<QWidget> form_;
};

}  // namespace

TKvCustomPageLink::TKvCustomPageLink(QObject* parent)
    : TPersistent(parent), commandList_(new TKvPageLinkCommandList(this)) {}

TKvCustomPageLink::~TKvCustomPageLink() = default;

void TKvCustomPageLink::SetDescription(const QString& value) {
  description_ = value;
  LinkChanged();
}

void TKvCustomPageLink::SetLockSourceForm(bool value) {
  lockSourceForm_ = value;
  LinkChanged();
}

void TKvCustomPageLink::SetOpenInNewPage(bool value) {
  openInNewPage_ = value;
  LinkChanged();
}

void TKvCustomPageLink::SetPage(const QString& value) {
  storedPage_ = value;
  LinkChanged();
}

QWidget* TKvCustomPageLink::SourceForm() const { return sourceForm_.data(); }
void TKvCustomPageLink::SetSourceForm(QWidget* form) { sourceForm_ = form; }
KvDataSet* TKvCustomPageLink::SourceDataSet() const { return sourceDataSet_.data(); }

QString TKvCustomPageLink::GetPage() const { return storedPage_; }
QString TKvCustomPageLink::GetKeyFieldNames() const { return QString(); }
QString TKvCustomPageLink::GetSourceKeyFieldNames() const { return QString(); }
void TKvCustomPageLink::LinkChanged() {}

void TKvCustomPageLink::ExecuteCommands(QWidget* form) {
  for (int i = 0; i < commandList_->Count(); ++i) commandList_->Items(i)->Execute(form);
}

// Goes through the virtual ExecuteCommands, so a subclass decides whether its commands run:
// TKvModalPageLink skips them once IsAfterPageCreate is true.
void TKvCustomPageLink::ExecuteCommandLinks(QWidget* form) { ExecuteCommands(form); }

void TKvCustomPageLink::PrepareCommands() {
  for (int i = 0; i < commandList_->Count(); ++i) commandList_->Items(i)->Prepare();
}

QWidget* TKvCustomPageLink::DoOpenPage() {
  IKvPageOpener* opener = KvPageOpener::Instance();
  // Thrown inside runOpening's try block, so the user sees it as a message and the source form is
  // unlocked first.
  if (!opener) throw EKvException(QStringLiteral("Nie można otworzyć strony [%1]: brak obsługi otwierania stron").arg(GetPage()));
  return opener->OpenPage(this);
}

void TKvCustomPageLink::OpenPage(QObject* sourceProvider, QWidget* sourceForm) {
  sourceProvider_ = sourceProvider;
  auto* provider = qobject_cast<IKvLinkSourceProvider*>(sourceProvider);
  // A source that does not implement IKvLinkSourceProvider leaves the data set null; Locate and
  // Param commands then read nothing in Prepare.
  sourceDataSet_ = provider ? provider->LinkDataSet() : nullptr;
  if (sourceForm) SetSourceForm(sourceForm);
  runOpening();
}

void TKvCustomPageLink::OpenPageForDataSet(KvDataSet* sourceDataSet, QWidget* sourceForm) {
  // Clears the provider of an earlier opening, so the refresh commands find none and do nothing
  // for a bare data set.
  sourceProvider_ = nullptr;
  sourceDataSet_ = sourceDataSet;
  if (sourceForm) SetSourceForm(sourceForm);
  runOpening();
}

// Prepare, lock, open, run the commands; unlock in every case. An error is
// shown after the clean-up (no dialog runs inside a catch block) and the
// source's pending change stays as the user left it. A silent abort ends the
// opening without a box; anything that is no exception passes on.
void TKvCustomPageLink::runOpening() {
  QPointer<QWidget> form = SourceForm();
  std::exception_ptr error;
  {
    // The guard lives in this inner block so that the form is unlocked before the message box
    // below appears.
    UnlockGuard unlock(form);
    try {
      PrepareCommands();
      if (lockSourceForm_ && form)
        if (auto* f = qobject_cast<IKvPageLinkSourceForm*>(form.data())) f->Lock();
      // The link can be opened again, so the flag left by the last opening is reset; it stays
      // false if DoOpenPage throws.
      isAfterPageCreate_ = false;
      QPointer<QWidget> opened = DoOpenPage();
      isAfterPageCreate_ = true;
      // The form may be null here; a Locate command then does nothing, while the refresh commands
      // ignore the form.
      ExecuteCommandLinks(opened.data());
    } catch (const EKvAbort&) {
    } catch (const std::exception&) {
      error = std::current_exception();
    }
  }
  if (error)
    KvUiService::instance().messageDialog(kvErrorMessage(error), mtError, kvButtons({mbOK}), mbOK);
}

void TKvCustomPageLink::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvCustomPageLink*>(source);
  if (!src) return TPersistent::Assign(source);
  commandList_->Assign(src->commandList_);
  description_ = src->description_;
  openInNewPage_ = src->openInNewPage_;
  lockSourceForm_ = src->lockSourceForm_;
  // Takes the page from the virtual GetPage, not from storedPage_, so copying a link that computes
  // its page stores the page it names at this moment.
  storedPage_ = src->GetPage();
  LinkChanged();
}

std::unique_ptr<TKvCustomPageLink> TKvCustomPageLink::Clone() const {
  // Creates the object by its runtime class, which works only if that class has a Q_INVOKABLE
  // constructor taking a QObject*. Otherwise the result is null and the copy fails with an
  // exception.
  QObject* made = metaObject()->newInstance(Q_ARG(QObject*, nullptr));
  std::unique_ptr<TKvCustomPageLink> copy(qobject_cast<TKvCustomPageLink*>(made));
  if (!copy) {
    delete made;
    throw EKvException(QStringLiteral("Nie można skopiować połączenia ze stroną %1")
                           .arg(QString::fromLatin1(metaObject()->className())));
  }
  copy->Assign(this);
  // Assign leaves the source form out, so it is carried over here. The provider and data set are
  // not copied; the next opening sets them.
  copy->SetSourceForm(SourceForm());
  return copy;
}
