/*
 * Runs the editors as a user would, with keys, clicks and focus changes, and checks the value, the
 * settings and the dataset behind them. Editors are created by name from the registry; input
 * reaches the edit value through the inner Qt control or through EditByUser, and data-aware
 * editors pass it on to a field through their data binding. Code that fills settings items through
 * their plain fields must then announce the change, by an update bracket or by PropertiesChanged.
 * The last tests cover the image combo box, down to the pixels it paints in a grid cell.
 */
#include "framework/core/KvExceptions.h"
#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/editors/KvSystemEditorClasses.h"
#include "framework/ui/editors/TKvImageComboBox.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "platform/base/KvVariant.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/widgets/editors/KvComboEdits.h"
#include "platform/widgets/editors/KvEditDataBinding.h"
#include "platform/widgets/editors/KvEditItems.h"
#include "platform/widgets/editors/KvEditorClasses.h"
#include "platform/widgets/editors/KvGroupEdits.h"
#include "platform/widgets/editors/KvListEditProperties.h"
#include "platform/widgets/editors/KvOtherEditProperties.h"
#include "platform/widgets/editors/KvOtherEdits.h"
#include "platform/widgets/editors/KvTextEditProperties.h"
#include "platform/widgets/editors/KvTextEdits.h"
#include "platform/widgets/grid/KvGridColumn.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditorKindProperties.h"
#include "platform/widgets/grid/KvGridTableView.h"
#include "platform/db/dataset/KvDataSource.h"
#include <QtWidgets/QApplication>

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the names that the settings tests leave out: everything in the two lists that does not end
// in "Properties".
QStringList editorClasses() {
  KvRegisterUIClasses();
  QStringList out;
  for (const QString& n : KvEditorClassNames() + KvSystemEditorClassNames())
    if (!n.endsWith("Properties")) out.append(n);
  return out;
}

// With a parent the unique_ptr still owns the editor: a QWidget deleted early takes itself out of
// its parent, so it is not deleted twice. The parent must outlive the pointer, though.
std::unique_ptr<TcxCustomEdit> make(const QString& name, QWidget* parent = nullptr) {
  KvRegisterUIClasses();
  return std::unique_ptr<TcxCustomEdit>(qobject_cast<TcxCustomEdit*>(KvClassRegistry::Create(name, parent)));
}

// Makes a plain one-colour square as PNG bytes in memory. At the default size it has 8 x 8 = 64
// pixels, the number the grid test counts.
QByteArray png(QColor color, int size = 8) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(color);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return bytes;
}

// A dataset of one row with a column of each kind the editors write.
struct OneRow {
  // Declared before src, so the data source goes first on destruction and is never left pointing
  // at a dead dataset.
  KvMemDataSet ds;
  KvDataSource src;
  OneRow() {
    ds.addFieldDef("S", ftString, 100);
    ds.addFieldDef("I", ftInteger);
    ds.addFieldDef("B", ftBoolean);
    ds.addFieldDef("F", ftFloat);
    ds.addFieldDef("D", ftDateTime);
    ds.addFieldDef("M", ftMemo);
    ds.addFieldDef("G", ftBlob);
    ds.createDataSet();
    // Values are given in the order of the field definitions above, so a new column needs a value
    // here and in each other appendRecord on this dataset.
    ds.appendRecord({"start", 1, false, 1.5, QVariant(), QVariant(), QVariant()});
    src.setDataSet(&ds);
  }
};

}  // namespace

