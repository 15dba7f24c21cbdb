/*
 * Cloning waits for the first material() call; a later SetSharedMaterial destroys the clone, along
 * with changes made to it.
 */
#include "engine/media/Renderer.h"

namespace engine {

void Renderer::SetSharedMaterial(Ref<Material> material) {
    shared_ = std::move(material);
    own_.reset();
}

Ref<Material> Renderer::material() {
    if (!own_) {
        Material* shared = shared_.Get();
        if (!shared) return nullptr;
        own_ = shared->Clone();
    }
    return own_.get();
}

}  // namespace engine
