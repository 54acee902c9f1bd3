/*
 * Checks how Box2D contacts reach the link objects attached to bodies. Overlapping sensor circles
 * are stepped once to begin a contact, then one is moved away and stepped again to end it. The
 * links write each callback into a journal shared by the test, which shows who was called and in
 * what order. A contact is reported to both links or, if either body has none, to neither.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/PhysicsWorld.h"
#include "world/PhysicsLinkValue.h"
#include "world/PhysicsListener.h"

namespace {

// A link that writes what it hears into a shared journal.
class JournalLink : public PhysicsLinkValue {
public:
    // The journal is kept by reference and must outlive the link; the name is copied.
    JournalLink(const char* name, ValueType type, std::vector<std::string>& journal)
        : PhysicsLinkValue(type), name_(name), journal_(journal) {}
    void onBodyContack(PhysicsLinkValue* other) override { journal_.push_back(name_ + " touched by " + std::to_string(other->getValueType())); }
    void onBodyContackOut(PhysicsLinkValue* other) override { journal_.push_back(name_ + " left by " + std::to_string(other->getValueType())); }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

class ContactDispatch : public ::testing::Test {
protected:
    ContactDispatch() : world_(b2Vec2(0.0f, 0.0f)) { world_.setContactListener(&listener_); }

    b2Body* sensorCircle(b2BodyType type, float x) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, 0.0f);
        b2Body* body = world_.createBody(def);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        // Sensors report contacts without pushing bodies apart, so the circles stay where the test
        // puts them.
        fixture.isSensor = true;
        fixture.density = 1.0f;
        world_.createFixture(body, fixture);
        return body;
    }
    void step() { world_.step(1.0f / 60.0f, 8, 8, 1); }

    brisk::PhysicsWorld world_;
    PhysicsListener listener_;
    std::vector<std::string> journal_;
};

TEST_F(ContactDispatch, BothSidesHearBeginAndEndInFixtureOrder) {
    JournalLink ball("ball", PhysicsLinkValue::kBall, journal_);
    JournalLink bucket("bucket", PhysicsLinkValue::kBucket, journal_);
    b2Body* a = sensorCircle(b2_dynamicBody, 0.0f);
    // The centres are 0.5 apart and the radii add up to 1, so the circles overlap. One of the
    // bodies has to be dynamic, since Box2D makes no contact between two static ones.
    b2Body* b = sensorCircle(b2_staticBody, 0.5f);
    ball.linkData(a);
    bucket.linkData(b);
    step();
    ASSERT_EQ(journal_.size(), 2u);
    // Box2D decides which fixture is A; the dispatch always calls A's side first.
    b2Contact* contact = world_.box2d().GetContactList();
    ASSERT_NE(contact, nullptr);
    // Read while the contact exists, because Box2D destroys it once the circles separate. The end
    // is expected in the same order as the beginning.
    const bool ballIsA = contact->GetFixtureA()->GetBody() == a;
    EXPECT_EQ(journal_[0], ballIsA ? "ball touched by 4" : "bucket touched by 3");
    EXPECT_EQ(journal_[1], ballIsA ? "bucket touched by 3" : "ball touched by 4");

    journal_.clear();
    ASSERT_TRUE(world_.setTransform(a, b2Vec2(5.0f, 0.0f), 0.0f));
    // Moving the body is not enough by itself; the end is reported during the next step.
    step();
    ASSERT_EQ(journal_.size(), 2u);
    EXPECT_EQ(journal_[0], ballIsA ? "ball left by 4" : "bucket left by 3");
    EXPECT_EQ(journal_[1], ballIsA ? "bucket left by 3" : "ball left by 4");
}

TEST_F(ContactDispatch, UnlinkedBodyOrClearedLinkReachesNobody) {
    JournalLink ball("ball", PhysicsLinkValue::kBall, journal_);
    b2Body* linked = sensorCircle(b2_dynamicBody, 0.0f);
    sensorCircle(b2_staticBody, 0.5f);  // no user data, like the ball's death body
    ball.linkData(linked);
    ball.linkData(nullptr);  // ignored
    step();
    // The ball does have a link, yet it hears nothing because the other body has none.
    EXPECT_TRUE(journal_.empty());

    JournalLink food("food", PhysicsLinkValue::kFood, journal_);
    b2Body* foodBody = sensorCircle(b2_staticBody, -0.5f);
    food.linkData(foodBody);
    step();
    // Two entries also prove that linkData(nullptr) left the ball's earlier link in place.
    ASSERT_EQ(journal_.size(), 2u);
    journal_.clear();
    // The contact itself goes on after the unlinking, so its end still has to be handled when the
    // ball moves away.
    PhysicsLinkValue::unlinkData(foodBody);  // the food was collected
    ASSERT_TRUE(world_.setTransform(linked, b2Vec2(5.0f, 0.0f), 0.0f));
    step();
    EXPECT_TRUE(journal_.empty()) << "the end of a contact after unlinking reaches no callback";
}

}  // namespace
