// Ray casts and overlap spheres: hits, lengths, masks, the closest of several, rays from inside a
// collider, triggers, and colliders that follow their moved objects.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "tests/physics/PhysicsFixture.h"

using namespace engine;
using testing::ElementsAreArray;

namespace {

// Along +z from the origin: Near (layer 0) then Far (layer 3); a trigger sphere further on; a
// big sphere around (5, 0, 0) with a box behind it; a capsule lying along x; the ground plane
// at y = -3; an upright capsule behind the origin, a character controller along +x, and a box
// on the "Ignore Raycast" layer far along +z.
const char* kQueryScene = R"({"name": "Queries", "objects": [
    {"name": "Near", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]},
    {"name": "Far", "layer": 3, "position": [0, 0, 10], "components": [{"type": "BoxCollider"}]},
    {"name": "Ghost", "position": [0, 0, 20],
     "components": [{"type": "SphereCollider", "radius": 1, "isTrigger": true}]},
    {"name": "Around", "position": [5, 0, 0],
     "components": [{"type": "SphereCollider", "radius": 2}]},
    {"name": "Beyond", "position": [5, 0, 6], "components": [{"type": "BoxCollider"}]},
    {"name": "Lying", "position": [-5, 0, 0], "rotation": [0, 0, 90],
     "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 4}]},
    {"name": "Ground", "position": [0, -3, 0], "components": [{"type": "PlaneCollider"}]},
    {"name": "Standing", "position": [0, 0, -5],
     "components": [{"type": "CapsuleCollider", "radius": 0.5, "height": 2}]},
    {"name": "Walker", "position": [20, 0, 0],
     "components": [{"type": "CharacterController", "radius": 0.5, "height": 2}]},
    {"name": "Hidden", "layer": 2, "position": [0, 0, 30], "components": [{"type": "BoxCollider"}]}]})";

// Adds nothing to the shared fixture. It exists so that these tests get a suite name of their own
// and can name the fixture in TEST_F.
class QueryTest : public testing_support::PhysicsTest {};

}  // namespace

