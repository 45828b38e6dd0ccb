#pragma once
// A data folder holding the three-year record, and models launched over it with a manual clock, for the
// benchmarks that measure the application over a long history.
#include "ThreeYearRecord.hpp"
#include "support/doubles/ManualClock.hpp"

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "velmora/app/AppModel.hpp"

#include <filesystem>
#include <functional>
#include <cstdlib>
#include <stdexcept>

namespace bench_records {

namespace fs = std::filesystem;

struct Folder {
    fs::path path;
    kit::Calendar calendar{kit::TimeZone::utc()};
    std::shared_ptr<kit::ManualClock> clock =
        std::make_shared<kit::ManualClock>(firstDay.addingTimeInterval(86400.0 * pastDays + 3600), 5000);
    std::shared_ptr<kit::Defaults> defaults;

    /// `edit` changes the record before it is written (for example to carry tasks across days); without
    /// `withHistory` the record starts today.
    explicit Folder(const std::function<void(SessionSnapshot&)>& edit = {}, bool withHistory = true)
    {
        char pattern[] = "/tmp/sorelle-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        path = pattern;
        tessavin::SessionStore store(
            path / "data/session.json", [this] { return clock->now(); }, nullptr, calendar);
        auto record = withHistory ? threeYears(calendar) : SessionSnapshot(clock->now(), calendar);
        if (edit) {
            edit(record);
        }
        store.save(record);
        defaults = std::make_shared<kit::Defaults>("bench", path / "config");
        launch(); // the first launch writes every setting; the measured ones find them stored
    }
    ~Folder() { fs::remove_all(path); }

    std::shared_ptr<velmora::AppModel> launch()
    {
        velmora::AppModel::Environment environment;
        environment.wallClock = clock;
        environment.uptimeClock = clock;
        environment.calendar = calendar;
        environment.defaults = defaults;
        environment.recordURL = path / "data/session.json";
        environment.randomWord = [] { return std::uint64_t{7}; };
        environment.writer.now = [clock = clock] { return clock->now(); };
        environment.writer.calendar = calendar;
        environment.writer.deliver = [](std::function<void()> job) {
            kit::MainQueue::shared().post(std::move(job));
        };
        return velmora::AppModel::make(std::move(environment));
    }
};

} // namespace bench_records
