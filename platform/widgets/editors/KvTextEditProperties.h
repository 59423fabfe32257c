/*
 * Holds what an editor needs to know about its value apart from the value itself: formats, limits,
 * buttons and the text for Null. The classes form a tree under the one-line text settings, and a
 * branch overrides GetDisplayText where its values need their own wording. Settings are plain
 * public members, read directly by the editors, so assigning one does not by itself update a
 * control. The KV_EP and KV_EPN lines name the settings, and the members with the m_ prefix hold
 * their values.
 */
#pragma once
// Settings of the editors that edit a value as one line of text: text,
// hyperlink, mask, button, blob, calculator, popup, currency, spin, date and
// time edits.

#include "platform/widgets/editors/TcxCustomEditProperties.h"

#include <QtCore/QStringList>

class TCollection;

// Base of all settings here. A derived class that overrides GetDisplayText must handle the empty
// value itself, since the Nullstring rule lives in that method.
class TcxTextEditProperties : public TcxCustomEditProperties {
  Q_OBJECT
  KV_EP(bool, AutoSelect, "True")
  KV_EP(bool, ImmediatePost, "False")
  KV_EP(int, MaxLength, "0")
  KV_EPN(QString, Nullstring)
  KV_EPN(QString, DisplayFormat)
  KV_EPN(QString, EditFormat)

 public:
  Q_INVOKABLE explicit TcxTextEditProperties(QObject* owner = nullptr);
  QString GetDisplayText(const QVariant& value) const override;

  // These starting values repeat the defaults written as text in the KV_EP lines, here and in the
  // classes below; change both together.
  bool m_AutoSelect = true, m_ImmediatePost = false;
  int m_MaxLength = 0;
  // Nullstring is the text shown for an empty value. An empty DisplayFormat means that the value's
  // own text form is used.
  QString m_Nullstring, m_DisplayFormat, m_EditFormat;
};

class TcxHyperLinkEditProperties : public TcxTextEditProperties {
  Q_OBJECT
  KV_EP(int, LinkColor, "clBlue")
  Q_CLASSINFO("kvt:LinkColor", "TColor")
  KV_EPN(QString, Prefix)
  KV_EP(bool, SingleClick, "False")

 public:
  Q_INVOKABLE explicit TcxHyperLinkEditProperties(QObject* owner = nullptr);
  // The address a value opens: the prefix is added when the text has no
  // scheme of its own.
  QString LinkOf(const QString& text) const;
  void PaintValue(QPainter* painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                  bool selected) const override;

  // TColor keeps blue in the high byte and red in the low one, so this is the clBlue named above,
  // not red.
  int m_LinkColor = 0xFF0000;
  // Put before the text as it stands, without a separator, so a prefix has to bring its own
  // slashes.
  QString m_Prefix = QStringLiteral("http://");
  bool m_SingleClick = false;
};

class TcxMaskEditProperties : public TcxTextEditProperties {
  Q_OBJECT
  KV_EPN(QString, EditMask)
  KV_EP(bool, IgnoreMaskBlank, "False")
  KV_EP(KvEd::TcxEditMaskKind, MaskKind, "emkStandard")

 public:
  Q_INVOKABLE explicit TcxMaskEditProperties(QObject* owner = nullptr);
  QString m_EditMask;
  bool m_IgnoreMaskBlank = false;
  KvEd::TcxEditMaskKind m_MaskKind = KvEd::emkStandard;
};

// Adds a collection of buttons that is created with the settings and is never empty after
// construction. Derived classes choose another first button by calling addDefaultButton in their
// constructors.
class TcxButtonEditProperties : public TcxTextEditProperties {
  Q_OBJECT
  Q_PROPERTY(TCollection* Buttons READ Buttons)
  Q_CLASSINFO("kvt:Buttons", "TcxEditButtons")
  KV_EPN(QString, ClickKey)

 public:
  Q_INVOKABLE explicit TcxButtonEditProperties(QObject* owner = nullptr);
  TCollection* Buttons() const { return buttons_; }
  QString m_ClickKey;

 protected:
  // Settings without buttons of their own get one ellipsis button.
  void addDefaultButton(KvEd::TcxEditButtonKind kind);

 private:
  // Set once in the constructor's initializer list, before the first default button is added to
  // it.
  TCollection* buttons_;
};

class TcxBlobEditProperties : public TcxButtonEditProperties {
  Q_OBJECT
  KV_EP(KvEd::TcxBlobEditKind, BlobEditKind, "bekAuto")
  KV_EP(bool, MemoWordWrap, "True")

 public:
  Q_INVOKABLE explicit TcxBlobEditProperties(QObject* owner = nullptr);
  QString GetDisplayText(const QVariant& value) const override;
  // Decides the display text: the first line for a memo, a fixed word for a picture, and another
  // for the remaining kinds, bekAuto among them.
  KvEd::TcxBlobEditKind m_BlobEditKind = KvEd::bekAuto;
  bool m_MemoWordWrap = true;
};

