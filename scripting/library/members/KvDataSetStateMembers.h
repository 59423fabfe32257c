#pragma once
// Further members of TDataSet, TField and TBlobField for scripts: the state
// properties, CheckBrowseMode, ForceCancel, SilentPost, Refresh, Resync,
// UpdateCursorPos, bookmarks; FocusControl, DataChanged, DataType, NewValue
// and OldValue of a field; BlobSize and the file and stream forms of a blob.

class KvScriptEngine;

namespace KvDataSetStateMembers {
void install(KvScriptEngine& engine);
}
