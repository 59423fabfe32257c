#pragma once
// One column of a dataset as scripts, views and reports see it: its value in
// the current row (Value, OldValue, NewValue, the As... forms), its texts for
// display and editing, its attributes and its events. A field belongs to one
// dataset (its QObject parent) and reads and writes through it; the value
// lives in the dataset's row store, never in the field.

#include "platform/base/KvDecimal.h"
#include "platform/base/KvDateTime.h"
#include "platform/db/conn/KvDbTypes.h"
#include "platform/db/dataset/KvDataSetTypes.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>

class KvDecimal;
class KvDataSet;

class KvField : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString FieldName READ fieldName WRITE setFieldName)
  Q_PROPERTY(QString DisplayLabel READ displayLabel WRITE setDisplayLabel)
  Q_PROPERTY(int DisplayWidth READ displayWidth WRITE setDisplayWidth)
  Q_PROPERTY(KvDb::TAlignment Alignment READ alignment WRITE setAlignment)
  Q_PROPERTY(QString Origin READ origin WRITE setOrigin)
  Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
  Q_PROPERTY(bool Required READ required WRITE setRequired)
  Q_PROPERTY(bool Visible READ visible WRITE setVisible)
  Q_PROPERTY(int Size READ size WRITE setSize)
  Q_PROPERTY(QString DisplayFormat READ displayFormat WRITE setDisplayFormat)
  Q_PROPERTY(QString EditFormat READ editFormat WRITE setEditFormat)
  Q_PROPERTY(QString EditMask READ editMask WRITE setEditMask)
  Q_PROPERTY(QString DefaultExpression READ defaultExpression WRITE setDefaultExpression)
  Q_PROPERTY(QString CustomConstraint READ customConstraint WRITE setCustomConstraint)
  Q_PROPERTY(QString ConstraintErrorMessage READ constraintErrorMessage WRITE setConstraintErrorMessage)
  Q_PROPERTY(KvDb::TFieldKind FieldKind READ fieldKind WRITE setFieldKind)
  Q_PROPERTY(KvDb::TAutoRefreshFlag AutoGenerateValue READ autoGenerateValue WRITE setAutoGenerateValue)
  Q_PROPERTY(int ProviderFlags READ providerFlags WRITE setProviderFlags)
  Q_PROPERTY(QString KeyFields READ keyFields WRITE setKeyFields)
  Q_PROPERTY(QString LookupKeyFields READ lookupKeyFields WRITE setLookupKeyFields)
  Q_PROPERTY(QString LookupResultField READ lookupResultField WRITE setLookupResultField)
  Q_PROPERTY(bool LookupCache READ lookupCache WRITE setLookupCache)
  Q_PROPERTY(QVariant Value READ value WRITE setValue)
  Q_PROPERTY(QVariant OldValue READ oldValue)
  Q_PROPERTY(QVariant NewValue READ newValue WRITE setNewValue)
  Q_PROPERTY(bool IsNull READ isNull)
  Q_PROPERTY(QString AsString READ asString WRITE setAsString)
  Q_PROPERTY(QString Text READ text WRITE setText)
  Q_PROPERTY(QString DisplayText READ displayText)
  Q_PROPERTY(int BlobSize READ blobSize)

 public:
  using TFieldNotifyEvent = std::function<void(KvField*)>;
  using TFieldGetTextEvent = std::function<void(KvField*, QString& text, bool displayText)>;
  using TFieldSetTextEvent = std::function<void(KvField*, const QString& text)>;

  explicit KvField(TFieldType type = ftUnknown, QObject* parent = nullptr);
  ~KvField() override;

  // A field of the class that holds values of `type`, owned by `parent`.
  static KvField* create(TFieldType type, QObject* parent = nullptr);

  // Attaches the field to a dataset (appends it to its fields; the dataset
  // becomes the parent) or detaches it with nullptr. Only a closed dataset.
  KvDataSet* dataSet() const { return m_dataSet; }
  void setDataSet(KvDataSet* ds);

  TFieldType dataType() const { return m_dataType; }
  const QString& fieldName() const { return m_fieldName; }
  void setFieldName(const QString& name);
  // DisplayLabel, or the field name when the label is empty.
  QString displayName() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
  QString displayLabel() const { return displayName(); }
  void setDisplayLabel(const QString& s) { m_displayLabel = s; changed(); }
  int displayWidth() const;
  void setDisplayWidth(int w) { m_displayWidth = w; changed(); }
  TAlignment alignment() const { return m_alignment; }
  void setAlignment(TAlignment a) { m_alignment = a; changed(); }
  const QString& origin() const { return m_origin; }
  void setOrigin(const QString& s) { m_origin = s; }
  bool readOnly() const { return m_readOnly; }
  void setReadOnly(bool b) { m_readOnly = b; }
  bool required() const { return m_required; }
  void setRequired(bool b) { m_required = b; }
  bool visible() const { return m_visible; }
  void setVisible(bool b) { m_visible = b; changed(); }
  // Characters of a string; digits after the point of a BCD field.
  int size() const { return m_size; }
  void setSize(int s);
  int precision() const { return m_precision; }
  void setPrecision(int p) { m_precision = p; }
  bool currency() const { return m_currency; }
  void setCurrency(bool b) { m_currency = b; changed(); }
  const QString& displayFormat() const { return m_displayFormat; }
  void setDisplayFormat(const QString& s) { m_displayFormat = s; changed(); }
  const QString& editFormat() const { return m_editFormat; }
  void setEditFormat(const QString& s) { m_editFormat = s; }
  const QString& editMask() const { return m_editMask; }
  void setEditMask(const QString& s) { m_editMask = s; }
  const QString& defaultExpression() const { return m_defaultExpression; }
  void setDefaultExpression(const QString& s) { m_defaultExpression = s; }
  const QString& customConstraint() const { return m_customConstraint; }
  void setCustomConstraint(const QString& s) { m_customConstraint = s; }
  const QString& constraintErrorMessage() const { return m_constraintErrorMessage; }
  void setConstraintErrorMessage(const QString& s) { m_constraintErrorMessage = s; }
  TFieldKind fieldKind() const { return m_fieldKind; }
  void setFieldKind(TFieldKind k);
  bool isCalculated() const { return m_fieldKind == fkCalculated || m_fieldKind == fkLookup; }
  TAutoRefreshFlag autoGenerateValue() const { return m_autoGenerateValue; }
  void setAutoGenerateValue(TAutoRefreshFlag f) { m_autoGenerateValue = f; }
  TProviderFlags providerFlags() const { return m_providerFlags; }
  void setProviderFlags(TProviderFlags f) { m_providerFlags = f; }
  bool isKey() const { return (m_providerFlags & pfInKey) != 0; }
  // Columns the server changes on its own when a row is inserted or updated
  // (triggers, defaults): the generated statements read them back.
  enum ServerChange { AfterInsert = 1, AfterUpdate = 2 };
  bool serverChangedAfter(ServerChange when) const { return (m_serverChanged & when) != 0; }
  void setServerChangedAfter(ServerChange when, bool on) {
    m_serverChanged = on ? (m_serverChanged | when) : (m_serverChanged & ~when);
  }

  // Lookup fields: the row of `lookupDataSet` whose LookupKeyFields equal this
  // dataset's KeyFields gives LookupResultField. With LookupCache the pairs are
  // remembered until refreshLookupList.
  KvDataSet* lookupDataSet() const;
  void setLookupDataSet(KvDataSet* ds);
  const QString& keyFields() const { return m_keyFields; }
  void setKeyFields(const QString& s) { m_keyFields = s; }
  const QString& lookupKeyFields() const { return m_lookupKeyFields; }
  void setLookupKeyFields(const QString& s) { m_lookupKeyFields = s; }
  const QString& lookupResultField() const { return m_lookupResultField; }
  void setLookupResultField(const QString& s) { m_lookupResultField = s; }
  bool lookupCache() const { return m_lookupCache; }
  void setLookupCache(bool b) { m_lookupCache = b; m_lookupList.clear(); }
  void refreshLookupList() { m_lookupList.clear(); }

  // Position among the dataset's fields (0-based); -1 without a dataset.
  int index() const;
  // 1-based number of a data field in the statement's columns, 0 for others.
  int fieldNo() const { return m_fieldNo; }

  // The value in the active row (the edit buffer while editing). Null for no row.
  QVariant value() const;
  void setValue(const QVariant& v);
  // The value before this row was changed (as read from the database).
  QVariant oldValue() const;
  // The value as changed (while editing, the edit buffer).
  QVariant newValue() const;
  void setNewValue(const QVariant& v) { setValue(v); }
  bool isNull() const;
  void clear() { setValue(QVariant()); }
  bool canModify() const;

  QString asString() const;
  void setAsString(const QString& s);
  qint32 asInteger() const;
  void setAsInteger(qint32 v) { setValue(v); }
  qint64 asLargeInt() const;
  void setAsLargeInt(qint64 v) { setValue(v); }
  double asFloat() const;
  void setAsFloat(double v) { setValue(v); }
  // A KvDecimal marked as a Currency (four places).
  KvDecimal asCurrency() const;
  void setAsCurrency(const KvDecimal& v) { setValue(QVariant::fromValue(v.toCurrency())); }
  KvDecimal asBCD() const;
  void setAsBCD(const KvDecimal& v);
  bool asBoolean() const;
  void setAsBoolean(bool v) { setValue(v); }
  TDateTime asDateTime() const;
  void setAsDateTime(TDateTime v);
  QDateTime asQDateTime() const;
  QByteArray asBytes() const;
  void setAsBytes(const QByteArray& v) { setValue(v); }
  QVariant asVariant() const { return value(); }
  void setAsVariant(const QVariant& v) { setValue(v); }

  // Text for editing and for display: OnGetText when assigned, else the
  // value formatted by EditFormat/DisplayFormat. Setting the text goes through
  // OnSetText when assigned, else converts the text to the value.
  QString text() const { return getText(false); }
  QString displayText() const { return getText(true); }
  void setText(const QString& text);
  QString getText(bool displayText) const;

  // Length in bytes of a blob or memo value (0 for Null).
  int blobSize() const;

  // Asks the data-aware control bound to the field to take the focus.
  void focusControl();
  // Tells the data links that the field's value changed.
  void dataChanged();

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

  // Internal: bound store column and statement column.
  int storeColumn() const { return m_col; }
  void bind(int storeColumn, int fieldNo) {
    m_col = storeColumn;
    m_fieldNo = fieldNo;
  }
  // Internal: a lookup value for the key values (cached when LookupCache).
  QVariant lookupValue(const QVariant& keys);

 protected:
  // The value as text; `display` picks DisplayFormat over EditFormat.
  virtual QString formatValue(const QVariant& v, bool display) const;
  // The value a text stands for (an empty text is Null).
  virtual QVariant parseText(const QString& text) const;
  void setDataType(TFieldType t) { m_dataType = t; }
  void changed();

 private:
  friend class KvDataSet;
  KvDataSet* m_dataSet = nullptr;
  TFieldType m_dataType;
  QString m_fieldName, m_displayLabel, m_origin, m_displayFormat, m_editFormat, m_editMask;
  QString m_defaultExpression, m_customConstraint, m_constraintErrorMessage;
  QString m_keyFields, m_lookupKeyFields, m_lookupResultField;
  QPointer<KvDataSet> m_lookupDataSet;
  QHash<QString, QVariant> m_lookupList;
  int m_displayWidth = 0, m_size = 0, m_precision = 0;
  int m_col = -1, m_fieldNo = 0;
  TAlignment m_alignment = taLeftJustify;
  TFieldKind m_fieldKind = fkData;
  TAutoRefreshFlag m_autoGenerateValue = arNone;
  TProviderFlags m_providerFlags = pfInUpdate | pfInWhere;
  int m_serverChanged = 0;
  bool m_readOnly = false, m_required = false, m_visible = true, m_currency = false, m_lookupCache = false;
};
