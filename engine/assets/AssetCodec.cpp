/*
 * Turns the stored bytes of one asset into an engine object in two steps. DecodeAsset does the
 * work that needs no other asset: it decodes a picture, reads a WAV header or parses JSON into a
 * DecodedAsset. ReferencedNames can then list names that the decoded JSON mentions, and BuildAsset
 * consumes the DecodedAsset to create the object, fetching other assets through the caller's
 * resolver. The JSON builders share a small set of strict member readers, which throw FormatError
 * on unknown members and wrong types, so bad input ends in an exception and not in a half-filled
 * asset.
 */
#include "engine/assets/AssetCodec.h"

#include <cmath>
#include <cstring>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/assets/FieldsJson.h"
#include "engine/assets/Template.h"

namespace engine {
namespace {

// ---- WAV

uint32_t Le32(const uint8_t* p) {
    // Little-endian, whatever the machine's own order: the bytes 44 AC 00 00 (hex) give 44100.
    // Each byte is widened to uint32_t before the shift, because a byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// ---- JSON members

[[noreturn]] void Bad(std::string_view member, std::string_view expected) {
    throw FormatError("member \"" + std::string(member) + "\": expected " + std::string(expected));
}

// Refuses members outside the allowed list, so a misspelled optional member is reported instead of
// silently taking its default. j must be an object, since the loop asks for keys; callers check
// nested values before passing them. A member added to a builder must be added to its list too.
void CheckMembers(const Json& j, std::initializer_list<const char*> allowed, std::string_view where = {}) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed)
            ok = ok || it.key() == a;
        if (!ok)
            throw FormatError("unknown member \"" + it.key() + "\"" +
                              (where.empty() ? std::string() : " in " + std::string(where)));
    }
}

// Gives null only for an absent member. A member written as JSON null is found, and so fails the
// type checks of the readers below instead of taking the fallback. The pointer leads into j and
// holds only while j lives unchanged.
const Json* Find(const Json& j, const char* name) {
    auto it = j.find(name);
    return it == j.end() ? nullptr : &*it;
}

// "required" asks only that the member is present; an empty text passes, so a caller that cannot
// use one has to check for it.
std::string Text(const Json& j, const char* name, const std::string& fallback, bool required = false) {
    const Json* m = Find(j, name);
    if (!m) {
        if (required) Bad(name, "a text (the member is required)");
        return fallback;
    }
    if (!m->is_string()) Bad(name, "a text");
    return m->get<std::string>();
}

// The minimum is inclusive and applies only to a written value, not to the fallback. Callers that
// need a value above 0 pass 0 and refuse 0 themselves.
double Number(const Json& j, const char* name, double fallback, double min = -HUGE_VAL) {
    const Json* m = Find(j, name);
    if (!m) return fallback;
    if (!m->is_number()) Bad(name, "a number");
    double v = m->get<double>();
    // Written as a negated comparison so that a NaN, which compares false with everything, would
    // be refused as well.
    if (!(v >= min)) Bad(name, "a number of at least " + std::to_string(min));
    return v;
}

bool Flag(const Json& j, const char* name, bool fallback) {
    const Json* m = Find(j, name);
    if (!m) return fallback;
    if (!m->is_boolean()) Bad(name, "true or false");
    return m->get<bool>();
}

int Integer(const Json& j, const char* name, int fallback, int min) {
    const Json* m = Find(j, name);
    if (!m) return fallback;
    // Only whole numbers without a fraction part count: 2 is accepted, 2.0 is not. The range is
    // checked on the 64-bit value, before the cast to int could cut it.
    if (!m->is_number_integer() || m->get<int64_t>() < min || m->get<int64_t>() > INT32_MAX)
        Bad(name, "an integer of at least " + std::to_string(min));
    return static_cast<int>(m->get<int64_t>());
}

