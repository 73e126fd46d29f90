// The catalogue half of LevelEditor::LevelEditorDataManager: InitConfig, the chip colours and the look-ups.
#include <cmath>
#include <limits>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "leveleditor/data/EditorInfoXml.h"
#include "leveleditor/data/LevelEditorDataManager.h"

namespace LevelEditor {
namespace {

using engine::Json;

// Members of the JSON catalogues, read strictly: a missing or null member keeps its default, one of another
// kind fails the catalogue with its key and the member's JSON pointer.
class CatalogueJson {
public:
    // Parses the whole text at once, so malformed JSON fails here, before a caller has looked at
    // an entry. The parser's error is rethrown with the catalogue key in front, since the parser
    // itself knows only the text and could not say which catalogue was bad.
    CatalogueJson(std::string_view key, std::string_view text) : m_key(key) {
        try {
            m_root = engine::json::Parse(text);
        } catch (const engine::FormatError& e) {
            throw engine::FormatError(m_key + ": " + e.what());
        }
    }

    const Json& Root() const { return m_root; }

    // The pointer is the place inside the document and may be empty for the root. A bad id in the
    // fourth entry gives the key followed by "/3/id: expected a 32-bit integer".
    [[noreturn]] void Fail(const std::string& pointer, std::string_view expected) const {
        throw engine::FormatError(m_key + ": " + pointer + ": expected " + std::string(expected));
    }

    // The entries of a template list.
    const Json::array_t& Array() const {
        // The kind is checked first because get_ref throws the JSON library's own error on a
        // mismatch, which would name neither the key nor the expected kind.
        if (!m_root.is_array()) Fail("", "an array");
        return m_root.get_ref<const Json::array_t&>();
    }
    // Rejects entries that are not objects. Without this check find() on a number or a string
    // would report every member as missing, and the entry would pass silently as a template made
    // of defaults.
    const Json& Entry(const Json& j, size_t index) const {
        if (!j.is_object()) Fail("/" + std::to_string(index), "an object");
        return j;
    }

    // Folds "absent" and "null" into one null pointer, which is what lets the readers below treat
    // both as "keep the default". The pointer refers into obj and lives no longer than it.
    static const Json* Member(const Json& obj, const char* name) {
        auto it = obj.find(name);
        return it == obj.end() || it->is_null() ? nullptr : &*it;
    }
    // Built from the position in the list, not from the template id, so the third entry's size is
    // "/2/size" whatever its id is.
    static std::string Pointer(size_t index, const char* name) {
        return "/" + std::to_string(index) + "/" + name;
    }

