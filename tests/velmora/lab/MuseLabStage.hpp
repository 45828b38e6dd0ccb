/*
 * Builds one scene for the lab tests in two stages: the constructor wires the models to a manual
 * clock, a replaceable file system and a scripted transport, and open() then mounts the sheet in a
 * window. From there a test queues events, advances the clock, ticks the headband model and lets
 * the window settle, and the lookup helpers read back what was drawn. Lookups and clicks need
 * open() first, because they go through the window, while the bridge helpers also work without
 * one. Found views are snapshots, so the helpers that click look a view up again after scrolling.
 */
#pragma once
// The sensor lab sheet over a real application model and a real live headband model whose bridge is a
// fake transport: the test queues what the bridge "wrote" and the model's own tick drains it at the
// uptime the test chooses. Shown in a window of the Qt backend and driven by real pointer events.
#include "LabStage.hpp"

#include "kit/foundation/Environment.hpp"
#include "support/doubles/FaultyFileSystem.hpp"
#include "tessavin/headband/HeadbandSynthetic.hpp"
#include "velmora/headband/FakeMuseTransport.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/lab/MuseConnectionCard.hpp"
#include "velmora/lab/MuseLabSheet.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>

namespace lab_test {

inline tessavin::RuriRirideEvent bridgeStatus(const std::string& state)
{
    tessavin::RuriRirideEvent event("status");
    event.state = state;
    return event;
}

// Takes the list by value and moves it into the event, so a caller can pass a braced list
// directly.
inline tessavin::RuriRirideEvent bridgeDevices(std::vector<tessavin::MuseDevice> devices)
{
    tessavin::RuriRirideEvent event("devices");
    event.devices = std::move(devices);
    return event;
}

// Member order matters on teardown: the window is declared after the models and the fixture, so it
// is destroyed before the objects its sheet uses. Do not copy or move a stage once it is open,
// because the sheet builder holds `this`.
struct MuseLabStage {
    app_test::ModelFixture fixture;
    std::shared_ptr<kit::FaultyFileSystem> files = std::make_shared<kit::FaultyFileSystem>();
    // Not owned: the transport belongs to `muse`, so this pointer is valid only while that model
    // keeps it.
    testing_support::FakeMuseTransport* transport = nullptr;
    std::shared_ptr<velmora::HeadbandLiveModel> muse;
    std::shared_ptr<velmora::AppModel> model;
    // Null until open() runs. advance() checks for that; the lookup and click helpers do not.
    std::unique_ptr<kit_stage::QtStage> stage;
    synthetic::EEGSignal eeg;
    /// The headband's contact reading of each electrode (1 good, 2 fair, 4 poor), sent with every tick.
    std::optional<std::array<double, 4>> contact;
    // Sent unchanged with each motion sample until a test assigns other values, which take effect
    // at the next stream() call.
    std::array<double, 3> acceleration{0, 0, 1};
    std::array<double, 3> rotation{0.5, -0.3, 0.2};

    /// `beforeModel` sees the headband model's data folder before the model reads it.
    explicit MuseLabStage(bool useMuse = true,
                          const std::function<void(const std::filesystem::path&)>& beforeModel = {})
    {
        // Has to run before the model is constructed below, and gets the same path as
        // `dataDirectory`, so files a test plants there are in place for the first read.
        if (beforeModel) {
            beforeModel(fixture.folder.path() / "headband");
        }
        auto owned = std::make_unique<testing_support::FakeMuseTransport>();
        // Taken before ownership moves into the model, since `owned` is null after that.
        transport = owned.get();
        velmora::HeadbandLiveEnvironment environment;
        environment.dataDirectory = fixture.folder.path() / "headband";
        environment.defaults = fixture.defaults;
        // Replaces the process's own variables, so a lookup of HOME through this environment lands
        // in the fixture's folder and not in the home of whoever runs the tests.
        environment.processEnvironment = kit::Environment(
            {{"HOME", fixture.folder.path().string()}, {"VELMORA_MUSE_BRIDGE", "/usr/bin/true"}});
        environment.wallClock = fixture.clock;
        // Kept as a member too, so a test can ask the same file system what the model stored, as
        // the records test does with the history file.
        environment.fileSystem = files;
        environment.filePanels = fixture.panels;
        muse = std::make_shared<velmora::HeadbandLiveModel>(std::move(owned), fixture.clock,
                                                            std::move(environment));
        auto made = fixture.environment();
        // The application model and the sheet must share this one headband model; otherwise clicks
        // would change one object and ticks another.
        made.subsystems.muse = muse;
        model = velmora::AppModel::make(made);
        // Set before the sheet exists, because the page it opens on depends on it: with false it
        // starts on practice.
        model->useMuse.setWithoutReaction(useMuse);
    }