// An array of `min` to `max` numbers, into v (the rest of v keeps its values).
void Numbers(const Json& m, std::string_view name, size_t min, size_t max, float* v) {
    // The size is checked before the first write, so v needs room for max numbers and no more.
    if (!m.is_array() || m.size() < min || m.size() > max)
        Bad(name, "an array of " + std::to_string(min) + " to " + std::to_string(max) + " numbers");
    for (size_t i = 0; i < m.size(); ++i) {
        if (!m[i].is_number()) Bad(name, "an array of numbers");
        v[i] = m[i].get<float>();
    }
}

// An absent member reads as an empty list, so callers can loop without a null check. The static
// array gives the returned reference something that outlives the call; otherwise the reference
// leads into j.
const Json& List(const Json& j, const char* name) {
    static const Json empty = Json::array();
    const Json* m = Find(j, name);
    if (!m) return empty;
    if (!m->is_array()) Bad(name, "an array");
    return *m;
}

// The counterpart of List for objects: an absent member gives a shared empty object, and the
// result must not be used after j is gone.
const Json& Table(const Json& j, const char* name) {
    static const Json empty = Json::object();
    const Json* m = Find(j, name);
    if (!m) return empty;
    if (!m->is_object()) Bad(name, "an object");
    return *m;
}

std::vector<std::string> Texts(const Json& j, const char* name) {
    std::vector<std::string> out;
    for (const Json& e : List(j, name)) {
        if (!e.is_string()) Bad(name, "an array of texts");
        out.push_back(e.get<std::string>());
    }
    return out;
}

// Accepts a hex text or an array of three or four numbers. With three, alpha keeps the 1 set
// beforehand: [1, 0, 0] gives opaque red (1, 0, 0, 1).
Color ReadColor(const Json& m, std::string_view name) {
    Color c = Color::White();
    if (m.is_string()) {
        if (!ParseHexColor(m.get<std::string>(), c)) Bad(name, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return c;
    }
    float v[4] = {1, 1, 1, 1};
    Numbers(m, name, 3, 4, v);
    return {v[0], v[1], v[2], v[3]};
}

// Resolves a reference the asset cannot do without and turns a null answer into a FormatError.
// Callers cast the result with static_cast, which relies on the resolver honouring the type it is
// given.
Asset* Need(const AssetResolver& resolve, std::string_view name, const AssetType& type,
            std::string_view what) {
    Asset* a = resolve(name, type);
    if (!a)
        throw FormatError(std::string(what) + " \"" + std::string(name) + "\" (" + type.Name() +
                          ") is not there");
    return a;
}

// ---- resource assets: their reflected fields read from JSON

class FieldReader final : public JsonFieldReader {
public:
    // Both the JSON and the resolver must outlive the reader; the resolver is kept by reference.
    FieldReader(const Json& fields, const AssetResolver& resolve)
        : JsonFieldReader(fields, "fields"), m_resolve(resolve) {}

    // Has three outcomes for a reference field: an absent member leaves the field as the asset's
    // constructor set it, null clears it, and {"asset": name} looks the name up with the field's
    // own type.
    void VisitRef(std::string_view name, Object*& o, const std::type_info& type, IsA isA) override {
        const Json* j = Get(name);
        if (!j) return;
        if (j->is_null()) {
            o = nullptr;
            return;
        }
        // The size test refuses extra members: {"asset": "Launch"} passes, {"asset": "Launch",
        // "x": 1} does not. Fail does not return, so the lookup below can rely on the shape.
        if (!j->is_object() || j->size() != 1 || !j->contains("asset") || !(*j)["asset"].is_string())
            Fail(name, "expected null or {\"asset\": name}");
        std::string target = (*j)["asset"].get<std::string>();
        o = m_resolve(target, AssetType::FromPredicate(isA, type));
        if (!o)
            Fail(name, "expected an asset \"" + target + "\" of type " + DottedTypeName(type) +
                           ", which is not there");
    }

private:
    // Must throw: VisitRef goes on after its checks as if a failed one could not be passed.
    [[noreturn]] void Fail(std::string_view field, const std::string& why) override {
        throw FormatError("field \"" + Path() + std::string(field) + "\": " + why);
    }
    const AssetResolver& m_resolve;
};

// ---- builders per kind

std::unique_ptr<Asset> BuildSprite(const Json& j, const AssetResolver& resolve) {
    CheckMembers(j, {"texture", "rect", "pivot", "pixelsPerUnit", "border"});
    std::string textureName = Text(j, "texture", {}, true);
    // The texture comes first because its size supplies the default rectangle and the limits for a
    // written one.
    auto* texture =
        static_cast<Texture2D*>(Need(resolve, textureName, AssetType::Of<Texture2D>(), "texture"));
    float r[4] = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    if (const Json* m = Find(j, "rect")) Numbers(*m, "rect", 4, 4, r);
    // The rectangle is x, y, width, height. In a texture 256 wide, [200, 0, 64, 64] fails because
    // 200 + 64 = 264 is beyond the right edge.
    if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || r[0] + r[2] > texture->Width() ||
        r[1] + r[3] > texture->Height())
        throw FormatError("member \"rect\": the rectangle lies outside the texture \"" + textureName +
                          "\" (" + std::to_string(texture->Width()) + " x " +
                          std::to_string(texture->Height()) + ")");
    float pivot[2] = {0.5f, 0.5f};
    if (const Json* m = Find(j, "pivot")) Numbers(*m, "pivot", 2, 2, pivot);
    double ppu = Number(j, "pixelsPerUnit", 100, 0);
    if (ppu <= 0) Bad("pixelsPerUnit", "a number above 0");
    float border[4] = {0, 0, 0, 0};
    if (const Json* m = Find(j, "border")) Numbers(*m, "border", 4, 4, border);
    // The order is left, bottom, right, top, so indexes 0 and 2 share the width and 1 and 3 the
    // height. In a rectangle 64 wide, left 40 with right 30 fails, as 70 is more than 64.
    if (border[0] < 0 || border[1] < 0 || border[2] < 0 || border[3] < 0 || border[0] + border[2] > r[2] ||
        border[1] + border[3] > r[3])
        Bad("border", "four sizes of 0 or more that fit the rectangle (left + right, bottom + top)");
    auto sprite = std::make_unique<Sprite>(texture, Rect(r[0], r[1], r[2], r[3]), Vec2{pivot[0], pivot[1]},
                                           static_cast<float>(ppu));
    sprite->Border({border[0], border[1], border[2], border[3]});
    return sprite;
}

