/*
 * Gives definition items their two texts, with Name doubling as the display name; the setters are
 * virtual so that a descendant such as TKvDataSet can add its own rules.
 */
#pragma once
// An item of a definition list: a name and a description.

#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TCollection.h"

#include "framework/core/KvTypes.h"
#include "framework/core/model/IKvDefinitionIntf.h"

class TKvCollection;

class TKvCollectionItem : public TCollectionItem, public IKvCollectionItem {
  Q_OBJECT
  Q_INTERFACES(IKvCollectionItem)
  KV_PROP(QString, Description, "", "")
  KV_PROP(QString, Name, "TComponentName", "")

 public:
  // Q_INVOKABLE lets QMetaObject::newInstance use this constructor.
  Q_INVOKABLE TKvCollectionItem();
  ~TKvCollectionItem() override;

  virtual QString Description() const { return description_; }
  virtual void SetDescription(const QString& value);
  QString Name() const { return name_; }
  // Values are compared exactly, so a change of case alone is stored.
  virtual void SetName(const QString& value);

  TKvCollection* KvCollection() const;
  QString GetDisplayName() const override { return name_; }
  void SetDisplayName(const QString& value) override;

 private:
  QString description_;
  QString name_;
};