TEST(EditorsTest, EveryEditorClassHasItsSettingsValueAndEvent) {
  QWidget parent;
  for (const QString& name : editorClasses()) {
    SCOPED_TRACE(name.toStdString());
    auto e = make(name, &parent);
    ASSERT_TRUE(e);
    EXPECT_EQ(QString::fromLatin1(e->metaObject()->className()), name);
    ASSERT_NE(e->Properties(), nullptr);
    EXPECT_NE(e->Control(), nullptr);
    EXPECT_GE(e->metaObject()->indexOfProperty("Properties"), 0);
    EXPECT_GE(e->metaObject()->indexOfProperty("EditValue"), 0);
    // A binding is expected exactly where the class name contains "DB".
    EXPECT_EQ(e->DataBinding() != nullptr, name.contains("DB"));
    EXPECT_TRUE(kvIsNull(e->EditValue()));
    int changed = 0;
    e->OnEditValueChanged = [&](QObject* sender) {
      EXPECT_EQ(sender, e.get());
      ++changed;
    };
    // The text "1" is used because the same assignment has to count as one change in every editor
    // class, whatever kind of value it edits.
    e->SetEditValue(QStringLiteral("1"));
    EXPECT_EQ(changed, 1);
    e->SetEditValue(QStringLiteral("1"));
    EXPECT_EQ(changed, 1);  // the same value is no change
    e->SetEditValue(QVariant());
    // Going from "1" to an empty value is a change; the unchanged repeat before it was not.
    EXPECT_EQ(changed, 2);
    // The settings' editor class is the editor's own kind.
    EXPECT_TRUE(KvClassRegistry::InheritsFrom(name, e->Properties()->EditorClassName()) ||
                name.contains("DB") || name == "TcxCheckListBox")
        << e->Properties()->EditorClassName().toStdString();
  }
}

TEST(EditorsTest, CaptionAndTransparentWhereTheControlHasThem) {
  for (const char* name : {"TcxCheckBox", "TcxDBCheckBox", "TdxToggleSwitch", "TcxLabel", "TcxRadioGroup"}) {
    auto e = make(name);
    // setProperty returns true only for a property the class declares. An undeclared name would
    // become a dynamic property and return false, so this also proves that Caption exists.
    EXPECT_TRUE(e->setProperty("Caption", QStringLiteral("Aktywny"))) << name;
    EXPECT_TRUE(e->setProperty("Transparent", true)) << name;
    EXPECT_EQ(e->property("Caption").toString(), "Aktywny") << name;
  }
  auto box = make("TcxCheckBox");
  box->show();
  EXPECT_EQ(box->findChild<QCheckBox*>()->text(), "");
  box->setProperty("Caption", QStringLiteral("Płatnik VAT"));
  // The caption set after show() must reach the inner check box, not just the editor's own
  // property.
  EXPECT_EQ(box->findChild<QCheckBox*>()->text(), "Płatnik VAT");
  EXPECT_EQ(make("TcxTextEdit")->metaObject()->indexOfProperty("Caption"), -1);
}

TEST(EditorsTest, TypingAndClickingChangeTheValue) {
  auto text = make("TcxTextEdit");
  text->show();
  int changes = 0;
  text->OnChange = [&](QObject*) { ++changes; };
  QTest::keyClicks(text->findChild<QLineEdit*>(), "Lodz");
  EXPECT_EQ(text->EditValue().toString(), "Lodz");
  // One event per key, four for "Lodz", and not a single one at the end.
  EXPECT_EQ(changes, 4);

  auto check = make("TcxCheckBox");
  check->resize(100, 20);
  check->show();
  auto* qcheck = check->findChild<QCheckBox*>();
  // Clicks 6 pixels from the left edge at mid-height, where the indicator is. The box has no
  // caption, so a click in the middle might miss its active area.
  QTest::mouseClick(qcheck, Qt::LeftButton, {}, QPoint(6, qcheck->height() / 2));
  EXPECT_EQ(check->EditValue(), QVariant(true));

  auto radio = make("TcxRadioGroup");
  auto* rp = static_cast<TcxRadioGroupProperties*>(radio->Properties());
  // The items are filled through plain fields, which announce nothing. The bracket delays the
  // notice until captions and values are complete, and EndUpdate then lets the editor build its
  // buttons from them.
  rp->BeginUpdate();
  for (auto [c, v] : {std::pair{"Tak", "T"}, std::pair{"Nie", "N"}}) {
    auto* item = static_cast<TcxRadioGroupItem*>(rp->Items()->Add());
    item->m_Caption = c;
    item->m_Value = v;
  }
  rp->EndUpdate();
  radio->resize(200, 100);
  radio->show();
  // Looked up after EndUpdate, because the buttons come from the items. Their order is that of the
  // items, so index 1 is "Nie".
  const auto buttons = radio->findChildren<QRadioButton*>();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[1]->text(), "Nie");
  QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(6, buttons[1]->height() / 2));
  EXPECT_TRUE(buttons[1]->isChecked());
  EXPECT_EQ(radio->EditValue().toString(), "N");
  radio->SetEditValue("T");
  // A value set from code moves the check mark as well, so the control and the value agree in both
  // directions.
  EXPECT_TRUE(buttons[0]->isChecked());
}