// Keeps the sprites in their listed order; one that cannot be resolved fails the whole atlas.
std::unique_ptr<Asset> BuildAtlas(const Json& j, const AssetResolver& resolve) {
    CheckMembers(j, {"sprites"});
    auto atlas = std::make_unique<SpriteAtlas>();
    for (const std::string& s : Texts(j, "sprites"))
        atlas->sprites.emplace_back(
            static_cast<Sprite*>(Need(resolve, s, AssetType::Of<Sprite>(), "sprite")));
    return atlas;
}

// Reads only the clip's measures, each 0 when absent.
std::unique_ptr<Asset> BuildVideo(const Json& j) {
    CheckMembers(j, {"width", "height", "length"});
    return std::make_unique<VideoClip>(Integer(j, "width", 0, 0), Integer(j, "height", 0, 0),
                                       Number(j, "length", 0, 0));
}

// The length is taken as written and not worked out from the curves, so a clip with keys but no
// "length" member has length 0.
std::unique_ptr<Asset> BuildClip(const Json& j) {
    CheckMembers(j, {"length", "frameRate", "loop", "legacy", "curves", "events"});
    auto clip = std::make_unique<AnimationClip>();
    clip->length = static_cast<float>(Number(j, "length", 0, 0));
    clip->frameRate = static_cast<float>(Number(j, "frameRate", 60, 0));
    if (clip->frameRate <= 0) Bad("frameRate", "a number above 0");
    clip->loop = Flag(j, "loop", false);
    clip->legacy = Flag(j, "legacy", false);
    for (const Json& c : List(j, "curves")) {
        if (!c.is_object()) Bad("curves", "an array of objects");
        CheckMembers(c, {"path", "property", "keys"}, "curves");
        AnimationClip::Binding b;
        b.path = Text(c, "path", {});
        b.property = Text(c, "property", {}, true);
        for (const Json& k : List(c, "keys")) {
            float tv[2] = {0, 0};
            Numbers(k, "keys", 2, 2, tv);
            // Each key is a [time, value] pair. Equal times are allowed, so a curve may jump:
            // times 0, 0.5, 0.5 pass, while 0, 0.5, 0.4 fail at the third key.
            if (!b.curve.keys.empty() && tv[0] < b.curve.keys.back().time)
                throw FormatError("member \"keys\" of curve \"" + b.property + "\": times must not decrease");
            b.curve.keys.push_back({tv[0], tv[1]});
        }
        clip->curves.push_back(std::move(b));
    }
    for (const Json& e : List(j, "events")) {
        if (!e.is_object()) Bad("events", "an array of objects");
        CheckMembers(e, {"time", "functionName", "stringParameter"}, "events");
        clip->AddEvent({static_cast<float>(Number(e, "time", 0, 0)), Text(e, "functionName", {}, true),
                        Text(e, "stringParameter", {})});
    }
    return clip;
}

