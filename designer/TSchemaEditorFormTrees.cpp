// The designer's trees (menu, pages) and lists (datasets, dictionary,
// variables, lookups, styles), and the custom window classes of the menu tab.

#include "designer/KvDesignerLoading.h"
#include "designer/TSchemaEditorForm.h"

#include "framework/ui/gui/KvGuiStyles.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/ui/elements/TKvUIContainer.h"
#include "framework/ui/elements/TKvUICustomLayoutGroup.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuComposite.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUICustomPage.h"

#include <QtCore/QPointer>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// Each tree node (in column 0) and each list entry keeps a QPointer to its model object under this
// role. The pointer turns null when the object is destroyed, so a row that outlives its object
// yields nullptr, not a dangling address.
constexpr int kObjectRole = Qt::UserRole;
// The image number is kept beside the icon because a QIcon cannot be turned back into its index.
constexpr int kImageRole = Qt::UserRole + 1;

// A negative index means no icon. Without a GUI data module the images come from a local list,
// built on first need and then reused.
QIcon guiIcon(int index) {
  if (index < 0) return {};
  if (TkvGUIDataModule* dm = kvGUIDataModule()) return dm->Images().Icon(index);
  static KvGuiImageList images;
  return images.Icon(index);
}

void setNodeObject(QTreeWidgetItem* node, QObject* object, int image) {
  // The stored type has to stay QPointer<QObject>, since NodeObject() asks the variant for exactly
  // that.
  node->setData(0, kObjectRole, QVariant::fromValue(QPointer<QObject>(object)));
  node->setData(0, kImageRole, image);
  node->setIcon(0, guiIcon(image));
}

// inherits() matches by class name along the whole base chain, so a derived class gets the code of
// its listed base. The first matching row wins, which makes row order matter when one listed class
// derives from another.
QString shortTypeOf(const QObject* element) {
  static const std::pair<const char*, const char*> kinds[] = {{"TKvUIPage", "PG"},
                                                              {"TKvUIWorkCenter", "WOC"},
                                                              {"TKvUIObjectInstanceFloorplan", "OIF"},
                                                              {"TKvUIQuickActivityFloorplan", "QAF"},
                                                              {"TKvUIObjectWorkList", "OWL"}};
  for (const auto& [cls, text] : kinds)
    if (element->inherits(cls)) return QLatin1String(text);
  return {};
}

// Only layout groups have an image per direction; other elements, and a direction outside the
// three cases, fall through to 37.
int pageImageOf(const TKvUIElement* element) {
  if (auto* group = qobject_cast<const TKvUICustomLayoutGroup*>(element)) {
    switch (group->LayoutDirection()) {
      case KvUi::ldHorizontal: return 130;
      case KvUi::ldVertical: return 129;
      case KvUi::ldTabbed: return 131;
    }
  }
  return 37;
}

// Rebuilds the list from scratch, in collection order. The caption is computed once per item, so a
// later edit of the item shows only after the next fill.
void fillList(QListWidget* list, TCollection* collection, int image,
              const std::function<QString(TCollectionItem*)>& caption) {
  // Clearing comes before the null check, so a missing collection leaves an empty list and not the
  // old rows.
  list->clear();
  if (!collection) return;
  for (int i = 0; i < collection->Count(); ++i) {
    TCollectionItem* item = collection->Items(i);
    auto* entry = new QListWidgetItem(caption(item), list);
    entry->setData(kObjectRole, QVariant::fromValue(QPointer<QObject>(item)));
    entry->setData(kImageRole, image);
    if (image >= 0) entry->setIcon(guiIcon(image));
  }
}

// Reads the name through the Qt property system, so one function serves several item classes; an
// item without a "Name" property gets an empty caption.
QString nameOf(TCollectionItem* item) { return item->property("Name").toString(); }

}  // namespace

QObject* TSchemaEditorForm::NodeObject(const QTreeWidgetItem* node) {
  return node ? node->data(0, kObjectRole).value<QPointer<QObject>>().data() : nullptr;
}

QObject* TSchemaEditorForm::ItemObject(const QListWidgetItem* item) {
  if (!item) return nullptr;
  const QVariant v = item->data(kObjectRole);
  // Entries made by fillList hold a QPointer and take this branch; an entry holding a plain
  // QObject* falls through to the last line. Only the first form turns null when its object is
  // destroyed.
  if (v.canConvert<QPointer<QObject>>() && v.metaType() == QMetaType::fromType<QPointer<QObject>>())
    return v.value<QPointer<QObject>>().data();
  return v.value<QObject*>();
}

