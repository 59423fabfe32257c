/*
 * Turns a field's help text into the display its type asks for: a line below the editor, a mark or
 * link within the editor's row, or a text in the editor itself. The item calls TakesLine before it
 * places the editor, because a line below needs a row of its own, and calls Apply after the editor
 * and its buttons are in that row. Positions are worked out from the editor's place in the row.
 */
#include "framework/ui/views/edit/KvEditViewHelpText.h"

#include "framework/ui/views/TKvEditViewField.h"
#include "framework/ui/views/edit/TKvEditViewItem.h"
#include "platform/base/KvUiService.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/editors/TcxCustomEditProperties.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

namespace {

// "Subject\ntext", or the text alone.
QString titled(const TKvEditViewField* field) {
  const QString subject = field->HelpTextSubject();
  return subject.isEmpty() ? field->HelpText() : subject + QLatin1Char('\n') + field->HelpText();
}

KvLayoutControlItem* place(KvLayoutGroup* row, QWidget* widget, const QString& name, int index) {
  KvLayoutControlItem* ci = row->addControl(widget, QString(), name);
  ci->setCaptionVisible(false);
  ci->setAlignVert(KvAlignVert::Center);
  // addControl appends, so the item is taken out and put back at the wanted place. A negative
  // index leaves it at the end.
  if (index >= 0) {
    row->takeItem(ci);
    row->insertItem(index, ci);
  }
  return ci;
}

QLabel* mark(const TKvEditViewField* field) {
  auto* label = new QLabel();
  // The size comes from the style, so the mark matches the small icons around it.
  const int size = label->style()->pixelMetric(QStyle::PM_SmallIconSize);
  label->setPixmap(label->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
  label->setToolTip(titled(field));
  return label;
}

}  // namespace

namespace KvEditViewHelpText {

bool TakesLine(const TKvEditViewField* field) {
  if (!field || field->HelpText().isEmpty()) return false;
  const KvView::TKvHelpTextType type = field->HelpTextType();
  // These two types must stay the same as the first two cases in Apply, which add the label to the
  // item and rely on its vertical direction.
  return type == KvView::httUnderEdit || type == KvView::httUnderCaptionAndEdit;
}

void Apply(TKvEditViewItem* item, KvLayoutGroup* row, TcxCustomEdit* edit, const TKvEditViewField* field) {
  if (!field || field->HelpText().isEmpty() || !edit) return;
  const QString base = item->name() + QStringLiteral("_Help");
  switch (field->HelpTextType()) {
    case KvView::httUnderEdit:
    case KvView::httUnderCaptionAndEdit: {
      auto* label = new QLabel(field->HelpText());
      label->setWordWrap(true);
      // Plain text keeps characters such as "<" visible instead of reading them as markup.
      label->setTextFormat(Qt::PlainText);
      label->setToolTip(field->HelpTextSubject());
      QPalette pal = label->palette();
      // The disabled text colour mutes the line while the label itself stays enabled.
      pal.setColor(QPalette::WindowText, pal.color(QPalette::Disabled, QPalette::WindowText));
      label->setPalette(pal);
      QFont font = label->font();
      // A 10 point font becomes 9 point.
      font.setPointSizeF(font.pointSizeF() * 0.9);
      label->setFont(font);
      // Added to the item and not to the row, which puts it below the editor.
      KvLayoutControlItem* ci = item->addControl(label, QString(), base);
      ci->setCaptionVisible(false);
      ci->setAlignHorz(KvAlignHorz::Client);
      break;
    }
    // With the editor at 0 and buttons at 1 and 2, the mark goes to 1, between the editor and the
    // first button.
    case KvView::httEditIcon: place(row, mark(field), base, row->items().indexOf(item->EditorItem()) + 1); break;
    // Takes the editor's own index, which moves the editor one place to the right.
    case KvView::httCaptionIcon: place(row, mark(field), base, row->items().indexOf(item->EditorItem())); break;
    case KvView::httCaptionLink: {
      // The target "help" is never opened; it makes the label emit linkActivated, which shows the
      // message.
      auto* link = new QLabel(QStringLiteral("<a href=\"help\">?</a>"));
      link->setTextFormat(Qt::RichText);
      link->setToolTip(field->HelpTextSubject());
      // Copied for the handler, which may run long after this call and so does not depend on the
      // field.
      const QString text = field->HelpText(), subject = field->HelpTextSubject();
      QObject::connect(link, &QLabel::linkActivated, link, [text, subject] {
        KvUiService::instance().messageDialog(text, mtInformation, kvButtons({mbOK}), mbOK, subject);
      });
      place(row, link, base, row->items().indexOf(item->EditorItem()));
      break;
    }
    case KvView::httInsideEdit:
      // The text an empty editor shows in grey, where its settings have one.
      if (TcxCustomEditProperties* props = edit->Properties();
          props && props->metaObject()->indexOfProperty("Nullstring") >= 0) {
        props->setProperty("Nullstring", field->HelpText());
        break;
      }
      edit->setToolTip(titled(field));
      break;
    case KvView::httHint: edit->setToolTip(titled(field)); break;
  }
}

}  // namespace KvEditViewHelpText