    void open()
    {
        stage = std::make_unique<kit_stage::QtStage>(
            [this] {
                velmora::MuseLabSheet sheet{model, muse};
                sheet.connectionCard = [this] { return kit::View(velmora::MuseConnectionCard{muse}); };
                return kit::View(sheet);
            },
            kit::Size{960, 704}, velmora::DazirTheme::ink());
        // A tick, a setting or a language switch can each change the page, so all three sources
        // request a redraw. Time passing on the clock without a tick is not among them; a test
        // relying on that has to invalidate the host itself.
        stage->host().invalidateOn(model->willChange);
        stage->host().invalidateOn(muse->willChange);
        stage->host().invalidateOn(velmora::AppLocalization::shared().objectWillChange);
        stage->settle();
    }
    kit::ViewHost& host() { return stage->host(); }

    std::optional<kit::ViewInfo> find(const std::string& identifier)
    {
        stage->settle();
        return host().find(kit::ViewQuery::byIdentifier(identifier));
    }
    std::string text(const std::string& identifier)
    {
        // A missing view gives a marker text, so a comparison fails with a readable value instead
        // of dereferencing an empty optional.
        const auto found = find(identifier);
        return found ? found->text : std::string("<absent>");
    }
    bool shows(const std::string& text)
    {
        stage->settle();
        return host().find(kit::ViewQuery::byText(text)).has_value();
    }
    std::optional<kit::ViewInfo> control(kit::Role role, const std::string& text)
    {
        stage->settle();
        kit::ViewQuery query = kit::ViewQuery::byText(text);
        // Both text and role must match, since the same words can also stand in a plain label or a
        // button.
        query.role = role;
        return host().find(query);
    }
    /// Scrolls the page so the view `refind` finds shows, then finds it again where it now lies.
    std::optional<kit::ViewInfo> inSight(const std::function<std::optional<kit::ViewInfo>()>& refind)
    {
        stage->settle();
        const auto view = refind();
        if (!view) {
            return view;
        }
        // Scrolling changes the frame but not which view is meant, so the key drives the scroll
        // and the second lookup fetches the frame a click needs.
        host().scrollIntoView(view->key);
        stage->settle();
        return refind();
    }
    void click(const kit::ViewInfo& view)
    {
        stage->input->click(view.frame.center());
        stage->settle();
    }
    void clickButton(const std::string& title)
    {
        const auto button = inSight([this, title] { return control(kit::Role::button, title); });
        // A failed ASSERT returns from this helper only; the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(button) << "no button " << title;
        click(*button);
    }
    /// Opens the pop-up picker titled `title` and chooses `option` from its list.
    void choose(const std::string& title, const std::string& option)
    {
        const auto picker = inSight([this, title] { return control(kit::Role::picker, title); });
        ASSERT_TRUE(picker) << "no picker " << title;
        std::optional<kit::ViewInfo> opener;
        std::vector<std::uint64_t> before;
        // Finds the button whose centre lies inside the picker and notes the key of each button
        // present before the list opens.
        for (const auto& button : host().findAll(kit::ViewQuery::byRole(kit::Role::button))) {
            if (picker->frame.contains(button.frame.center())) {
                opener = button;
            }
            before.push_back(button.key);
        }
        ASSERT_TRUE(opener) << "no pop-up button in " << title;
        click(*opener);
        for (const auto& row : host().findAll(kit::ViewQuery::byRole(kit::Role::button))) {
            // A row counts only if its key is new. Without that check, a button already on the
            // page with the same words as the option could be clicked instead.
            if (row.text == option && std::find(before.begin(), before.end(), row.key) == before.end()) {
                click(row);
                return;
            }
        }
        FAIL() << "no row " << option << " in " << title;
    }
    /// Clicks the page picker's segment `title`.
    void page(const std::string& title)
    {
        stage->settle();
        const auto picker = control(kit::Role::picker, velmora::L10n::text("实验室页面"));
        ASSERT_TRUE(picker);
        // The title may appear elsewhere on the page, so a match must also be a button centred
        // inside the picker.
        for (const auto& segment : host().findAll(kit::ViewQuery::byText(title))) {
            if (segment.role == kit::Role::button && picker->frame.contains(segment.frame.center())) {
                click(segment);
                return;
            }
        }
        FAIL() << "no segment " << title;
    }