// The clips are resolved before the layers are read, because each state's clip name is checked
// against the controller's own list.
std::unique_ptr<Asset> BuildController(const Json& j, const AssetResolver& resolve) {
    CheckMembers(j, {"clips", "parameters", "layers"});
    auto ctl = std::make_unique<AnimatorController>();
    for (const std::string& c : Texts(j, "clips"))
        ctl->clips.emplace_back(
            static_cast<AnimationClip*>(Need(resolve, c, AssetType::Of<AnimationClip>(), "clip")));
    for (const Json& p : List(j, "parameters")) {
        if (!p.is_object()) Bad("parameters", "an array of objects");
        CheckMembers(p, {"name", "kind", "default"}, "parameters");
        AnimatorController::Parameter param;
        param.name = Text(p, "name", {}, true);
        std::string kind = Text(p, "kind", "Bool");
        if (kind == "Float")
            param.kind = AnimatorController::ParameterKind::Float;
        else if (kind == "Int")
            param.kind = AnimatorController::ParameterKind::Int;
        else if (kind == "Bool")
            param.kind = AnimatorController::ParameterKind::Bool;
        else if (kind == "Trigger")
            param.kind = AnimatorController::ParameterKind::Trigger;
        else
            Bad("kind", "\"Float\", \"Int\", \"Bool\" or \"Trigger\"");
        // The default is a number for every kind of parameter: a Bool that starts true is written
        // 1, and a JSON true is refused.
        param.defaultValue = static_cast<float>(Number(p, "default", 0));
        ctl->parameters.push_back(std::move(param));
    }
    for (const Json& l : List(j, "layers")) {
        if (!l.is_object()) Bad("layers", "an array of objects");
        CheckMembers(l, {"name", "defaultState", "states"}, "layers");
        AnimatorController::Layer layer;
        layer.name = Text(l, "name", layer.name);
        for (const Json& s : List(l, "states")) {
            if (!s.is_object()) Bad("states", "an array of objects");
            CheckMembers(s, {"name", "clip", "speed"}, "states");
            AnimatorController::State st;
            st.name = Text(s, "name", {}, true);
            st.clip = Text(s, "clip", {});
            // A state may have no clip; only a name that is given has to be among the controller's
            // clips.
            if (!st.clip.empty() && !ctl->FindClip(st.clip))
                throw FormatError("state \"" + st.name + "\" plays the clip \"" + st.clip +
                                  "\", which the controller's \"clips\" do not list");
            st.speed = static_cast<float>(Number(s, "speed", 1));
            layer.states.push_back(std::move(st));
        }
        // Read after the states, since the first of them is the fallback. A layer without states
        // falls back to an empty name.
        layer.defaultState =
            Text(l, "defaultState", layer.states.empty() ? std::string() : layer.states[0].name);
        ctl->layers.push_back(std::move(layer));
    }
    return ctl;
}

