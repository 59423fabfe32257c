/*
 * Builds toolbar and menu actions from a name, caption, image and callback, and finds them again
 * among the owner's direct children.
 */
#include "designer/KvDesignerActions.h"

#include "designer/KvDesignerIcons.h"
#include "framework/ui/actions/TKvAction.h"

TKvAction* KvDesignerMakeAction(QObject* owner, const QString& name, const QString& caption, int image,
                                std::function<void()> run) {
  auto* a = new TKvAction(owner);
  a->setObjectName(name);
  a->SetCaption(caption);
  if (image >= 0) a->setIcon(KvDesignerIcon(image));
  // SetOnExecute hands over a QObject that `run` has no parameter for, so the wrapper drops it.
  a->SetOnExecute([run = std::move(run)](QObject*) { run(); });
  return a;
}

TKvAction* KvDesignerFindAction(const QObject* owner, const QString& name) {
  return owner->findChild<TKvAction*>(name, Qt::FindDirectChildrenOnly);
}
