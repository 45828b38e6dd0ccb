/*
 * Runs the keepsake controller end to end, with its own keeper and a real curl client talking to a
 * loopback server that plays the relay. The test feeds it session snapshots, answers the offer and
 * stands in for the world by reading the feed's scenes. Results come back as tasks for the main
 * thread, so each wait runs those tasks one by one until the expected state shows. The steps must
 * keep their order: the offer needs a held round, and placing needs an arrival that was presented.
 */
#include "KeepsakeControllerHarness.hpp"

#include "kit/foundation/curl/CurlHttpClient.hpp"
#include "support/LoopbackHttpServer.hpp"
#include "support/doubles/VirtualKeepsakeClock.hpp"
#include "tessavin/keepsake/KeepsakeConsent.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace keepsake_controller_test;
using testing_support::LoopbackHttpServer;
using Phase = tessavin::KeepsakeSceneItem::Phase;

using VirtualClock = testing_support::VirtualKeepsakeClock;

// The whole road with the real keeper: the round rests (held), the offer shows on return, "开启" sends the
// sentence to the relay, the model arrives in the keepsake folder, the world is told it is arriving, and
// once the world has presented it the next scene has it placed.
TEST(KeepsakeControllerRelay, AnAcceptedOfferBringsALiveKeepsakeToTheWorld)
{
    // Declared before the relay because the handler holds it by reference and may read it until
    // the server is gone.
    const std::string model = keepsake_testing::tinyGlb(32);
    LoopbackHttpServer relay(
        [&model](const LoopbackHttpServer::Request& request, LoopbackHttpServer::Connection& c) {
            // The method is tested first, so a POST gets the task id whatever its target; other
            // requests are told apart by path, and what is left gets the model bytes. The first
            // status request already reports success.
            if (request.method == "POST") {
                c.send(LoopbackHttpServer::json(201, R"({"id":"task-7"})"));
            } else if (request.target.starts_with("/api/keepsake/")) {
                c.send(LoopbackHttpServer::json(200, R"({"status":"success","model":"m/7.glb"})"));
            } else {
                c.send(LoopbackHttpServer::reply(200, "model/gltf-binary", model));
            }
        });
    // The services keep only a pointer to this, so it has to outlive the harness.
    const kit::Resources noResources({});
    Harness h(true, [&](velmora::AppKeepsakeController::Services& s) {
        s.makeKeeper = nullptr;
        s.background = nullptr; // the controller's own opening worker
        s.clock = std::make_shared<VirtualClock>(at(1000));
        s.relayHttp = std::make_shared<kit::CurlHttpClient>();
        s.environment =
            kit::Environment(kit::Environment::Variables{{"VELMORA_KEEPSAKE_ENDPOINT", relay.url()}});
        s.resources = &noResources;
        s.appVersion = "2.4";
    });
    tessavin::SessionSnapshot resting;
    resting.phase = tessavin::SessionPhase::resting;
    // Finished at 1005, after the clock's 1000: a round finished before the index start would be
    // neither handed over nor offered.
    resting.workSessions.push_back(round(1, at(1005)));
    resting.sessionID = uuid(1);
    h.controller->start(h.folder / "data", true, resting);
    while (h.controller->records.get().empty()) {
        h.runNextMain();
    }
    EXPECT_EQ(h.controller->records.get()[0].state, tessavin::KeepsakeState::pending)
        << "held through the rest";

    // Same round and session ID, only the phase moves on, so the offer concerns the round already
    // held.
    tessavin::SessionSnapshot returning = resting;
    returning.phase = tessavin::SessionPhase::returning;
    h.controller->observe(returning, false);
    ASSERT_TRUE(h.controller->offersChoice(returning));
    h.controller->setEnabled(true);
    const auto arrived = [&] {
        // The emptiness checks come first because the wait starts before any scene with an item
        // need exist.
        const auto& scenes = h.feed->scenes;
        return !scenes.empty() && !scenes.back().items.empty() &&
               scenes.back().items[0].phase.kind == Phase::Kind::arriving;
    };
    while (!arrived()) {
        h.runNextMain();
    }
    // Only a record with a model file becomes an arriving item, so the optional is set by now.
    const std::filesystem::path file =
        h.folder / "data" / "keepsakes" / *h.controller->records.get()[0].modelFile;
    EXPECT_EQ(h.feed->scenes.back().items[0].phase, Phase::arriving(file));
    EXPECT_EQ(testing_support::TemporaryFolder::read(file), model);
    const auto requests = relay.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_NE(requests[0].body.find("round 1"), std::string::npos) << "the round's sentence goes out";
    EXPECT_NE(requests[0].body.find("kovanti/2.4"), std::string::npos) << "with the program's version";

    // Plays the world's report; the keeper's updated record then returns as a new scene.
    h.feed->presented(uuid(1));
    while (h.feed->scenes.back().items[0].phase.kind != Phase::Kind::placed) {
        h.runNextMain();
    }
    EXPECT_TRUE(h.controller->records.get()[0].presentedAt);
}

} // namespace