// One table of rays against one loaded scene. Casting changes nothing in the scene and no frame
// runs between rows, so the rows can stand in any order and new ones can be added anywhere.
TEST_F(QueryTest, RaycastsFindTheClosestHitWithinLengthAndMask) {
    Load("Queries", kQueryScene);
    const float inf = Physics::kInfinity;
    const uint32_t all = LayerMask::kEverything;
    struct Case {
        const char* what;
        // The direction may have any length. The row with (0, 0, 7) must give the same 4.5 as a
        // unit vector, so lengths are in world units and not in multiples of the direction.
        Vector3 origin, direction;
        float maxDistance;
        uint32_t mask;
        // A null here makes the loop skip the checks below it, so distance and normal are only
        // placeholders in those rows.
        const char* expected;  // nullptr: no hit
        float distance;
        Vector3 normal;
    };
    // Unit boxes reach 0.5 from their centre: Near at z = 5 is met at 4.5, Far at 10 is met at
    // 9.5, or from z = 12 at 10.5, which is 1.5 away. Lying is 4 long around x = -5, so its tip is
    // at -7, 1 from the start at -8. Walker's side is at 20 - 0.5 = 19.5, 7.5 from x = 12. The ray
    // to Ghost starts at z = 30, in the middle of Hidden, which is skipped for that reason, and
    // meets the sphere at 21 after 9.
    const Case cases[] = {
        {"hit", {0, 0, 0}, {0, 0, 1}, inf, all, "Near", 4.5f, {0, 0, -1}},
        {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, inf, all, "Near", 4.5f, {0, 0, -1}},
        {"miss by length", {0, 0, 0}, {0, 0, 1}, 4.4f, all, nullptr, 0, {}},
        {"reaches just far enough", {0, 0, 0}, {0, 0, 1}, 4.51f, all, "Near", 4.5f, {0, 0, -1}},
        {"a hit at exactly the maximum length",
         {0, 0, 0},
         {0, 0, 1},
         4.5f,
         all,
         "Near",
         4.5f,
         {0, 0, -1}},
        {"a level ray meets an upright capsule",
         {0, 0, 0},
         {0, 0, -1},
         inf,
         all,
         "Standing",
         4.5f,
         {0, 0, 1}},
        {"a level ray meets a character controller",
         {12, 0.5f, 0},
         {1, 0, 0},
         inf,
         all,
         "Walker",
         7.5f,
         {-1, 0, 0}},
        {"from inside an upright capsule: it is skipped",
         {0, 0.9f, -5},
         {0, 0, -1},
         3.0f,
         all,
         nullptr,
         0,
         {}},
        {"miss by mask: the far box on layer 3",
         {0, 0, 0},
         {0, 0, 1},
         inf,
         LayerMask::Of(3),
         "Far",
         9.5f,
         {0, 0, -1}},
        {"mask of nothing", {0, 0, 0}, {0, 0, 1}, inf, LayerMask::kNothing, nullptr, 0, {}},
        {"a layer 2 box with every layer",
         {0, 0, 40},
         {0, 0, -1},
         inf,
         all,
         "Hidden",
         9.5f,
         {0, 0, 1}},
        {"closest of two, from behind both",
         {0, 0, 12},
         {0, 0, -1},
         inf,
         all,
         "Far",
         1.5f,
         {0, 0, 1}},
        {"trigger colliders are hit", {0, 0, 30}, {0, 0, -1}, inf, all, "Ghost", 9.0f, {0, 0, 1}},
        {"from inside a sphere: it is skipped",
         {5, 0, 0},
         {0, 0, 1},
         inf,
         all,
         "Beyond",
         5.5f,
         {0, 0, -1}},
        {"from inside a box: it is skipped",
         {0, 0, 5},
         {0, 0, 1},
         inf,
         all,
         "Far",
         4.5f,
         {0, 0, -1}},
        {"the plane from above", {0, 5, 0}, {0, -1, 0}, inf, all, "Ground", 8.0f, {0, 1, 0}},
        {"from under the plane: inside it", {0, -5, 0}, {0, 1, 0}, inf, all, nullptr, 0, {}},
        {"a rotated capsule lies along x",
         {-8, 0, 0},
         {1, 0, 0},
         inf,
         all,
         "Lying",
         1.0f,
         {-1, 0, 0}},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, all, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool found = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask);
        // The same ray is cast again with the mask argument left out, to pin down what the default
        // mask does. Rows with a mask of their own have no such counterpart.
        if (c.mask == all) {  // without a mask, only "Ignore Raycast" is left out
            RaycastHit plain;
            bool plainFound = Physics::Raycast(c.origin, c.direction, plain, c.maxDistance);
            // The ray from z = 40 goes on past Hidden and can still meet Ghost behind it, so a hit
            // is allowed here as long as it is not Hidden. The null test has to come first,
            // because a std::string must not be built from a null pointer.
            if (c.expected && std::string(c.expected) == "Hidden") {
                EXPECT_TRUE(!plainFound || plain.collider->name() != "Hidden");
            } else {
                // Compares only whether something was hit. Which collider it was is checked below,
                // on the masked cast.
                EXPECT_EQ(plainFound, found);
            }
        }
        // Has to be an ASSERT: the lines below read hit.collider, which means nothing if the ray
        // found nothing. The first failing row therefore ends the whole table.
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.collider->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The hit point must lie on the ray at the expected distance. The zero direction, which
        // has no unit vector, never gets this far because its row expects no hit.
        EXPECT_NEAR(glm::length(hit.point - (c.origin + Normalized(c.direction) * c.distance)),
                    0.0f, 1e-3f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-3f);
    }
}

// Checks that a ray from the camera can be passed on unchanged, through the overload taking a Ray
// and through the one taking origin and direction.
TEST_F(QueryTest, ACamerasRayFeedsStraightIn) {
    Load("Queries", kQueryScene);
    SceneObject& eye = runtime->CreateObject("Eye");
    auto& camera = eye.AddComponent<Camera>();
    camera.SetAspect(1.0f);
    // Through the centre of the view: from the near plane, 0.3 in front of the camera.
    Ray ray = camera.ViewportPointToRay({0.5f, 0.5f, 0});
    RaycastHit hit;
    // Layer 0 alone is asked for, which leaves Near as the first box ahead.
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100.0f, LayerMask::Of(0)));
    EXPECT_EQ(hit.gameObject().name(), "Near");
    // The distance counts from the ray's own origin on the near plane, not from the camera: 4.5 -
    // 0.3 = 4.2.
    EXPECT_NEAR(hit.distance, 4.2f, 1e-3f);
    // Near has a collider but no RigidBody, so the hit reports a null body instead of failing.
    EXPECT_EQ(hit.rigidbody(), nullptr);
    // Far stands behind Near and is still found: a collider outside the mask does not block the
    // ray.
    EXPECT_TRUE(Physics::Raycast(ray.origin, ray.direction, 100.0f, LayerMask::Of(3)));
    // No object in the scene is on layer 7, so the same ray finds nothing.
    EXPECT_FALSE(Physics::Raycast(ray.origin, ray.direction, 100.0f, LayerMask::Of(7)));
}