// --- menu tree ---------------------------------------------------------------------

void TSchemaEditorForm::RefreshMenuTree() {
  // Deletes every node, so QTreeWidgetItem pointers taken before a refresh must not be used after
  // it.
  menuTree_->clear();
  TKvGUIMenuComposite* root = GUIMenuApp();
  auto* node = new QTreeWidgetItem(menuTree_);
  node->setText(0, root->Caption());
  node->setText(1, QLatin1String(root->metaObject()->className()));
  setNodeObject(node, root, -1);
  AddMenuTreeNodes(node, root);
  node->setExpanded(true);
}

// Walks the composite depth first and keeps its child order; the recursion ends at a composite
// whose count is 0.
void TSchemaEditorForm::AddMenuTreeNodes(QTreeWidgetItem* parent, TKvGUIMenuCompositeBase* composite) {
  for (int i = 0; i < composite->GetCount(); ++i) {
    TKvGUIMenuCompositeBase* child = composite->GetChild(i);
    if (!child) continue;
    auto* node = new QTreeWidgetItem(parent);
    node->setText(0, child->Caption());
    node->setText(1, QLatin1String(child->metaObject()->className()));
    // An ImageIndex of -1 means the item has no image of its own: -1 takes the default of its
    // class, while 12 stays 12.
    setNodeObject(node, child, child->ImageIndex() == -1 ? child->GetDefaultIconImageIndex() : child->ImageIndex());
    // Disabled entries are drawn grey.
    if (!child->Enabled())
      for (int c = 0; c < menuTree_->columnCount(); ++c) node->setForeground(c, QColor(128, 128, 128));
    AddMenuTreeNodes(node, child);
  }
}

// Adds the new item under the focused node. Nullptr means nothing was added: no focused composite,
// no class, a failed creation or a refusal by the owner.
QTreeWidgetItem* TSchemaEditorForm::AddMenuItem(const QString& caption, int imageIndex, const QMetaObject* menuClass) {
  QTreeWidgetItem* focused = menuTree_->currentItem();
  auto* owner = qobject_cast<TKvGUIMenuCompositeBase*>(NodeObject(focused));
  if (!owner || !menuClass) return nullptr;
  // The class is looked up by name, so it has to be registered. Until Add() succeeds, the
  // unique_ptr frees the item on each early return.
  std::unique_ptr<QObject> made(KvClassRegistry::Create(QLatin1String(menuClass->className()), owner));
  auto* item = qobject_cast<TKvGUIMenuCompositeBase*>(made.get());
  if (!item) return nullptr;
  // Set ahead of CanAddChildNode(), so the check already sees the caption.
  item->SetCaption(caption);
  try {
    // A composite that refuses the item says why; the item is freed, no node.
    if (!owner->CanAddChildNode(item, true)) return nullptr;
    owner->Add(item);
  } catch (const std::exception& e) {
    KvUiService::instance().showError(kvErrorText(e));
    return nullptr;
  }
  // Release only after Add() has returned: earlier, an exception would leak the item; without it,
  // the item would be deleted while the owner still refers to it.
  made.release();
  auto* node = new QTreeWidgetItem(focused);
  node->setText(0, caption);
  node->setText(1, QLatin1String(item->metaObject()->className()));
  // Shows the image given by the caller; after RefreshMenuTree() the icon comes from the item
  // itself.
  setNodeObject(node, item, imageIndex);
  SchemaChanged();
  focused->setExpanded(true);
  return node;
}

// --- page tree ---------------------------------------------------------------------