TEST(EditorsTest, ReadOnlySettingsRefuseInput) {
  auto text = make("TcxTextEdit");
  text->Properties()->SetReadOnly(true);
  text->show();
  QTest::keyClicks(text->findChild<QLineEdit*>(), "abc");
  EXPECT_TRUE(kvIsNull(text->EditValue()));
  // EditByUser is refused in the same way as typed keys and reports it by returning false.
  EXPECT_FALSE(text->EditByUser("x"));
}

TEST(EditorsTest, ComboMRUTokenAndMaskBehaviour) {
  auto combo = make("TcxComboBox");
  LoadEditPropertiesXML("<Root><Items Type=\"TStrings\">Pierwszy\r\nDrugi</Items>"
                        "<DropDownListStyle>lsFixedList</DropDownListStyle></Root>",
                        combo->Properties());
  auto* qc = combo->findChild<QComboBox*>();
  ASSERT_EQ(qc->count(), 2);
  // The fixed list style allows no free text, which for the Qt combo box means not editable.
  EXPECT_FALSE(qc->isEditable());
  combo->SetEditValue("Drugi");
  EXPECT_EQ(qc->currentIndex(), 1);

  auto mru = make("TcxMRUEdit");
  for (const char* s : {"alfa", "beta", "alfa"}) {
    mru->EditByUser(QString::fromLatin1(s));
    // The signal is raised by hand to stand for the end of an edit, since that is when the entry
    // joins the list. The second "alfa" moves to the front instead of being listed twice.
    mru->findChild<QComboBox*>()->lineEdit()->editingFinished();
  }
  EXPECT_EQ(static_cast<TcxMRUEditProperties*>(mru->Properties())->m_LookupItems, QStringList({"alfa", "beta"}));

  auto token = make("TdxTokenEdit");
  token->show();
  QTest::keyClicks(token->findChild<QLineEdit*>(), "a, b;a ,c");
  // Typed text may use commas as well as semicolons. The pieces are trimmed, the repeated "a" is
  // dropped and the result is joined with semicolons.
  EXPECT_EQ(token->EditValue().toString(), "a;b;c");

  // The digit codes change places: in the source mask 9 is an optional digit, which Qt writes as
  // 0, and 0 is a required digit, which Qt writes as 9. The leading "!" and the middle part do not
  // appear in the result; the last part becomes the blank character.
  EXPECT_EQ(TcxMaskEdit::QtInputMask("!99-999;1;_"), "00-000;_");
  EXPECT_EQ(TcxMaskEdit::QtInputMask("00/00/0000;0;#"), "99/99/9999;#");
  double v = 0;
  EXPECT_TRUE(TcxCalcEdit::Evaluate("2*(3+4)-1/2", &v));
  // 2 * 7 is 14, less 1/2 taken as a real division, gives 13.5; whole-number division would give
  // 14.
  EXPECT_DOUBLE_EQ(v, 13.5);
  EXPECT_FALSE(TcxCalcEdit::Evaluate("2*", &v));
  // Division by zero is reported as a failure, like an incomplete expression, and not as an
  // infinite result.
  EXPECT_FALSE(TcxCalcEdit::Evaluate("1/0", &v));
}

TEST(EditorsTest, ButtonClicksReachTheSettingsEvent) {
  auto e = make("TcxButtonEdit");
  int clicked = -1;
  e->Properties()->OnButtonClick = [&](QObject*, int index) { clicked = index; };
  // The button's action is found by its object name, whose number is the index the event passes
  // on.
  auto* action = e->findChild<QAction*>("Button0");
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_EQ(clicked, 0);
}

