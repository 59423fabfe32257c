/*
 * Keeps the ordered children of a menu node and applies the rules on which kinds of node may sit
 * under which. Streamed and copied children both go through Add, so the rules are checked for them
 * too. The node list object stores no children and forwards to its composite. Entries are weak
 * pointers: a child deleted elsewhere leaves an empty slot that still counts, and loops over the
 * list must test for it.
 */
#include "framework/ui/menu/TKvGUIMenuComposite.h"

#include "framework/core/KvExceptions.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <memory>

TKvGUIMenuNodeList::TKvGUIMenuNodeList(TKvGUIMenuComposite* composite) : QObject(composite), composite_(composite) {}

int TKvGUIMenuNodeList::ObjectCount() const { return composite_->GetCount(); }

QObject* TKvGUIMenuNodeList::ObjectAt(int index) const { return composite_->GetChild(index); }

void TKvGUIMenuNodeList::ClearObjects() { composite_->Clear(); }

QObject* TKvGUIMenuNodeList::AddStreamedObject(const QString& className) {
  // The smart pointer frees the new object if it is not a menu node or if Add raises.
  std::unique_ptr<QObject> created(KvClassRegistry::Create(className, composite_));
  auto* node = qobject_cast<TKvGUIMenuCompositeBase*>(created.get());
  if (!node) throw EKvException(QStringLiteral("Klasa %1 nie jest elementem menu").arg(className));
  composite_->Add(node);  // the structure rules raise here
  // From here the node lives on as a listed child, so the smart pointer must let go of it.
  created.release();
  return node;
}

TKvGUIMenuComposite::TKvGUIMenuComposite(QObject* owner)
    : TKvGUIMenuCompositeBase(owner), list_(new TKvGUIMenuNodeList(this)) {}

TKvGUIMenuComposite::~TKvGUIMenuComposite() {
  // Runs before QObject deletes its own children, which fixes the order as last to first. Unlike
  // Clear, it also frees listed children that have another owner. A slot already emptied gives a
  // delete of null, which does nothing.
  for (qsizetype i = children_.size() - 1; i >= 0; --i) delete children_[i].data();
  children_.clear();
}

namespace {
QString structureError(const QString& detail) {
  return QStringLiteral("nieprawidłowa struktura menu [ %1 ]").arg(detail);
}
}  // namespace

// Tells whether this node may take the given one. With raise set the node must not be null, since
// its caption goes into the message.
bool TKvGUIMenuComposite::CanAddChildNode(TKvGUIMenuCompositeBase* node, bool raise) {
  if (qobject_cast<IKvGUIMenuModule*>(this) && !qobject_cast<IKvGUIMenuToolbar*>(node)) {
    if (raise)
      throw EKvException(structureError(QStringLiteral("moduł(") + Caption() + QStringLiteral(") -> *toolbar(") +
                                        node->Caption() + QStringLiteral(")")));
    return false;
  }
  // This limit holds only for a toolbar whose parent is a module; a toolbar elsewhere takes any
  // kind of node.
  if (qobject_cast<IKvGUIMenuToolbar*>(this) && qobject_cast<IKvGUIMenuModule*>(parent()) &&
      !qobject_cast<IKvGUIMenuPage*>(node) && !qobject_cast<IKvGUIMenuSubItem*>(node) &&
      !qobject_cast<IKvGUIMenuReport*>(node)) {
    if (raise)
      throw EKvException(structureError(QStringLiteral("modul.toolbar(") + Caption() + QStringLiteral(") -> (*panel(") +
                                        node->Caption() + QStringLiteral(") or * subitem or *variable)")));
    return false;
  }
  return true;
}

TKvGUIMenuCompositeBase* TKvGUIMenuComposite::Add(TKvGUIMenuCompositeBase* node) {
  // A node that breaks the rules raises here because raise is true; a null node just gives
  // nullptr.
  if (!node || !CanAddChildNode(node, true)) return nullptr;
  children_.append(node);
  return node;
}

// Takes out every listing of the node without deleting it.
void TKvGUIMenuComposite::Remove(TKvGUIMenuCompositeBase* node) { children_.removeAll(node); }

TKvGUIMenuCompositeBase* TKvGUIMenuComposite::GetChild(int index) const {
  return index >= 0 && index < children_.size() ? children_[index].data() : nullptr;
}

TKvGUIMenuCompositeBase* TKvGUIMenuComposite::FindByItemGUID(const QString& guid) {
  // The node itself is tested before its children. Since the test reads GUID(), a search also
  // creates GUIDs for the nodes it visits that have none.
  if (TKvGUIMenuCompositeBase* self = TKvGUIMenuCompositeBase::FindByItemGUID(guid)) return self;
  for (const auto& child : children_)
    if (child)
      if (TKvGUIMenuCompositeBase* hit = child->FindByItemGUID(guid)) return hit;
  return nullptr;
}

void TKvGUIMenuComposite::Compose(QObject* barManager, QObject* itemLinks) {
  for (const auto& child : children_)
    if (child) child->Compose(barManager, itemLinks);
}

void TKvGUIMenuComposite::Move(TKvGUIMenuCompositeBase* node, int distance) {
  const qsizetype from = children_.indexOf(node);
  if (from < 0) return;
  // With four children, moving the one at 1 by 5 gives 6, which is cut to 3. The check above
  // ensures the list is not empty, so the upper bound is at least 0.
  const qsizetype to = std::clamp<qsizetype>(from + distance, 0, children_.size() - 1);
  children_.move(from, to);
}

void TKvGUIMenuComposite::Clear() {
  // The list is emptied before anything is deleted, so code run by a child's destructor sees no
  // half-freed list.
  const auto old = children_;
  children_.clear();
  for (qsizetype i = old.size() - 1; i >= 0; --i) {
    TKvGUIMenuCompositeBase* child = old[i].data();
    if (child && (child->parent() == this || !child->parent())) delete child;
  }
}

void TKvGUIMenuComposite::Assign(const QObject* source) {
  if (auto* composite = qobject_cast<const TKvGUIMenuComposite*>(source)) {
    for (int i = 0; i < composite->GetCount(); ++i) {
      TKvGUIMenuCompositeBase* from = composite->GetChild(i);
      if (!from) continue;
      // The copy is created without a parent and stays so after Add. That is why Clear also frees
      // children that nobody owns.
      std::unique_ptr<QObject> created(KvClassRegistry::Create(QString::fromLatin1(from->metaObject()->className())));
      auto* node = qobject_cast<TKvGUIMenuCompositeBase*>(created.get());
      if (!node || !Add(node)) continue;
      created.release();
      // The virtual call copies what the node's own class adds and, for a composite, its children
      // in turn.
      node->Assign(from);
    }
  }
  // Runs for any source, so a node that is no composite still passes on the common properties.
  TKvGUIMenuCompositeBase::Assign(source);
}
