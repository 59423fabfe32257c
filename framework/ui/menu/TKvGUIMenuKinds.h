#pragma once
// The composite node kinds: the root, modules (and the favourites module),
// folders (toolbars) and sub-items.

#include "framework/ui/menu/TKvGUIMenuComposite.h"

class TKvGUIMenuApp : public TKvGUIMenuComposite, public IKvGUIMenuApp {
  Q_OBJECT
  Q_INTERFACES(IKvGUIMenuApp)
 public:
  Q_INVOKABLE explicit TKvGUIMenuApp(QObject* owner = nullptr) : TKvGUIMenuComposite(owner) {}
  QString ClassDescription() const override { return QStringLiteral("Aplikacja"); }
};

class TKvGUIMenuModule : public TKvGUIMenuComposite, public IKvGUIMenuModule {
  Q_OBJECT
  Q_INTERFACES(IKvGUIMenuModule)
  KV_PROP_D(bool, ApplicationButtonVisible, "False", "", "")
  KV_PROP(QString, Opis, "", "Opis")
 public:
  Q_INVOKABLE explicit TKvGUIMenuModule(QObject* owner = nullptr) : TKvGUIMenuComposite(owner) {}
  QString ClassDescription() const override { return QStringLiteral("Moduł"); }
  bool ApplicationButtonVisible() const { return appButtonVisible_; }
  void SetApplicationButtonVisible(bool value) override { appButtonVisible_ = value; }
  bool GetApplicationButtonVisible() const override { return appButtonVisible_; }
  QString Opis() const { return opis_; }
  void SetOpis(const QString& value) { opis_ = value; }

 private:
  bool appButtonVisible_ = false;
  QString opis_;
};

class TKvGUIMenuFavorites : public TKvGUIMenuModule {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvGUIMenuFavorites(QObject* owner = nullptr) : TKvGUIMenuModule(owner) {}
  QString ClassDescription() const override { return QStringLiteral("Ulubione"); }
  int GetDefaultIconImageIndex() const override { return 163; }
  int GetDefaultLargeIconImageIndex() const override;
  void Compose(QObject*, QObject*) override {}
};

class TKvGUIMenuToolbar : public TKvGUIMenuComposite, public IKvGUIMenuToolbar {
  Q_OBJECT
  Q_INTERFACES(IKvGUIMenuToolbar)
 public:
  Q_INVOKABLE explicit TKvGUIMenuToolbar(QObject* owner = nullptr) : TKvGUIMenuComposite(owner) {}
  QString ClassDescription() const override { return QStringLiteral("Folder"); }
  // Fills the bar of the manager (a KvBarManager) captioned like the folder;
  // the bar can then be neither closed nor customized.
  void Compose(QObject* barManager, QObject* itemLinks) override;
};

class TKvGUIMenuSubItem : public TKvGUIMenuComposite, public IKvGUIMenuSubItem {
  Q_OBJECT
  Q_INTERFACES(IKvGUIMenuSubItem)
 public:
  Q_INVOKABLE explicit TKvGUIMenuSubItem(QObject* owner = nullptr) : TKvGUIMenuComposite(owner) {}
  QString ClassDescription() const override { return QStringLiteral("Folder"); }
  // A sub-menu entry in the given links (KvBarItemLinks), its children in it.
  void Compose(QObject* barManager, QObject* itemLinks) override;
};