// ---- data-aware editors ---------------------------------------------------------

TEST(DataAwareEditorsTest, EachPostsARecord) {
  // Input and stored value are separate because they can differ in type: the currency editor takes
  // the text "12,50" and the field holds 12.5.
  const struct {
    const char* editor;
    const char* field;
    QVariant input;
    QVariant stored;
  } cases[] = {
      {"TcxDBTextEdit", "S", "Kraków", "Kraków"},
      {"TcxDBHyperLinkEdit", "S", "www.example.org", "www.example.org"},
      {"TcxDBMaskEdit", "S", "12-345", "12-345"},
      {"TcxDBButtonEdit", "S", "przycisk", "przycisk"},
      {"TcxDBComboBox", "S", "wybór", "wybór"},
      {"TcxDBMRUEdit", "S", "ostatni", "ostatni"},
      {"TcxDBShellComboBox", "S", "/tmp", "/tmp"},
      {"TdxDBTokenEdit", "S", "x;y", "x;y"},
      {"TcxDBSpinEdit", "I", 42, 42},
      {"TcxDBCurrencyEdit", "F", "12,50", 12.5},
      {"TcxDBCheckBox", "B", true, true},
      {"TdxDBToggleSwitch", "B", true, true},
      {"TcxDBMemo", "M", "wiersz 1\nwiersz 2", "wiersz 1\nwiersz 2"},
      {"TcxDBRichEdit", "M", "tekst", "tekst"},
      {"TcxDBDateEdit", "D", QDateTime(QDate(2026, 12, 17), QTime(0, 0)), QDateTime(QDate(2026, 12, 17), QTime(0, 0))},
      {"TcxDBTimeEdit", "D", QTime(10, 30), QTime(10, 30)},
      {"TcxDBRadioGroup", "S", "B", "B"},
      {"TcxDBCheckListBox", "I", 3, 3},
      {"TcxDBImageComboBox", "I", 2, 2},
      {"TKvDBImageComboBox", "I", 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.editor);
    // A fresh dataset per editor, so the edit state checked below was caused by this editor alone.
    // It is declared before e, which means the bound editor is destroyed first.
    OneRow data;
    auto e = make(c.editor);
    ASSERT_TRUE(e);
    // Lists with the entries the input names.
    if (auto* rp = qobject_cast<TcxRadioGroupProperties*>(e->Properties()))
      for (const char* s : {"A", "B"}) static_cast<TcxRadioGroupItem*>(rp->Items()->Add())->m_Caption = s;
    // Two entries are enough for the value 3, which is both bits set.
    if (auto* cp = qobject_cast<TcxCheckStatesProperties*>(e->Properties()))
      for (const char* s : {"A", "B"}) static_cast<TcxCheckItem*>(cp->Items()->Add())->m_Description = s;
    if (auto* ip = qobject_cast<TcxImageComboBoxProperties*>(e->Properties()))
      for (int v : {1, 2}) {
        auto* item = static_cast<TcxImageComboBoxItem*>(ip->Items()->Add());
        item->m_Value = v;
        item->m_Description = QStringLiteral("opis %1").arg(v);
      }
    // The items above were changed through their fields, which sends no notice, so it is sent by
    // hand to let the editor rebuild its list before input arrives.
    e->Properties()->PropertiesChanged();
    e->DataBinding()->SetDataSource(&data.src);
    e->DataBinding()->SetDataField(c.field);
    EXPECT_TRUE(e->IsEditable());
    ASSERT_TRUE(e->EditByUser(c.input));
    // The input put the dataset into edit mode but did not post it; posting is left to the caller.
    EXPECT_EQ(data.ds.state(), KvDb::dsEdit);
    data.ds.post();
    QVariant stored = data.ds.fieldByName(c.field)->value();
    // The time is kept in a date-time field, so only its time part can be compared with the input.
    if (c.stored.metaType().id() == QMetaType::QTime) stored = stored.toDateTime().time();
    // Compared as text, so a difference in numeric type between the field and the table does not
    // matter.
    EXPECT_EQ(kvVarToStr(stored), kvVarToStr(c.stored));
  }
}

