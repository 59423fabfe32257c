#pragma once
// The parameters of a page-link command, one class per command type (none
// for plctSleep and plctChoose). Prepare runs before the page opens (it reads
// the source row), Execute after (with the opened form). The Where and Param
// commands act when the opened page builds its data sources' queries.

#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"

#include "framework/core/KvTypes.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

class QWidget;
class TKvCustomPageLink;

class TKvCustomPageLinkCommandParams : public TPersistent {
  Q_OBJECT
 public:
  explicit TKvCustomPageLinkCommandParams(QObject* parent = nullptr);
  ~TKvCustomPageLinkCommandParams() override;

  // The link set here, else the link of the command that holds the parameters.
  TKvCustomPageLink* PageLink() const;
  void SetPageLink(TKvCustomPageLink* link);

  virtual void Execute(QWidget* form);
  virtual void Prepare();

 protected:
  // Tells the owning link that a setting changed.
  void LinkChanged();

 private:
  QPointer<TKvCustomPageLink> pageLink_;
};

class TKvLocatePageLinkCommandParam : public TKvCustomPageLinkCommandParams {
  Q_OBJECT
  KV_PROP(QString, DataSet, "TDatasetName", "Źródło danych otwieranej strony, w którym szukany jest rekord")
  KV_PROP(QString, DestinationDataSet, "TDatasetName", "Źródło danych otwieranej strony (to samo co DataSet)")
  KV_PROP_D(bool, ErrorIfNotFound, "False", "", "Błąd, gdy rekord nie zostanie znaleziony")
  KV_PROP(QString, KeyFields, "", "Pola klucza w źródle (rozdzielone ';')")
  KV_PROP(QString, SourceKeyFields, "", "Pola klucza w źródle (rozdzielone ';')")
  KV_PROP_D(bool, Feedback, "False", "", "")
  KV_PROP(QString, DestinationKeyFields, "", "Pola klucza w otwieranej stronie (rozdzielone ';')")

 public:
  Q_INVOKABLE explicit TKvLocatePageLinkCommandParam(QObject* parent = nullptr);

  QString DataSet() const { return dataSet_; }
  void SetDataSet(const QString& value);
  QString DestinationDataSet() const { return dataSet_; }
  void SetDestinationDataSet(const QString& value) { SetDataSet(value); }
  bool ErrorIfNotFound() const { return errorIfNotFound_; }
  void SetErrorIfNotFound(bool value);
  // The stored key fields as they are.
  QString KeyFields() const { return keyFields_; }
  void SetKeyFields(const QString& value);
  // The link's source key fields when it names some, else the stored ones.
  QString SourceKeyFields() const;
  void SetSourceKeyFields(const QString& value) { SetKeyFields(value); }
  bool Feedback() const { return feedback_; }
  void SetFeedback(bool value);
  // The link's destination key fields when it names some, else the stored ones.
  QString DestinationKeyFields() const;
  void SetDestinationKeyFields(const QString& value);

  // The source row's key values: Null for no field, the value for one, a
  // list of the values for several.
  QVariant Values() const { return values_; }
  void SetValues(const QVariant& value) { values_ = value; }

  void Prepare() override;
  // Posts the locate request (WM_KV_LOCATE_RECORD) to the opened form.
  void Execute(QWidget* form) override;
  void Assign(const QObject* source) override;

 private:
  QString dataSet_;
  bool errorIfNotFound_ = false;
  QString keyFields_;
  bool feedback_ = false;
  QString destinationKeyFields_;
  QVariant values_;
};

class TKvRefreshRecordPageLinkCommandParam : public TKvCustomPageLinkCommandParams {
  Q_OBJECT
  KV_PROP(QString, DataSet, "TDatasetName", "")
 public:
  Q_INVOKABLE explicit TKvRefreshRecordPageLinkCommandParam(QObject* parent = nullptr);
  QString DataSet() const { return dataSet_; }
  void SetDataSet(const QString& value);
  // The source provider reads its current row again.
  void Execute(QWidget* form) override;
  void Assign(const QObject* source) override;

 private:
  QString dataSet_;
};

class TKvRefreshAllPageLinkCommandParam : public TKvCustomPageLinkCommandParams {
  Q_OBJECT
  KV_PROP(QString, DataSet, "TDatasetName", "")
 public:
  Q_INVOKABLE explicit TKvRefreshAllPageLinkCommandParam(QObject* parent = nullptr);
  QString DataSet() const { return dataSet_; }
  void SetDataSet(const QString& value);
  // The source provider reads its rows again.
  void Execute(QWidget* form) override;
  void Assign(const QObject* source) override;

 private:
  QString dataSet_;
};

class TKvWherePageLinkCommandParam : public TKvCustomPageLinkCommandParams {
  Q_OBJECT
  KV_PROP(QString, Connection, "", "")
  KV_PROP(QString, DataSet, "TDatasetName", "Źródło danych otwieranej strony")
  KV_PROP(QString, Statement, "", "")
  KV_PROP(QString, CustomWhere, "", "Warunek dołączany do zapytania źródła danych")
 public:
  Q_INVOKABLE explicit TKvWherePageLinkCommandParam(QObject* parent = nullptr);
  QString Connection() const { return connection_; }
  void SetConnection(const QString& value);
  QString DataSet() const { return dataSet_; }
  void SetDataSet(const QString& value);
  QString Statement() const { return statement_; }
  void SetStatement(const QString& value);
  QString CustomWhere() const { return customWhere_; }
  void SetCustomWhere(const QString& value);
  void Assign(const QObject* source) override;

 private:
  QString connection_, dataSet_, statement_, customWhere_;
};

class TKvParamPageLinkCommandParam : public TKvCustomPageLinkCommandParams {
  Q_OBJECT
  KV_PROP(QString, DataSet, "TDatasetName", "Źródło danych otwieranej strony")
  KV_PROP(QString, FieldName, "", "Pole wiersza źródłowego")
  KV_PROP(QString, ParamName, "", "Parametr zapytania źródła danych")
 public:
  Q_INVOKABLE explicit TKvParamPageLinkCommandParam(QObject* parent = nullptr);
  QString DataSet() const { return dataSet_; }
  void SetDataSet(const QString& value);
  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString& value);
  QString ParamName() const { return paramName_; }
  void SetParamName(const QString& value);
  // The source row's value of FieldName, read by Prepare.
  QVariant Value() const { return value_; }
  void SetValue(const QVariant& value) { value_ = value; }
  void Prepare() override;
  void Assign(const QObject* source) override;

 private:
  QString dataSet_, fieldName_, paramName_;
  QVariant value_;
};
