/*
 * Builds one fixed page with named items that the layout tests can rearrange, store and restore.
 * The constructor fills the control's item tree between beginUpdate() and endUpdate(), and the
 * group pointers stay available as shortcuts into that tree. Tests rely on the names, the order of
 * the children and the starting width of the list, so a change here alters what they expect.
 */
#pragma once

#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

// A small page like the ones pages compose: a captioned form, a row of buttons,
// tabs with two sheets and a splitter between a list and a memo.
struct KvLayoutTestPage {
  // Declared before the control because the control and its items are given looks from this list.
  // Members are destroyed in reverse order, so the looks outlive whatever refers to them.
  KvLayoutLookList looks;
  KvLayoutControl control;
  // These pointers do not own the groups, which live in the control's tree.
  KvLayoutGroup *form = nullptr;
  KvLayoutGroup *row = nullptr;
  KvLayoutGroup *tabs = nullptr;
  KvLayoutGroup *sheet1 = nullptr;
  KvLayoutGroup *sheet2 = nullptr;
  KvLayoutGroup *split = nullptr;

  KvLayoutTestPage() {
    // The object name is the prefix of the stored keys unless a store key is set, so two pages can
    // exchange layouts only because both use this one.
    control.setObjectName(QStringLiteral("dxlycLayoutControl"));
    control.setDefaultLook(looks.defaultLook());
    // Holds back layout work until the whole tree stands.
    control.beginUpdate();
    KvLayoutGroup *root = control.root();
    root->setName(QStringLiteral("Kontrahent"));

    form = root->addGroup(QStringLiteral("grDane"));
    form->setCaption(QStringLiteral("Dane kontrahenta"));
    form->setShowExpandButton(true);
    form->setLook(looks.editView());
    // The form's order is edKod 0, edNazwa 1, edNip 2, grMiasto 3, cbAktywny 4, and tests count on
    // these indexes.
    form->addControl(new QLineEdit(QStringLiteral("K-0001")), QStringLiteral("&Kod:"), QStringLiteral("edKod"));
    form->addControl(new QLineEdit(QStringLiteral("Hurtownia Północ sp. z o.o.")), QStringLiteral("Pełna nazwa:"), QStringLiteral("edNazwa"));
    KvLayoutControlItem *nip = form->addControl(new QLineEdit(QStringLiteral("525-000-00-00")), QStringLiteral("NIP:"), QStringLiteral("edNip"));
    nip->setLook(looks.boldCaption());
    nip->setAlignHorz(KvAlignHorz::Left);
    // A hidden row: a caption, an editor and a button, as an edit view item makes.
    KvLayoutGroup *item = form->addGroup(QStringLiteral("grMiasto"), KvLayoutDirection::Horizontal);
    item->setHidden(true);
    KvLayoutControlItem *city = item->addControl(new QLineEdit(QStringLiteral("Gdańsk")), QStringLiteral("Miasto:"), QStringLiteral("edMiasto"));
    city->setAlignHorz(KvAlignHorz::Client);
    city->setLook(looks.redCaption());
    item->addControl(new QPushButton(QStringLiteral("...")), {}, QStringLiteral("btMiasto"));
    form->addControl(new QCheckBox(QStringLiteral("Aktywny")), {}, QStringLiteral("cbAktywny"));

    // The separator gets no name and is reached by position: it is item 1 of the root, between the
    // form and the button row.
    root->addSeparator(QStringLiteral("Kontakt"));
    row = root->addGroup(QStringLiteral("grPrzyciski"), KvLayoutDirection::Horizontal);
    // This is not the same as being invisible: the customize window still lists the row in its
    // tree, while a group hidden there leaves it.
    row->setHidden(true);
    row->addControl(new QPushButton(QStringLiteral("Zapisz")), {}, QStringLiteral("btZapisz"));
    row->addControl(new QPushButton(QStringLiteral("Anuluj")), {}, QStringLiteral("btAnuluj"));
    KvLayoutControlItem *help = row->addControl(new QPushButton(QStringLiteral("Pomoc")), {}, QStringLiteral("btPomoc"));
    help->setAlignHorz(KvAlignHorz::Right);

    // In a tabbed group each child group becomes a sheet, so sheet1 has tab index 0 and sheet2 has
    // 1.
    tabs = root->addGroup(QStringLiteral("grZakladki"), KvLayoutDirection::Tabbed);
    sheet1 = tabs->addGroup(QStringLiteral("grAdres"));
    sheet1->setCaption(QStringLiteral("Adres"));
    sheet1->addControl(new QLineEdit(QStringLiteral("ul. Długa 1")), QStringLiteral("Ulica:"), QStringLiteral("edUlica"));
    sheet1->addControl(new QLineEdit(QStringLiteral("80-001")), QStringLiteral("Kod pocztowy:"), QStringLiteral("edKodPocztowy"));
    sheet2 = tabs->addGroup(QStringLiteral("grUwagi"));
    sheet2->setCaption(QStringLiteral("Uwagi"));
    split = sheet2->addGroup(QStringLiteral("grPodzial"), KvLayoutDirection::Horizontal);
    split->setHidden(true);
    KvLayoutControlItem *list = split->addControl(new QPlainTextEdit(QStringLiteral("lista")), {}, QStringLiteral("meLista"));
    // The starting point for splitter drags: a drag by 30 makes it 150.
    list->setWidth(120);
    split->addSplitter();
    KvLayoutControlItem *memo = split->addControl(new QPlainTextEdit(QStringLiteral("uwagi")), {}, QStringLiteral("meUwagi"));
    // The memo fills what the list and the splitter leave over.
    memo->setAlignHorz(KvAlignHorz::Client);
    control.endUpdate();
  }
};