TEST(DataAwareEditorsTest, ShowsTheFieldAndFollowsTheRecord) {
  OneRow data;
  data.ds.appendRecord({"drugi", 2, true, 2.5, QVariant(), QVariant(), QVariant()});
  auto text = make("TcxDBTextEdit");
  text->DataBinding()->SetDataSource(&data.src);
  text->DataBinding()->SetDataField("S");
  auto* line = text->findChild<QLineEdit*>();
  // The dataset stands on the record appended last, so binding shows "drugi" without any further
  // move.
  EXPECT_EQ(line->text(), "drugi");
  data.ds.first();
  EXPECT_EQ(line->text(), "start");
  auto check = make("TcxDBCheckBox");
  check->DataBinding()->SetDataSource(&data.src);
  check->DataBinding()->SetDataField("B");
  EXPECT_EQ(check->findChild<QCheckBox*>()->checkState(), Qt::Unchecked);
  data.ds.next();
  EXPECT_EQ(check->findChild<QCheckBox*>()->checkState(), Qt::Checked);
}

TEST(DataAwareEditorsTest, WritesOnExitOrAtOnceWithImmediatePost) {
  OneRow data;
  auto text = make("TcxDBTextEdit");
  text->DataBinding()->SetDataSource(&data.src);
  text->DataBinding()->SetDataField("S");
  text->show();
  auto* line = text->findChild<QLineEdit*>();
  line->setFocus();
  QTest::keyClicks(line, "X");
  // The typed text is held in the editor until the focus leaves, so the field still has its old
  // value.
  EXPECT_EQ(data.ds.fieldByName("S")->asString(), "start");  // not yet
  QFocusEvent out(QEvent::FocusOut);
  // The event is sent directly, so the test does not depend on the window system really moving the
  // focus.
  QCoreApplication::sendEvent(line, &out);
  EXPECT_EQ(data.ds.fieldByName("S")->asString(), "startX");
  data.ds.cancel();
  // cancel() drops the edit in the dataset, and the editor has to follow it back to the field's
  // value.
  EXPECT_EQ(line->text(), "start");

  text->Properties()->setProperty("ImmediatePost", true);
  QTest::keyClicks(line, "Y");
  EXPECT_EQ(data.ds.fieldByName("S")->asString(), "startY");
  // Writing at once sends the field's new value back to the editor; the text being typed must come
  // through that unharmed.
  EXPECT_EQ(line->text(), "startY");
  data.ds.post();
  EXPECT_EQ(data.ds.fieldByName("S")->asString(), "startY");
}

TEST(DataAwareEditorsTest, ReadOnlyWhenTheFieldOrDatasetCannotBeModified) {
  OneRow data;
  auto text = make("TcxDBTextEdit");
  text->DataBinding()->SetDataSource(&data.src);
  text->DataBinding()->SetDataField("S");
  EXPECT_TRUE(text->IsEditable());
  data.ds.fieldByName("S")->setReadOnly(true);
  // The flag was changed on the field, not through the editor, so the editor is told to work out
  // its state again.
  text->UpdateReadOnly();
  EXPECT_FALSE(text->IsEditable());
  EXPECT_TRUE(text->findChild<QLineEdit*>()->isReadOnly());
  // Cleared before the dataset is locked, so the refusal below can come only from the dataset.
  data.ds.fieldByName("S")->setReadOnly(false);
  data.ds.setReadOnly(true);
  text->UpdateReadOnly();
  EXPECT_FALSE(text->EditByUser("nie"));
  EXPECT_EQ(data.ds.fieldByName("S")->asString(), "start");
  auto none = make("TcxDBTextEdit");
  none->DataBinding()->SetDataSource(&data.src);
  none->DataBinding()->SetDataField("BRAK");
  // An unknown field name raises no error; the editor just stays closed to input.
  EXPECT_FALSE(none->IsEditable());
}