std::unique_ptr<Asset> BuildMaterial(const Json& j, const AssetResolver& resolve) {
    CheckMembers(j, {"shader", "floats", "vectors", "colors", "textures"});
    auto mat = std::make_unique<Material>();
    if (const Json* s = Find(j, "shader")) {
        if (!s->is_string()) Bad("shader", "a text");
        std::string name = s->get<std::string>();
        // Calls the resolver directly and not through Need, because a null answer here is no error
        // yet: a shader from the resolver wins, and one registered by name is the second choice.
        Shader* shader = static_cast<Shader*>(resolve(name, AssetType::Of<Shader>()));
        if (!shader) shader = Shader::Find(name);
        if (!shader)
            throw FormatError("member \"shader\": no shader \"" + name + "\" in the bundle or known by name");
        mat->SetShader(shader);
    }
    for (auto& [k, v] : Table(j, "floats").items()) {
        if (!v.is_number()) Bad("floats." + k, "a number");
        mat->SetFloat(k, v.get<float>());
    }
    // Missing components become 0: [1, 2] is stored as (1, 2, 0, 0).
    for (auto& [k, v] : Table(j, "vectors").items()) {
        float f[4] = {0, 0, 0, 0};
        Numbers(v, "vectors." + k, 1, 4, f);
        mat->SetVector(k, {f[0], f[1], f[2], f[3]});
    }
    for (auto& [k, v] : Table(j, "colors").items())
        mat->SetColor(k, ReadColor(v, "colors." + k));
    for (auto& [k, v] : Table(j, "textures").items()) {
        if (!v.is_string()) Bad("textures." + k, "a texture name");
        // Asks for Texture, the wider type, where BuildSprite insists on a Texture2D.
        mat->SetTexture(k, static_cast<Texture*>(
                               Need(resolve, v.get<std::string>(), AssetType::Of<Texture>(), "texture")));
    }
    return mat;
}

std::unique_ptr<Asset> BuildResource(const Json& j, const AssetResolver& resolve) {
    CheckMembers(j, {"type", "fields"});
    std::string type = Text(j, "type", {}, true);
    // The type name selects a registered factory, so a resource class has to be registered before
    // an asset of that type is built.
    ResourceFactory factory = FindResourceFactory(type);
    if (!factory) throw FormatError("member \"type\": \"" + type + "\" is not a registered resource type");
    std::unique_ptr<ResourceAsset> asset = factory();
    const Json& fields = Table(j, "fields");
    FieldReader reader(fields, resolve);
    asset->Reflect(reader);
    // Comes after Reflect, because the reader learns which fields the asset has only from being
    // visited.
    reader.CheckConsumed();
    return asset;
}

std::unique_ptr<Asset> BuildManifest(const Json& j) {
    CheckMembers(j, {"bundles"});
    auto manifest = std::make_unique<AssetBundleManifest>();
    for (const Json& b : List(j, "bundles")) {
        if (!b.is_object()) Bad("bundles", "an array of objects");
        CheckMembers(b, {"name", "dependencies"}, "bundles");
        std::string name = Text(b, "name", {}, true);
        // Text lets an empty name through even when the member is required, so it is refused here.
        if (name.empty()) Bad("name", "a bundle name");
        manifest->Add(std::move(name), Texts(b, "dependencies"));
    }
    return manifest;
}

}  // namespace