    /// Whether the pixels inside `view`'s frame show `colour` (the glyphs' cores of a text drawn in it).
    bool drawnIn(const kit::ViewInfo& view, const kit::Color& colour)
    {
        stage->settle();
        // Scale 2 pairs with the half-point steps below: a frame 10 points wide is sampled 20
        // times across. Three hits are required, so one or two stray matching pixels do not count
        // as text.
        const auto image = kit::Graphics::render(host(), 2, velmora::DazirTheme::ink());
        if (!image) {
            return false;
        }
        int hits = 0;
        for (double y = view.frame.y; y < view.frame.maxY(); y += 0.5) {
            for (double x = view.frame.x; x < view.frame.maxX(); x += 0.5) {
                hits += kit_harness::near(image->pixelAt(x, y), colour, 0.03);
            }
        }
        return hits >= 3;
    }
    bool drawnIn(const std::string& identifier, const kit::Color& colour)
    {
        const auto view = inSight([this, identifier] { return find(identifier); });
        return view && drawnIn(*view, colour);
    }

    // --- the bridge, as the model's tick drains it at the stage's uptime
    double uptime() const { return fixture.clock->uptime(); }
    void deliver(std::vector<tessavin::RuriRirideEvent> events, double seconds = 0.5)
    {
        for (auto& event : events) {
            transport->queued.push_back(std::move(event));
        }
        advance(seconds);
    }
    void advance(double seconds)
    {
        // The clock moves before the tick, so the model drains the queue at the new uptime.
        fixture.clock->advance(seconds);
        muse->tick(uptime());
        if (stage) {
            stage->settle();
        }
    }
    /// Scans and connects "Muse-0A1F" up to a "connected" status, as a classic headband.
    void connect(const std::string& deviceModel = "Muse S", const std::string& preset = "51")
    {
        muse->scan();
        ASSERT_TRUE(transport->running);
        const tessavin::MuseDevice device{"A1", "Muse-0A1F", -60, std::nullopt};
        // Each deliver() advances half a second, so connecting takes one second of uptime in
        // total.
        deliver({bridgeStatus("scanning"), bridgeDevices({device})});
        muse->connect(device);
        deliver({bridgeStatus("connecting"), bridgeStatus("connected"),
                 synthetic::deviceInfo(deviceModel, preset)});
        ASSERT_EQ(muse->state(), "connected");
        // Sample times start at the moment of connection, so nothing streamed later is stamped
        // earlier than that.
        eegTime_ = uptime();
        motionTime_ = uptime();
    }
    /// EEG at 256 Hz and motion at 52 Hz for `seconds`, every sample at its own time, a tick each half
    /// second draining what arrived since the last.
    void stream(double seconds, bool motion = true)
    {
        const double end = uptime() + seconds;
        // Only whole half seconds are streamed: 0.7 yields one round. The tiny tolerance keeps a
        // rounding error in the sum from dropping the last round.
        while (uptime() + 0.5 <= end + 1e-9) {
            const double from = uptime();
            for (; eegTime_ < from + 0.5; eegTime_ += 1.0 / 256) {
                // If the clock moved on without streaming, the sample time lags behind. The loop
                // then walks up to the present without queuing, leaving a gap instead of late
                // samples. A full round queues 128 EEG samples.
                if (eegTime_ >= from) {
                    transport->queued.push_back(
                        synthetic::eegSample(eeg.at(eegTime_), ++eegSequence_, eegTime_));
                }
            }
            for (; motion && motionTime_ < from + 0.5; motionTime_ += 1.0 / 52) {
                if (motionTime_ >= from) {
                    // Both motion kinds of one instant share a sequence number and a time.
                    ++motionSequence_;
                    transport->queued.push_back(
                        synthetic::motionSample("accel", acceleration, motionSequence_, motionTime_));
                    transport->queued.push_back(
                        synthetic::motionSample("gyro", rotation, motionSequence_, motionTime_));
                }
            }
            if (contact) {
                const auto& c = *contact;
                transport->queued.push_back(
                    synthetic::quality("hsiPrecision", from + 0.25, {c[0], c[1], c[2], c[3]}));
            }
            advance(0.5);
        }
        // Brings a stream that was switched off up to the present, so motion resumes from now
        // after a call with `motion` false.
        eegTime_ = std::max(eegTime_, uptime());
        motionTime_ = std::max(motionTime_, uptime());
    }

  private:
    double eegTime_ = 0;
    double motionTime_ = 0;
    // Raised before use, so the first sample carries 1, and never reset, so numbering continues
    // across stream() calls.
    std::uint64_t eegSequence_ = 0;
    std::uint64_t motionSequence_ = 0;
};

} // namespace lab_test