// ---- image combo box --------------------------------------------------------------

TEST(ImageComboBoxTest, ImagesStringRoundTripKeepsImagesInOrder) {
  TKvImageComboBoxProperties a;
  KvImageListData list;
  list.size = QSize(8, 8);
  for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
    QPixmap pm;
    pm.loadFromData(png(c));
    list.images.append(pm);
  }
  a.SetImageList(list);
  const QString text = a.ImagesString();
  // The header carries the image size, 8x8, and the number of images, 3, before the image data.
  EXPECT_TRUE(text.startsWith("KvImageList 1 8x8 3\n"));
  TKvImageComboBoxProperties b;
  b.SetImagesString(text);
  ASSERT_EQ(b.Images().size(), 3);
  EXPECT_EQ(b.Images()[2].toImage().pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(b.Images()[0].toImage().pixelColor(1, 1), QColor(Qt::red));
  // Writing the loaded images again gives the same text, so repeated saving does not alter a
  // stored document.
  EXPECT_EQ(b.ImagesString(), text);

  b.SetImagesString("");  // nothing changes
  EXPECT_EQ(b.Images().size(), 3);
  // In turn: no header at all, a header promising two images with a single line after it, a
  // different number after the name, and a width of zero.
  for (const QString bad : {QStringLiteral("zły tekst"), QStringLiteral("KvImageList 1 8x8 2\nAAAA\n"),
                            QStringLiteral("KvImageList 2 8x8 0\n"), QStringLiteral("KvImageList 1 0x8 0\n")}) {
    try {
      b.SetImagesString(bad);
      ADD_FAILURE() << bad.toStdString();
    } catch (const EKvException& e) {
      EXPECT_TRUE(e.message().startsWith("Błędny format listy obrazków")) << e.message().toStdString();
    }
    // A rejected text must leave the earlier three images in place, so the new list may replace
    // the old one only after the whole text has been read.
    EXPECT_EQ(b.Images().size(), 3);
  }
}

TEST(ImageComboBoxTest, AGridCellShowsTheItemsImageAndDescription) {
  KvMemDataSet ds;
  ds.addFieldDef("STAN", ftInteger);
  ds.open();
  // The value 9 has no item below and serves as the case without an image.
  for (int v : {1, 2, 9}) ds.appendRecord({v});
  ds.first();
  KvDataSource src;
  src.setDataSet(&ds);
  KvGridTableView view;
  view.controller()->setGridMode(false);
  view.controller()->setDataSource(&src);
  view.controller()->createDefaultColumns("Stany");
  auto props = std::make_unique<KvGridEditorKindProperties>(new TKvImageComboBoxProperties);
  // Stays valid after props is moved into the column, because the move hands over ownership and
  // leaves the settings object where it is. The end of the test changes the settings through it.
  auto* p = static_cast<TKvImageComboBoxProperties*>(props->settings());
  KvImageListData list;
  list.size = QSize(8, 8);
  for (QColor c : {QColor(Qt::red), QColor(Qt::blue)}) {
    QPixmap pm;
    pm.loadFromData(png(c));
    list.images.append(pm);
  }
  p->SetImageList(list);
  for (auto [value, image, text] : {std::tuple{1, 0, "Nowy"}, std::tuple{2, 1, "Zamknięty"}}) {
    auto* item = static_cast<TcxImageComboBoxItem*>(p->Items()->Add());
    item->m_Value = value;
    item->m_ImageIndex = image;
    item->m_Description = QString::fromUtf8(text);
  }
  KvGridColumn* column = view.controller()->column(0);
  column->properties = std::move(props);
  column->width = 150;
  view.resize(300, 200);
  view.show();
  // Keeps the focus on the last row, away from the two rows whose image pixels are counted
  // exactly.
  view.setFocusedCell(2, 0);
  QApplication::processEvents();
  auto cell = [&](int row) { return view.viewport()->grab(view.cellRect(row, 0)).toImage(); };
  // Counts exact colour matches, so an image that was scaled with smoothing or partly covered
  // would give a number other than 64.
  auto count = [](const QImage& img, QColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y).rgb() == c.rgb();
    return n;
  };
  // Dark pixels stand for text, as the red and blue used here are lighter than the limit: both
  // have a lightness of 127.
  auto dark = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y).lightness() < 80;
    return n;
  };
  // Each row its item's image, and the description beside it.
  EXPECT_EQ(count(cell(0), Qt::red), 64);
  EXPECT_EQ(count(cell(1), Qt::blue), 64);
  EXPECT_GT(dark(cell(0)), 10);
  EXPECT_EQ(view.controller()->displayText(1, 0), "Zamknięty");
  // A value no item has: no image.
  EXPECT_EQ(count(cell(2), Qt::red) + count(cell(2), Qt::blue), 0);
  p->setProperty("ShowDescriptions", false);
  view.viewport()->update();
  // Without descriptions the cell has no dark pixel left. This also shows that the dark pixels
  // counted earlier were the text and not part of the image or the grid.
  EXPECT_EQ(dark(cell(0)), 0);
}