class TcxCalcEditProperties : public TcxButtonEditProperties {
  Q_OBJECT
  KV_EP(int, Precision, "15")
  KV_EP(bool, QuickClose, "False")

 public:
  Q_INVOKABLE explicit TcxCalcEditProperties(QObject* owner = nullptr);
  int m_Precision = 15;
  bool m_QuickClose = false;
};

class TcxPopupEditProperties : public TcxButtonEditProperties {
  Q_OBJECT
  KV_EP(bool, PopupAutoSize, "True")
  KV_EP(int, PopupHeight, "200")
  KV_EP(int, PopupWidth, "250")

 public:
  Q_INVOKABLE explicit TcxPopupEditProperties(QObject* owner = nullptr);
  bool m_PopupAutoSize = true;
  int m_PopupHeight = 200, m_PopupWidth = 250;
};

// Amounts of money. DecimalPlaces and UseThousandSeparator shape the text as long as DisplayFormat
// is empty.
class TcxCurrencyEditProperties : public TcxTextEditProperties {
  Q_OBJECT
  KV_EP(int, DecimalPlaces, "2")
  KV_EPN(double, MaxValue)
  KV_EPN(double, MinValue)
  KV_EP(bool, UseThousandSeparator, "True")

 public:
  Q_INVOKABLE explicit TcxCurrencyEditProperties(QObject* owner = nullptr);
  QString GetDisplayText(const QVariant& value) const override;
  int m_DecimalPlaces = 2;
  double m_MaxValue = 0, m_MinValue = 0;
  bool m_UseThousandSeparator = true;
};

class TcxSpinEditProperties : public TcxTextEditProperties {
  Q_OBJECT
  KV_EPN(double, Increment)
  KV_EPN(double, LargeIncrement)
  KV_EPN(double, MaxValue)
  KV_EPN(double, MinValue)
  KV_EP(KvEd::TcxSpinEditValueType, ValueType, "vtInt")

 public:
  Q_INVOKABLE explicit TcxSpinEditProperties(QObject* owner = nullptr);
  // In TcxSpinEdit, limits that are both 0 mean no limits, and an Increment of 0 or less works as
  // 1.
  double m_Increment = 1, m_LargeIncrement = 10, m_MaxValue = 0, m_MinValue = 0;
  // vtInt gives a box without decimals whose value is read back as a whole number; other types get
  // six decimals and come back as double.
  KvEd::TcxSpinEditValueType m_ValueType = KvEd::vtInt;
};

class TcxDateEditProperties : public TcxTextEditProperties {
  Q_OBJECT
  KV_EP(KvEd::TcxCalendarKind, Kind, "ckDate")
  KV_EP(bool, SaveTime, "True")
  KV_EP(bool, ShowTime, "True")

 public:
  Q_INVOKABLE explicit TcxDateEditProperties(QObject* owner = nullptr);
  QString GetDisplayText(const QVariant& value) const override;
  // ckDateTime adds the time to both the display text and the edit box; the other kinds show the
  // date alone.
  KvEd::TcxCalendarKind m_Kind = KvEd::ckDate;
  // SaveTime matters to TcxDateEdit only with ckDate: when off, the value read back is set to
  // midnight.
  bool m_SaveTime = true, m_ShowTime = true;
};

class TcxTimeEditProperties : public TcxTextEditProperties {
  Q_OBJECT
  KV_EP(bool, ShowDate, "False")
  KV_EP(KvEd::TcxTimeEditTimeFormat, TimeFormat, "tfHourMinSec")
  KV_EP(bool, Use24HourFormat, "True")

 public:
  Q_INVOKABLE explicit TcxTimeEditProperties(QObject* owner = nullptr);
  QString GetDisplayText(const QVariant& value) const override;
  // Gives the time part of the display pattern only; GetDisplayText puts the date before it when
  // ShowDate is on.
  QString TimeFormatText() const;
  // With ShowDate on, TcxTimeEdit returns a full date-time even for a value on day zero.
  bool m_ShowDate = false, m_Use24HourFormat = true;
  KvEd::TcxTimeEditTimeFormat m_TimeFormat = KvEd::tfHourMinSec;
};

// For a value that packs several tokens into one string, such as "red;green".
class TdxTokenEditProperties : public TcxTextEditProperties {
  Q_OBJECT
  KV_EPN(QString, EditValueDelimiter)
  KV_EPN(QString, InputDelimiters)

 public:
  Q_INVOKABLE explicit TdxTokenEditProperties(QObject* owner = nullptr);
  // The tokens of a value: split at the value delimiter, trimmed, blanks
  // and repeats left out.
  QStringList Tokens(const QVariant& value) const;
  // Clearing EditValueDelimiter does not turn splitting off: Tokens then uses ";" again.
  QString m_EditValueDelimiter = QStringLiteral(";"), m_InputDelimiters = QStringLiteral(";,");
};