    // Accepts integer literals in the int32_t range only; 1.0 is a floating-point value in JSON
    // terms and fails, as does 3000000000. Unsigned and signed values are compared separately
    // because a large unsigned value read as int64_t could wrap to a negative one and seem to fit.
    // A null handed straight to this overload fails too.
    int32_t Int(const Json& j, const std::string& pointer) const {
        if (j.is_number_integer()) {
            bool fits = j.is_number_unsigned()
                            ? j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                            : j.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                  j.get<int64_t>() <= std::numeric_limits<int32_t>::max();
            if (fits) return static_cast<int32_t>(j.get<int64_t>());
        }
        Fail(pointer, "a 32-bit integer");
    }
    // Goes through Member, so a missing or null member yields 0 rather than an error.
    int32_t Int(const Json& obj, size_t index, const char* name) const {
        const Json* m = Member(obj, name);
        return m ? Int(*m, Pointer(index, name)) : 0;
    }
    std::optional<std::string> Text(const Json& obj, size_t index, const char* name) const {
        const Json* m = Member(obj, name);
        if (!m) return std::nullopt;
        if (!m->is_string()) Fail(Pointer(index, name), "a string");
        return m->get<std::string>();
    }
    // Reads an object with x and y. A missing pair returns a default Vector2Config, while a pair
    // that lacks one axis gets 0 for that axis: {"x": 2} becomes (2, 0).
    Vector2Config Pair(const Json& obj, size_t index, const char* name) const {
        Vector2Config v;
        const Json* m = Member(obj, name);
        if (!m) return v;
        if (!m->is_object()) Fail(Pointer(index, name), "an object");
        auto part = [&](const char* axis) {
            const Json* p = Member(*m, axis);
            if (!p) return 0.0f;
            // The comparison is written as a negated <= so that a NaN is refused as well. The
            // range check has to come before the cast below, because converting a double beyond
            // the float range is undefined.
            if (!p->is_number() || !(std::fabs(p->get<double>()) <= std::numeric_limits<float>::max()))
                Fail(Pointer(index, name) + "/" + axis, "a number");
            return static_cast<float>(p->get<double>());
        };
        v.x = part("x");
        v.y = part("y");
        return v;
    }
    // No map and an empty map stay distinct: a missing or null member gives nullopt, {} gives an
    // empty PropMap. One value that is not a string fails the whole catalogue, null values
    // included.
    std::optional<PropMap> Map(const Json& obj, size_t index, const char* name) const {
        const Json* m = Member(obj, name);
        if (!m) return std::nullopt;
        if (!m->is_object()) Fail(Pointer(index, name), "an object");
        PropMap out;
        for (auto it = m->begin(); it != m->end(); ++it) {
            if (!it->is_string()) Fail(Pointer(index, name) + "/" + it.key(), "a string");
            out.Set(it.key(), it->get<std::string>());
        }
        return out;
    }

private:
    // Prefix of the error messages, so that a failure can be traced to its catalogue.
    std::string m_key;
    // Owns the parsed document. The references and pointers handed out by Root, Array, Entry and
    // Member point into it, so this object must outlive their use.
    Json m_root;
};

std::string SizeText(const Vector2Config& size) {
    return engine::text::Shortest(size.x) + "x" + engine::text::Shortest(size.y);
}

// Warns of every id that an earlier template of the list already has (look-ups give the first).
template <class T>
void WarnDuplicateIds(const std::vector<std::shared_ptr<T>>& list, const char* key) {
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (list[j]->id == list[i]->id) {
                // The inner loop stops at the first earlier match, so each repeated entry is
                // reported once: ids 4, 4, 4 give two warnings, not three. Nothing is removed from
                // the list.
                engine::log::Warning(std::string(key) + ": template id " + std::to_string(list[i]->id) +
                                     " appears twice");
                break;
            }
}

// Templates whose footprint truncates below one cell would fit every selection and draw nothing.
template <class T>
void DropEmptyFootprints(std::vector<std::shared_ptr<T>>& list, const char* key) {
    // The sizes are cut to whole cells before the test: 1.9 x 1 counts as 1 x 1 and stays, 0.9 x 3
    // counts as 0 x 3 and goes.
    std::erase_if(list, [key](const std::shared_ptr<T>& t) {
        if (static_cast<int32_t>(t->size.x) >= 1 && static_cast<int32_t>(t->size.y) >= 1) return false;
        engine::log::Warning(std::string(key) + ": template " + std::to_string(t->id) + " has size " +
                             SizeText(t->size));
        return true;
    });
}

// A template list: the members every template has (id, resource, display_name) and those `fill` reads;
// cover and boss footprints below one cell are dropped, and repeated ids warned of.
template <class T, class Fill>
std::vector<std::shared_ptr<T>> TemplateList(const char* key, const std::string& text, Fill fill) {
    // Must live until the loop ends, as items and e refer into its document. The list is built
    // locally and returned only when each entry has been read, so one bad entry fails the
    // catalogue as a whole.
    CatalogueJson json(key, text);
    std::vector<std::shared_ptr<T>> list;
    const auto& items = json.Array();
    for (size_t i = 0; i < items.size(); ++i) {
        const Json& e = json.Entry(items[i], i);
        auto t = std::make_shared<T>();
        // The id is read before fill runs because a fill callback may name the template in a
        // warning, as the separator one does.
        t->id = json.Int(e, i, "id");
        fill(json, e, i, *t);
        t->resource = json.Text(e, i, "resource");
        t->display_name = json.Text(e, i, "display_name");
        list.push_back(std::move(t));
    }
    // Applies only to template types that have a size member; for the others the call is not even
    // compiled. Dropping comes before the duplicate check, so a template that was removed does not
    // cause a warning about its id.
    if constexpr (requires(T x) { x.size.x; }) DropEmptyFootprints(list, key);
    WarnDuplicateIds(list, key);
    return list;
}

// Linear search in list order; with repeated ids the earliest template wins. Returns null when no
// id matches, and otherwise shares ownership of the list's own object, so a change made through
// the result shows in the catalogue.
template <class T, class Id>
std::shared_ptr<T> FirstWithId(const std::vector<std::shared_ptr<T>>& list, Id id) {
    for (const auto& t : list)
        if (t->id == id) return t;
    return nullptr;
}

// name -> display name of an info list; two entries of one name are an error.
PropMap NameMap(const std::vector<std::shared_ptr<UIInfoConfig>>& list, const char* key) {
    // Strict where the type and colour lists only warn: a second entry of the same name throws, so
    // the caller's map is not assigned.
    PropMap out;
    for (const auto& e : list)
        if (!out.TryAdd(e->name, e->displayName))
            throw engine::FormatError(std::string(key) + ": the entry name \"" + e->name +
                                      "\" appears twice");
    return out;
}

}  // namespace

// The shared way to the text assets. Callers take an empty result as "not there" and decide for
// themselves whether to keep old data or clear it.
std::optional<std::string> LevelEditorDataManager::Asset(const char* bundle, const char* key) const {
    return m_resources.LoadTextAsset(bundle, key);
}

void LevelEditorDataManager::InitUIInfoConfig(const std::string& key,
                                              std::vector<std::shared_ptr<UIInfoConfig>> list) {
    // The first list stored under a key stays. A later call with the same key changes none of the
    // three dictionaries, so they cannot drift apart.
    if (m_DicConfigs.Contains(key)) return;
    // The two text lists are filled in list order, so index i means the same entry in
    // m_DicConfigs, m_DicNames and m_DicDisplayNames. They have to be filled before the list is
    // moved away below.
    std::vector<std::string> names, displayNames;
    for (const auto& e : list) {
        names.push_back(e->name);
        displayNames.push_back(e->displayName);
    }
    m_DicConfigs.Set(key, std::move(list));
    m_DicNames.Set(key, std::move(names));
    m_DicDisplayNames.Set(key, std::move(displayNames));
}

void LevelEditorDataManager::InitTypeConfig(std::vector<UITypeConfig>& target, const char* bundle,
                                            const char* key) {
    // Cleared before the asset is looked up, so a missing asset leaves an empty list, and so does
    // a failed read. This differs from the template lists, which keep their previous content.
    target.clear();
    std::optional<std::string> text = Asset(bundle, key);
    if (!text) {
        engine::log::Warning("no found");
        return;
    }
    for (UITypeConfig& t : EditorTypeXml::Read(*text, key))
        target.push_back(std::move(t));
}

// The order of the steps matters. The info lists come first because steps 5, 7 and 8 fetch them
// through GetUIInfoConfigs, which answers an unknown key with an empty list instead of an error;
// run earlier, those steps would quietly build empty maps. The difficulty names likewise need the
// type list from step 2. An exception stops the sequence and leaves the results of the earlier
// steps in place.
void LevelEditorDataManager::InitConfig() {
    const char* bundle = PathManager::RP_EDITOR_CONFIG;

    // 1. The XML info lists, read from the files themselves.
    for (const char* key :
         {CHIP_CONTAINER_INFO_CONFIG, CHIP_CHILD_INFO_CONFIG, CHIP_INFO_CONFIG, BLOCK_INFO_CONFIG,
          SURFACE_INFO_CONFIG, TERRAIN_INFO_CONFIG, COLOR_INFO_CONFIG, LEVEL_BG_CONFIG}) {
        // The key does double duty: it is the file name without extension and the name under which
        // the list is looked up later.
        std::string path =
            engine::files::Combine(m_workingDirectory, std::string(kInfoListFolder) + key + ".xml");
        InitUIInfoConfig(key, EditorInfoXml::Read(engine::files::ReadAllText(path), key));
    }

    // 2. The type lists.
    InitTypeConfig(generateTypeConfigs, bundle, GENERATE_TYPE_CONFIG);
    InitTypeConfig(generateLibTypeConfigs, bundle, GENURATE_LIB_TYPE_CONFIG);
    InitTypeConfig(targetTypeConfigs, bundle, TARGET_TYPE_CONFIG);
    InitTypeConfig(limitationTypeConfigs, bundle, LIMITATION_TYPE_CONFIG);
    InitTypeConfig(difficultyTypeConfigs, bundle, DIFFICULTY_TYPE_CONFIG);
    InitTypeConfig(bossSkillTriggerEventType, bundle, BOSS_SKILL_EVENT_TYPE);
    InitTypeConfig(bossSkillEntityType, bundle, BOSS_SKILL_ENTITY_TYPE);
    InitTypeConfig(bossSkillLocationType, bundle, BOSS_SKILL_LOCATION_TYPE);
    InitTypeConfig(levelTypeConfig, bundle, LEVEL_TYPE_CONFIG);
    // The store has folders for the types 1 and 2 only.
    std::erase_if(levelTypeConfig, [this](const UITypeConfig& t) {
        // An id is kept only if levelTypeDic has it; the others are removed from the list with a
        // warning, so a type without a store folder does not stop the loading.
        if (levelTypeDic.Contains(t.id)) return false;
        engine::log::Warning(std::string(LEVEL_TYPE_CONFIG) + ": unknown level type " + std::to_string(t.id) +
                             " skipped");
        return true;
    });

    // 3. The template lists, replaced only when their asset exists.
    auto readTemplates = [this](auto& target, const char* from, const char* key, auto fill) {
        using T = typename std::decay_t<decltype(target)>::value_type::element_type;
        // T is the template type held by the target's shared pointers. The assignment happens
        // after TemplateList has returned, so a catalogue that fails to parse leaves the previous
        // list untouched.
        if (auto text = Asset(from, key)) target = TemplateList<T>(key, *text, fill);
    };
    readTemplates(targetObjectConfigs, bundle, TARGET_OBJECT_CONFIG,
                  [](const CatalogueJson& json, const Json& e, size_t i, LevelTargetObjectConfig& t) {
                      // Stays nullopt when the template has no tags member.
                      t.tags = json.Map(e, i, "tags");
                  });
    readTemplates(bossTypeObjectConfigs, bundle, BOSS_TYPE_OBJECT_CONFIG,
                  [](const CatalogueJson& json, const Json& e, size_t i, BossTypeObjectConfig& t) {
                      t.type = json.Text(e, i, "type");
                      t.scale = json.Pair(e, i, "scale");
                      t.size = json.Pair(e, i, "size");
                  });
    readTemplates(coverObjectConfigs, bundle, COVER_OBJECT_CONFIG,
                  [](const CatalogueJson& json, const Json& e, size_t i, CoverObjectConfig& t) {
                      t.type = json.Text(e, i, "type");
                      t.rotation = json.Int(e, i, "rotation");
                      t.scale = json.Pair(e, i, "scale");
                      t.size = json.Pair(e, i, "size");
                  });
    readTemplates(separatorObjectConfigs, bundle, SEPARATOR_OBJECT_CONFIG,
                  [](const CatalogueJson& json, const Json& e, size_t i, SeparatorObjectConfig& t) {
                      t.type = json.Text(e, i, "type");
                      t.rotation = json.Int(e, i, "rotation");
                      // Only the two edges of a cell exist; the panel never offers another rotation.
                      if (t.rotation != 0 && t.rotation != 90)
                          engine::log::Warning(std::string(SEPARATOR_OBJECT_CONFIG) + ": template " +
                                               std::to_string(t.id) + " has rotation " +
                                               std::to_string(t.rotation));
                  });

    // 4. The priority maps, replaced only when their asset exists.
    struct Priority {
        const char* key;
        // Points at the member to fill. The optional stays empty until its asset has been read
        // once, and GetDisplayPriority treats an empty one like a map without entries.
        std::optional<std::map<std::string, int32_t>>* map;
    };
    for (const Priority& p :
         {Priority{BLOCK_DISPLAY_PRIORITY_CONFIG, &blockDisplayPriority},
          Priority{CHIP_CHILD_DISPLAY_PRIORITY_CONFIG, &chipChildDisplayPriority},
          Priority{SURFACE_DISPLAY_PRIORITY_CONFIG, &surfaceDisplayPriority},
          Priority{CHIP_CONTAINER_DISPLAY_PRIORITY_CONFIG, &chipContainerDisplayPriority}}) {
        auto text = Asset(bundle, p.key);
        // One absent asset must not keep the remaining maps from loading, hence continue and not
        // return.
        if (!text) continue;
        CatalogueJson json(p.key, *text);
        // Checked by hand because iterating over an array or a single value would not give the
        // type names that serve as keys.
        if (!json.Root().is_object()) json.Fail("", "an object");
        // Filled locally and moved into the member at the end, so a bad number leaves the old map
        // as it was. Maps finished in earlier rounds of the loop stay replaced.
        std::map<std::string, int32_t> map;
        for (auto it = json.Root().begin(); it != json.Root().end(); ++it)
            map[it.key()] = json.Int(*it, "/" + it.key());
        *p.map = std::move(map);
    }

    // 5. The name maps and the blocks.
    chipTypeDic = NameMap(GetUIInfoConfigs(CHIP_INFO_CONFIG), CHIP_INFO_CONFIG);
    chipChildTypeDic = NameMap(GetUIInfoConfigs(CHIP_CHILD_INFO_CONFIG), CHIP_CHILD_INFO_CONFIG);
    containerTypeDic = NameMap(GetUIInfoConfigs(CHIP_CONTAINER_INFO_CONFIG), CHIP_CONTAINER_INFO_CONFIG);
    // Keeps the whole entries rather than a name map; they are the same shared objects that
    // m_DicConfigs holds.
    blockInfos = GetUIInfoConfigs(BLOCK_INFO_CONFIG);
    surfaceTypeDic = NameMap(GetUIInfoConfigs(SURFACE_INFO_CONFIG), SURFACE_INFO_CONFIG);

    // 6. The difficulty names.
    difficultyTypeDic.Clear();
    for (const UITypeConfig& d : difficultyTypeConfigs)
        if (!difficultyTypeDic.TryAdd(std::to_string(d.id), d.displayName.value_or("")))
            engine::log::Warning(std::string(DIFFICULTY_TYPE_CONFIG) + ": id " + std::to_string(d.id) +
                                 " appears twice");

    // 7. The colours.
    colorDic.Clear();
    for (const auto& c : GetUIInfoConfigs(COLOR_INFO_CONFIG)) {
        engine::Color color;
        try {
            // The colour text sits in the entry's mainProperty. The parse error knows only that
            // text, so the handler adds the catalogue and the entry name before passing it on.
            color = ConvertStringToColor(c->mainProperty);
        } catch (const engine::FormatError& e) {
            throw engine::FormatError(std::string(COLOR_INFO_CONFIG) + "/" + c->name + ": " + e.what());
        }
        if (!colorDic.TryAdd(c->name, color))
            engine::log::Warning(std::string(COLOR_INFO_CONFIG) + ": the colour \"" + c->name +
                                 "\" appears twice");
    }

    // 8. The backgrounds.
    levelBgConfig = GetUIInfoConfigs(LEVEL_BG_CONFIG);
}

// A missing asset leaves the current colours alone. An asset that exists replaces both colour
// lists together through the setter below, after the whole array has been read.
void LevelEditorDataManager::LoadChipColorConfigs() {
    const char* key = "chip_color_config";
    auto text = Asset(PathManager::RP_CONFIG, key);
    if (!text) return;
    CatalogueJson json(key, *text);
    std::vector<ChipColorConfig> list;
    const auto& items = json.Array();
    for (size_t i = 0; i < items.size(); ++i) {
        const Json& e = json.Entry(items[i], i);
        list.push_back({json.Int(e, i, "id"), json.Text(e, i, "name")});
    }
    ChipColorConfigs(std::move(list));
}

// Keeps chipColors in step with m_ChipColorConfigs: same length, same order. A colour without a
// name adds an empty text instead of being skipped, since skipping it would shift the index of
// each colour after it.
void LevelEditorDataManager::ChipColorConfigs(std::vector<ChipColorConfig> colors) {
    m_ChipColorConfigs = std::move(colors);
    chipColors.clear();
    for (const ChipColorConfig& c : m_ChipColorConfigs)
        chipColors.push_back(c.name.value_or(""));
}

const std::vector<std::shared_ptr<UIInfoConfig>>& LevelEditorDataManager::GetUIInfoConfigs(
    std::string_view key) const {
    // A static empty list, because the function returns a reference and needs an object that
    // outlives the call when the key is unknown. Callers can loop over the result without a check.
    static const std::vector<std::shared_ptr<UIInfoConfig>> kNone;
    const auto* list = m_DicConfigs.Find(key);
    return list ? *list : kNone;
}

// First entry whose name matches exactly, or null. An unknown key and an unknown name give the
// same answer.
std::shared_ptr<UIInfoConfig> LevelEditorDataManager::GetUIInfoConfigByName(std::string_view key,
                                                                            std::string_view name) const {
    for (const auto& e : GetUIInfoConfigs(key))
        if (e->name == name) return e;
    return nullptr;
}

// Position i here belongs to entry i of GetUIInfoConfigs for the same key, and likewise for the
// display names below.
const std::vector<std::string>& LevelEditorDataManager::GetUIInfoConfigNameList(std::string_view key) const {
    static const std::vector<std::string> kNone;
    const auto* list = m_DicNames.Find(key);
    return list ? *list : kNone;
}

const std::vector<std::string>& LevelEditorDataManager::GetUIInfoConfigDisplayNameList(
    std::string_view key) const {
    static const std::vector<std::string> kNone;
    const auto* list = m_DicDisplayNames.Find(key);
    return list ? *list : kNone;
}

std::shared_ptr<LevelTargetObjectConfig> LevelEditorDataManager::GetLevelTargetObjectConfigById(
    int32_t id) const {
    return FirstWithId(targetObjectConfigs, id);
}

std::shared_ptr<BossTypeObjectConfig> LevelEditorDataManager::GetBossTypeObjectConfigById(int32_t id) const {
    return FirstWithId(bossTypeObjectConfigs, id);
}

std::shared_ptr<CoverObjectConfig> LevelEditorDataManager::GetCoverObjectConfigById(int32_t id) const {
    return FirstWithId(coverObjectConfigs, id);
}

std::shared_ptr<SeparatorObjectConfig> LevelEditorDataManager::GetSeparatorObjectConfigById(
    int32_t id) const {
    return FirstWithId(separatorObjectConfigs, id);
}

// Returns a copy, so editing the result does not alter targetTypeConfigs. The first match wins, as
// with the templates.
std::optional<UITypeConfig> LevelEditorDataManager::GetTargetTypeConfigById(int32_t id) const {
    for (const UITypeConfig& t : targetTypeConfigs)
        if (t.id == id) return t;
    return std::nullopt;
}

std::optional<UITypeConfig> LevelEditorDataManager::GetDifficultyTypeConfigById(int32_t id) const {
    for (const UITypeConfig& t : difficultyTypeConfigs)
        if (t.id == id) return t;
    return std::nullopt;
}

// An unknown catalogue key is treated as a programming error and throws, while an unknown type is
// treated as a gap in the data and gives 0.
int32_t LevelEditorDataManager::GetDisplayPriority(std::string_view priorityKey, const std::string& type) {
    const std::optional<std::map<std::string, int32_t>>* map = nullptr;
    if (priorityKey == BLOCK_DISPLAY_PRIORITY_CONFIG)
        map = &blockDisplayPriority;
    else if (priorityKey == CHIP_CHILD_DISPLAY_PRIORITY_CONFIG)
        map = &chipChildDisplayPriority;
    else if (priorityKey == SURFACE_DISPLAY_PRIORITY_CONFIG)
        map = &surfaceDisplayPriority;
    else if (priorityKey == CHIP_CONTAINER_DISPLAY_PRIORITY_CONFIG)
        map = &chipContainerDisplayPriority;
    else
        throw engine::ArgumentError("not a priority catalogue: \"" + std::string(priorityKey) + "\"");
    // An empty optional means the catalogue has not been loaded; both that and a missing type fall
    // through to the warning.
    if (*map) {
        auto it = (*map)->find(type);
        if (it != (*map)->end()) return it->second;
    }
    // insert reports true only for a pair not seen before, so repeated look-ups, as when sorting a
    // list, log each catalogue and type once.
    if (m_warnedPriorities.insert(std::string(priorityKey) + "/" + type).second)
        engine::log::Warning(std::string(priorityKey) + ": no priority for \"" + type + "\", 0 used");
    return 0;
}

// Takes "r,g,b" and sets alpha to 1. Parts after the third are ignored, so "1,0.5,0,0.2" gives (1,
// 0.5, 0, 1). The numbers are neither scaled nor clamped.
engine::Color LevelEditorDataManager::ConvertStringToColor(std::string_view text) {
    std::vector<std::string> parts = engine::text::SplitText(text, ',');
    if (parts.size() < 3)
        throw engine::FormatError("the colour \"" + std::string(text) + "\" has fewer than three parts");
    float rgb[3];
    for (int i = 0; i < 3; ++i) {
        auto v = engine::text::TryParseDouble(parts[static_cast<size_t>(i)]);
        // The empty result is tested first, as *v may be read only if parsing succeeded. The
        // negated <= also turns away NaN, and infinity fails the limit.
        if (!v || !(std::fabs(*v) <= std::numeric_limits<float>::max()))
            throw engine::FormatError("the colour \"" + std::string(text) +
                                      "\" has a part that is not a number");
        rgb[i] = static_cast<float>(*v);
    }
    return {rgb[0], rgb[1], rgb[2], 1};
}

// Maps the id as text to the chip's name for the current level; without a level the map is empty.
// Null chips are skipped, and for a repeated id the first chip counts, which agrees with
// GetChipObjectConfigById.
PropMap LevelEditorDataManager::GetChipObjectDic() const {
    PropMap out;
    if (!currentLevel) return out;
    for (const auto& chip : currentLevel->chips)
        if (chip) out.TryAdd(std::to_string(chip->id), chip->name.value_or(""));
    return out;
}

// Falls back in three steps: the chip with this id, then the level's first chip 0, then a built-in
// one, so the result is not tied to the id asked for. With chips 0, 3 and 5, asking for 7 returns
// chip 0. Callers that must know whether the id exists have to compare the id of the result.
std::shared_ptr<ChipObjectConfig> LevelEditorDataManager::GetChipObjectConfigById(int32_t id) {
    std::shared_ptr<ChipObjectConfig> empty;
    if (currentLevel) {
        for (const auto& chip : currentLevel->chips) {
            if (!chip) continue;
            if (chip->id == id) return chip;
            // Remembered in the same pass, but the loop goes on because the wanted id may still
            // follow.
            if (chip->id == 0 && !empty) empty = chip;
        }
    }
    if (empty) return empty;
    // Logged once per level, and once for the state without a level, where currentLevel is null.
    if (m_warnedNoEmptyChip.insert(currentLevel).second) engine::log::Warning("level has no chip object 0");
    // Created on first use by taking the first chip of an otherwise unused level; the shared
    // pointer keeps that chip alive after the level is gone. Later calls hand out the same object,
    // so a change to it would show in each of them.
    if (!m_builtInEmptyChip) m_builtInEmptyChip = LevelConfig(0, 0, 0, 0).chips.front();
    return m_builtInEmptyChip;
}

}  // namespace LevelEditor
