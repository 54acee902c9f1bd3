#include "world/PhysicsListener.h"

#include "world/PhysicsLinkValue.h"

namespace {

struct LinkPair {
    PhysicsLinkValue* a = nullptr;
    PhysicsLinkValue* b = nullptr;
};

LinkPair linksOf(b2Contact* contact) {
    LinkPair pair;
    pair.b = PhysicsLinkValue::linkOf(contact->GetFixtureB()->GetBody());
    pair.a = PhysicsLinkValue::linkOf(contact->GetFixtureA()->GetBody());
    return pair;
}

}  // namespace

void PhysicsListener::BeginContact(b2Contact* contact) {
    LinkPair pair = linksOf(contact);
    if (pair.a == nullptr || pair.b == nullptr) return;
    pair.a->onBodyContack(pair.b);
    // A's handler may have cleared B's body link (food, skills and the dying ball unlink themselves at
    // once); B still hears this contact, as it began before the unlinking.
    pair.b->onBodyContack(pair.a);
}

void PhysicsListener::EndContact(b2Contact* contact) {
    LinkPair pair = linksOf(contact);
    if (pair.a == nullptr || pair.b == nullptr) return;
    pair.a->onBodyContackOut(pair.b);
    pair.b->onBodyContackOut(pair.a);
}

void PhysicsListener::PreSolve(b2Contact*, const b2Manifold*) {}

void PhysicsListener::PostSolve(b2Contact*, const b2ContactImpulse*) {}
