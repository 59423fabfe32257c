#pragma once
// The dialog "Opcje" of a grid view: the user's switches of the view
// (three-state: a grayed box writes nothing, so the definition's default
// stays in force), discarding the stored column layout, and the doors to the
// conditional-formatting rules manager and the filter builder.

#include "framework/ui/forms/TKvBaseForm.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class KvSettings;
class IKvCustomizableGrid;

// What the dialog needs of the grid view definition.
struct KvGridCustomizationTarget {
  QString name;          // the definition's Name (messages)
  QString guid;          // the definition's GUID (the settings key)
  bool dataRowFixing = true;
};

class TKvGridCustomizationForm : public TKvBaseForm {
  Q_OBJECT
 public:
  TKvGridCustomizationForm(QWidget* owner, const KvGridCustomizationTarget& view, IKvCustomizableGrid* grid,
                           KvSettings* settings = nullptr);

  QCheckBox* lcbiPinezka = nullptr;
  QCheckBox* lcbiColumnFilteredItemsList = nullptr;
  QComboBox* cxComboBox1 = nullptr;
  QCheckBox* lcbiZaznaczanieCheckBox = nullptr;
  QCheckBox* lcbiFindPanel = nullptr;
  QCheckBox* dxLayoutCheckBoxItem1 = nullptr;
  QCheckBox* lcbiSortowanie = nullptr;
  QCheckBox* lcbiFiltry = nullptr;
  QPushButton* actUsunFormatowanieKolumn = nullptr;
  QPushButton* actFormatowanieWarunkowe = nullptr;
  QPushButton* actFiltrowanie = nullptr;
  QPushButton* actOk = nullptr;
  QPushButton* actAnuluj = nullptr;

  void FormCreate();
  void actOkExecute();
  void actAnulujExecute() {}
  void actUsunFormatowanieKolumnExecute();
  void actFormatowanieWarunkoweExecute();
  void actFiltrowanieExecute();

 private:
  KvSettings& settings() const;
  // Deletes the value, then writes the box unless it is grayed; false on failure.
  bool writeBox(const QString& name, const QCheckBox* box);
  void failed();
  KvGridCustomizationTarget m_view;
  IKvCustomizableGrid* m_grid;
  KvSettings* m_settings;
};
