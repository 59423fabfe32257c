/*
 * Builds a page form whose whole content is one label, wrapped in a layout item and added to the
 * form's root group; everything else comes from TKvCustomForm.
 */
#include "shell/forms/TKvPrivilegesMainForm.h"

#include "platform/widgets/layout/KvLayoutControl.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtWidgets/QLabel>

TKvPrivilegesMainForm::TKvPrivilegesMainForm(QWidget* owner) : TKvCustomForm(owner) {
  setObjectName(QStringLiteral("TKvPrivilegesMainForm"));
  setWindowTitle(QStringLiteral("Uprawnienia"));
  auto* label = new QLabel(QStringLiteral("cxLabel1"));
  label->setObjectName(QStringLiteral("cxLabel1"));
  auto* item = new KvLayoutControlItem(label);
  item->setName(QStringLiteral("dxLayoutItem1"));
  item->setCaptionVisible(false);
  GetPageRootGroup()->addItem(item);
}
