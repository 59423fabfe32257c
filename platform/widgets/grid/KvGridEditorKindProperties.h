#pragma once
// A column's editor of one of the editor kinds (TcxCustomEditProperties and
// its descendants, found by their stored class name in the class registry):
// the column shows the kind's text of a value, edits in a fresh stand-alone
// editor of the kind with a copy of the settings, and hands the editor's
// button clicks to the column's OnButtonClick. Cells of the kinds that show
// more than text (a check, a bar, a picture) are painted by the kind.

#include "platform/widgets/grid/KvGridEditProperties.h"

class TcxCustomEditProperties;

class KvGridEditorKindProperties : public KvGridEditProperties {
  Q_OBJECT
 public:
  // Takes the settings (they become a child of this object).
  explicit KvGridEditorKindProperties(TcxCustomEditProperties* settings, QObject* parent = nullptr);
  ~KvGridEditorKindProperties() override;

  // The settings of a registered editor kind of that name; nullptr for a name
  // that is no editor kind.
  static std::unique_ptr<KvGridEditorKindProperties> create(const QString& className);

  TcxCustomEditProperties* settings() const { return m_settings; }
  QString className() const override;
  QWidget* createInplaceEditor(QWidget* parent, const KvField* field) const override;
  // A field that holds the text of a value kept in other fields (a
  // multi-key lookup's bound field) shows its own text unchanged.
  bool ownsDisplayText(const KvField* field) const override;
  QVariant editorValue(const KvField* field, const QVariant& cellValue) const override;
  bool writeValue(KvField* field, const QVariant& value) const override;
  QString displayText(const QVariant& value) const override;
  // The kinds that show a value as more than text paint it themselves.
  bool paintsValue() const override;
  void paintValue(QPainter& painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                  bool selected) const override;

 private:
  TcxCustomEditProperties* m_settings;
};
