/*
 * Turns the contact manifolds Bullet holds into enter, stay and exit callbacks on components. A
 * report first sorts the manifolds into trigger pairs and solid pairs, then compares each list
 * with the one kept from the step before: the sorted keys decide which callback a pair gets.
 * Trigger callbacks go out before collision callbacks, and each half ends by making its new list
 * the one to compare with next time. Callbacks may remove colliders, so liveness is checked again
 * between calls.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

#include <iterator>

namespace engine {

namespace {

// Keys in `a` that `b` lacks; both sorted. Lists of the very pairs of the step before lack none.
void difference(const std::vector<PairKey>& a, const std::vector<PairKey>& b, bool same, std::vector<PairKey>& out) {
    out.clear();
    // `out` is shared between calls, so it is emptied before this return: an unchanged list then
    // reads as no differences, without walking the keys.
    if (same) return;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
}

} // namespace

// While the removal count still equals the one taken at the start of the report, this answers
// without a lookup. After one removal the counts differ, and later checks in that report go
// through the index. Null is never live.
bool PhysicsWorld::Impl::live(const Collider* c) const { return c && (removals == removalsBeforeReport || colliderIndex.count(c)); }

template <class F>
void PhysicsWorld::Impl::tell(World& world, Collider& self, Collider& other, const char* what, F&& call) {
    GameObject* targets[2] = {&self.gameObject(), nullptr};
    // The body's object is added only when it differs from the collider's own, so a collider
    // sitting on its body's object is not told twice.
    if (ColliderRecord* r = recordOf(&self); r && r->body && &r->body->rb->gameObject() != targets[0])
        targets[1] = &r->body->rb->gameObject();
    for (GameObject* target : targets) {
        if (!target) continue;
        auto components = target->components();
        for (auto& c : components) {
            // Checked before each component, because the one called just before may have removed
            // either collider. The return also skips the second target.
            if (!live(&self) || !live(&other)) return;
            if (c->isDestroyed() || !c->enabled() || !target->activeInHierarchy()) continue;
            world.safeCall(*c, what, [&] { call(*c); });
        }
    }
}

btVector3 PhysicsWorld::Impl::velocityAt(const Collider& c, const btVector3& point) const {
    ColliderRecord* r = recordOf(&c);
    // A body not stepped (asleep) stood still.
    if (!r || !r->body || !r->body->inWorld || r->body->steppedAt != currentStep) return btVector3(0, 0, 0);
    BodyRecord& b = *r->body;
    btVector3 rel = point - b.body->getCenterOfMassPosition();
    // Velocity of a point on a turning body, taken from before the step because the solver has
    // since changed the current one. Moving at (3, 0, 0) and turning at (0, 0, 2), a point at
    // offset (1, 0, 0) gives (3, 2, 0).
    return b.velocityBefore + b.angularBefore.cross(rel);
}

Collision PhysicsWorld::Impl::describe(const ContactPair& pair, bool forA) const {
    Collider& self = forA ? *pair.a : *pair.b;
    Collider& other = forA ? *pair.b : *pair.a;
    Collision collision;
    collision.collider = &other;
    collision.gameObject = &other.gameObject();
    ColliderRecord* r = recordOf(&other);
    collision.rigidbody = r && r->body ? r->body->rb : nullptr;
    // Without a manifold the result names the other side only, with no contacts; exits are
    // described this way.
    if (!pair.manifold) return collision;
    const btPersistentManifold& m = *pair.manifold;
    // Pairs are gathered with `a` on the manifold's body 0.
    bool selfIsBody0 = forA;
    btVector3 impulse(0, 0, 0), relative(0, 0, 0);
    for (int i = 0; i < m.getNumContacts(); ++i) {
        const btManifoldPoint& p = m.getContactPoint(i);
        // Bullet's normal points from body 1 to body 0.
        btVector3 normal = selfIsBody0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
        btVector3 at = selfIsBody0 ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
        collision.contacts.push_back({toVec(at), toVec(normal), p.getDistance(), &self, &other});
        // The sum is the push on `self`. Two points of 3 and 5 along a normal of (0, 1, 0) give
        // (0, 8, 0) for `a` and (0, -8, 0) for `b`.
        impulse += normal * p.getAppliedImpulse();
        // Only the first contact point sets the relative velocity, as seen from `self`.
        if (i == 0) relative = velocityAt(other, at) - velocityAt(self, at);
    }
    collision.impulse = toVec(impulse);
    collision.relativeVelocity = toVec(relative);
    return collision;
}

void PhysicsWorld::Impl::report(World& world) {
    gatherPairs();
    reporting = true;
    // Taken before the first callback, so that a removal made by one shows up as a difference in
    // `live`.
    removalsBeforeReport = removals;
    reportTriggers(world);
    reportCollisions(world);
    reporting = false;
    removalsBeforeReport = ~0ull; // outside the report, look every collider up
}

void PhysicsWorld::Impl::gatherPairs() {
    triggersNow.clear();
    touchingNow.clear();
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        // The first point's child indices choose the collider on each side for the whole manifold.
        ColliderRecord* c0 = colliderOf(m->getBody0(), first.m_index0);
        ColliderRecord* c1 = colliderOf(m->getBody1(), first.m_index1);
        if (!c0 || !c1 || !c0->collider || !c1->collider) continue;
        // Contact points are large: read their distances only when the answer depends on them.
        auto nearest = [m, points] {
            float d = 1e30f;
            for (int p = 0; p < points; ++p) d = std::min(d, m->getContactPoint(p).getDistance());
            return d;
        };
        PairKey key = keyOf(c0->collider, c1->collider);
        if (c0->trigger || c1->trigger) {
            // Triggers need real overlap: a point with a gap of zero or more does not count.
            if (nearest() < 0) triggersNow.pairs.push_back({c0->collider, c1->collider, m, key});
            continue;
        }
        bool moving0 = c0->body && c0->body->dynamic(), moving1 = c1->body && c1->body->dynamic();
        if (!moving0 && !moving1) continue; // kinematic or static pairs never collide
        // A pair that already touched stays as long as Bullet keeps a point for it, while a new
        // one must come within kTouchDistance. At a gap of 0.005 an old pair remains and a new one
        // is skipped, which stops flicker at the limit.
        if (!touchingPairs.contains(key) && nearest() > kTouchDistance) continue;
        touchingNow.pairs.push_back({c0->collider, c1->collider, m, key});
    }
    // Must run while the old lists still hold the last step, before `keepLive` swaps them.
    triggersNow.sealLike(triggerPairs);
    touchingNow.sealLike(touchingPairs);
}

void PhysicsWorld::Impl::reportTriggers(World& world) {
    for (size_t i = 0; i < triggersNow.pairs.size(); ++i) {
        ContactPair p = triggersNow.pairs[i];
        // `first` lets a pair joined by several manifolds through once.
        if (!live(p.a) || !live(p.b) || !triggersNow.first(i)) continue;
        if (triggerPairs.contains(p.key)) {
            tell(world, *p.a, *p.b, "onTriggerStay", [&](Component& c) { c.onTriggerStay(*p.b); });
            tell(world, *p.b, *p.a, "onTriggerStay", [&](Component& c) { c.onTriggerStay(*p.a); });
        } else {
            tell(world, *p.a, *p.b, "onTriggerEnter", [&](Component& c) { c.onTriggerEnter(*p.b); });
            tell(world, *p.b, *p.a, "onTriggerEnter", [&](Component& c) { c.onTriggerEnter(*p.a); });
        }
    }
    // Arguments are swapped compared with a search for new pairs: last step's keys {1, 2} against
    // {2, 3} now leave 1, which gets the exit.
    difference(triggerPairs.keys, triggersNow.keys, triggersNow.sameAsLast, changed);
    if (!changed.empty())
        for (const ContactPair& p : triggerPairs.pairs) {
            if (!std::binary_search(changed.begin(), changed.end(), p.key) || !live(p.a) || !live(p.b)) continue;
            tell(world, *p.a, *p.b, "onTriggerExit", [&](Component& c) { c.onTriggerExit(*p.b); });
            tell(world, *p.b, *p.a, "onTriggerExit", [&](Component& c) { c.onTriggerExit(*p.a); });
        }
    keepLive(triggersNow, triggerPairs);
}

void PhysicsWorld::Impl::reportCollisions(World& world) {
    difference(touchingNow.keys, touchingPairs.keys, touchingNow.sameAsLast, changed);
    if (!changed.empty()) {
        // Read every contact before any callback runs: a callback may take a body out of
        // Bullet, and its contacts with it.
        struct Enter {
            ContactPair pair;
            Collision forA, forB;
        };
        std::vector<Enter> enters;
        for (size_t i = 0; i < touchingNow.pairs.size(); ++i) {
            const ContactPair& p = touchingNow.pairs[i];
            // When several manifolds join a pair, the contacts come from the first one found.
            if (std::binary_search(changed.begin(), changed.end(), p.key) && touchingNow.first(i))
                enters.push_back({p, describe(p, true), describe(p, false)});
        }
        for (Enter& e : enters) {
            ContactPair& p = e.pair;
            // An earlier enter callback may have removed either collider since the list was built.
            if (!live(p.a) || !live(p.b)) continue;
            tell(world, *p.a, *p.b, "onCollisionEnter", [&](Component& c) { c.onCollisionEnter(e.forA); });
            tell(world, *p.b, *p.a, "onCollisionEnter", [&](Component& c) { c.onCollisionEnter(e.forB); });
        }
    }
    difference(touchingPairs.keys, touchingNow.keys, touchingNow.sameAsLast, changed);
    if (!changed.empty())
        for (ContactPair p : touchingPairs.pairs) {
            if (!std::binary_search(changed.begin(), changed.end(), p.key) || !live(p.a) || !live(p.b)) continue;
            p.manifold = nullptr;
            // Both sides are described before the first call, while both colliders are known to be
            // live.
            Collision forA = describe(p, true), forB = describe(p, false);
            tell(world, *p.a, *p.b, "onCollisionExit", [&](Component& c) { c.onCollisionExit(forA); });
            tell(world, *p.b, *p.a, "onCollisionExit", [&](Component& c) { c.onCollisionExit(forB); });
        }
    keepLive(touchingNow, touchingPairs);
}

void PhysicsWorld::Impl::keepLive(PairList& now, PairList& last) {
    // After the swap `last` holds this step's pairs, and `now` the older ones, which the next
    // gathering clears.
    std::swap(now, last);
    bool allLive = true;
    for (auto& p : last.pairs) {
        allLive = allLive && live(p.a) && live(p.b);
        // Bullet may free or reuse a manifold before the next report, so no pointer to it is kept.
        p.manifold = nullptr;
    }
    if (!allLive) {
        std::erase_if(last.pairs, [&](const ContactPair& p) { return !live(p.a) || !live(p.b); });
        // The keys must be rebuilt after erasing, or lookups would still find the pairs just
        // dropped.
        last.seal();
    }
}

} // namespace engine