void TSchemaEditorForm::setPageNodeColumns(QTreeWidgetItem* node, TKvUIElement* element, bool classAsName) {
  const QString cls = QLatin1String(element->metaObject()->className());
  // AddPageElement() passes true, so a new node shows its class here until the tree is rebuilt
  // with names.
  node->setText(pcID, classAsName ? cls : element->Name());
  node->setText(pcType, cls);
  node->setText(pcIndex, QString::number(element->Index()));
  node->setText(pcShortType, shortTypeOf(element));
  // Elements that are not pages leave the docked, active and production cells empty.
  if (auto* page = qobject_cast<TKvUICustomPage*>(element)) {
    node->setText(pcDocked, page->Docked() ? QStringLiteral("True") : QStringLiteral("False"));
    node->setText(pcActive, page->Active() ? QStringLiteral("True") : QStringLiteral("False"));
    node->setText(pcProduction, page->Production() ? QStringLiteral("True") : QStringLiteral("False"));
    if (!page->Active()) {
      // Inactive pages are drawn in the GUI's inactive-page style.
      for (const KvGuiStyle& style : kvGuiStyles()) {
        if (style.name != QLatin1String("cxsSchemaEditorInactivePage")) continue;
        for (int c = 0; c < pagesTree_->columnCount(); ++c) {
          node->setFont(c, style.font(pagesTree_->font()));
          if (style.textColor) node->setForeground(c, *style.textColor);
          if (style.color) node->setBackground(c, *style.color);
        }
      }
    }
  }
  // The "ID" cell renames the element.
  node->setFlags(node->flags() | Qt::ItemIsEditable);
}

void TSchemaEditorForm::RefreshPagesTree() {
  // Painting is held back until the nodes are built and sorted, so the half-built tree is never
  // drawn.
  pagesTree_->setUpdatesEnabled(false);
  pagesTree_->clear();
  // A null parent makes the children of UIApp() top-level nodes; the application object gets no
  // node itself.
  AddPageTreeNodes(nullptr, UIApp());
  SortPagesTree();
  pagesTree_->setUpdatesEnabled(true);
}

// Sorts top-level nodes only. Children travel with their parent and keep their container order.
void TSchemaEditorForm::SortPagesTree() {
  QList<QTreeWidgetItem*> top;
  while (pagesTree_->topLevelItemCount() > 0) top << pagesTree_->takeTopLevelItem(0);
  std::stable_sort(top.begin(), top.end(),
                   [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return ComparePageNodes(a, b) < 0; });
  pagesTree_->addTopLevelItems(top);
}

int TSchemaEditorForm::ComparePageNodes(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
  // The comparison is by character code, not by value or language: "Zeta" comes before "alpha",
  // and "Page10" before "Page2".
  return QString::compare(a->text(pcID), b->text(pcID), Qt::CaseSensitive);
}

void TSchemaEditorForm::AddPageTreeNodes(QTreeWidgetItem* parent, TKvUIElement* element) {
  auto* container = qobject_cast<TKvUIContainer*>(element);
  if (!container) return;
  for (int i = 0; i < container->GetCount(); ++i) {
    TKvUIElement* child = container->GetItem(i);
    QTreeWidgetItem* node;
    if (parent) {
      node = new QTreeWidgetItem(parent);
    } else {
      node = new QTreeWidgetItem;
      // Inserting at 0 reverses the container order. The stable sort that follows hides this
      // except for equal IDs, where the later page ends up first.
      pagesTree_->insertTopLevelItem(0, node);
    }
    setPageNodeColumns(node, child, false);
    setNodeObject(node, child, pageImageOf(child));
    AddPageTreeNodes(node, child);
  }
}

// Pages always go to the application, whatever is focused; other elements go into the focused
// node, whose object must be a container.
QTreeWidgetItem* TSchemaEditorForm::AddPageElement(const QString& caption, int imageIndex,
                                                   const QMetaObject* elementClass) {
  if (!elementClass) return nullptr;
  static const char* const kPageClasses[] = {"TKvUICustomPage",  "TKvUIPage",          "TKvUIQuickActivityFloorplan",
                                             "TKvUIObjectInstanceFloorplan", "TKvUIWorkCenter", "TKvUIObjectWorkList",
                                             "TKvUIWizard"};
  const QString cls = QLatin1String(elementClass->className());
  // Compares exact class names, not inheritance, so a new page class must be added to the table or
  // it is treated as an element inside a page.
  const bool isPage = std::any_of(std::begin(kPageClasses), std::end(kPageClasses),
                                  [&](const char* c) { return cls == QLatin1String(c); });
  TKvUIContainer* owner = nullptr;
  QTreeWidgetItem* parentNode = nullptr;
  if (isPage) {
    owner = UIApp();
  } else {
    parentNode = pagesTree_->currentItem();
    owner = qobject_cast<TKvUIContainer*>(NodeObject(parentNode));
    if (!owner) return nullptr;
  }
  std::unique_ptr<QObject> made(KvClassRegistry::Create(cls, owner));
  auto* element = qobject_cast<TKvUIElement*>(made.get());
  if (!element) return nullptr;
  try {
    owner->AddElement(element);
  } catch (const std::exception& e) {
    // The container's rule refused it: the element goes, no node is added.
    KvUiService::instance().showError(kvErrorText(e));
    return nullptr;
  }
  // The container has accepted the element, so it must no longer be freed here.
  made.release();
  element->SetCaption(caption);
  QTreeWidgetItem* node;
  if (isPage) {
    node = new QTreeWidgetItem;
    pagesTree_->insertTopLevelItem(0, node);
  } else {
    node = new QTreeWidgetItem(parentNode);
  }
  setPageNodeColumns(node, element, true);
  setNodeObject(node, element, imageIndex);
  // The new node becomes the target for the next non-page element: after adding a group, the next
  // element goes inside it.
  pagesTree_->setCurrentItem(node);
  node->setSelected(true);
  SchemaChanged();
  return node;
}

