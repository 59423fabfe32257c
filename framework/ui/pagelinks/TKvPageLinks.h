#pragma once
// The three kinds of page link.
//
// TKvModalPageLink shows the page as ModalType says, gives the focus back to
// the control that had it and runs no locate or refresh command after
// opening. TKvDockedPageLink shows the page as a tab of the main window.
// TKvDynamicPageLink takes the page from the source row: the field named
// BusinessObjectTypeIdField holds the id of a dataset definition whose
// business-object edit page opens, located by that definition's key fields.

#include "framework/ui/pagelinks/TKvCustomPageLink.h"

class TKvDataSet;

class TKvModalPageLink : public TKvCustomPageLink {
  Q_OBJECT
  KV_PROP_D(KvTypes::TKvModalType, ModalType, "mtCurrentForm", "", "Sposób pokazania strony")
  KV_PROP(QString, Page, "TPageName", "Otwierana strona")
 public:
  Q_INVOKABLE explicit TKvModalPageLink(QObject* parent = nullptr);
  TKvModalType ModalType() const { return modalType_; }
  void SetModalType(TKvModalType value);
  void ExecuteCommands(QWidget* form) override;
  void OpenPage(QObject* sourceProvider, QWidget* sourceForm) override;
  using TKvCustomPageLink::OpenPage;
  void Assign(const QObject* source) override;

 private:
  TKvModalType modalType_ = mtCurrentForm;
};

class TKvDockedPageLink : public TKvCustomPageLink {
  Q_OBJECT
  KV_PROP(QString, Page, "TPageName", "Otwierana strona")
 public:
  Q_INVOKABLE explicit TKvDockedPageLink(QObject* parent = nullptr);
};

class TKvDynamicPageLink : public TKvDockedPageLink {
  Q_OBJECT
  KV_PROP(QString, BusinessObjectTypeIdField, "", "Pole z identyfikatorem definicji źródła danych")
  KV_PROP(QString, BusinessObjectIdFields, "", "Pola klucza obiektu w wierszu źródłowym")
 public:
  Q_INVOKABLE explicit TKvDynamicPageLink(QObject* parent = nullptr);
  QString BusinessObjectTypeIdField() const { return typeIdField_; }
  void SetBusinessObjectTypeIdField(const QString& value);
  QString BusinessObjectIdFields() const { return idFields_; }
  void SetBusinessObjectIdFields(const QString& value);

  QString GetPage() const override;
  QString GetKeyFieldNames() const override;
  QString GetSourceKeyFieldNames() const override { return idFields_; }
  // The page comes from the source row: not stored.
  bool IsStored(const QMetaProperty& property) const override;
  void Assign(const QObject* source) override;

 private:
  TKvDataSet* sourceDefinition() const;
  QString typeIdField_;
  QString idFields_;
};
