/*
 * Turns level files into scenes in two stages. A Compiler reads a file and its includes into a
 * ScenePlan, a flat list of objects per scope with templates already merged into the scene, and a
 * Builder then makes the objects, adds their components, reads the field values and runs the
 * checks. LevelLibrary keeps parsed documents and plans by normal path, and Register hands the
 * engine a function that builds the scene from its plan when it is loaded. In both stages the
 * first failure is recorded with its file and path, and false or null travels back up to end the
 * work.
 */
#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/JsonText.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/ShownText.h"

namespace m3 {

namespace {

// --- The plan: what a scene file says, checked and flattened ----------------

struct FieldPlan {
  // Both pointers are borrowed: this one comes from the type registry, the value from a parsed
  // document that ScenePlan::documents holds.
  const FieldInfo* field;
  const Json* value;
  std::string path;
  std::string file;  // Where the value was written, when not in its tree's file.
};

// A component's position in its node's list is also its position in the built object's list.
// ReadFields and CheckComponents pair the two by index, so both must keep the same order.
struct ComponentPlan {
  const TypeInfo* type = nullptr;
  std::string path;  // Of the component in its file, for the type's own check.
  bool enabled = true;
  std::vector<FieldPlan> fields;
};

struct NodePlan {
  // A parent's index is smaller than the node's own, so the parent's object exists by the time
  // MakeObjects needs it.
  int parent = -1;  // Index in the tree; -1 for a root.
  std::string path;
  bool fromTemplate = false;  // Its path is in a template's file, not its tree's.
  // Overwritten by the id when there is one, and then by an explicit "name", whichever of the two
  // keys comes first in the file.
  std::string name = "GameObject";
  std::string tag;
  bool active = true;
  Vec3 position;
  std::vector<ComponentPlan> components;
};

// One scope of "#id" references: the scene's objects, or one template.
struct TreePlan {
  std::string file;      // As messages name it.
  std::string scope;     // "this scene", "the template \"PieceRed\"".
  std::string path;      // Of the template in its file.
  // A node's index is its identity: parent, ids and the Builder's object lists all refer to it, so
  // nodes are appended and not moved or removed.
  std::vector<NodePlan> nodes;  // Parents before children.
  // From id to index in nodes. Two ids may lead to one node: the root of an instance answers to
  // the template's id and to its own.
  std::unordered_map<std::string, int> ids;
};

// Filled in by one Compiler and const from then on, so several loads can share it. The plan holds
// no objects, just what is needed to make them.
struct ScenePlan {
  std::string name;
  std::string file;   // Normal path.
  std::string shown;  // As messages name it.
  std::vector<std::shared_ptr<const Json>> documents;  // Keep the values alive.
  std::vector<TreePlan> templates;
  // From id to index in templates; the Builder's templates_ uses the same index.
  std::unordered_map<std::string, int> templateIds;
  TreePlan scene;
  bool standalone = true;  // Played on its own, so held to the scene checks.
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// With an empty path the middle part drops out: "a.json: message" instead of "a.json: name:
// message".
std::string Located(const std::string& file, const std::string& path, const std::string& message) {
  // One line whatever the file holds: names, keys and values quoted in it
  // show their control characters escaped.
  return OneLine(ShownName(file) + ": " + (path.empty() ? "" : path + ": ") + message);
}

// An empty path is the top of the file, where a key stands alone: "name", not ".name".
std::string Member(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
std::string Item(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// A close name for a typing slip: " (did you mean "Board"?)".
std::string Suggest(const std::string& wrong, const std::vector<std::string>& names) {
  // Edit distance without regard to case. "Baord" against "Board" costs two replacements, which is
  // close enough to suggest.
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string w = lower(wrong);
  // One more than the largest distance accepted, so a name may differ by at most 2 edits.
  size_t best = 3;
  std::string found;
  for (const std::string& name : names) {
    const std::string n = lower(name);
    // One row of the distance table, reused for each letter of the wrong word: row[j] is the cost
    // of turning the letters read so far into the first j letters of the name.
    std::vector<size_t> row(n.size() + 1);
    for (size_t j = 0; j <= n.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= w.size(); ++i) {
      size_t diagonal = row[0];
      row[0] = i;
      for (size_t j = 1; j <= n.size(); ++j) {
        // The old row[j] is saved before it is overwritten, because the next column needs it as
        // its diagonal neighbour.
        const size_t up = row[j];
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (w[i - 1] == n[j - 1] ? 0 : 1)});
        diagonal = up;
      }
    }
    // The second test refuses a match that replaces the whole word: "ab" is 2 edits from "xy", but
    // shares nothing with it. The strict comparison keeps the first of equally close names.
    if (row[n.size()] < best && row[n.size()] < w.size()) {
      best = row[n.size()];
      found = name;
    }
  }
  return found.empty() ? "" : " (did you mean " + Quoted(found) + "?)";
}

// Bounds are stored as doubles, but 64.0 should read "64". The limit of 1e15 keeps the cast within
// range, and infinities and NaN fail the test and go to the stream.
std::string FormatNumber(double d) {
  if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  std::ostringstream out;
  out << d;
  return out.str();
}

}  // namespace

// --- The library ----------------------------------------------------------------

struct LevelLibrary::Impl {
  Impl(std::shared_ptr<const FileSource> source, const TypeRegistry& t)
      : files(std::move(source)), types(t), assets(*files) {}

  std::shared_ptr<const Json> Document(const std::string& normal, const std::string& shown, std::string& error);
  std::shared_ptr<const ScenePlan> Compile(const std::string& normal, const std::string& shown, std::string& error);
  bool Build(Engine& engine, const ScenePlan& plan, std::string& error);

