#pragma once
// The typed kinds of field: each knows how its values read as text and how a
// text becomes a value. KvField::create picks the kind for a data type.

#include "platform/db/dataset/KvField.h"

class KvStringField : public KvField {
  Q_OBJECT
 public:
  explicit KvStringField(TFieldType type = ftWideString, QObject* parent = nullptr) : KvField(type, parent) {}
};

// Smallint, Integer, Word, LargeInt, AutoInc and the other whole numbers.
class KvIntegerField : public KvField {
  Q_OBJECT
 public:
  explicit KvIntegerField(TFieldType type = ftInteger, QObject* parent = nullptr);
 protected:
  QString formatValue(const QVariant& v, bool display) const override;
  QVariant parseText(const QString& text) const override;
};

// Binary floating point (Float, Single, Extended).
class KvFloatField : public KvField {
  Q_OBJECT
 public:
  explicit KvFloatField(TFieldType type = ftFloat, QObject* parent = nullptr);
 protected:
  QString formatValue(const QVariant& v, bool display) const override;
  QVariant parseText(const QString& text) const override;
};

// Money kept exact with four places (the Currency type), currency flag set.
class KvCurrencyField : public KvField {
  Q_OBJECT
 public:
  explicit KvCurrencyField(TFieldType type = ftCurrency, QObject* parent = nullptr);
 protected:
  QString formatValue(const QVariant& v, bool display) const override;
  QVariant parseText(const QString& text) const override;
};

// Exact decimals (numeric): every digit the server sent.
class KvBCDField : public KvField {
  Q_OBJECT
 public:
  explicit KvBCDField(TFieldType type = ftFMTBcd, QObject* parent = nullptr);
 protected:
  QString formatValue(const QVariant& v, bool display) const override;
  QVariant parseText(const QString& text) const override;
};

class KvBooleanField : public KvField {
  Q_OBJECT
  Q_PROPERTY(QString DisplayValues READ displayValues WRITE setDisplayValues)
 public:
  explicit KvBooleanField(TFieldType type = ftBoolean, QObject* parent = nullptr) : KvField(type, parent) {}
  // "True text;False text" (default "True;False").
  const QString& displayValues() const { return m_displayValues; }
  void setDisplayValues(const QString& s) { m_displayValues = s; }
 protected:
  QString formatValue(const QVariant& v, bool display) const override;
  QVariant parseText(const QString& text) const override;
 private:
  QString m_displayValues;
};

// Date, Time, DateTime and time stamps.
class KvDateTimeField : public KvField {
  Q_OBJECT
 public:
  explicit KvDateTimeField(TFieldType type = ftDateTime, QObject* parent = nullptr) : KvField(type, parent) {}
 protected:
  QString formatValue(const QVariant& v, bool display) const override;
  QVariant parseText(const QString& text) const override;
};

// Binary data and long texts.
class KvBlobField : public KvField {
  Q_OBJECT
 public:
  explicit KvBlobField(TFieldType type = ftBlob, QObject* parent = nullptr) : KvField(type, parent) {}
  bool isMemo() const;
 protected:
  QString formatValue(const QVariant& v, bool display) const override;
};
