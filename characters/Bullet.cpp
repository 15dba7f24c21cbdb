/*
 * Start schedules the object's destruction, and a collision with anything destroys the whole
 * object sooner.
 */
#include "characters/Bullet.h"

void Bullet::Start() {
    engine::Destroy(&gameObject(), lifeTime);
}

void Bullet::OnCollisionEnter(const engine::Collision& /*collision*/) {
    engine::Destroy(&gameObject());
}

void Bullet::Describe(engine::TypeBuilder<Bullet>& t) {
    t.Name("Bullet");
    t.Field("lifeTime", &Bullet::lifeTime);
}