  // Declared before assets, which is constructed from *files: members are initialised in the order
  // of their declaration.
  std::shared_ptr<const FileSource> files;
  // Borrowed, so the registry must outlive the library and the plans that point into it.
  const TypeRegistry& types;
  AssetCache assets;
  // By normal path. A file that could not be read or parsed is not entered, so the next request
  // tries it again.
  std::map<std::string, std::shared_ptr<const Json>> documents;
  // By normal path, one plan each. A plan has its shown name written into its messages, so users
  // of this map also compare that name before they take a plan.
  std::map<std::string, std::shared_ptr<const ScenePlan>> plans;
  std::map<std::string, std::string> sceneFiles;  // Scene name -> normal path.
  size_t parsed = 0;
  bool copyBuilt = false;
  // Each scene built once, to copy from (see CopyBuiltScenes). Last, so that
  // they go before the plans and assets they were built from.
  std::map<const ScenePlan*, std::unique_ptr<Engine>> built;
};

// Answers the kept document or reads and parses the file. On failure it answers null and fills in
// error; on success error is left untouched.
std::shared_ptr<const Json> LevelLibrary::Impl::Document(const std::string& normal, const std::string& shown,
                                                         std::string& error) {
  if (auto it = documents.find(normal); it != documents.end()) return it->second;
  Result<std::string> read = files->Read(normal, FileKind::Level);
  if (!read) {
    error = shown + ": " + read.error();
    return nullptr;
  }
  const std::string text = *std::move(read);
  auto doc = std::make_shared<Json>();
  JsonError parseError;
  if (!ParseJsonText(text, *doc, parseError)) {
    error = Located(shown, parseError.where, parseError.message);
    return nullptr;
  }
  // Counted after a successful parse, so neither failures nor answers from the cache raise the
  // number.
  ++parsed;
  documents[normal] = doc;
  return doc;
}

namespace {

// Reads the structure of scene files: objects, components, includes. Field
// values are only located here; the build reads them, once objects exist.
class Compiler : public ReadContext {
 public:
  Compiler(LevelLibrary::Impl& lib, ScenePlan& plan) : lib_(lib), plan_(plan) {}

  // Just the first message is kept: it names the cause, and whatever fails on the way out is a
  // consequence of it.
  void Fail(const std::string& path, const std::string& message) override {
    if (error.empty()) error = Located(file_, path, message);
  }
  // The values read at this stage are strings, bools and positions, so references and assets are
  // not resolved here. The Builder has the working versions of these four.
  GameObject* ResolveObject(const std::string&, const Json&) override { return nullptr; }
  SpriteRef LoadSprite(const std::string&, const Json&) override { return nullptr; }
  AudioClipRef LoadAudioClip(const std::string&, const Json&) override { return nullptr; }
  MaterialRef LoadMaterial(const std::string&, const Json&) override { return nullptr; }
  const TypeRegistry& types() const override { return lib_.types; }

  bool ReadFile(const std::string& normal, const std::string& shown, bool isScene);

  std::string error;

 private:
  bool ok() const { return error.empty(); }
  bool ReadInclude(const Json& list);
  bool ReadTemplates(const Json& list);
  bool ReadObject(const Json& j, const std::string& path, TreePlan& tree, int parent);
  bool ReadInstance(const Json& j, const std::string& path, TreePlan& tree, int parent);
  bool ReadOverride(const Json& j, const std::string& path, TreePlan& tree, int node, bool isRoot);
  bool ReadComponent(const Json& j, const std::string& path, ComponentPlan& out);
  // Succeeds only if the type's reader accepts the value and no failure is on record, so a reader
  // that calls Fail but answers true still stops the compile.
  template <class V>
  bool ReadValue(const Json& j, const std::string& path, V& out) {
    return TypeOf<V>().read(j, &out, *this, path) && ok();
  }

