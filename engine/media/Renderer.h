#pragma once
/// The base of everything that draws a surface: a switch (the component's enabled flag) and a
/// material.

#include <memory>

#include "engine/core/Reflection.h"
#include "engine/media/Material.h"

namespace engine {

class Renderer : public Component {
  public:
    /// The material asset it draws with, shared with every other user of that asset.
    Ref<Material> sharedMaterial() const { return shared_; }
    /// Draws with `material` from now on (dropping its own copy, if it made one).
    void SetSharedMaterial(Ref<Material> material);
    /// Its own copy of the shared material, made on first use and drawn from then on, so that
    /// changes to it touch this renderer only; none without a shared material.
    Ref<Material> material();
    /// The material it draws with now: its own copy once made, else the shared one.
    Ref<Material> materialInUse() const { return own_ ? Ref<Material>(own_.get()) : shared_; }

    /// Light added to everything it draws, over its materials' own (a hit's flash, say): black
    /// adds nothing. A moment's state of this renderer alone, neither stored nor dumped.
    Color highlight{0.0f, 0.0f, 0.0f, 0.0f};

    /// The fields every renderer shares, for the registration of each kind.
    template <class T>
    static void DescribeRenderer(TypeBuilder<T>& t) {
        t.template Property<Ref<Material>>(
            "material", [](const T& x) { return x.materialInUse(); },
            [](T& x, Ref<Material> m) { x.SetSharedMaterial(std::move(m)); });
    }

  private:
    Ref<Material> shared_;
    std::unique_ptr<Material> own_;
};

}  // namespace engine
