/*
 * Maps stored class names to factories of editor properties, whatever the case of the name. The
 * single instance registers the text and hyperlink kinds when it is first used, and later
 * registrations add to them or replace them. Creation tries this table, then the editor kinds,
 * then plain text, so it does not depend on the name being known.
 */
#include "platform/widgets/grid/KvGridEditRegistry.h"

#include "platform/widgets/grid/KvGridEditProperties.h"
#include "platform/widgets/grid/KvGridEditorKindProperties.h"

KvGridEditRegistry& KvGridEditRegistry::instance() {
  static KvGridEditRegistry r;
  return r;
}

KvGridEditRegistry::KvGridEditRegistry() {
  registerClass(QStringLiteral("TcxTextEditProperties"),
                {[] { return std::make_unique<KvGridTextEditProperties>(); }, {}, {}, QStringLiteral("TcxTextEditProperties")});
  registerClass(QStringLiteral("TcxHyperLinkEditProperties"),
                {[] { return std::make_unique<KvGridHyperLinkEditProperties>(); }, {}, {}, QStringLiteral("TcxTextEditProperties")});
}

void KvGridEditRegistry::registerClass(const QString& className, Entry entry) {
  const QString key = className.toLower();
  // Registering a name again replaces its entry but keeps the first spelling and position in
  // classNames().
  if (!m_entries.contains(key)) m_names << className;
  m_entries.insert(key, std::move(entry));
}

bool KvGridEditRegistry::contains(const QString& className) const { return m_entries.contains(className.toLower()); }

const KvGridEditRegistry::Entry* KvGridEditRegistry::find(const QString& className) const {
  auto it = m_entries.constFind(className.toLower());
  // The pointer leads into the hash, so use it before the next registerClass call.
  return it == m_entries.constEnd() ? nullptr : &*it;
}

QStringList KvGridEditRegistry::classNames() const { return m_names; }

std::unique_ptr<KvGridEditProperties> KvGridEditRegistry::create(const QString& className) const {
  // An entry without a properties factory falls through to the lookups below.
  if (const Entry* e = find(className); e && e->properties) return e->properties();
  // The editor kinds registered with the class registry.
  if (auto kind = KvGridEditorKindProperties::create(className)) return kind;
  return std::make_unique<KvGridTextEditProperties>();
}