// Walks the RIFF chunks until the first "data" chunk and returns there, taking the format from the
// "fmt " chunk that must come before it. Sample values are not read; only the size of the data
// counts.
WavInfo ReadWavHeader(ByteView b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw FormatError("WAV file does not start with a RIFF WAVE header");
    WavInfo info;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        uint64_t size = Le32(chunk + 4);
        // Cannot wrap below zero, as the loop condition guarantees the 8 bytes of chunk header.
        uint64_t left = b.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields below reach up to byte 24 of the chunk, which is its 8-byte header plus
            // these 16 bytes.
            if (size < 16 || size > left) throw FormatError("WAV \"fmt \" chunk is truncated");
            uint16_t format = Le16(chunk + 8);
            if (format != 1 && format != 3 && format != 0xFFFE)
                throw FormatError("WAV sample format " + std::to_string(format) + " is not PCM or float");
            info.channels = Le16(chunk + 10);
            uint32_t rate = Le32(chunk + 12);
            uint16_t blockAlign = Le16(chunk + 20);
            info.bitsPerSample = Le16(chunk + 22);
            if (info.channels < 1 || info.channels > 32)
                throw FormatError("WAV declares " + std::to_string(info.channels) + " channels");
            if (rate < 1 || rate > 1000000)
                throw FormatError("WAV declares a sample rate of " + std::to_string(rate));
            // Whole bytes per sample only, and the block size must match them: 2 channels of 16
            // bits need a block of 4 bytes.
            if (info.bitsPerSample < 8 || info.bitsPerSample > 64 || info.bitsPerSample % 8 != 0 ||
                blockAlign != info.channels * info.bitsPerSample / 8)
                throw FormatError("WAV declares an inconsistent sample size");
            info.frequency = static_cast<int>(rate);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) throw FormatError("WAV \"data\" chunk comes before the \"fmt \" chunk");
            if (size > left) throw FormatError("WAV \"data\" chunk is truncated");
            // Samples are counted per channel: 176400 bytes of 16-bit stereo give 176400 / (2 * 2)
            // = 44100. The format checks above keep the divisor from being 0.
            uint64_t frames = size / (static_cast<uint64_t>(info.channels) * (info.bitsPerSample / 8));
            if (frames > INT32_MAX) throw FormatError("WAV holds too many samples");
            info.samples = static_cast<int>(frames);
            return info;
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: a chunk of 5
        // bytes moves the position on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    throw FormatError(haveFormat ? "WAV file has no \"data\" chunk" : "WAV file has no \"fmt \" chunk");
}

// Fills only the part of the result that belongs to the kind and leaves the others at their
// defaults. It takes no resolver, so it can run before the referenced assets exist.
DecodedAsset DecodeAsset(AssetKind kind, Bytes stored, const image::Limits& limits) {
    DecodedAsset d;
    d.kind = kind;
    switch (kind) {
        case AssetKind::TextAsset:
            d.bytes = std::move(stored);
            break;
        case AssetKind::Texture2D:
            d.picture = image::Decode(stored, limits);
            break;
        case AssetKind::AudioClip:
            d.wav = ReadWavHeader(stored);
            break;
        default:
            d.json = json::Parse(AsText(stored));
            // The builders look up and iterate members without testing the top level again, so
            // they depend on this check.
            if (!d.json.is_object()) throw FormatError("the stored JSON is not an object");
            break;
    }
    return d;
}

// Tolerates wrong shapes by skipping them, since BuildAsset reports those with a proper message.
// Names may repeat. Call it before BuildAsset, which can move the JSON away.
std::vector<std::string> ReferencedNames(const DecodedAsset& d) {
    std::vector<std::string> out;
    auto text = [&](const Json* m) {
        if (m && m->is_string()) out.push_back(m->get<std::string>());
    };
    auto texts = [&](const Json* m) {
        if (m && m->is_array())
            for (const Json& e : *m)
                text(&e);
    };
    // Texts, pictures and sounds carry no JSON object and so have no references.
    if (!d.json.is_object()) return out;
    switch (d.kind) {
        case AssetKind::Template:
            out = TemplateAssetNames(d.json);
            break;
        case AssetKind::Sprite:
            text(Find(d.json, "texture"));
            break;
        case AssetKind::SpriteAtlas:
            texts(Find(d.json, "sprites"));
            break;
        case AssetKind::AnimatorController:
            texts(Find(d.json, "clips"));
            break;
        case AssetKind::Material:
            text(Find(d.json, "shader"));
            if (const Json* t = Find(d.json, "textures"); t && t->is_object())
                for (auto& [k, v] : t->items())
                    text(&v);
            break;
        // The remaining kinds list nothing; for a ResourceAsset, references come to light only
        // when BuildAsset visits its fields.
        default:
            break;
    }
    return out;
}