TEST(ImageComboBoxTest, StoredSettingsCarryItemsAndImagesButNotTheImagesProperty) {
  TKvImageComboBoxProperties source;
  KvImageListData list;
  QPixmap pm;
  pm.loadFromData(png(Qt::yellow));
  list.images = {pm};
  source.SetImageList(list);
  auto* item = static_cast<TcxImageComboBoxItem*>(source.Items()->Add());
  item->m_Value = 7;
  item->m_Description = "Żółty";
  item->m_ImageIndex = 0;
  TKvXMLStreamer streamer;
  QString xml = QString::fromUtf8(streamer.ToXml(&source));
  // Adds an Images element with meaningless content by hand. The single image expected after
  // loading must then come from the ImagesString text, with this element ignored.
  xml.replace("</Root>", "<Images Type=\"TcxImageList\">cokolwiek</Images></Root>");
  TKvImageComboBox edit;
  LoadEditPropertiesXML(xml, edit.Properties());
  auto* p = edit.ActiveProperties();
  ASSERT_EQ(p->Items()->Count(), 1);
  EXPECT_EQ(p->Images().size(), 1);
  EXPECT_TRUE(p->m_ImmediatePost);
  edit.SetEditValue(7);
  // The edit value stays 7; the shown text is the description of the item that has this value.
  EXPECT_EQ(edit.Text(), "Żółty");
  auto* qc = edit.findChild<QComboBox*>();
  EXPECT_EQ(qc->currentText(), "Żółty");
  EXPECT_FALSE(qc->itemIcon(0).isNull());
  // A cell shows the image and the description.
  QImage cell(100, 20, QImage::Format_ARGB32);
  cell.fill(Qt::white);
  QPainter painter(&cell);
  p->PaintValue(&painter, cell.rect(), 7, edit.palette(), false);
  // Painting is finished before the pixels of the image are read.
  painter.end();
  // The point lies near the left edge at mid-height of the 20-pixel cell, inside the 8-pixel
  // image.
  EXPECT_EQ(cell.pixelColor(4, 10), QColor(Qt::yellow));
}

TEST(ImageComboBoxTest, FilterHelper) {
  using H = TKvFilterImageComboBoxHelper;
  EXPECT_EQ(H::GetFilterEditClass(), "TKvImageComboBox");
  EXPECT_EQ(H::GetSupportedFilterOperators(false).size(), 4);
  EXPECT_TRUE(H::GetSupportedFilterOperators(true).contains(H::fcoNotInList));
  TKvImageComboBoxProperties p;
  // Both settings start as the opposite of what the helper should leave, so the checks below fail
  // if it does nothing.
  p.setProperty("DropDownListStyle", QVariant::fromValue(KvEd::lsEditList));
  p.setProperty("ShowDescriptions", false);
  H::InitializeProperties(&p);
  EXPECT_EQ(p.m_DropDownListStyle, KvEd::lsFixedList);
  EXPECT_TRUE(p.m_ShowDescriptions);
}
