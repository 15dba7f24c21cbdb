/*
 * Puts a separate body in the place of a character whose object is destroyed. It copies position,
 * rotation, mesh and material from the drawn renderer while that can still be reached, then starts
 * the clip on an animator of the new object.
 */
#include "packages/character/DeathBody.h"

#include "engine/media/Animator.h"
#include "engine/media/SkinnedMeshRenderer.h"

namespace character {

void DeathBody::OnDestroy() {
    if (runtime().IsUnloading()) return;
    engine::SkinnedMeshRenderer* drawn = body.Get();
    if (!drawn || !drawn->model()) return;

    // Made without a parent, so it does not hang on the object being destroyed.
    engine::SceneObject& root = runtime().CreateObject(gameObject().name() + " (body)");
    root.transform().SetPosition(transform().position());
    root.transform().SetRotation(transform().rotation());
    root.SetLayer(0);
    engine::SceneObject& shape = runtime().CreateObject("Body", &root.transform());
    auto& renderer = shape.AddComponent<engine::SkinnedMeshRenderer>();
    renderer.rootBone = &root.transform();
    renderer.SetSharedMaterial(drawn->sharedMaterial());
    renderer.shadowCastingMode = drawn->shadowCastingMode;
    renderer.SetMesh(drawn->mesh());

    auto& animator = root.AddComponent<engine::Animator>();
    animator.SetModel(engine::SplitModelMeshName(drawn->mesh()).file);
    engine::Animator::State dying;
    dying.name = clip;
    dying.clip = clip;
    // The only state bears the clip's own name, which is how Play finds it.
    animator.SetStates({dying});
    animator.Play(clip);
}

void DeathBody::Describe(engine::TypeBuilder<DeathBody>& t) {
    t.Name("DeathBody");
    t.Field("body", &DeathBody::body);
    t.Field("clip", &DeathBody::clip);
}

}  // namespace character
