/*
 * Checks that a late or overtaken answer to a permission request cannot change the stored choice.
 * HeldNotifications keeps each callback in pending, and the test releases them by index in
 * whatever order it wants. Every enable and disable raises one counter, and an answer counts only
 * if its request carries the latest value.
 */
#include "velmora/app/AppModelFixture.hpp"

namespace {

using app_test::ModelFixture;
using Answer = velmora::ReturnNotifications::PermissionAnswer;

/// Holds each permission request until the test answers it; a request made before a later switch is
/// overtaken, as the real notifications tell it apart by their generation counter.
struct HeldNotifications : velmora::ReturnNotifications {
    struct Request {
        unsigned generation;
        std::function<void(Answer)> done;
    };
    unsigned generation = 0;
    std::vector<Request> pending;
    int disables = 0;

    void enableFromUserAction(std::function<void(Answer)> done) override
    {
        pending.push_back({++generation, std::move(done)});
    }
    void disable() override
    {
        ++generation;
        ++disables;
    }
    void answer(std::size_t index, bool granted)
    {
        // Works on a copy, so a callback that adds another request cannot invalidate it. Requests
        // stay in pending, which keeps the indexes stable.
        auto request = pending.at(index);
        request.done(request.generation == generation ? (granted ? Answer::granted : Answer::denied)
                                                      : Answer::superseded);
    }
};

// This notifications member hides the base one, which environment() still fills in. Tests must use
// launchHeld, as plain launch would give the model the recording double.
struct NotificationsFixture : ModelFixture {
    std::shared_ptr<HeldNotifications> notifications = std::make_shared<HeldNotifications>();
    std::shared_ptr<velmora::AppModel> launchHeld()
    {
        auto made = environment();
        made.subsystems.notifications = notifications;
        return velmora::AppModel::make(made);
    }
};

TEST(AppModelNotifications, AnswersArrivingInReverseOrderKeepTheLatestChoice)
{
    NotificationsFixture fixture;
    auto model = fixture.launchHeld();
    model->enableNotifications();  // request 0
    model->disableNotifications(); // overtakes it
    EXPECT_EQ(fixture.defaults->boolValue("returnNotifications"), false);
    EXPECT_EQ(fixture.notifications->disables, 1);
    EXPECT_EQ(model->notificationStatus.get(), "通知未开启");
    model->enableNotifications(); // request 1
    // The three switches took generations 1, 2 and 3. Request 1 carries 3 and is granted; request
    // 0 carries 1 and is answered as superseded.
    fixture.notifications->answer(1, true);
    EXPECT_EQ(fixture.defaults->boolValue("returnNotifications"), true);
    fixture.notifications->answer(0, false); // the first request's late "no" speaks for nobody
    EXPECT_EQ(fixture.defaults->boolValue("returnNotifications"), true);
}

TEST(AppModelNotifications, ADeniedRequestIsStoredAndAGoneModelStoresNothing)
{
    NotificationsFixture fixture;
    auto model = fixture.launchHeld();
    model->enableNotifications();
    fixture.notifications->answer(0, false);
    EXPECT_EQ(fixture.defaults->boolValue("returnNotifications"), false);

    model->enableNotifications();
    app_test::drainSaves(*model);
    model.reset();
    // No switch came after this request, so it really is granted; only the model being gone keeps
    // the stored false.
    fixture.notifications->answer(1, true);
    EXPECT_FALSE(fixture.defaults->boolValue("returnNotifications").value_or(false));
}

} // namespace