// Overlaps count the volume of a collider and not just its surface. A small sphere wholly inside a
// box or a trigger finds it, whereas a ray starting there skips it.
TEST_F(QueryTest, OverlapSpheresReturnEveryTouchingColliderInEnablingOrder) {
    Load("Queries", kQueryScene);
    const uint32_t all = LayerMask::kEverything;
    struct Case {
        const char* what;
        Vector3 center;
        float radius;
        uint32_t mask;
        // Order matters: names are listed as the colliders were enabled, which for this scene is
        // the order of the objects in the JSON.
        std::vector<std::string> expected;
    };
    // Near's face is at z = 4.5. A sphere at 3.5 with radius 1 just touches it and counts, while
    // one at 3.4 stops at 4.4. The sphere at 7.5 with radius 2.5 spans 5 to 10 and so cuts into
    // both boxes. Over the ground at y = -3, a centre at -2.5 reaches -3.1 with radius 0.6 but
    // only -2.9 with 0.4.
    const Case cases[] = {
        {"touching a face", {0, 0, 3.5f}, 1.0f, all, {"Near"}},
        {"just outside", {0, 0, 3.4f}, 1.0f, all, {}},
        {"two boxes", {0, 0, 7.5f}, 2.5f, all, {"Near", "Far"}},
        {"masked to layer 3", {0, 0, 7.5f}, 2.5f, LayerMask::Of(3), {"Far"}},
        {"mask of nothing", {0, 0, 7.5f}, 2.5f, LayerMask::kNothing, {}},
        {"wholly inside a trigger", {0, 0, 20}, 0.1f, all, {"Ghost"}},
        {"the ground plane", {3, -2.5f, 3}, 0.6f, all, {"Ground"}},
        {"above the ground plane", {3, -2.5f, 3}, 0.4f, all, {}},
        {"inside a box, smaller than it", {0, 0, 5}, 0.1f, all, {"Near"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (Collider* collider : Physics::OverlapSphere(c.center, c.radius, c.mask))
            names.push_back(collider->name());
        // ElementsAreArray compares length and order as well as the names, so an extra collider
        // fails the row too, and an empty list demands no overlap at all.
        EXPECT_THAT(names, ElementsAreArray(c.expected));
    }
}

// The rows vary how the segment lies, so that a capsule built along the wrong axis or with its
// ends mixed up would change the result.
TEST_F(QueryTest, OverlapCapsulesLieAlongTheirSegment) {
    Load("Queries", kQueryScene);
    struct Case {
        const char* what;
        // These are the centres of the two end caps, so the shape reaches one radius beyond each:
        // a segment ending at z = 3.5 with radius 1 touches the face at 4.5. Upright at z = 3.4 it
        // reaches only 4.4. Its lower end, at y = -1.5 - 1 = -2.5, stays clear of the ground at
        // -3.
        Vector3 point0, point1;
        float radius;
        std::vector<std::string> expected;
    };
    // "Near"'s face is at z = 4.5.
    const Case cases[] = {
        {"along z, its cap on the face", {0, 0, 2}, {0, 0, 3.5f}, 1.0f, {"Near"}},
        {"along z, short of it", {0, 0, 2}, {0, 0, 3.4f}, 1.0f, {}},
        {"along z the other way round", {0, 0, 3.5f}, {0, 0, 2}, 1.0f, {"Near"}},
        {"upright beside it", {0, -1.5f, 3.4f}, {0, 1.5f, 3.4f}, 1.0f, {}},
        {"upright, touching it", {0, -1.5f, 3.6f}, {0, 1.5f, 3.6f}, 1.0f, {"Near"}},
        {"a point: a sphere", {0, 0, 3.5f}, {0, 0, 3.5f}, 1.0f, {"Near"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        // No mask is passed, so these rows run with the default one.
        for (Collider* collider : Physics::OverlapCapsule(c.point0, c.point1, c.radius))
            names.push_back(collider->name());
        EXPECT_THAT(names, ElementsAreArray(c.expected));
    }
}

// Each step builds on the placement left by the one before, so changing one number shifts the
// expected distances after it.
TEST_F(QueryTest, ACollidersFollowsItsObjectsPlacementAndScale) {
    Load("Queries", kQueryScene);
    SceneObject& near = Object("Near");
    // Measures how far ahead Near's front is, or -1 if it is not there. The limit of 18 keeps
    // Ghost, also on layer 0 and met at 19, from being taken for Near, and the mask leaves out Far
    // on layer 3.
    auto distanceAhead = [] {
        RaycastHit hit;
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 18.0f, LayerMask::Of(0)) ? hit.distance
                                                                                    : -1.0f;
    };
    ASSERT_NEAR(distanceAhead(), 4.5f, 1e-3f);

    // Moved to z = 8, the unit box begins at 7.5.
    near.transform().SetPosition({0, 0, 8});
    Frames(1);  // the physics step picks the move up
    EXPECT_NEAR(distanceAhead(), 7.5f, 1e-3f);

    // Scaled by 4, the box reaches 2 from its centre: 8 - 2 = 6.
    near.transform().SetLocalScale({4, 4, 4});
    Physics::SyncTransforms();  // without waiting for a step
    EXPECT_NEAR(distanceAhead(), 6.0f, 1e-3f);

    // Its own centre and size, in the object's scaled local space.
    auto* box = near.GetComponent<BoxCollider>();
    // The offset is scaled as well: 0.25 * 4 moves the centre to 9, and 9 - 2 = 7. The collider's
    // own setters take effect with neither a step nor SyncTransforms.
    box->SetCenter({0, 0, 0.25f});
    EXPECT_NEAR(distanceAhead(), 7.0f, 1e-3f);
    // A size of 2 scaled by 4 is 8 deep, so the front is at 9 - 4 = 5.
    box->SetSize({1, 1, 2});
    EXPECT_NEAR(distanceAhead(), 5.0f, 1e-3f);

    // A child follows its parent.
    SceneObject& parent = runtime->CreateObject("Parent");
    near.transform().SetParent(&parent.transform(), true);
    // Moving only the parent takes Near from z = 8 to 18. With the offset its box is centred on
    // 19, and 19 - 4 = 15.
    parent.transform().SetPosition({0, 0, 10});
    Frames(1);
    EXPECT_NEAR(distanceAhead(), 15.0f, 1e-3f);

    // Leaving the world: deactivated, then destroyed.
    near.SetActive(false);
    // No frame runs after SetActive, so deactivating has to take the collider out of queries at
    // once, and activating has to bring it back in the same place.
    EXPECT_NEAR(distanceAhead(), -1.0f, 1e-6f);
    near.SetActive(true);
    EXPECT_NEAR(distanceAhead(), 15.0f, 1e-3f);
    // The reference near is not used again after this. Unlike deactivation, the destruction is
    // given a frame before it is checked.
    Destroy(&near);
    Frames(1);
    EXPECT_NEAR(distanceAhead(), -1.0f, 1e-6f);
}

// A RaycastHit may be kept longer than the object it names. Its collider then compares equal to
// null, and gameObject() throws instead of handing out a dead object.
TEST_F(QueryTest, AHitOutlivingItsColliderReadsAsNone) {
    Load("Queries", kQueryScene);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    Destroy(&Object("Near"));
    Frames(1);
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_THROW(hit.gameObject(), MissingReferenceError);
}

// Hits and overlaps name the single sphere that was touched, while rigidbody() leads to the body
// both share.
TEST_F(QueryTest, EachColliderOfABodyAnswersForItself) {
    // A dumbbell: one body made of two spheres off its centre.
    Load("Dumbbell", R"({"name": "Dumbbell", "objects": [
        {"name": "Bell", "position": [0, 10, 0], "components": [
            {"type": "RigidBody", "useGravity": false},
            {"type": "SphereCollider", "center": [-2, 0, 0], "radius": 0.5},
            {"type": "SphereCollider", "center": [2, 0, 0], "radius": 1}]}]})");
    // The list follows the order in the JSON: index 0 is the small sphere at x = -2, index 1 the
    // big one at x = 2.
    auto spheres = Object("Bell").GetComponents<SphereCollider>();
    ASSERT_EQ(spheres.size(), 2u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, spheres[1]);
    // The big sphere's top is at y = 10 + 1 = 11, which is 9 below the start at 20.
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), Object("Bell").GetComponent<RigidBody>());
    // From inside the small one: it is skipped, the big one is hit.
    ASSERT_TRUE(Physics::Raycast({-2, 10, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, spheres[1]);
    // From x = -2 to the big sphere's near side at 2 - 1 = 1. Skipping the small sphere must not
    // skip the rest of its body.
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_EQ(Physics::OverlapSphere({-2, 10, 0}, 0.1f), std::vector<Collider*>{spheres[0]});
    // The small sphere's nearest point is at x = -1.5, exactly on the edge of the query, and
    // touching counts. Both spheres are listed although they belong to one body.
    EXPECT_EQ(Physics::OverlapSphere({0, 10, 0}, 1.5f),
              (std::vector<Collider*>{spheres[0], spheres[1]}));
}

TEST_F(QueryTest, ALayerChangedThisFrameReachesQueriesAtOnce) {
    Load("Queries", kQueryScene);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, LayerMask::Of(0)));
    EXPECT_EQ(hit.collider->name(), "Near");
    // Off layer 0, Near no longer stops the next ray. Far is on layer 3, so the first collider
    // left on layer 0 is the trigger Ghost.
    Object("Near").SetLayer(8);  // no step and no SyncTransforms in between
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, LayerMask::Of(0)));
    EXPECT_EQ(hit.collider->name(), "Ghost");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, LayerMask::Of(8)));
    EXPECT_EQ(hit.collider->name(), "Near");
    // The sphere sits in the middle of Near, so an empty answer shows that overlaps see the new
    // layer too.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, 0.1f, LayerMask::Of(0)).empty());
}
