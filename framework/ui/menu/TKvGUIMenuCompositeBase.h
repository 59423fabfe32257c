#pragma once
// A node of the menu tree. Its published properties are its stored form; the
// item id and the shortcut are set only through IKvGUIMenuCompositeBase.

#include "framework/ui/menu/IKvGUIMenu.h"
#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"

class TKvGUIMenuCompositeBase : public TPersistent, public IKvGUIMenuCompositeBase {
  Q_OBJECT
  Q_INTERFACES(IKvGUIMenuCompositeBase)
  KV_PROP(QString, Name, "TComponentName", "")
  KV_PROP_D(int, Tag, "0", "", "")
  KV_PROP(QString, Caption, "", "Etykieta")
  KV_PROP_RO(int, Count, "", "Liczba elementów")
  KV_PROP(bool, Enabled, "", "Dostępny")
  KV_PROP(QString, GUID, "", "")
  KV_PROP_D(int, ImageIndex, "-1", "", "Ikona")
  KV_PROP_D(int, LargeImageIndex, "-1", "", "Duża ikona")
  KV_PROP_D(bool, Visible, "True", "", "Widoczny")

 public:
  explicit TKvGUIMenuCompositeBase(QObject* owner = nullptr);
  TKvGUIMenuCompositeBase(QObject* owner, const QString& caption);
  ~TKvGUIMenuCompositeBase() override;

  QString Name() const { return objectName(); }
  void SetName(const QString& value) { setObjectName(value); }
  int Tag() const { return tag_; }
  void SetTag(int value) { tag_ = value; }
  QString Caption() const { return caption_; }
  int Count() const { return GetCount(); }
  bool Enabled() const { return enabled_; }
  // Reading an empty GUID first creates one and keeps it.
  QString GUID() const;
  void SetGUID(const QString& value) { guid_ = value; }
  int ImageIndex() const { return imageIndex_; }
  int LargeImageIndex() const { return largeImageIndex_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  int ItemID() const { return itemId_; }
  bool Modified() const { return modified_; }

  virtual QString ClassDescription() const = 0;
  virtual bool GetCanOpenInTab() const { return false; }
  virtual int GetDefaultIconImageIndex() const = 0;
  virtual int GetDefaultLargeIconImageIndex() const = 0;
  // The node with that GUID (exact text), depth first; nullptr when none.
  virtual TKvGUIMenuCompositeBase* FindByItemGUID(const QString& guid);
  virtual void Open() = 0;
  // The composite node this one is listed under (its owner), or nullptr.
  TKvGUIMenuCompositeBase* OwnerNode() const;

  // IKvGUIMenuCompositeBase
  QString GetCaption() const override { return caption_; }
  void SetCaption(const QString& value) override { caption_ = value; }
  bool GetEnabled() const override { return enabled_; }
  void SetEnabled(bool value) override;
  int GetImageIndex() const override { return imageIndex_; }
  void SetImageIndex(int value) override { imageIndex_ = value; }
  int GetItemID() const override { return itemId_; }
  void SetItemID(int value) override { itemId_ = value; }
  TKvGUIMenuCompositeBase* FindByItemID(int id) override;
  int GetLargeImageIndex() const override { return largeImageIndex_; }
  void SetLargeImageIndex(int value) override { largeImageIndex_ = value; }
  quint16 GetShortCut() const override { return shortCut_; }
  void SetShortCut(quint16 value) override { shortCut_ = value; }

  // Copies Caption, Enabled and the two image indexes (not GUID, Visible or
  // Name) from another menu node; anything else is refused.
  void Assign(const QObject* source) override;

 private:
  QString caption_;
  bool enabled_ = true;
  mutable QString guid_;
  int imageIndex_ = -1;
  int itemId_ = 0;
  int largeImageIndex_ = -1;
  quint16 shortCut_ = 0;
  bool modified_ = false;
  bool visible_ = true;
  int tag_ = 0;
};
