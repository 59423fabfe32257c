/*
 * Keeps a tree of named keys and values in one INI file, with an in-memory index of nodes beside
 * it. Lookups fold the names, walk the index and then use the stored spelling found there to reach
 * QSettings. Creations and deletions must change both the index and QSettings, or the two disagree
 * until the next rebuild. Key handles carry names and find their node afresh on each operation, so
 * a rebuild that replaces every node does not leave them pointing at freed ones.
 */
#include "platform/os/KvSettings.h"

#include "platform/base/KvError.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QVariant>

#include <map>
#include <utility>
#include <vector>

namespace {

// Name of the value that keeps a key alive in the file. Escaped names never
// hold a '%' that is not followed by two hexadecimal digits, so neither this
// nor the default value's name can meet a real name.
const QString kMarker = QStringLiteral("%");
const QString kDefaultValue = QStringLiteral("%%");

// Makes one name fit one segment of a QSettings path: "A/B" becomes "A%2FB". Escaping '%' as well
// keeps a name that is literally "%2F" apart from an escaped slash, since it is stored as "%252F".
// The empty name gets a reserved spelling of its own.
QString escapeName(const QString& name) {
  if (name.isEmpty()) return kDefaultValue;
  QString out;
  out.reserve(name.size());
  for (QChar c : name) {
    switch (c.unicode()) {
      case '%': out += QLatin1String("%25"); break;
      case '/': out += QLatin1String("%2F"); break;
      case '\\': out += QLatin1String("%5C"); break;
      default: out += c;
    }
  }
  return out;
}

int hexValue(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Reverses escapeName. In "A%2FB" the digits give 2 * 16 + 15 = 47, which is '/'. A '%' without
// two hexadecimal digits after it, possible in a file edited by hand, is kept as it stands.
QString unescapeName(const QString& stored) {
  if (stored == kDefaultValue) return QString();
  if (!stored.contains(QLatin1Char('%'))) return stored;
  QString out;
  out.reserve(stored.size());
  for (qsizetype i = 0; i < stored.size(); ++i) {
    // Both digits must lie inside the string: in "%2F" the size is 3, so i = 0 passes with 0 + 2 <
    // 3.
    if (stored[i] == QLatin1Char('%') && i + 2 < stored.size()) {
      const int hi = hexValue(stored[i + 1]), lo = hexValue(stored[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += QChar(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += stored[i];
  }
  return out;
}

}  // namespace

// One key of the index. It owns its subkeys, so erasing a node frees everything below it. The maps
// are keyed by folded name for lookup, while the stored spelling is what addresses the entry in
// the file.
struct KvSettings::Node {
  QString spelled;  // first spelling of the name
  QString stored;   // the name as escaped in the file
  QString group;    // full QSettings group of the key
  std::map<QString, std::unique_ptr<Node>> children;  // by case-folded name
  struct Value {
    QString spelled;
    QString stored;
  };
  std::map<QString, Value> values;  // by case-folded name

  // Finds a subkey whose path in the file is exactly the one a value with this stored name would
  // use. A subkey that matches only without regard to case has another path there and gives null.
  const Node* childStored(const QString& storedName) const {
    auto it = children.find(unescapeName(storedName).toCaseFolded());
    return it != children.end() && it->second->stored == storedName ? it->second.get() : nullptr;
  }
};

// The QSettings object and the index built from it; top is replaced as a whole by rebuildIndex.
struct KvSettings::Impl {
  QString file;
  QString root;
  std::unique_ptr<QSettings> qs;
  std::unique_ptr<Node> top;

  // A key that lost its last value or subkey stays in the file.
  void keepAlive(const Node* node) {
    // The root needs no marker, because rebuildIndex makes its node whether or not the file has
    // entries.
    if (node == top.get()) return;
    const QString marker = node->group + QLatin1Char('/') + kMarker;
    if (!qs->contains(marker)) qs->setValue(marker, QString());
  }

  // QSettings::remove(k) drops the value k and every key below k/; this
  // removes only what is below the group and puts back a value of the same name.
  void removeGroup(const QString& group) {
    // A value "Font" and a subkey "Font" of one key share a QSettings path, so the value is saved
    // before remove() takes both.
    const bool hasValue = qs->contains(group);
    const QVariant value = hasValue ? qs->value(group) : QVariant();
    qs->remove(group);
    if (hasValue) qs->setValue(group, value);
  }

  // Removes the value k only, keeping a subkey of the same name.
  void removeValue(const QString& key) {
    qs->beginGroup(key);
    const QStringList below = qs->allKeys();
    // Names and values are copied while the group is still open, since allKeys() returned names
    // relative to it. They include the markers, so empty subkeys survive the removal too.
    std::vector<std::pair<QString, QVariant>> kept;
    kept.reserve(static_cast<size_t>(below.size()));
    for (const QString& k : below) kept.emplace_back(k, qs->value(k));
    qs->endGroup();
    qs->remove(key);
    for (auto& [k, v] : kept) qs->setValue(key + QLatin1Char('/') + k, v);
  }
};

KvSettings::KvSettings(const QString& iniFile, const QString& root) : d(std::make_unique<Impl>()) {
  d->file = iniFile;
  // Normalises separators, so "Software\Kavrin\" becomes "Software/Kavrin". The result is the
  // prefix of every node's group.
  d->root = QStringList(splitPath(root)).join(QLatin1Char('/'));
  if (d->root.isEmpty()) throw EKvError(QStringLiteral("KvSettings: the root group must not be empty"));
  d->qs = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
  d->qs->setFallbacksEnabled(false);
  // Must come last: the index is read from the opened QSettings below the root set above.
  rebuildIndex();
}

KvSettings::~KvSettings() = default;

QString KvSettings::defaultFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Kavrin/Kavrin.ini");
}

namespace {
std::unique_ptr<KvSettings>& userSlot() {
  static std::unique_ptr<KvSettings> s;
  return s;
}
}  // namespace

KvSettings& KvSettings::user() {
  auto& s = userSlot();
  if (!s) {
    // Like the user's own registry hive, the folder is the user's alone.
    const QString file = defaultFileName();
    const QString folder = QFileInfo(file).absolutePath();
    // Permissions are set only on a folder just made here, before QSettings opens the file; one
    // that already exists keeps its own.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    s = std::make_unique<KvSettings>(file);
  }
  return *s;
}

std::unique_ptr<KvSettings> KvSettings::installUser(std::unique_ptr<KvSettings> settings) {
  // A reference obtained earlier from user() refers to the returned tree, so it stays valid only
  // while the caller keeps that tree.
  return std::exchange(userSlot(), std::move(settings));
}

QString KvSettings::fileName() const { return d->file; }
QString KvSettings::root() const { return d->root; }

QStringList KvSettings::splitPath(QStringView path) {
  QStringList out;
  qsizetype start = 0;
  // The loop runs one step past the last character so that a final name without a separator is
  // still added. For "\Forms\X\" the separators at 0, 6 and 8 give "Forms" and "X"; the empty
  // stretches fail i > start.
  for (qsizetype i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == QLatin1Char('\\') || path[i] == QLatin1Char('/')) {
      if (i > start) out << path.mid(start, i - start).toString();
      start = i + 1;
    }
  }
  return out;
}

// Drops empty names just as ensure() does, so both walk the same nodes for the same input.
QStringList KvSettings::fold(const QStringList& names) {
  QStringList out;
  out.reserve(names.size());
  for (const QString& n : names)
    if (!n.isEmpty()) out << n.toCaseFolded();
  return out;
}

// Rebuilds the index from the file's keys and frees the old nodes, so no Node pointer may be kept
// across this call. Below the root, "Forms/X/Width" yields the keys Forms and X and the value
// Width, while "Forms/X/%" yields the two keys only.
void KvSettings::rebuildIndex() {
  d->top = std::make_unique<Node>();
  d->top->group = d->root;
  d->qs->beginGroup(d->root);
  const QStringList keys = d->qs->allKeys();
  d->qs->endGroup();
  for (const QString& key : keys) {
    // Splitting before unescaping matters: a slash that belongs to a name is still "%2F" here and
    // does not divide it.
    const QStringList parts = key.split(QLatin1Char('/'));
    Node* node = d->top.get();
    bool reachable = true;
    for (qsizetype i = 0; i + 1 < parts.size() && reachable; ++i) {
      const QString spelled = unescapeName(parts[i]);
      auto [it, added] = node->children.try_emplace(spelled.toCaseFolded());
      if (added) {
        it->second = std::make_unique<Node>();
        it->second->spelled = spelled;
        it->second->stored = parts[i];
        it->second->group = node->group + QLatin1Char('/') + parts[i];
      } else if (it->second->stored != parts[i]) {
        // A second spelling of a name (a hand-edited file): the first one
        // (in the file's sorted order) wins, the other cannot be reached.
        reachable = false;
      }
      node = it->second.get();
    }
    if (!reachable || parts.last() == kMarker) continue;
    const QString spelled = unescapeName(parts.last());
    // try_emplace leaves an existing entry alone, so the first of two spellings of a value wins,
    // as for keys.
    node->values.try_emplace(spelled.toCaseFolded(), Node::Value{spelled, parts.last()});
  }
}

// Expects names already folded. An empty path gives the root node, and the first missing name
// gives null.
KvSettings::Node* KvSettings::find(const QStringList& foldedPath) const {
  Node* node = d->top.get();
  for (const QString& f : foldedPath) {
    auto it = node->children.find(f);
    if (it == node->children.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

// Walks the path and adds what is missing. Existing keys keep their first spelling, so asking for
// "forms" when "Forms" exists creates nothing.
KvSettings::Node* KvSettings::ensure(const QStringList& names) {
  Node* node = d->top.get();
  for (const QString& name : names) {
    if (name.isEmpty()) continue;
    auto [it, added] = node->children.try_emplace(name.toCaseFolded());
    if (added) {
      auto child = std::make_unique<Node>();
      child->spelled = name;
      child->stored = escapeName(name);
      child->group = node->group + QLatin1Char('/') + child->stored;
      // The marker gives the new key an entry in the file; without it an empty key would vanish at
      // the next rebuild.
      d->qs->setValue(child->group + QLatin1Char('/') + kMarker, QString());
      it->second = std::move(child);
    }
    node = it->second.get();
  }
  return node;
}

KvSettingsKey KvSettings::rootKey() { return KvSettingsKey(this, {}, {}); }

std::optional<KvSettingsKey> KvSettings::openKey(const QString& path, bool create) {
  return openKey(splitPath(path), create);
}

// Takes names already separated, so unlike the string form it can reach a key whose name contains
// a slash.
std::optional<KvSettingsKey> KvSettings::openKey(const QStringList& names, bool create) {
  const QStringList folded = fold(names);
  if (create) ensure(names);
  if (!find(folded)) return std::nullopt;
  // The handle carries the first spelling of every name on the way.
  QStringList spelled;
  spelled.reserve(folded.size());
  const Node* node = d->top.get();
  for (const QString& f : folded) {
    // The lookup needs no check because find() has just walked this same path successfully.
    node = node->children.find(f)->second.get();
    spelled << node->spelled;
  }
  return KvSettingsKey(this, spelled, folded);
}

bool KvSettings::keyExists(const QString& path) const { return find(fold(splitPath(path))) != nullptr; }

bool KvSettings::deleteKey(const QString& path) { return deleteKey(splitPath(path)); }

bool KvSettings::deleteKey(const QStringList& names) {
  QStringList folded = fold(names);
  // An empty path means the root, which is refused here.
  if (folded.isEmpty()) return false;
  const QString last = folded.takeLast();
  Node* parent = find(folded);
  if (!parent || !parent->children.count(last)) return false;
  removeSubtree(parent, last);
  return true;
}

// The name must exist in parent. The file entries go first, because the group string belongs to
// the node that erase() frees. The parent is then marked, as it may have lost its last entry.
void KvSettings::removeSubtree(Node* parent, const QString& foldedName) {
  auto it = parent->children.find(foldedName);
  d->removeGroup(it->second->group);
  parent->children.erase(it);
  d->keepAlive(parent);
}

bool KvSettings::sync() {
  d->qs->sync();
  // QSettings may have merged in changes from elsewhere, so the index is rebuilt even when the
  // sync reported an error.
  rebuildIndex();
  return d->qs->status() == QSettings::NoError;
}

// ---- KvSettingsKey ---------------------------------------------------------

bool KvSettingsKey::exists() const { return tree_ && tree_->find(folded_); }

std::optional<KvSettingsKey> KvSettingsKey::openKey(const QString& subPath, bool create) const {
  // A handle to a key deleted meanwhile opens nothing, so create cannot bring the deleted key back
  // through it.
  if (!tree_ || !exists()) return std::nullopt;
  // The handle's own names are passed on as a list and not split again, which preserves any slash
  // inside them.
  return tree_->openKey(path_ + KvSettings::splitPath(subPath), create);
}

bool KvSettingsKey::keyExists(const QString& subPath) const {
  return tree_ && tree_->find(folded_ + KvSettings::fold(KvSettings::splitPath(subPath)));
}

bool KvSettingsKey::deleteKey(const QString& subPath) {
  const QStringList sub = KvSettings::splitPath(subPath);
  // An empty sub-path is refused; it would otherwise name this key itself.
  if (!tree_ || sub.isEmpty() || !exists()) return false;
  return tree_->deleteKey(path_ + sub);
}

// Lists first spellings in the order of the folded names, not in the order of creation.
QStringList KvSettingsKey::keyNames() const {
  QStringList out;
  if (const auto* node = tree_ ? tree_->find(folded_) : nullptr)
    for (const auto& [f, child] : node->children) out << child->spelled;
  return out;
}

bool KvSettingsKey::hasSubKeys() const {
  const auto* node = tree_ ? tree_->find(folded_) : nullptr;
  return node && !node->children.empty();
}

QStringList KvSettingsKey::valueNames() const {
  QStringList out;
  if (const auto* node = tree_ ? tree_->find(folded_) : nullptr)
    for (const auto& [f, v] : node->values) out << v.spelled;
  return out;
}

bool KvSettingsKey::valueExists(const QString& name) const {
  const auto* node = tree_ ? tree_->find(folded_) : nullptr;
  return node && node->values.count(name.toCaseFolded());
}

// Resolves the name through the index, then reads with the stored spelling. An invalid QVariant
// comes back when the key or the value is missing.
QVariant KvSettingsKey::value(const QString& name) const {
  const auto* node = tree_ ? tree_->find(folded_) : nullptr;
  if (!node) return {};
  auto it = node->values.find(name.toCaseFolded());
  if (it == node->values.end()) return {};
  return tree_->d->qs->value(node->group + QLatin1Char('/') + it->second.stored);
}

bool KvSettingsKey::deleteValue(const QString& name) {
  auto* node = tree_ ? tree_->find(folded_) : nullptr;
  if (!node) return false;
  auto it = node->values.find(name.toCaseFolded());
  if (it == node->values.end()) return false;
  const QString key = node->group + QLatin1Char('/') + it->second.stored;
  // Removing a path in QSettings also removes everything below it, so when a subkey shares this
  // path the slower removal that restores its entries is used.
  if (node->childStored(it->second.stored))
    tree_->d->removeValue(key);
  else
    tree_->d->qs->remove(key);
  node->values.erase(it);
  // Runs after the removal, so a key that has just lost its last value gets a marker if it has
  // none.
  tree_->d->keepAlive(node);
  return true;
}

// Writes only to a key that still exists and never creates one. Writing "WIDTH" after "Width"
// updates the same entry and keeps the spelling "Width"; the given spelling is recorded only for a
// new value.
bool KvSettingsKey::writeRaw(const QString& name, const QVariant& value) {
  auto* node = tree_ ? tree_->find(folded_) : nullptr;
  if (!node) return false;
  auto [it, added] = node->values.try_emplace(name.toCaseFolded());
  if (added) it->second = KvSettings::Node::Value{name, escapeName(name)};
  tree_->d->qs->setValue(node->group + QLatin1Char('/') + it->second.stored, value);
  return true;
}
