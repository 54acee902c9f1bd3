/*
 * Turns skeleton JSON into a SkeletonData in one pass over bones, slots, skins and animations, in
 * that order because each later section refers to earlier ones by name and stores indices.
 * Attachments come from the maker, which ties them to their pictures, and the reader then fills in
 * placement or geometry. Linked meshes are queued while skins are read and completed once every
 * skin exists. Any failure goes through fail(), and the partly built skeleton is released on
 * return.
 */
#include "engine/skeleton/SkeletonJsonReader.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "engine/base/NumberCast.h"
#include "engine/platform/Files.h"

namespace brisk {

namespace {

using Json = rapidjson::Value;

// A number member that fits a float; the fallback when it is missing, of another type or out of range.
float number(const Json& object, const char* key, float fallback) {
    auto found = object.FindMember(key);
    float value = fallback;
    // The type test comes before GetDouble because rapidjson requires a number there. The
    // conversion is tried last and writes into value only as part of this check.
    if (found == object.MemberEnd() || !found->value.IsNumber() || !finiteFloat(found->value.GetDouble(), value)) {
        return fallback;
    }
    return value;
}

std::string text(const Json& object, const char* key, const std::string& fallback) {
    auto found = object.FindMember(key);
    if (found == object.MemberEnd() || !found->value.IsString()) return fallback;
    // The value is taken as a C string, so it ends at the first zero character.
    return found->value.GetString();
}

// The array member as floats; false when it is missing or an element is no number inside the float range.
bool floats(const Json& object, const char* key, std::vector<float>& out) {
    auto found = object.FindMember(key);
    if (found == object.MemberEnd() || !found->value.IsArray()) return false;
    // On failure out keeps the elements read so far, so a caller must not use it after a false
    // result.
    out.clear();
    for (const Json& item : found->value.GetArray()) {
        float value = 0.0f;
        if (!item.IsNumber() || !finiteFloat(item.GetDouble(), value)) return false;
        out.push_back(value);
    }
    return true;
}

// The array member as vertex indices below `count`; false when it is missing or an element is anything else.
bool indices(const Json& object, const char* key, std::size_t count, std::vector<std::uint16_t>& out) {
    auto found = object.FindMember(key);
    if (found == object.MemberEnd() || !found->value.IsArray()) return false;
    out.clear();
    for (const Json& item : found->value.GetArray()) {
        std::uint16_t index = 0;
        // The index must be a whole number that fits 16 bits and lies below count: with 4
        // vertices, 3 is accepted and 4 is refused. Drawing passes these indices on without
        // another check, so this is where the bound is enforced.
        if (!item.IsNumber() || !exactInteger(item.GetDouble(), index) || index >= count) return false;
        out.push_back(index);
    }
    return true;
}

// Unpacks eight hex digits in red, green, blue, alpha order. "ff8000c0" gives 255, 128, 0, 192, as
// each cast keeps only the low byte of the shifted value. Text of another length, including the
// empty text of an absent colour, gives a default-constructed Rgba8.
Rgba8 colour(const std::string& hex) {
    if (hex.size() != 8) return {};
    unsigned long value = std::strtoul(hex.c_str(), nullptr, 16);
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// A linked mesh waiting for its parent's geometry. The mesh pointer is borrowed: the skin entry
// owns the mesh, and moving entries or skins moves only the owning pointers, so the address stays
// valid until the links are resolved.
struct PendingLink {
    MeshPicture* mesh;
    std::string skin;
    int slot;
    std::string parent;
};

}  // namespace

// Records the reason, logs it and returns null, so that a parsing step can end with a single
// return statement.
std::unique_ptr<SkeletonData> SkeletonJsonReader::fail(const std::string& why) {
    error_ = why;
    BRISK_LOG_WARN("skeleton json: %s", why.c_str());
    return nullptr;
}

std::unique_ptr<SkeletonData> SkeletonJsonReader::readFile(const std::string& path) {
    if (path.empty()) return fail("no file");
    std::string content = Files::shared().readText(path);
    // An empty text is treated as a failed read, so an empty file is reported here and not as bad
    // JSON.
    if (content.empty()) return fail("cannot read '" + path + "'");
    return readText(content);
}

std::unique_ptr<SkeletonData> SkeletonJsonReader::readText(const std::string& content) {
    // Clears the reason left by an earlier read. The skin code below also tests error_ for
    // emptiness to decide whether a more exact message was set.
    error_.clear();
    rapidjson::Document document;
    if (!brisk::JsonReader::parse(document, content) || !document.IsObject()) return fail("not a JSON object");
    auto data = std::make_unique<SkeletonData>();

    auto skeleton = document.FindMember("skeleton");
    if (skeleton != document.MemberEnd() && skeleton->value.IsObject()) {
        data->width = number(skeleton->value, "width", 0);
        data->height = number(skeleton->value, "height", 0);
    }

    auto bones = document.FindMember("bones");
    if (bones == document.MemberEnd() || !bones->value.IsArray()) return fail("no bones");
    for (const Json& item : bones->value.GetArray()) {
        if (!item.IsObject()) return fail("bone is not an object");
        BoneData bone;
        bone.name = text(item, "name", "");
        if (bone.name.empty()) return fail("bone without name");
        std::string parent = text(item, "parent", "");
        if (!parent.empty()) {
            // The search covers only the bones already stored, so a parent must come before its
            // children in the file. As a result a parent's index is always lower than the child's,
            // and neither cycles nor self-parenting can occur.
            bone.parent = data->findBone(parent);
            if (bone.parent < 0) return fail("parent bone not found: " + parent);
        }
        bone.x = number(item, "x", 0);
        bone.y = number(item, "y", 0);
        bone.rotation = number(item, "rotation", 0);
        bone.scaleX = number(item, "scaleX", 1);
        bone.scaleY = number(item, "scaleY", 1);
        bone.length = number(item, "length", 0);
        data->bones.push_back(bone);
    }

    auto slots = document.FindMember("slots");
    if (slots != document.MemberEnd() && slots->value.IsArray()) {
        for (const Json& item : slots->value.GetArray()) {
            if (!item.IsObject()) return fail("slot is not an object");
            SlotData slot;
            slot.name = text(item, "name", "");
            // A missing bone member searches for the empty name, which no stored bone has, so it
            // gives -1 and fails below.
            slot.bone = data->findBone(text(item, "bone", ""));
            if (slot.name.empty() || slot.bone < 0) return fail("slot without name or bone");
            slot.attachmentName = text(item, "attachment", "");
            slot.color = colour(text(item, "color", ""));
            data->slots.push_back(slot);
        }
    }

    std::vector<PendingLink> links;
    // Reads one skin from a map of slot name to attachments. It returns false on failure, with
    // error_ set when there is a specific reason; otherwise the caller reports a generic one. The
    // skin joins the skeleton only after all its entries were read.
    auto readSkin = [&](const std::string& skinName, const Json& slotMap) -> bool {
        if (!slotMap.IsObject()) return false;
        auto skin = std::make_unique<SkeletonSkin>();
        skin->name = skinName;
        for (auto slotEntry = slotMap.MemberBegin(); slotEntry != slotMap.MemberEnd(); ++slotEntry) {
            int slot = data->findSlot(slotEntry->name.GetString());
            if (slot < 0 || !slotEntry->value.IsObject()) {
                error_ = std::string("skin slot not found: ") + slotEntry->name.GetString();
                return false;
            }
            for (auto entry = slotEntry->value.MemberBegin(); entry != slotEntry->value.MemberEnd(); ++entry) {
                const Json& item = entry->value;
                if (!item.IsObject()) continue;
                std::string entryName = entry->name.GetString();
                // The name falls back to the entry's key, and the path falls back to the name.
                // With key "hat", no name and path "items/hat", the maker receives "hat" and
                // "items/hat". The entry itself is filed under the key, which is what lookups by
                // slot use.
                std::string name = text(item, "name", entryName);
                std::string path = text(item, "path", name);
                std::string type = text(item, "type", "region");
                std::unique_ptr<SkeletonAttachment> attachment;
                if (type == "region") {
                    auto picture = maker_.makeRegion(name, path);
                    if (!picture) { error_ = "no region for attachment " + name; return false; }
                    picture->x = number(item, "x", 0);
                    picture->y = number(item, "y", 0);
                    picture->rotation = number(item, "rotation", 0);
                    picture->scaleX = number(item, "scaleX", 1);
                    picture->scaleY = number(item, "scaleY", 1);
                    // Without a size in the file, the picture takes the region's untrimmed size.
                    picture->width = number(item, "width", picture->regionOriginalWidth);
                    picture->height = number(item, "height", picture->regionOriginalHeight);
                    // Must follow the placement and size assignments above, because the corners
                    // are computed from them and stored.
                    picture->updateOffsets();
                    attachment = std::move(picture);
                } else if (type == "mesh" || type == "linkedmesh") {
                    bool linked = type == "linkedmesh";
                    auto mesh = maker_.makeMesh(name, path, linked);
                    if (!mesh) { error_ = "no region for attachment " + name; return false; }
                    if (linked) {
                        // The geometry is left for later because the parent may belong to a skin
                        // not read yet. The address is taken here, before the mesh is moved into
                        // its entry.
                        links.push_back({mesh.get(), text(item, "skin", ""), slot, text(item, "parent", "")});
                    } else {
                        // Unweighted vertices hold one x, y pair for each u, v pair, so four
                        // vertices mean 8 numbers in both arrays. Weighted meshes store bone data
                        // among the vertices, which makes the lengths differ, and they are
                        // refused.
                        if (!floats(item, "uvs", mesh->regionUVs) || !floats(item, "vertices", mesh->vertices) ||
                            mesh->vertices.size() != mesh->regionUVs.size()) {
                            error_ = "mesh " + name + " is malformed or weighted";
                            return false;
                        }
                        if (!indices(item, "triangles", mesh->vertices.size() / 2, mesh->triangles)) {
                            error_ = "mesh " + name + " has a triangle index that is not a vertex";
                            return false;
                        }
                        // Needs regionUVs, which were filled just above.
                        mesh->updateUVs();
                    }
                    attachment = std::move(mesh);
                } else {
                    continue;  // kinds this runtime does not draw
                }
                skin->entries.push_back({slot, entryName, std::move(attachment)});
            }
        }
        // The pointer is taken before the move and stays good, since the skin lives on the heap
        // and only its owner changes place.
        if (skinName == "default") data->defaultSkin = skin.get();
        data->skins.push_back(std::move(skin));
        return true;
    };

    // Two layouts are accepted: an object mapping skin names to slot maps, or an array of objects
    // that each carry a name and an attachments member.
    auto skins = document.FindMember("skins");
    if (skins != document.MemberEnd()) {
        if (skins->value.IsObject()) {
            for (auto skin = skins->value.MemberBegin(); skin != skins->value.MemberEnd(); ++skin) {
                if (!readSkin(skin->name.GetString(), skin->value)) return fail(error_.empty() ? "bad skin" : error_);
            }
        } else if (skins->value.IsArray()) {
            for (const Json& skin : skins->value.GetArray()) {
                if (!skin.IsObject()) return fail("bad skin");
                auto attachments = skin.FindMember("attachments");
                // Stands in for a missing attachments member, so such a skin is read as an empty
                // one and does not fail.
                static const Json kNone(rapidjson::kObjectType);
                if (!readSkin(text(skin, "name", ""), attachments != skin.MemberEnd() ? attachments->value : kNone)) {
                    return fail(error_.empty() ? "bad skin" : error_);
                }
            }
        }
    }
    // Runs after all skins are read, so a link may point to a skin that comes later in the file.
    // The default skin is used when the link names none or the name matches nothing.
    for (const PendingLink& link : links) {
        SkeletonSkin* skin = data->defaultSkin;
        for (const auto& each : data->skins) if (!link.skin.empty() && each->name == link.skin) skin = each.get();
        // The parent is searched in the link's own slot. The cast also rejects an attachment that
        // is not a mesh, such as a region with the parent's name.
        auto* parent = skin != nullptr ? dynamic_cast<MeshPicture*>(skin->find(link.slot, link.parent)) : nullptr;
        if (parent == nullptr) return fail("parent mesh not found: " + link.parent);
        link.mesh->vertices = parent->vertices;
        link.mesh->regionUVs = parent->regionUVs;
        link.mesh->triangles = parent->triangles;
        // The shared coordinates are mapped through this mesh's own region, so the same geometry
        // shows a different picture from the parent's.
        link.mesh->updateUVs();
    }

    auto animations = document.FindMember("animations");
    if (animations != document.MemberEnd() && animations->value.IsObject()) {
        for (auto entry = animations->value.MemberBegin(); entry != animations->value.MemberEnd(); ++entry) {
            auto animation = std::make_unique<BoneAnimation>();
            animation->name = entry->name.GetString();
            if (!entry->value.IsObject()) return fail("animation is not an object: " + animation->name);
            auto boneMap = entry->value.FindMember("bones");
            if (boneMap != entry->value.MemberEnd() && boneMap->value.IsObject()) {
                for (auto bone = boneMap->value.MemberBegin(); bone != boneMap->value.MemberEnd(); ++bone) {
                    int boneIndex = data->findBone(bone->name.GetString());
                    // An unknown bone fails the whole read, while an unknown channel below is only
                    // skipped.
                    if (boneIndex < 0 || !bone->value.IsObject()) return fail(std::string("animated bone not found: ") + bone->name.GetString());
                    for (auto channel = bone->value.MemberBegin(); channel != bone->value.MemberEnd(); ++channel) {
                        std::string kind = channel->name.GetString();
                        BoneTimeline timeline;
                        timeline.bone = boneIndex;
                        if (kind == "rotate") timeline.channel = BoneTimeline::Channel::Rotate;
                        else if (kind == "translate") timeline.channel = BoneTimeline::Channel::Translate;
                        else if (kind == "scale") timeline.channel = BoneTimeline::Channel::Scale;
                        else continue;
                        if (!channel->value.IsArray()) return fail("timeline is not an array");
                        // An omitted component means no change: 1 for a scale, 0 for a
                        // translation. A scale key with only x = 2 is stored as 2, 1.
                        float fallback = timeline.channel == BoneTimeline::Channel::Scale ? 1.0f : 0.0f;
                        float previous = -1.0f;
                        for (const Json& key : channel->value.GetArray()) {
                            if (!key.IsObject()) return fail("key is not an object");
                            float time = number(key, "time", 0);
                            // Times may repeat but never fall, so the stored times are in
                            // ascending order. Starting from -1 lets a first key at 0 pass.
                            if (time < previous) return fail("keys out of order");
                            previous = time;
                            timeline.times.push_back(time);
                            if (timeline.channel == BoneTimeline::Channel::Rotate) {
                                // The angle may be given as "angle" or "value"; the first wins
                                // when both are usable numbers.
                                timeline.values.push_back(number(key, "angle", number(key, "value", 0)));
                            } else {
                                timeline.values.push_back(number(key, "x", fallback));
                                timeline.values.push_back(number(key, "y", fallback));
                            }
                            // The duration is the latest key time over all the bone channels read.
                            // Skipped channels do not count: a rotation ending at 1.5 and a scale
                            // ending at 2 give 2.
                            animation->duration = std::max(animation->duration, time);
                        }
                        // Empty channels are dropped, so each stored timeline has at least one
                        // key.
                        if (!timeline.times.empty()) animation->timelines.push_back(std::move(timeline));
                    }
                }
            }
            data->animations.push_back(std::move(animation));
        }
    }
    return data;
}

}  // namespace brisk
