#pragma once
// The image combo box whose images travel with its stored settings: the
// property ImagesString holds the whole image list as text
// (KvImageListText.h), so a dictionary entry or a field can carry them.

#include "framework/ui/editors/KvImageListText.h"
#include "platform/widgets/editors/KvComboEdits.h"
#include "platform/widgets/editors/KvListEditProperties.h"

class TKvCustomImageComboBoxProperties : public TcxImageComboBoxProperties {
  Q_OBJECT
  Q_PROPERTY(QString ImagesString READ ImagesString WRITE SetImagesString)

 public:
  explicit TKvCustomImageComboBoxProperties(QObject* owner = nullptr);
  QString ImagesString() const;
  // An empty text changes nothing; a malformed one raises EKvException and
  // keeps the images.
  void SetImagesString(const QString& text);
  const KvImageListData& ImageList() const { return images_; }
  void SetImageList(const KvImageListData& list);
  QList<QPixmap> Images() const override { return images_.images; }

 private:
  KvImageListData images_;
};

class TKvImageComboBoxProperties : public TKvCustomImageComboBoxProperties {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvImageComboBoxProperties(QObject* owner = nullptr);
  QString EditorClassName() const override { return QStringLiteral("TKvImageComboBox"); }
};

class TKvImageComboBox : public TcxCustomImageComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvImageComboBox(QObject* owner = nullptr);
  TKvImageComboBoxProperties* ActiveProperties() const;
};

class TKvDBImageComboBox : public TKvImageComboBox {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvDBImageComboBox(QObject* owner = nullptr);
};

// How the filter panel edits a condition on a column with these settings.
class TKvFilterImageComboBoxHelper {
 public:
  enum Operator { fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks, fcoInList, fcoNotInList };
  static QString GetFilterEditClass() { return QStringLiteral("TKvImageComboBox"); }
  static QList<Operator> GetSupportedFilterOperators(bool extended);
  // A fixed list that drops down at the first key, descriptions shown.
  static void InitializeProperties(TcxImageComboBoxProperties* properties);
};
