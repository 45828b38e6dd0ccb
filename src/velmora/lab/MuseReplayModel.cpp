#include "velmora/lab/MuseReplayModel.hpp"

#include "tessavin/headband/MuseReplayAnalysis.hpp"
#include "velmora/l10n/L10n.hpp"

namespace velmora {

MuseReplayModel::MuseReplayModel(Services services) : services_(std::move(services))
{
    if (!services_.mainQueue) {
        services_.mainQueue = &kit::MainQueue::shared();
    }
    if (!services_.executor) {
        services_.executor = [](Job job) { MuseReplayWorkers::shared().run(std::move(job)); };
    }
    if (!services_.analysis) {
        services_.analysis = [](const std::filesystem::path& url, const std::function<bool()>& cancelled) {
            return tessavin::MuseReplayAnalysis::run(url, cancelled);
        };
    }
    if (!services_.panels) {
        services_.panels = std::make_shared<kit::NoFilePanels>();
    }
}

void MuseReplayModel::choose()
{
    if (busy_) {
        return;
    }
    kit::OpenPanelOptions options;
    options.title = L10n::text("选择主动保存的 Muse JSONL 记录");
    options.allowsMultiple = false;
    options.choosesDirectories = false;
    // Any single file, from wherever the panel opens: a journal is known by its content, not its name.
    std::weak_ptr<MuseReplayModel> weak = weak_from_this();
    services_.panels->runOpen(services_.window, options, [weak](std::vector<std::filesystem::path> paths) {
        auto self = weak.lock();
        if (self && !paths.empty()) {
            self->start(paths.front());
        }
    });
}

void MuseReplayModel::cancel()
{
    if (worker_) {
        worker_->store(true);
    }
}

void MuseReplayModel::start(const std::filesystem::path& url)
{
    if (busy_) {
        return;
    }
    willChange.emit();
    busy_ = true;
    willChange.emit();
    report_.reset();
    willChange.emit();
    error_.reset();

    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    worker_ = cancelled;
    // The publishing step holds the model, so the model lives until its outcome is shown even when the view
    // that owned it is gone. The worker carries it sealed and hands it to the main queue unopened: all the
    // worker itself reads is the path and the flag.
    std::function<void(Outcome)> publishing = [self = shared_from_this()](Outcome outcome) {
        self->publish(std::move(outcome));
    };
    Job job{cancelled, [url, cancelled, analysis = services_.analysis, queue = services_.mainQueue,
                        publishing = std::move(publishing)]() mutable {
                Outcome outcome = analyse(analysis, url, cancelled);
                queue->post([publishing = std::move(publishing), outcome = std::move(outcome)]() mutable {
                    publishing(std::move(outcome));
                });
            }};
    services_.executor(std::move(job));
}

MuseReplayModel::Outcome MuseReplayModel::analyse(const Analysis& analysis, const std::filesystem::path& url,
                                                  const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    try {
        return analysis(url, [cancelled] { return cancelled->load(); });
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("回放失败");
    }
}

void MuseReplayModel::publish(Outcome outcome)
{
    if (auto* report = std::get_if<tessavin::MuseReplayReport>(&outcome)) {
        willChange.emit();
        report_ = std::move(*report);
    } else {
        willChange.emit();
        error_ = std::get<std::string>(std::move(outcome));
    }
    willChange.emit();
    busy_ = false;
    worker_.reset();
}

} // namespace velmora
