/*
 * Runs a table of phase changes through one pure check, comparing the moment each change raises,
 * or its absence, with the expected one.
 */
#include "tessavin/seawords/SeaWordTransition.hpp"

#include <gtest/gtest.h>

using namespace tessavin;
using P = SessionPhase;
using M = SeaWordMoment;

TEST(SeaWordTransition, PhaseChangesRaiseMoments)
{
    struct Row {
        P from;
        P to;
        // Set in the wrapUp to resting row alone, which must give rest, while working to resting
        // with the flag clear gives afterRound.
        bool standalone;
        // The limit is inclusive for paused to working: 119 raises nothing and 120 raises
        // returning. An absent length also raises nothing.
        std::optional<double> paused;
        // Empty means the change must stay silent; the optionals are compared whole.
        std::optional<M> moment;
    };
    const std::vector<Row> rows{
        {P::working, P::working, false, {}, {}},
        {P::idle, P::working, false, {}, M::roundStart},
        {P::returning, P::working, false, {}, M::roundStart},
        {P::paused, P::working, false, 119, {}},
        {P::paused, P::working, false, 120, M::returning},
        {P::paused, P::working, false, {}, {}},
        {P::working, P::wrapUp, false, {}, {}},
        {P::wrapUp, P::idle, false, {}, M::afterRound},
        {P::working, P::idle, false, {}, {}},
        {P::working, P::resting, false, {}, M::afterRound},
        {P::wrapUp, P::resting, true, {}, M::rest},
        {P::idle, P::resting, false, {}, M::rest},
        {P::ended, P::resting, false, {}, M::rest},
        {P::paused, P::resting, false, {}, {}},
        {P::resting, P::returning, false, {}, M::returning},
        {P::idle, P::returning, false, {}, {}},
        {P::wrapUp, P::ended, false, {}, M::afterRound},
        {P::idle, P::ended, false, {}, {}},
        {P::working, P::paused, false, {}, {}},
        {P::working, P::resetting, false, {}, {}},
    };
    for (const Row& row : rows) {
        // A failed row does not stop the later ones.
        EXPECT_EQ(SeaWordTransition::moment(row.from, row.to, row.standalone, row.paused), row.moment)
            << toString(row.from) << " → " << toString(row.to);
    }
}
