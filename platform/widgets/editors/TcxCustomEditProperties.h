#pragma once
// Base of every editor's settings object: the stored settings of one kind of
// editor, shared by the grid columns that use it, the stand-alone editors and
// the data-aware editors. Besides its published settings it answers what a
// grid needs of an editor kind: the text of a value, the painting of a cell
// and a fresh editor for in-place editing.

#include "platform/base/meta/TPersistent.h"
#include "platform/widgets/editors/KvEditMeta.h"
#include "platform/widgets/editors/KvEditTypes.h"

#include <QtCore/QVariant>

#include <functional>

class KvField;
class QPainter;
class QPalette;
class QRect;
class QWidget;
class TcxCustomEdit;

// How an editor reports a failed validation (a set of flags).
namespace KvEditValidation {
enum Option { ShowErrorIcon = 1 << 0, AllowLoseFocus = 1 << 1, RaiseException = 1 << 2 };
}

class TcxCustomEditProperties : public TPersistent {
  Q_OBJECT
  KV_EP(bool, ReadOnly, "False")

 public:
  explicit TcxCustomEditProperties(QObject* owner = nullptr);
  ~TcxCustomEditProperties() override;

  // The update bracket: changes inside it reach the editors once, at the
  // closing EndUpdate.
  Q_INVOKABLE void BeginUpdate();
  Q_INVOKABLE void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  bool ReadOnly() const { return m_ReadOnly; }
  void SetReadOnly(bool value) { setProperty("ReadOnly", value); }
  // ImmediatePost where the kind publishes it, else false.
  bool ImmediatePost() const;

  // Copies the published settings of a properties object of this class, a
  // descendant or an ancestor (the settings both have).
  void Assign(const QObject* source) override;

  // Whether Assign copies the published setting of that name (settings that
  // bind resources of their own, as a lookup's data source, copy otherwise).
  virtual bool AssignsProperty(const char* name) const;

  // The registered class of the stand-alone editor of these settings.
  virtual QString EditorClassName() const;
  // A new stand-alone editor with a copy of these settings (the grid's
  // in-place editor).
  TcxCustomEdit* CreateEditor(QWidget* parent) const;
  // The text a cell shows for the value.
  virtual QString GetDisplayText(const QVariant& value) const;
  // Kinds that keep their value in other fields of the record than the one
  // they are bound to (the multi-key lookup: its key fields, the bound field
  // holding the chosen row's text). Read gives the value an editor of
  // `field` starts with, Write stores an edited value; both answer false
  // when `field` holds the value itself.
  virtual bool ReadRecordValue(const KvField* field, QVariant& value) const;
  virtual bool WriteRecordValue(KvField* field, const QVariant& value) const;
  // Whether a cell of `field` shows the field's own text unchanged instead
  // of the kind's text for its value; by default where the value is kept
  // in other fields (ReadRecordValue).
  virtual bool ShowsFieldText(const KvField* field) const;
  // Whether PaintValue shows more than the display text (a check, a bar, a
  // picture); a grid paints the cells of the other kinds as its own text.
  virtual bool PaintsValue() const { return false; }
  // Paints a cell's value; the base draws the display text.
  virtual void PaintValue(QPainter* painter, const QRect& rect, const QVariant& value, const QPalette& palette,
                          bool selected) const;

  // Events shared by the editors that use these settings.
  std::function<void(QObject* sender)> OnChange;
  std::function<void(QObject* sender)> OnEditValueChanged;
  std::function<void(QObject* sender, int buttonIndex)> OnButtonClick;
  // Asked by the editor's ValidateEdit: may replace the value and set an
  // error text and the error flag.
  std::function<void(QObject* sender, QVariant& displayValue, QString& errorText, bool& error)> OnValidate;

  // KvEditValidation flags (not stored with the settings).
  int ValidationOptions() const { return validationOptions_; }
  void SetValidationOptions(int options) { validationOptions_ = options; }
  // Text aligned left while the editor is being edited (not stored).
  bool UseLeftAlignmentOnEditing() const { return useLeftAlignmentOnEditing_; }
  void SetUseLeftAlignmentOnEditing(bool value) { useLeftAlignmentOnEditing_ = value; }

 signals:
  // A published setting was written.
  void Changed();
  // The settings changed and no update bracket is open.
  void PropertiesChanged();

 protected:
  bool m_ReadOnly = false;

 private:
  void noteChange();
  int updateCount_ = 0;
  bool pending_ = false;
  int validationOptions_ = 0;
  bool useLeftAlignmentOnEditing_ = false;
};