  LevelLibrary::Impl& lib_;
  ScenePlan& plan_;
  std::string file_;                 // Shown name of the file being read.
  // The files that are open right now, outermost first; done_ in contrast also holds those already
  // finished.
  std::vector<std::string> chain_;   // Normal paths of the include chain.
  std::vector<std::string> shownChain_;
  std::set<std::string> done_;       // Files already read for this scene.
};

// Reads one file into the plan and calls itself through ReadInclude for the files it includes. An
// early return leaves file_ and the chains as they stand, which is fine because a failure ends the
// whole compile.
bool Compiler::ReadFile(const std::string& normal, const std::string& shown, bool isScene) {
  auto doc = lib_.Document(normal, shown, error);
  if (!doc) return false;
  // The plan shares ownership, because its FieldPlans point at values inside the document.
  plan_.documents.push_back(doc);
  done_.insert(normal);
  chain_.push_back(normal);
  shownChain_.push_back(shown);
  const std::string outer = file_;
  file_ = shown;

  if (!doc->is_object()) {
    Expected("", "an object with \"objects\" or \"templates\"", *doc);
    return false;
  }
  static const std::set<std::string> sceneKeys = {"$schema", "name", "standalone", "include", "templates", "objects"};
  static const std::set<std::string> includedKeys = {"$schema", "include", "templates"};
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    const std::string& key = it.key();
    if ((isScene ? sceneKeys : includedKeys).count(key)) continue;
    // A key that is legal in a scene but not in an included file gets its own message, since
    // "unknown key" would mislead there.
    if (sceneKeys.count(key))
      Fail(key, "an included file holds only \"include\" and \"templates\"");
    else
      Fail(key, "unknown key " + Quoted(key) +
                    " (a scene file holds \"name\", \"standalone\", \"include\", \"templates\" and \"objects\")");
    return false;
  }
  // The value is checked to be readable as a string and then dropped; nothing in the build depends
  // on it.
  if (auto it = doc->find("$schema"); it != doc->end()) {
    std::string ignored;
    if (!ReadValue(*it, "$schema", ignored)) return false;
  }
  // Includes first: their templates come before this file's own.
  if (auto it = doc->find("include"); it != doc->end() && !ReadInclude(*it)) return false;
  // Templates come before objects, because ReadInstance looks their ids up while the objects are
  // being read.
  if (auto it = doc->find("templates"); it != doc->end() && !ReadTemplates(*it)) return false;
  if (isScene) {
    // The default is set first and the "name" key then overwrites it, so a file without one is
    // named after its stem. NameOf follows the same rule for scenes that are registered without
    // being compiled.
    plan_.name = PathStem(normal);
    if (auto it = doc->find("name"); it != doc->end()) {
      if (!ReadValue(*it, "name", plan_.name)) return false;
      if (plan_.name.empty()) {
        Fail("name", "expected a scene name, found an empty string");
        return false;
      }
    }
    // A file without objects is a file of templates that levels include,
    // not a level of its own.
    plan_.standalone = doc->contains("objects");
    // An explicit "standalone" wins over the default taken from the presence of "objects". When it
    // ends up false, the Builder skips the scene checks.
    if (auto it = doc->find("standalone"); it != doc->end() && !ReadValue(*it, "standalone", plan_.standalone))
      return false;
    plan_.scene.file = shown;
    plan_.scene.scope = "this scene";
    if (auto it = doc->find("objects"); it != doc->end()) {
      if (!it->is_array()) {
        Expected("objects", "a list of objects", *it);
        return false;
      }
      for (size_t i = 0; i < it->size(); ++i)
        if (!ReadObject((*it)[i], Item("objects", i), plan_.scene, -1)) return false;
    }
  }
  // Back to the including file, so that messages about the rest of it carry its name again.
  file_ = outer;
  chain_.pop_back();
  shownChain_.pop_back();
  return ok();
}

bool Compiler::ReadInclude(const Json& list) {
  if (!list.is_array()) {
    Expected("include", "a list of file paths", list);
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string path = Item("include", i);
    std::string relative;
    if (!ReadValue(list[i], path, relative)) return false;
    // Resolve is given the written path alone, without the name of the including file, so the same
    // text is treated alike in whichever file it stands.
    const Result<std::string> resolved = lib_.files->Resolve(relative);
    if (!resolved) {
      Fail(path, resolved.error());
      return false;
    }
    const std::string& normal = *resolved;
    // This test must come before the one on done_: files still open are in done_ as well, so the
    // other order would skip a cycle silently instead of reporting it.
    if (std::find(chain_.begin(), chain_.end(), normal) != chain_.end()) {
      // The cycle starts at the file being included again, not at the scene. If a includes b, b
      // includes c and c includes b, the message says "b -> c -> b".
      std::string cycle;
      const auto from = std::find(chain_.begin(), chain_.end(), normal) - chain_.begin();
      for (size_t k = static_cast<size_t>(from); k < chain_.size(); ++k) cycle += shownChain_[k] + " -> ";
      Fail(path, "the includes form a cycle: " + cycle + shownChain_[static_cast<size_t>(from)]);
      return false;
    }
    if (done_.count(normal)) continue;  // Reached along another branch.
    // An included file has no separate shown name, so messages use its normal path.
    if (!ReadFile(normal, normal, false)) return false;
  }
  return true;
}

bool Compiler::ReadTemplates(const Json& list) {
  if (!list.is_array()) {
    Expected("templates", "a list of templates", list);
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string path = Item("templates", i);
    const Json& j = list[i];
    // An entry that is not an object passes this test on purpose: ReadObject reports it with a
    // better message than a missing id.
    if (j.is_object() && !j.contains("id")) {
      Fail(path, "expected an \"id\" for the template, found none");
      return false;
    }
    TreePlan tree;
    tree.file = file_;
    tree.path = path;
    if (!ReadObject(j, path, tree, -1)) return false;
    // ReadObject has already accepted the id as a non-empty string, so get cannot fail here.
    const std::string id = j["id"].get<std::string>();
    tree.scope = "the template " + Quoted(id);
    // The current size is the index that the push_back below will give the tree. For a repeated id
    // emplace changes nothing and answers the first entry, which the message then names.
    const auto [it, fresh] = plan_.templateIds.emplace(id, static_cast<int>(plan_.templates.size()));
    if (!fresh) {
      const TreePlan& first = plan_.templates[static_cast<size_t>(it->second)];
      Fail(Member(path, "id"), "the template id " + Quoted(id) + " is already used by " + first.path +
                                   (first.file == file_ ? "" : " in " + first.file));
      return false;
    }
    plan_.templates.push_back(std::move(tree));
  }
  return true;
}

// Appends the object and then, depth first, its children, which gives the order of parents before
// children. An object with a "template" key goes to ReadInstance instead.
bool Compiler::ReadObject(const Json& j, const std::string& path, TreePlan& tree, int parent) {
  if (!j.is_object()) {
    Expected(path, "an object", j);
    return false;
  }
  if (j.contains("template")) return ReadInstance(j, path, tree, parent);
  if (j.contains("overrides")) {
    Fail(Member(path, "overrides"), "overrides go with a \"template\" that the object takes in");
    return false;
  }
  const int index = static_cast<int>(tree.nodes.size());
  tree.nodes.emplace_back();
  tree.nodes.back().parent = parent;
  tree.nodes.back().path = path;
  // Looked up by index at each use, because a kept reference would dangle once nodes grows.
  auto node = [&]() -> NodePlan& { return tree.nodes[static_cast<size_t>(index)]; };

  // The id first, so that a repeated one is reported where it repeats.
  if (auto it = j.find("id"); it != j.end()) {
    std::string id;
    if (!ReadValue(*it, Member(path, "id"), id)) return false;
    if (id.empty()) {
      Fail(Member(path, "id"), "expected an id, found an empty string");
      return false;
    }
    const auto [at, fresh] = tree.ids.emplace(id, index);
    if (!fresh) {
      Fail(Member(path, "id"), "the id " + Quoted(id) + " is already used by " +
                                   tree.nodes[static_cast<size_t>(at->second)].path);
      return false;
    }
    // Set before the other keys are read, so that a "name" replaces it wherever it stands in the
    // object.
    node().name = id;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const std::string at = Member(path, key);
    // Children wait until after the loop, so a fault in the object's own keys is reported before
    // one further down.
    if (key == "id" || key == "children") continue;
    if (key == "name") {
      if (!ReadValue(*it, at, node().name)) return false;
    } else if (key == "tag") {
      if (!ReadValue(*it, at, node().tag)) return false;
    } else if (key == "active") {
      if (!ReadValue(*it, at, node().active)) return false;
    } else if (key == "position") {
      if (!ReadValue(*it, at, node().position)) return false;
    } else if (key == "components") {
      if (!it->is_array()) {
        Expected(at, "a list of components", *it);
        return false;
      }
      for (size_t i = 0; i < it->size(); ++i) {
        ComponentPlan component;
        if (!ReadComponent((*it)[i], Item(at, i), component)) return false;
        // Appended without looking at the type, so a plain object may hold two components of one
        // type. ReadOverride merges them instead.
        node().components.push_back(std::move(component));
      }
    } else {
      Fail(at, "unknown key " + Quoted(key) +
                   " (an object holds \"id\", \"name\", \"tag\", \"active\", \"position\", \"components\", "
                   "\"children\", \"template\" and \"overrides\")");
      return false;
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    const std::string at = Member(path, "children");
    if (!it->is_array()) {
      Expected(at, "a list of objects", *it);
      return false;
    }
    for (size_t i = 0; i < it->size(); ++i)
      if (!ReadObject((*it)[i], Item(at, i), tree, index)) return false;
  }
  return true;
}

// A scene object that takes in a template: the template's objects join the
// scene as its own, so "#id" inside them (and in the overrides) names the
// instance's objects, and the scene may name them too. The ids of the
// template and of the scene therefore share one scope and must not clash.
bool Compiler::ReadInstance(const Json& j, const std::string& path, TreePlan& tree, int parent) {
  const std::string at = Member(path, "template");
  // Trees are told apart by address: the scene's tree is the one inside the plan, a template's is
  // a local of ReadTemplates. Instances therefore do not nest, and a template needs no other
  // template to be read.
  if (&tree != &plan_.scene) {
    Fail(at, "only an object of the scene can take in a template, not one inside a template");
    return false;
  }
  std::string name;
  if (!ReadValue(j["template"], at, name)) return false;
  // The length test refuses a lone "@", which names nothing.
  if (name.size() < 2 || name[0] != '@') {
    Expected(at, "a template \"@id\"", j["template"]);
    return false;
  }
  const auto found = plan_.templateIds.find(name.substr(1));
  if (found == plan_.templateIds.end()) {
    Fail(at, "no template with the id " + Quoted(name.substr(1)));
    return false;
  }
  // Copied: the list of templates does not grow while the scene is read, but
  // the scene's own tree does.
  const TreePlan& source = plan_.templates[static_cast<size_t>(found->second)];
  // The template's indexes move up by this amount. With 5 nodes in the scene, the template's root
  // 0 becomes node 5, and a child with parent 0 gets parent 5.
  const int base = static_cast<int>(tree.nodes.size());
  for (size_t k = 0; k < source.nodes.size(); ++k) {
    NodePlan node = source.nodes[k];
    // The root hangs below the instance's own parent, which is already an index of the scene and
    // must not be shifted.
    node.parent = k == 0 ? parent : node.parent + base;
    // False for the root, whose path is replaced by that of the scene's entry below. CheckScene
    // climbs until it meets such a node.
    node.fromTemplate = k > 0;
    // These values were written in the template's file, but now sit in the scene's tree, so each
    // field records where it came from. A field that an override replaces later has an empty file
    // and is reported in the scene's.
    for (ComponentPlan& c : node.components)
      for (FieldPlan& f : c.fields)
        if (f.file.empty()) f.file = source.file;
    tree.nodes.push_back(std::move(node));
  }
  // Enters an id into the scene's scope, or fails and leaves the earlier owner in place.
  auto claim = [&](const std::string& id, int index, const std::string& where) {
    const auto [it, fresh] = tree.ids.emplace(id, index);
    if (fresh) return true;
    Fail(where, "the id " + Quoted(id) + " of the template " + Quoted(found->first) + " is already used by " +
                    tree.nodes[static_cast<size_t>(it->second)].path);
    return false;
  };
  // In the order of the template's objects, so that a clash is reported the
  // same way every time.
  std::vector<std::pair<int, std::string>> ids;
  // An unordered_map promises no order, so the pairs are sorted by node index, which is the order
  // in the file.
  for (const auto& [id, index] : source.ids) ids.emplace_back(index, id);
  std::sort(ids.begin(), ids.end());
  // The template's own id is among these, so a second instance of the same template in one scene
  // fails here on ids that the first has claimed.
  for (const auto& [index, id] : ids)
    if (!claim(id, base + index, at)) return false;
  if (auto it = j.find("id"); it != j.end()) {
    std::string id;
    if (!ReadValue(*it, Member(path, "id"), id)) return false;
    if (id.empty()) {
      Fail(Member(path, "id"), "expected an id, found an empty string");
      return false;
    }
    // An instance may repeat the template's id: that one is already claimed for this very node,
    // and claiming it again would report a clash with itself.
    if (id != found->first && !claim(id, base, Member(path, "id"))) return false;
    tree.nodes[static_cast<size_t>(base)].name = id;
  }
  tree.nodes[static_cast<size_t>(base)].path = path;
  // The entry itself is an override of the root, applied before those under "overrides". It comes
  // after the name was set from the id, so an explicit "name" wins here too.
  if (!ReadOverride(j, path, tree, base, true)) return false;
  if (auto it = j.find("overrides"); it != j.end()) {
    const std::string where = Member(path, "overrides");
    if (!it->is_object()) {
      Expected(where, "an object of overrides by the ids of the template's objects", *it);
      return false;
    }
    for (auto o = it->begin(); o != it->end(); ++o) {
      // Looked up in the template's ids and not the scene's, so an override cannot reach an object
      // outside this instance.
      const auto target = source.ids.find(o.key());
      if (target == source.ids.end()) {
        Fail(Member(where, o.key()), "no object with the id " + Quoted(o.key()) + " in the template " +
                                         Quoted(found->first));
        return false;
      }
      // Children added by earlier overrides are appended behind the instance's nodes, so base plus
      // the template's index still finds the right one.
      if (!ReadOverride(*o, Member(where, o.key()), tree, base + target->second, false)) return false;
    }
  }
  return true;
}

// Changes one object of an instance: its own keys replace the template's, a
// component of a type that the object has changes the fields given (the
// first of that type), one of a new type is added, children are added.
bool Compiler::ReadOverride(const Json& j, const std::string& path, TreePlan& tree, int index, bool isRoot) {
  if (!j.is_object()) {
    Expected(path, "an object", j);
    return false;
  }
  auto node = [&]() -> NodePlan& { return tree.nodes[static_cast<size_t>(index)]; };
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const std::string at = Member(path, key);
    // ReadInstance deals with these three keys. Below the root they are not skipped and fail as
    // unknown, so an override cannot rename an id.
    if (isRoot && (key == "id" || key == "template" || key == "overrides")) continue;
    if (key == "children") continue;
    if (key == "name") {
      if (!ReadValue(*it, at, node().name)) return false;
    } else if (key == "tag") {
      if (!ReadValue(*it, at, node().tag)) return false;
    } else if (key == "active") {
      if (!ReadValue(*it, at, node().active)) return false;
    } else if (key == "position") {
      if (!ReadValue(*it, at, node().position)) return false;
    } else if (key == "components") {
      if (!it->is_array()) {
        Expected(at, "a list of components", *it);
        return false;
      }
      for (size_t i = 0; i < it->size(); ++i) {
        ComponentPlan change;
        if (!ReadComponent((*it)[i], Item(at, i), change)) return false;
        auto& components = node().components;
        // The search also sees components that this override has just added, so two entries of one
        // new type end up as a single component.
        auto same = std::find_if(components.begin(), components.end(),
                                 [&](const ComponentPlan& c) { return c.type == change.type; });
        if (same == components.end()) {
          components.push_back(std::move(change));
          continue;
        }
        // Copied only when written: change.enabled is true by default and would otherwise switch
        // on a component that the template has disabled.
        if ((*it)[i].contains("enabled")) same->enabled = change.enabled;
        same->path = change.path;  // Its checks point at the level's own entry.
        // A field is replaced as a whole, with its value, path and file, so a message about it
        // points at the override. Fields not mentioned keep the template's plan.
        for (FieldPlan& f : change.fields) {
          auto old = std::find_if(same->fields.begin(), same->fields.end(),
                                  [&](const FieldPlan& g) { return g.field == f.field; });
          if (old == same->fields.end())
            same->fields.push_back(std::move(f));
          else
            *old = std::move(f);
        }
      }
    } else {
      Fail(at, "unknown key " + Quoted(key) + (isRoot ? " (an object that takes in a template holds \"id\", "
                                                        "\"template\", \"overrides\", \"name\", \"tag\", \"active\", "
                                                        "\"position\", \"components\" and \"children\")"
                                                      : " (an override holds \"name\", \"tag\", \"active\", "
                                                        "\"position\", \"components\" and \"children\")"));
      return false;
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    const std::string at = Member(path, "children");
    if (!it->is_array()) {
      Expected(at, "a list of objects", *it);
      return false;
    }
    for (size_t i = 0; i < it->size(); ++i)
      if (!ReadObject((*it)[i], Item(at, i), tree, index)) return false;
  }
  return true;
}

// Settles the type first, since the other keys can be checked only against its fields. The values
// themselves are not read here, just located.
bool Compiler::ReadComponent(const Json& j, const std::string& path, ComponentPlan& out) {
  if (!j.is_object()) {
    Expected(path, "an object with a \"type\"", j);
    return false;
  }
  auto type = j.find("type");
  if (type == j.end()) {
    Fail(path, "expected a \"type\" naming the component type, found none");
    return false;
  }
  std::string typeName;
  if (!ReadValue(*type, Member(path, "type"), typeName)) return false;
  out.type = lib_.types.Find(typeName);
  if (out.path.empty()) out.path = path;
  if (!out.type) {
    std::vector<std::string> names;
    for (auto& info : lib_.types.all()) names.push_back(info->name);
    Fail(Member(path, "type"), "unknown component type " + Quoted(typeName) + Suggest(typeName, names));
    return false;
  }
  // A type without a make function cannot be instantiated, and the Builder calls make without
  // asking again.
  if (!out.type->make) {
    Fail(Member(path, "type"), Quoted(typeName) + " is a base type and cannot be placed on an object");
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const std::string at = Member(path, key);
    if (key == "type") continue;
    if (key == "enabled") {
      if (!ReadValue(*it, at, out.enabled)) return false;
      continue;
    }
    const FieldInfo* field = out.type->FindField(key);
    if (!field) {
      std::vector<std::string> names;
      for (auto& f : out.type->fields) names.push_back(f.name);
      Fail(at, "unknown field " + Quoted(key) + " of " + typeName + Suggest(key, names));
      return false;
    }
    // Keeps the address of the value, not a copy. It stays valid because the document is const
    // from here on and the plan holds it.
    out.fields.push_back({field, &*it, at});
  }
  return true;
}

// Reads the field values into a scene being built; resolves references in the
// scope of the tree being read.
class Builder : public ReadContext {
 public:
  Builder(LevelLibrary::Impl& lib, const ScenePlan& plan, Engine& engine) : lib_(lib), plan_(plan), engine_(engine) {}

  void Fail(const std::string& path, const std::string& message) override {
    // The most exact file wins: the field's own when it came from a template, then that of the
    // tree being read, and the scene's shown name before any tree is set.
    if (error_.empty())
      error_ = Located(fieldFile_ ? *fieldFile_ : tree_ ? tree_->file : plan_.shown, path, message);
  }

  GameObject* ResolveObject(const std::string& path, const Json& value) override {
    static const char* expected = "a reference \"#id\" or \"@template\"";
    if (!value.is_string()) {
      Expected(path, expected, value);
      return nullptr;
    }
    const std::string& text = value.get_ref<const std::string&>();
    // A mark needs at least one character behind it, so "#" and "@" alone are refused like any
    // other text.
    if (text.size() < 2 || (text[0] != '#' && text[0] != '@')) {
      Expected(path, expected, value);
      return nullptr;
    }
    const std::string id = text.substr(1);
    // Both tables are searched whatever the mark is, so that a failure can tell whether the other
    // mark would have found the id.
    const auto local = tree_->ids.find(id);
    const auto global = plan_.templateIds.find(id);
    if (text[0] == '#') {
      // The object exists already, but its fields may not have been read yet, so a field reader
      // may store the pointer but should not rely on the object's contents.
      if (local != tree_->ids.end()) return (*objects_)[static_cast<size_t>(local->second)];
      Fail(path, "no object with the id " + Quoted(id) + " in " + tree_->scope +
                     (global != plan_.templateIds.end() ? " (to name the template, write \"@" + id + "\")" : ""));
      return nullptr;
    }
    // The front of a template's list is its root, because parents come before children and a
    // template has at least one node.
    if (global != plan_.templateIds.end()) return templates_[static_cast<size_t>(global->second)].front();
    Fail(path, "no template with the id " + Quoted(id) +
                   (local != tree_->ids.end() ? " (to name the object, write \"#" + id + "\")" : ""));
    return nullptr;
  }

  SpriteRef LoadSprite(const std::string& path, const Json& value) override {
    return Load(path, value, "a path to a PNG picture",
                [&](const std::string& p) { return lib_.assets.LoadSprite(p); });
  }
  AudioClipRef LoadAudioClip(const std::string& path, const Json& value) override {
    return Load(path, value, "a path to a WAV sound",
                [&](const std::string& p) { return lib_.assets.LoadAudioClip(p); });
  }
  MaterialRef LoadMaterial(const std::string& path, const Json& value) override {
    return Load(path, value, "a path to a PNG picture",
                [&](const std::string& p) { return lib_.assets.LoadMaterial(p); });
  }
  const TypeRegistry& types() const override { return lib_.types; }

  bool Build(std::string& error);

 private:
  // The result type is the value type of the Result that the loader answers. Null comes back
  // together with a recorded failure, and ReadFields stops on that failure even if the field's
  // reader accepts the null.
  template <class Loader>
  auto Load(const std::string& path, const Json& value, const char* expected, Loader load) ->
      typename decltype(load(path))::value_type {
    if (!value.is_string()) {
      Expected(path, expected, value);
      return nullptr;
    }
    auto asset = load(value.get_ref<const std::string&>());
    if (!asset) {
      Fail(path, asset.error());
      return nullptr;
    }
    return *asset;
  }

  void MakeObjects(const TreePlan& tree, bool isTemplate, std::vector<GameObject*>& out);
  bool ReadFields(const TreePlan& tree, const std::vector<GameObject*>& objects);
  bool CheckRange(const FieldInfo& field, const Json& value, const std::string& path);
  bool CheckComponents(const TreePlan& tree, const std::vector<GameObject*>& objects);
  bool CheckScene();

  LevelLibrary::Impl& lib_;
  const ScenePlan& plan_;
  Engine& engine_;
  std::vector<std::vector<GameObject*>> templates_;
  // The object at index n was made from node n of plan_.scene; the lists in templates_ follow
  // their trees in the same way.
  std::vector<GameObject*> scene_;
  // The scope in which "#id" is looked up. ReadFields sets it together with objects_, and the two
  // must belong to the same tree.
  const TreePlan* tree_ = nullptr;
  const std::vector<GameObject*>* objects_ = nullptr;
  const std::string* fieldFile_ = nullptr;  // Of the field being read, when not the tree's.
  std::string error_;
};

// Fills out so that its indexes match tree.nodes. Components are left for later, because they are
// added once the objects of all trees exist.
void Builder::MakeObjects(const TreePlan& tree, bool isTemplate, std::vector<GameObject*>& out) {
  out.reserve(tree.nodes.size());
  for (const NodePlan& node : tree.nodes) {
    GameObject* parent = node.parent < 0 ? nullptr : out[static_cast<size_t>(node.parent)];
    GameObject* o = isTemplate ? engine_.world().CreateTemplate(node.name, parent) : engine_.world().CreateObject(node.name, parent);
    o->tag = node.tag;
    o->SetActive(node.active);
    o->SetLocalPosition(node.position);
    out.push_back(o);
  }
}

// Reads the values of one tree straight into its components. It needs the objects and components
// of all trees in place, since a value may refer to any template.
bool Builder::ReadFields(const TreePlan& tree, const std::vector<GameObject*>& objects) {
  tree_ = &tree;
  objects_ = &objects;
  for (size_t n = 0; n < tree.nodes.size(); ++n) {
    const auto& made = objects[n]->components();
    for (size_t c = 0; c < tree.nodes[n].components.size(); ++c) {
      // Pairs by position: Build adds the components in the order of the plan.
      Component* component = made[c].get();
      for (const FieldPlan& f : tree.nodes[n].components[c].fields) {
        fieldFile_ = f.file.empty() ? nullptr : &f.file;
        const bool read = f.field->type->read(*f.value, f.field->address(component), *this, f.path);
        // A reader can fail by its answer or by recording an error, and a readable value can still
        // be out of range. The range is checked last, so a value of the wrong type is reported as
        // such.
        if (!read || !error_.empty() || !CheckRange(*f.field, *f.value, f.path)) {
          // The reader refused without giving a reason, and a failure must not reach the caller
          // with an empty message.
          if (error_.empty()) Fail(f.path, "cannot read this value");
          return false;
        }
        fieldFile_ = nullptr;
      }
    }
  }
  return true;
}

// Runs each type's own check, after the fields of all trees have been read, so a check sees
// complete components.
bool Builder::CheckComponents(const TreePlan& tree, const std::vector<GameObject*>& objects) {
  tree_ = &tree;
  fieldFile_ = nullptr;
  for (size_t n = 0; n < tree.nodes.size(); ++n) {
    const auto& made = objects[n]->components();
    for (size_t c = 0; c < tree.nodes[n].components.size(); ++c) {
      const ComponentPlan& plan = tree.nodes[n].components[c];
      if (!plan.type->check) continue;
      if (std::optional<FieldProblem> problem = plan.type->check(*made[c])) {
        // The problem's path is relative to the component. For "objects[2].components[0]", an
        // empty path names the component itself, "[1]" is attached directly, and "width" gives
        // "objects[2].components[0].width".
        const std::string at = problem->path.empty()          ? plan.path
                               : problem->path.front() == '[' ? plan.path + problem->path
                                                              : plan.path + "." + problem->path;
        if (problem->foundText.empty())
          Expected(at, problem->expected, problem->found);
        else
          Fail(at, "expected " + problem->expected + ", found " + problem->foundText);
        return false;
      }
    }
  }
  return true;
}

// Applies the registry's checks to the scene as a whole and stops at the first problem. Most of
// the work is finding a place in the level file to blame.
bool Builder::CheckScene() {
  for (const SceneCheck& check : lib_.types.sceneChecks()) {
    const std::optional<SceneProblem> problem = check(scene_);
    if (!problem) continue;
    tree_ = &plan_.scene;
    fieldFile_ = nullptr;
    // At the component, when the level wrote it; else at the level's entry
    // that brought it in from a template.
    std::string at = "objects";
    const auto& nodes = plan_.scene.nodes;
    // When the problem names no component the loop is skipped, and the message points at "objects"
    // in general.
    for (size_t n = 0; problem->at && n < nodes.size(); ++n) {
      const auto& made = scene_[n]->components();
      for (size_t c = 0; c < made.size() && c < nodes[n].components.size(); ++c) {
        if (made[c].get() != problem->at) continue;
        // Climbs from an object brought in by a template to the root of its instance. From node 7
        // with parent 6 under root 5 it goes 7, 6, 5 and reports the path of node 5, which is in
        // the level's file.
        int entry = static_cast<int>(n);
        while (nodes[static_cast<size_t>(entry)].fromTemplate) entry = nodes[static_cast<size_t>(entry)].parent;
        at = entry == static_cast<int>(n) ? nodes[n].components[c].path : nodes[static_cast<size_t>(entry)].path;
      }
    }
    Fail(at, "expected " + problem->expected + ", found " + problem->found);
    return false;
  }
  return true;
}

bool Builder::CheckRange(const FieldInfo& field, const Json& value, const std::string& path) {
  const FieldRange& r = field.range;
  if (!r.bounded()) return true;
  // For a list the range applies to its items, at any depth, and the path gains the index of the
  // item at fault.
  if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i)
      if (!CheckRange(field, value[i], Item(path, i))) return false;
    return true;
  }
  // What is neither a list nor a number has no range; the field's reader has already accepted it.
  if (!value.is_number()) return true;
  const double v = value.get<double>();
  if (v >= r.min && v <= r.max) return true;
  // Lists are checked item by item with the list's own FieldInfo, so the element type is looked at
  // too.
  const bool whole = field.type->kind == FieldKind::Int ||
                     (field.type->element && field.type->element->kind == FieldKind::Int);
  std::string bounds;
  // Both ends are inclusive, and an infinite end is left out of the message: 1 to 64 gives " from
  // 1 to 64", a minimum of 0 alone " of at least 0".
  if (r.min > -std::numeric_limits<double>::infinity() && r.max < std::numeric_limits<double>::infinity())
    bounds = " from " + FormatNumber(r.min) + " to " + FormatNumber(r.max);
  else if (r.min > -std::numeric_limits<double>::infinity())
    bounds = " of at least " + FormatNumber(r.min);
  else
    bounds = " of at most " + FormatNumber(r.max);
  Expected(path, std::string(whole ? "an integer" : "a number") + bounds, value);
  return false;
}

bool Builder::Build(std::string& error) {
  // Objects of every tree first, then every component, then the values: a
  // reference may name any object of its scope or any template.
  templates_.resize(plan_.templates.size());
  for (size_t t = 0; t < plan_.templates.size(); ++t) MakeObjects(plan_.templates[t], true, templates_[t]);
  MakeObjects(plan_.scene, false, scene_);
  // Adds components in the order of the plan, which is what lets later passes find them by index.
  auto addComponents = [](const TreePlan& tree, const std::vector<GameObject*>& objects) {
    for (size_t n = 0; n < tree.nodes.size(); ++n)
      for (const ComponentPlan& c : tree.nodes[n].components) objects[n]->AddComponent(c.type->make())->enabled = c.enabled;
  };
  for (size_t t = 0; t < plan_.templates.size(); ++t) addComponents(plan_.templates[t], templates_[t]);
  addComponents(plan_.scene, scene_);

  // From here on ok guards each step, so the first failure skips the rest and error_ still holds
  // its message.
  bool ok = true;
  for (size_t t = 0; ok && t < plan_.templates.size(); ++t) ok = ReadFields(plan_.templates[t], templates_[t]);
  ok = ok && ReadFields(plan_.scene, scene_);
  for (size_t t = 0; ok && t < plan_.templates.size(); ++t) ok = CheckComponents(plan_.templates[t], templates_[t]);
  ok = ok && CheckComponents(plan_.scene, scene_);
  // Last, because a scene check may look at several objects and needs each of them read and
  // checked.
  ok = ok && (!plan_.standalone || CheckScene());
  if (!ok) error = error_;
  return ok;
}

}  // namespace

