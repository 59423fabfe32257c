/*
 * Abstract contracts for walking, editing and displaying a tree of menu nodes without knowing the
 * concrete classes. Child nodes are passed and returned as TKvGUIMenuCompositeBase pointers, while
 * Compose receives the bar widgets as plain QObject pointers. Each interface is registered with Qt
 * under its own identifier, so qobject_cast can ask an object at run time whether it supports one.
 */
#pragma once
// The interfaces of menu nodes. The base interface carries what the main
// window and the designer use; each node kind answers a marker interface of its
// own, which the structure rules test.

#include <QtCore/QObject>
#include <QtCore/QString>

// A forward declaration is enough, as the class appears here only through pointers.
class TKvGUIMenuCompositeBase;

class IKvGUIMenuCompositeBase {
 public:
  virtual ~IKvGUIMenuCompositeBase() = default;
  virtual QString GetCaption() const = 0;
  virtual void SetCaption(const QString& value) = 0;
  virtual int GetCount() const = 0;
  virtual bool GetEnabled() const = 0;
  virtual int GetImageIndex() const = 0;
  virtual void SetEnabled(bool value) = 0;
  virtual void SetImageIndex(int value) = 0;
  virtual int GetItemID() const = 0;
  virtual void SetItemID(int value) = 0;
  virtual TKvGUIMenuCompositeBase* FindByItemID(int id) = 0;
  virtual int GetLargeImageIndex() const = 0;
  virtual void SetLargeImageIndex(int value) = 0;
  virtual quint16 GetShortCut() const = 0;
  virtual void SetShortCut(quint16 value) = 0;
  virtual bool CanAddChildNode(TKvGUIMenuCompositeBase* node, bool raise) = 0;
  virtual TKvGUIMenuCompositeBase* Add(TKvGUIMenuCompositeBase* node) = 0;
  virtual void Remove(TKvGUIMenuCompositeBase* node) = 0;
  virtual TKvGUIMenuCompositeBase* GetChild(int index) const = 0;
  virtual bool HasChildren() const = 0;
  // Plain QObject parameters keep the bar headers out of this file. Implementations cast them to
  // KvBarManager and KvBarItemLinks and throw EKvException on a wrong type; a toolbar node ignores
  // itemLinks and fills the bar that has its caption.
  virtual void Compose(QObject* barManager, QObject* itemLinks) = 0;
};
// The identifier must differ for each interface, because qobject_cast tells interfaces apart by
// this string.
Q_DECLARE_INTERFACE(IKvGUIMenuCompositeBase, "{DC5FC8C0-165F-4E35-95CC-9378D1E942CE}")

class IKvGUIMenuApp {
 public:
  // With nothing but a destructor, the interface carries its meaning in the cast succeeding or
  // not.
  virtual ~IKvGUIMenuApp() = default;
};
Q_DECLARE_INTERFACE(IKvGUIMenuApp, "{EB5EEF67-9073-43E0-9BE1-75D45689B009}")

class IKvGUIMenuModule {
 public:
  virtual ~IKvGUIMenuModule() = default;
  virtual bool GetApplicationButtonVisible() const = 0;
  virtual void SetApplicationButtonVisible(bool value) = 0;
};
Q_DECLARE_INTERFACE(IKvGUIMenuModule, "{AFF662A3-F471-4F63-8096-F33AFA1AC2A8}")

class IKvGUIMenuToolbar {
 public:
  virtual ~IKvGUIMenuToolbar() = default;
};
Q_DECLARE_INTERFACE(IKvGUIMenuToolbar, "{8265E511-4ED5-4B77-8F57-7BA1DC6C7AC8}")

class IKvGUIMenuSubItem {
 public:
  virtual ~IKvGUIMenuSubItem() = default;
};
Q_DECLARE_INTERFACE(IKvGUIMenuSubItem, "{CD1A52CB-2FC6-470E-AAC6-84DDAD83C41B}")

class IKvGUIMenuPage {
 public:
  virtual ~IKvGUIMenuPage() = default;
};
Q_DECLARE_INTERFACE(IKvGUIMenuPage, "{4A6CBFD5-40CF-4CD5-A1D1-91631187C220}")

class IKvGUIMenuReport {
 public:
  virtual ~IKvGUIMenuReport() = default;
};
Q_DECLARE_INTERFACE(IKvGUIMenuReport, "{F9411356-99D3-4FA4-FD5B-360155D271DA}")