// Refreshes the index cells of the direct children only, without moving nodes; a child whose
// object has gone keeps its old text.
void TSchemaEditorForm::UpdatePageNodeIndexes(QTreeWidgetItem* node) {
  if (!node) return;
  for (int i = 0; i < node->childCount(); ++i) {
    QTreeWidgetItem* child = node->child(i);
    if (auto* element = qobject_cast<TKvUIElement*>(NodeObject(child))) child->setText(pcIndex, QString::number(element->Index()));
  }
}

// --- lists -------------------------------------------------------------------------

void TSchemaEditorForm::RefreshDatasetsList() {
  // A read-only, cacheable dataset "Orders" with Idx 3 and index fields reads "Orders [3], RO, C";
  // without index fields, ", NIDX" follows. The cast is unchecked and relies on the collection
  // holding only TKvDataSet items.
  fillList(datasetsList_, SchemaInstance()->Datasets(), 0, [](TCollectionItem* item) {
    auto* d = static_cast<TKvDataSet*>(item);
    QString caption = d->Name() + QStringLiteral(" [") + QString::number(d->Idx()) + QLatin1Char(']');
    if (d->ReadOnly()) caption += QStringLiteral(", RO");
    if (d->Cacheable()) caption += QStringLiteral(", C");
    if (d->IndexFieldNames().isEmpty()) caption += QStringLiteral(", NIDX");
    if (d->FieldEventsEnabled()) caption += QStringLiteral(", FEE");
    return caption;
  });
}

void TSchemaEditorForm::RefreshDataDictionaryList() {
  TKvDataDictionary* dd = SchemaInstance()->DataDictionary();
  fillList(dataDictionaryList_, dd ? dd->Fields() : nullptr, 3, nameOf);
}

void TSchemaEditorForm::RefreshVariablesList() { fillList(variablesList_, SchemaInstance()->Variables(), 5, nameOf); }
void TSchemaEditorForm::RefreshLookupsList() { fillList(lookupsList_, SchemaInstance()->Lookups(), 26, nameOf); }
// Styles come from the style manager, not the schema instance, and -1 leaves them without icons.
void TSchemaEditorForm::RefreshStylesList() { fillList(stylesList_, StyleManager()->Styles(), -1, nameOf); }

// --- custom window classes ------------------------------------------------------------

void TSchemaEditorForm::LoadCustomWindowClasses() {
  // Entries are appended to addMenu_ without clearing it, so a second call would list each class
  // again.
  const QStringList names = KvCustomWindowClassNames();
  for (const QString& name : names) {
    if (!KvClassRegistry::Find(name) || !KvClassRegistry::CanCreate(name)) continue;
    // GetDescription() needs an instance, so each form is built without an owner just to be asked,
    // then destroyed at the end of the pass.
    std::unique_ptr<QObject> probe(KvClassRegistry::Create(name, nullptr));
    auto* form = qobject_cast<TKvCustomForm*>(probe.get());
    if (!form) continue;
    QAction* button = addMenu_->addAction(form->GetDescription());
    // The action stays in the menu but now belongs to the form, so clearing the menu does not
    // delete it and the form can find it by object name.
    button->setParent(this);
    button->setObjectName(QStringLiteral("customWindow_") + name);
  }
}