// Answers a new plan on each call and does not store it; the callers enter it into plans.
std::shared_ptr<const ScenePlan> LevelLibrary::Impl::Compile(const std::string& normal, const std::string& shown,
                                                             std::string& error) {
  auto plan = std::make_shared<ScenePlan>();
  plan->file = normal;
  plan->shown = shown;
  Compiler compiler(*this, *plan);
  if (!compiler.ReadFile(normal, shown, true)) {
    error = compiler.error.empty() ? Located(shown, "", "cannot be read") : compiler.error;
    return nullptr;
  }
  return plan;
}

bool LevelLibrary::Impl::Build(Engine& engine, const ScenePlan& plan, std::string& error) {
  if (!engine.world().building()) {
    // Outside a scene load, each component's creation step would run before
    // its fields were read.
    error = Located(plan.shown, "", "scenes are built only through Scenes::LoadNow");
    return false;
  }
  if (!copyBuilt) {
    Builder builder(*this, plan, engine);
    return builder.Build(error);
  }
  // Makes an empty entry on first use. It stays empty if the build fails, so the next load tries
  // again instead of copying a half-built scene.
  std::unique_ptr<Engine>& source = built[&plan];
  if (!source) {
    EngineConfig config;
    config.listed = false;
    auto made = std::make_unique<Engine>(config);
    // The engine's own types take precedence, as in Register, so that the copied scene is built
    // with the registry its target uses.
    made->SetTypes(engine.types() ? engine.types() : &types);
    // Building mode holds back the components' creation steps and is also what allows objects to
    // be made outside a scene load.
    made->world().SetBuilding(true);
    Builder builder(*this, plan, *made);
    const bool ok = builder.Build(error);
    made->world().SetBuilding(false);
    if (!ok) return false;
    source = std::move(made);
  }
  engine.world().CopyObjectsOf(source->world());
  return true;
}

