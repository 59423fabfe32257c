#pragma once
// The runtime control of a rich-text view: a rich-text editor bound to one
// blob field that holds the document as RTF. Moving to another record loads
// that record's document (an empty one for a null field, "Pole %s nie
// zawiera dokumentu RTF" for bytes that are no RTF, read-only then); each
// change the user makes asks for edit mode and writes the RTF into the field
// at once, clearing the document's modified flag. Loading never asks for
// edit mode. On a data set or field that cannot be modified the document is
// read-only. Words are checked with the program's spelling dictionary.

#include "framework/ui/views/TKvDocumentControl.h"
#include "platform/widgets/richtext/KvRichEdit.h"

class TKvRichEditControl : public KvRichEdit, public TKvDocumentControl {
  Q_OBJECT
  Q_INTERFACES(IKvView)
 public:
  explicit TKvRichEditControl(QWidget* parent = nullptr);
  ~TKvRichEditControl() override;

 private:
  void onUserChanged();
  void updateReadOnly();
};
