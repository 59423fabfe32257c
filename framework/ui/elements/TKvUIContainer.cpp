/*
 * Keeps an ordered list of child elements owned by the container and shows it to the streamer
 * through TKvUIElements, which forwards to it. An addition passes checkChild before insertElement
 * touches a list, so a refusal leaves both trees as they were. insertElement then brings the list,
 * the child's parent_ link and its QObject parent into line. Compose and Assign walk the list from
 * first to last, so children are built and copied in list order.
 */
#include "framework/ui/elements/TKvUIContainer.h"

#include "framework/core/KvExceptions.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <QtCore/QMetaProperty>

#include <algorithm>

// ---- the child list as the streamer sees it ---------------------------------

TKvUIElements::TKvUIElements(TKvUIContainer* container) : QObject(container), container_(container) {}

int TKvUIElements::ObjectCount() const { return container_->Count(); }

QObject* TKvUIElements::ObjectAt(int index) const { return container_->GetItem(index); }

void TKvUIElements::ClearObjects() { container_->Clear(); }

// The unique_ptr keeps the new object until AddElement has accepted it, so a wrong class or a
// refusal frees it on the way out. After that the container owns it and the pointer lets go.
QObject* TKvUIElements::AddStreamedObject(const QString& className) {
  std::unique_ptr<QObject> created(KvClassRegistry::Create(className, nullptr));
  auto* element = qobject_cast<TKvUIElement*>(created.get());
  if (!element) throw EKvException(QStringLiteral("Klasa %1 nie jest elementem GUI").arg(className));
  container_->AddElement(element);
  created.release();
  return element;
}

// ---- the container ----------------------------------------------------------

TKvUIContainer::TKvUIContainer(QObject* owner) : TKvUIElement(owner), elementsList_(new TKvUIElements(this)) {}

TKvUIContainer::~TKvUIContainer() {
  MarkDestroying();
  Clear();
  validators_.clear();
}

void TKvUIContainer::Clear() {
  // Children go last to first; each one's subtree goes with it.
  while (!elements_.empty()) {
    TKvUIElement* child = elements_.back();
    elements_.pop_back();
    // The child is off the list and unlinked before it is deleted, so its destructor never meets a
    // list that still holds it.
    child->parent_ = nullptr;
    delete child;
  }
}

// Runs on first use and not in the constructor, because GetValidatorClass is pure virtual and the
// derived class does not exist yet at that point. The flag is set even when no class is named, so
// the question is asked once.
void TKvUIContainer::ensureOwnValidator() {
  if (ownValidatorMade_) return;
  ownValidatorMade_ = true;
  if (TKvUIContainerValidatorClass cls = GetValidatorClass())
    validators_.insert(validators_.begin(), cls());
}

void TKvUIContainer::RegisterValidator(std::unique_ptr<TKvUIContainerValidator> validator) {
  ensureOwnValidator();
  if (validator) validators_.push_back(std::move(validator));
}

bool TKvUIContainer::Validate(TKvUIElement* item) {
  ensureOwnValidator();
  // With no validator at all the answer is a refusal, not a free pass.
  if (validators_.empty()) return false;
  for (auto& v : validators_)
    if (!v->ValidateItem(this, item)) return false;
  return true;
}

void TKvUIContainer::checkChild(TKvUIElement* item) {
  // The rules are consulted only while designing and not reading, so a page being loaded is not
  // checked against them; the ring test below applies in both cases.
  bool refused = SchemaDesigning() && !IsReading() && !Validate(item);
  // An element cannot hold itself or an element that holds it: the tree
  // would turn into a ring, lost to its page and never freed.
  for (const TKvUIElement* e = this; e && !refused; e = e->Parent())
    if (e == item) refused = true;
  if (refused)
    RaiseKvError(QStringLiteral("System nie może dodać elementu [%s] do [%s]. Sprawdź poprawność tworzonego drzewa "
                                "i/lub czy utworzono conajmniej jeden walidator dla rodzica."),
                 {QString::fromLatin1(item->metaObject()->className()),
                  QString::fromLatin1(metaObject()->className())});
}

void TKvUIContainer::AddElement(TKvUIElement* item) {
  if (!item) return;
  checkChild(item);
  if (SchemaDesigning() && !IsReading()) {
    insertElement(item, -1);
    Changed(ectHard);
    return;
  }
  insertElement(item, -1);
}

