#pragma once
// The help text of an edit-view field (HelpText, titled by HelpTextSubject),
// shown where HelpTextType says:
//   httUnderEdit, httUnderCaptionAndEdit  a small wrapped line under the
//                                         editor's row;
//   httEditIcon, httCaptionIcon           an information mark after the
//                                         editor or before its caption, the
//                                         text in its tool tip;
//   httCaptionLink                        a "?" link before the caption
//                                         showing the text in a message;
//   httInsideEdit                         the grey text of the empty editor
//                                         (Nullstring; a tool tip for editors
//                                         without one);
//   httHint                               the editor's tool tip.

class KvLayoutGroup;
class QWidget;
class TcxCustomEdit;
class TKvEditViewField;
class TKvEditViewItem;

namespace KvEditViewHelpText {

// The field has a help text that takes a line under the editor's row.
bool TakesLine(const TKvEditViewField* field);
// Puts the help text of `field` beside the editor, in `row` (the group that
// holds the editor's item) or under it in `item`. Nothing without a text.
void Apply(TKvEditViewItem* item, KvLayoutGroup* row, TcxCustomEdit* edit, const TKvEditViewField* field);

}  // namespace KvEditViewHelpText
