/*
 * Shows an animated skeleton as a scene node. Each update advances the track player and writes its
 * result into the pose; each draw turns the pose into world bone transforms and sends the slots'
 * pictures to the renderer. Pose and player are created in init and released by dropSkeleton,
 * after which the node stays in place but its calls do nothing or return null.
 */
#include "engine/skeleton/SkeletonNode.h"

#include "engine/base/Log.h"
#include "engine/render/QuadGeometry.h"
#include "engine/render/Renderer.h"

namespace brisk {

SkeletonNode* SkeletonNode::create(const SkeletonData* data, const MixTable* mixes) {
    return createInitialised<SkeletonNode>(data, mixes);
}

bool SkeletonNode::init(const SkeletonData* data, const MixTable* mixes) {
    if (!Node::init()) return false;
    if (data == nullptr) {
        BRISK_LOG_WARN("skeleton node: no skeleton data");
        return false;
    }
    data_ = data;
    // The pose must exist before setMixTable, which returns early without one and would leave the
    // node with no player.
    pose_ = std::make_unique<SkeletonPose>(data);
    setMixTable(mixes);
    scheduleUpdate();
    return true;
}

void SkeletonNode::setMixTable(const MixTable* mixes) {
    if (!pose_) return;
    mixes_ = mixes;
    // The mix table is given to the player at construction, so changing it means a new player.
    // Animations must be set again afterwards.
    player_ = std::make_unique<TrackPlayer>(mixes);
}

void SkeletonNode::dropSkeleton() {
    player_.reset();
    pose_.reset();
    data_ = nullptr;
    mixes_ = nullptr;
}

TrackEntry* SkeletonNode::setAnimation(int track, const BoneAnimation* animation, bool loop) {
    if (!player_) return nullptr;
    return player_->setAnimation(track, animation, loop);
}

TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    // An unknown name reaches the other overload as a null animation.
    return data_ ? setAnimation(track, data_->findAnimation(name), loop) : nullptr;
}

TrackEntry* SkeletonNode::addAnimation(int track, const BoneAnimation* animation, bool loop, float delay) {
    if (!player_) return nullptr;
    return player_->addAnimation(track, animation, loop, delay);
}

TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    return data_ ? addAnimation(track, data_->findAnimation(name), loop, delay) : nullptr;
}

TrackEntry* SkeletonNode::currentEntry(int track) const { return player_ ? player_->current(track) : nullptr; }

void SkeletonNode::clearTracks() {
    if (player_) player_->clearTracks();
}

void SkeletonNode::update(float dt) {
    if (!player_) return;
    // A time scale of 0 holds the animation still, though the pose is still applied on every
    // update.
    player_->update(dt * timeScale_);
    player_->apply(*pose_);
}

void SkeletonNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t) {
    if (!pose_) return;
    // Comes before the renderer check, so the world transforms are refreshed even when nothing can
    // be drawn.
    pose_->updateWorld();
    if (renderer == nullptr) return;
    for (const PoseSlot& slot : pose_->slots()) {
        SkeletonAttachment* attachment = slot.attachment;
        if (attachment == nullptr || attachment->texture() == nullptr) continue;
        Texture* texture = attachment->texture();
        const PoseBone& bone = pose_->bones()[static_cast<std::size_t>(slot.bone)];
        bool premultiplied = texture->premultipliedAlpha();
        const Rgba8& own = slot.data->color;
        Rgb8 tint = displayedColor();
        // Multiplies the node's colour by the slot's, with 255 as one: 200 times 128 / 255 gives
        // 100, rounded down. Opacity is combined the same way below.
        tint = {static_cast<std::uint8_t>(tint.r * own.r / 255), static_cast<std::uint8_t>(tint.g * own.g / 255),
                static_cast<std::uint8_t>(tint.b * own.b / 255)};
        Rgba8 colour = tintColor(tint, static_cast<std::uint8_t>(displayedOpacity() * own.a / 255), premultiplied);
        // The blend function has to match the way tintColor prepared the colour, so both follow
        // the texture's premultiplied flag.
        DrawMaterial material{texture, nullptr, premultiplied ? BlendFunc::premultiplied() : BlendFunc::straightAlpha()};
        auto place = [&](float lx, float ly, float u, float v) {
            Vertex vertex;
            // Applies only the bone's transform, from bone space to skeleton space. The node's own
            // transform goes to the renderer separately.
            vertex.position = Vec3(lx * bone.a + ly * bone.b + bone.worldX, lx * bone.c + ly * bone.d + bone.worldY, 0.0f);
            vertex.color = colour;
            vertex.texCoord = Vec2(u, v);
            return vertex;
        };
        if (attachment->kind() == AttachmentKind::Region) {
            // The kind is set by the picture classes' constructors, which is what the static casts
            // here and below rely on.
            const auto& picture = static_cast<const RegionPicture&>(*attachment);
            const float* o = picture.offsets;
            const float* t = picture.uvs;
            Quad quad;
            quad.bottomLeft = place(o[0], o[1], t[0], t[1]);
            quad.topLeft = place(o[2], o[3], t[2], t[3]);
            quad.topRight = place(o[4], o[5], t[4], t[5]);
            quad.bottomRight = place(o[6], o[7], t[6], t[7]);
            renderer->addQuads(globalZOrder(), transform, &quad, 1, material);
        } else if (attachment->kind() == AttachmentKind::Mesh || attachment->kind() == AttachmentKind::LinkedMesh) {
            const auto& mesh = static_cast<const MeshPicture&>(*attachment);
            std::size_t count = mesh.vertices.size() / 2;
            // Skips a mesh with nothing to draw or with too few texture coordinates, since the
            // loop reads two for each vertex.
            if (count == 0 || mesh.triangles.empty() || mesh.uvs.size() < count * 2) continue;
            // The buffer is a member so that its capacity is reused between meshes and frames. Its
            // contents last only until the next mesh is built.
            meshVertices_.clear();
            for (std::size_t i = 0; i < count; ++i) {
                meshVertices_.push_back(place(mesh.vertices[2 * i], mesh.vertices[2 * i + 1], mesh.uvs[2 * i], mesh.uvs[2 * i + 1]));
            }
            renderer->addTriangles(globalZOrder(), transform, meshVertices_.data(), meshVertices_.size(),
                                   mesh.triangles.data(), mesh.triangles.size(), material);
        }
    }
}

}  // namespace brisk