// An index of -1, or one past the end, appends. The item leaves its old list before the index is
// settled, since that list may be this one: adding the first of three children again shrinks the
// list to two, and the item goes in at 2, the last place.
void TKvUIContainer::insertElement(TKvUIElement* item, int index) {
  if (item->parent_) item->parent_->detachElement(item);
  // The container is the element's owner from now on, so no other object frees it.
  if (item->parent() != this) item->setParent(this);
  if (index < 0 || index > int(elements_.size())) index = int(elements_.size());
  elements_.insert(elements_.begin() + index, item);
  item->parent_ = this;
}

void TKvUIContainer::detachElement(TKvUIElement* item) {
  auto it = std::find(elements_.begin(), elements_.end(), item);
  if (it != elements_.end()) {
    elements_.erase(it);
    item->parent_ = nullptr;
  }
  Changed(ectHard);
}

void TKvUIContainer::RemoveElement(TKvUIElement* item) {
  auto it = std::find(elements_.begin(), elements_.end(), item);
  if (it != elements_.end()) {
    elements_.erase(it);
    item->parent_ = nullptr;
    delete item;
  }
  Changed(ectHard);
}

void TKvUIContainer::checkIndex(int index) const {
  if (index < 0 || index >= int(elements_.size()))
    throw EKvError(QStringLiteral("Indeks listy poza zakresem (%1)").arg(index));
}

TKvUIElement* TKvUIContainer::GetItem(int index) const {
  checkIndex(index);
  return elements_[size_t(index)];
}

void TKvUIContainer::SetItem(int index, TKvUIElement* value) {
  checkIndex(index);
  TKvUIElement* old = elements_[size_t(index)];
  if (value == old) return;
  if (!value) throw EKvException(QStringLiteral("Brak elementu GUI"));
  checkChild(value);
  if (value->parent_) value->parent_->detachElement(value);
  // The place is looked up again because detaching value may have shifted it. For [a, b, c] and
  // SetItem(2, a), the list becomes [b, c], c is now at 1, a goes in before it, and freeing c
  // leaves [b, a].
  insertElement(value, IndexOf(old));  // in the old child's place; it then leaves
  RemoveElement(old);
}

void TKvUIContainer::forgetChild(TKvUIElement* item) {
  auto it = std::find(elements_.begin(), elements_.end(), item);
  if (it != elements_.end()) elements_.erase(it);
}

int TKvUIContainer::IndexOf(const TKvUIElement* item) const {
  auto it = std::find(elements_.begin(), elements_.end(), item);
  return it == elements_.end() ? -1 : int(it - elements_.begin());
}

// The index is the final position, counted after the item is taken out. Moving a to 2 in [a, b, c]
// passes through [b, c] and ends as [b, c, a].
bool TKvUIContainer::MoveElement(TKvUIElement* item, int index) {
  const int from = IndexOf(item);
  if (from < 0 || index < 0 || index >= int(elements_.size())) return false;
  elements_.erase(elements_.begin() + from);
  elements_.insert(elements_.begin() + index, item);
  return true;
}

void TKvUIContainer::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvUIContainer*>(source)) {
    for (int i = 0; i < src->Count(); ++i) {
      TKvUIElement* from = src->GetItem(i);
      std::unique_ptr<QObject> created(KvClassRegistry::Create(QString::fromLatin1(from->metaObject()->className())));
      auto* copy = qobject_cast<TKvUIElement*>(created.get());
      if (!copy) throw EKvException(QStringLiteral("Klasa %1 nie jest elementem GUI").arg(from->metaObject()->className()));
      // The copy joins the tree before its own values are assigned; until then created owns it, so
      // a refusal frees it.
      AddElement(copy);
      created.release();
      copy->Assign(from);
    }
  }
  TKvUIElement::Assign(source);
}

QObject* TKvUIContainer::Compose(QObject* owner) {
  TKvUIElement::Compose(owner);
  ComposeChildren(owner);
  return nullptr;
}

void TKvUIContainer::ComposeChildren(QObject* owner) {
  const int n = Count();
  // The double bound leaves out children added during composing and also stops early if the list
  // shrinks: from three children down to two, index 2 is not read.
  for (int i = 0; i < n && i < Count(); ++i) GetItem(i)->Compose(owner);
}

bool TKvUIContainer::IsStored(const QMetaProperty& property) const {
  if (qstrcmp(property.name(), "Elements") == 0) return Count() > 0;
  return TKvUIElement::IsStored(property);
}