LevelLibrary::LevelLibrary(std::shared_ptr<const FileSource> files, const TypeRegistry& types)
    : impl_(std::make_unique<Impl>(std::move(files), types)) {}

LevelLibrary::~LevelLibrary() = default;

const FileSource& LevelLibrary::files() const { return *impl_->files; }
std::shared_ptr<const FileSource> LevelLibrary::fileSource() const { return impl_->files; }
AssetCache& LevelLibrary::assets() { return impl_->assets; }
const TypeRegistry& LevelLibrary::types() const { return impl_->types; }
size_t LevelLibrary::parsedFileCount() const { return impl_->parsed; }
// Looked at when a scene is built, so it also affects scenes that are already registered.
void LevelLibrary::CopyBuiltScenes(bool copy) { impl_->copyBuilt = copy; }

namespace {

// The scene name a file gives itself, read as the compiler reads it: its
// "name", else its stem. Empty when the name is not a name: compiling the
// file says what is wrong with it.
std::string NameOf(const Json& doc, const std::string& normal) {
  // An empty answer makes Register compile the file at once, which yields the proper error
  // message.
  if (!doc.is_object()) return {};
  const auto it = doc.find("name");
  if (it == doc.end()) return PathStem(normal);
  return it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<std::string> LevelLibrary::Register(Engine& engine, const std::string& file, const std::string& shownAs) {
  return Register(engine, file, shownAs, false);
}

// Reads just enough to learn the scene's name. Faults in its objects or includes show up when the
// scene is first loaded.
Result<std::string> LevelLibrary::RegisterLater(Engine& engine, const std::string& file, const std::string& shownAs) {
  return Register(engine, file, shownAs, true);
}

Result<std::string> LevelLibrary::Register(Engine& engine, const std::string& file, const std::string& shownAs,
                                           bool later) {
  const std::string shown = shownAs.empty() ? file : shownAs;
  const Result<std::string> resolved = impl_->files->Resolve(file);
  if (!resolved) return Within(ShownName(shown), resolved.error());
  const std::string& normal = *resolved;
  std::string message;

  std::shared_ptr<const ScenePlan> plan;
  // A plan made under another shown name is not reused, since its messages would name the file
  // differently.
  if (auto it = impl_->plans.find(normal); it != impl_->plans.end() && it->second->shown == shown) plan = it->second;
  std::string name;
  if (!plan && later) {
    // Parsed once: the build's compiling takes the same document.
    const std::shared_ptr<const Json> doc = impl_->Document(normal, shown, message);
    if (!doc) return Error{message};
    name = NameOf(*doc, normal);
  }
  // Reached by an immediate registration, and by a later one whose file gives no usable name.
  if (!plan && name.empty()) {
    plan = impl_->Compile(normal, shown, message);
    if (!plan) return Error{message};
    impl_->plans[normal] = plan;
  }
  if (plan) name = plan->name;
  // A name held by another file is refused only if this engine has the scene. One library may
  // serve several engines, and a name recorded for a different engine does not block this one.
  if (auto it = impl_->sceneFiles.find(name);
      it != impl_->sceneFiles.end() && it->second != normal && engine.scenes().Has(name))
    return Error{Located(shown, "", "the scene name " + Quoted(name) + " is already taken by " + it->second)};
  impl_->sceneFiles[name] = normal;

  if (!engine.types()) engine.SetTypes(&impl_->types);
  // The function below keeps this bare pointer, so the library must outlive each load of the
  // scenes it has registered.
  Impl* impl = impl_.get();
  // The function owns a share of the plan, so the plan survives even if plans later holds a
  // different one for the file. It is mutable because a scene registered for later fills in its
  // plan on the first load and keeps it.
  engine.scenes().Register(name, [impl, plan, normal, shown](Engine& e) mutable -> Result<> {
    std::string error;
    if (!plan) {
      // Another registration may have compiled the file in the meantime; its plan is taken if the
      // shown name agrees.
      if (auto it = impl->plans.find(normal); it != impl->plans.end() && it->second->shown == shown) plan = it->second;
      if (!plan && !(plan = impl->Compile(normal, shown, error))) return Error{error};
      impl->plans[normal] = plan;
    }
    if (!impl->Build(e, *plan, error)) return Error{error};
    return {};
  });
  return name;
}

// Registers with immediate compiling, so a fault in the file's structure is answered before the
// engine is asked to load anything.
Result<> LevelLibrary::Load(Engine& engine, const std::string& file, const std::string& shownAs) {
  const Result<std::string> name = Register(engine, file, shownAs);
  if (!name) return Error{name.error()};
  return engine.scenes().LoadNow(*name);
}

}  // namespace m3