// Takes over the decoded data, so d must not be used afterwards. When a builder throws, the
// unfinished object is freed by its unique_ptr.
std::unique_ptr<Asset> BuildAsset(DecodedAsset&& d, const std::string& name, const AssetResolver& resolve) {
    std::unique_ptr<Asset> a;
    switch (d.kind) {
        case AssetKind::TextAsset:
            a = std::make_unique<TextAsset>(std::move(d.bytes));
            break;
        case AssetKind::Template: {
            // The root takes the asset's name unless the template names it.
            Json json = std::move(d.json);
            if (!json.contains("name")) json["name"] = name;
            a = Template::FromJson(
                json,
                [&](std::string_view asset, FieldVisitor::IsA isA, const std::type_info& type) -> Object* {
                    // Wraps the field's type test in an AssetType, so template references go
                    // through the same resolver as those of the other kinds.
                    return resolve(asset, AssetType::FromPredicate(isA, type));
                });
            break;
        }
        case AssetKind::Texture2D: {
            auto t = std::make_unique<Texture2D>();
            // JPEG pictures carry no alpha and are labelled RGB24. Only the label differs; the
            // decoded pixels are handed over the same way for both.
            TextureFormat f =
                d.picture.format == image::Format::Jpeg ? TextureFormat::RGB24 : TextureFormat::RGBA32;
            t->SetPicture(d.picture.width, d.picture.height, std::move(d.picture.pixels), f);
            a = std::move(t);
            break;
        }
        case AssetKind::Sprite:
            a = BuildSprite(d.json, resolve);
            break;
        case AssetKind::SpriteAtlas:
            a = BuildAtlas(d.json, resolve);
            break;
        case AssetKind::AudioClip:
            a = std::make_unique<AudioClip>(d.wav.samples, d.wav.channels, d.wav.frequency);
            break;
        case AssetKind::VideoClip:
            a = BuildVideo(d.json);
            break;
        case AssetKind::AnimationClip:
            a = BuildClip(d.json);
            break;
        case AssetKind::AnimatorController:
            a = BuildController(d.json, resolve);
            break;
        case AssetKind::Material:
            a = BuildMaterial(d.json, resolve);
            break;
        case AssetKind::Shader: {
            CheckMembers(d.json, {"name", "supported"});
            auto s = std::make_unique<Shader>(Text(d.json, "name", name));
            s->supported = Flag(d.json, "supported", true);
            Shader::Register(s.get());  // found by name while it lives
            a = std::move(s);
            break;
        }
        case AssetKind::Font: {
            CheckMembers(d.json, {"advance", "lineHeight"});
            auto f = std::make_unique<Font>();
            // The font's own initial values serve as fallbacks, so an absent member leaves them
            // unchanged.
            f->advance = static_cast<float>(Number(d.json, "advance", f->advance, 0));
            f->lineHeight = static_cast<float>(Number(d.json, "lineHeight", f->lineHeight, 0));
            a = std::move(f);
            break;
        }
        case AssetKind::ResourceAsset:
            a = BuildResource(d.json, resolve);
            break;
        case AssetKind::Manifest:
            a = BuildManifest(d.json);
            break;
    }
    // A shader keeps the name given to its constructor, which may come from its JSON and differ
    // from the asset's name. For the other kinds this line dereferences the result, so a new kind
    // needs a case above that sets it.
    if (d.kind != AssetKind::Shader) a->Name(name);
    return a;
}

}  // namespace engine
