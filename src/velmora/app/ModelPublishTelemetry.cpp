#include "velmora/app/ModelPublishTelemetry.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/LocalFileSystem.hpp"

namespace velmora {

std::unique_ptr<ModelPublishTelemetry>
ModelPublishTelemetry::make(const kit::Environment& environment,
                            std::shared_ptr<const kit::UptimeClock> uptime)
{
    const auto path = environment.nonEmpty(variable);
    if (!path) {
        return nullptr;
    }
    try {
        // An atomic write renames a new file over the entry, so a link at the path is replaced, not followed.
        kit::LocalFileSystem::shared()->writeAtomically(*path, "");
    } catch (const kit::FileError&) {
        return nullptr;
    }
    std::FILE* handle = std::fopen(path->c_str(), "ae");
    if (!handle) {
        return nullptr;
    }
    return std::unique_ptr<ModelPublishTelemetry>(new ModelPublishTelemetry(handle, std::move(uptime)));
}

ModelPublishTelemetry::ModelPublishTelemetry(std::FILE* handle,
                                             std::shared_ptr<const kit::UptimeClock> uptime)
    : handle_(handle), uptime_(std::move(uptime))
{
}

ModelPublishTelemetry::~ModelPublishTelemetry()
{
    subscription_ = kit::Subscription();
    std::fclose(handle_);
}

void ModelPublishTelemetry::observe(kit::Signal<>& announcements)
{
    subscription_ = announcements.subscribe([this] { writeLine(); });
}

void ModelPublishTelemetry::writeLine()
{
    // A failed write is dropped; the next announcement tries again.
    std::fprintf(handle_, "%.4f\n", uptime_->uptime());
    std::fflush(handle_);
}

} // namespace velmora
