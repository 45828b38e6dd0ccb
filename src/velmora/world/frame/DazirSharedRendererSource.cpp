/*
 * Turns a share group's set from the registry into a maker, a function that builds a renderer for
 * a given surface. A set already cached gives its maker at once; otherwise the load goes through
 * the registry and ends in a maker or an error text. Each renderer made borrows the set and gets a
 * ledger that reports its start and end to the same registry, which times the set's release by
 * them.
 */
#include "velmora/world/frame/DazirSharedRendererSource.hpp"

#include "kit/gpu/GpuShareGroup.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/frame/DazirSharedRegistry.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"

#include <exception>

namespace velmora {
namespace {

// Tells the registry when a renderer of its group starts and ends, so an idle set is released only while
// no renderer lives.
class RegistryLedger final : public DazirRendererLedger {
  public:
    RegistryLedger(std::shared_ptr<kit::GpuShareGroup> group, DazirSharedRegistry& registry)
        : group_(std::move(group)), registry_(registry)
    {
    }
    void rendererStarted(const kit::Device&) override { registry_.rendererStarted(*group_); }
    void rendererEnded(const kit::Device&) override { registry_.rendererEnded(*group_); }

  private:
    std::shared_ptr<kit::GpuShareGroup> group_;
    DazirSharedRegistry& registry_;
};

DazirRendererSource::Maker makerFor(DazirSharedRegistry::Set set, std::shared_ptr<kit::GpuShareGroup> group,
                                    DazirSharedRegistry& registry, const kit::Environment& environment,
                                    DazirFrameTelemetry* telemetry,
                                    const DazirSharedRendererSource::ThreadToShare& threadToShare)
{
    // The maker owns a reference to the set and the group, so it still works after the registry
    // has dropped the set from its cache. The registry and telemetry are held by address only and
    // must outlive the maker.
    return [set, group, &registry, environment, telemetry, threadToShare](const DazirRenderSurface& surface) {
        DazirRenderer::Borrowed borrowed;
        // Taken from the set, not asked of the device again: the pipelines were built for this
        // count, which is 1 on a software rasteriser even where the device offers four samples.
        borrowed.sceneSampleCount = set->sampleCount;
        borrowed.clearance = set->clearance;
        if (set->catalog) {
            // Points at the manifest but shares ownership of the whole catalog, so the manifest
            // cannot outlive the object it sits in.
            borrowed.catalog = std::shared_ptr<const CatalogManifest>(set->catalog, &set->catalog->manifest);
        }
        borrowed.ledger = std::make_shared<RegistryLedger>(group, registry);
        borrowed.resources = set;
        borrowed.renderGroup = group;
        if (threadToShare) {
            borrowed.renderThread = threadToShare();
        }
        DazirRenderer::Services services;
        services.environment = environment;
        services.telemetry = telemetry;
        return std::make_shared<DazirRenderer>(surface, std::move(borrowed), std::move(services));
    };
}

// Rethrowing is how the text is reached, so the pointer must not be null. An exception not derived
// from std::exception gives an empty string.
std::string describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

} // namespace

DazirSharedRendererSource::DazirSharedRendererSource(std::shared_ptr<kit::GpuShareGroup> group,
                                                     DazirSharedRegistry& registry,
                                                     kit::Environment environment,
                                                     DazirFrameTelemetry* telemetry,
                                                     ThreadToShare threadToShare)
    : group_(std::move(group)), registry_(registry), environment_(std::move(environment)),
      telemetry_(telemetry), threadToShare_(std::move(threadToShare))
{
}

std::optional<DazirRendererSource::Maker> DazirSharedRendererSource::cached()
{
    if (DazirSharedRegistry::Set set = registry_.cached(*group_)) {
        return makerFor(std::move(set), group_, registry_, environment_, telemetry_, threadToShare_);
    }
    return std::nullopt;
}

void DazirSharedRendererSource::load(Completion completion)
{
    // Captures copies of the members instead of this, so the source may be destroyed before the
    // answer comes; the registry itself must still exist.
    registry_.load(
        group_, [group = group_, &registry = registry_, environment = environment_, telemetry = telemetry_,
                 threadToShare = threadToShare_,
                 completion = std::move(completion)](DazirSharedRegistry::Set set, std::exception_ptr error) {
            if (set) {
                completion(makerFor(std::move(set), group, registry, environment, telemetry, threadToShare),
                           std::nullopt);
            } else {
                completion(nullptr, describe(error));
            }
        });
}

} // namespace velmora
