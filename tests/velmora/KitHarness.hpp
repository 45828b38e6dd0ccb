/*
 * Lets view tests run without a window, on a clock they control and in a language they choose.
 * Stage builds the host, finds views and renders them; the colour helpers judge the pixels;
 * Language redirects the static L10n lookups to a temporary suite for as long as it lives.
 */
#pragma once

#include "kit/foundation/Defaults.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cmath>
#include <memory>

namespace kit_harness {

// A view shown headless on the ink ground, with a clock the test moves.
struct Stage {
    // The host reads this through a captured pointer, so a test moves time by assigning to it. A
    // Stage must therefore stay where it was built: a moved one would leave the host calling the
    // old object.
    double clock = 1000;
    std::function<kit::View()> root;
    std::unique_ptr<kit::ViewHost> host;

    Stage(std::function<kit::View()> r, kit::Size size, bool reduceMotion = false) : root(std::move(r))
    {
        // Size and environment are set before the first update, so the first layout already knows
        // them and queries work as soon as the constructor returns.
        host = std::make_unique<kit::ViewHost>([this] { return root(); }, kit::Graphics::textEngine(),
                                               [this] { return clock; });
        host->setSize(size);
        kit::EnvironmentValues env;
        env.reduceMotion = reduceMotion;
        host->setEnvironment(env);
        host->update();
    }
    std::shared_ptr<kit::Image> render(double scale = 2)
    {
        return kit::Graphics::render(*host, scale, velmora::DazirTheme::ink());
    }
    kit::ViewInfo get(const kit::ViewQuery& q)
    {
        auto v = host->find(q);
        if (!v)
            throw std::runtime_error("view not found");
        // A missing view throws instead of giving an empty result, which ends the test at the
        // query that failed.
        return *v;
    }
    kit::ViewInfo byId(const std::string& id) { return get(kit::ViewQuery::byIdentifier(id)); }
    // Whether the host keeps asking for frames after painting once (something animates).
    bool keepsAnimating()
    {
        render(1);
        return host->needsFrame();
    }
};

// `top` composited over `ground` at opacity `alpha`.
inline kit::Color over(kit::Color top, kit::Color ground)
{
    // The opacity is top's own alpha; the ground's alpha is not read. Red 1 at alpha 0.25 over red
    // 0.2 gives 0.25 + 0.15 = 0.4.
    const double a = top.alpha;
    return kit::Color::rgb(top.red * a + ground.red * (1 - a), top.green * a + ground.green * (1 - a),
                           top.blue * a + ground.blue * (1 - a));
}

// Each channel has to be within the tolerance by itself, and alpha is not compared: at 0.02, a
// difference of 0.01 passes and 0.03 fails.
inline bool near(kit::Color a, kit::Color b, double tol = 0.02)
{
    return std::abs(a.red - b.red) <= tol && std::abs(a.green - b.green) <= tol &&
           std::abs(a.blue - b.blue) <= tol;
}

inline std::string describe(kit::Color c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) +
           ", " + std::to_string(c.alpha) + ")";
}

// The interface language for one test (English or Chinese).
struct Language {
    // Declared first because the defaults are built from its path. Destruction runs backwards, so
    // the override ends before the defaults and the folder go.
    testing_support::TemporaryFolder folder;
    std::shared_ptr<kit::Defaults> defaults;
    std::unique_ptr<velmora::L10n::Override> override;
    explicit Language(const std::string& lang, velmora::L10n::Catalog table = {{"关闭", "Close"},
                                                                               {"开", "On"},
                                                                               {"关", "Off"},
                                                                               {"说明", "About this"}})
        : defaults(std::make_shared<kit::Defaults>("org.sorelle.velmora.tests", folder.path())),
          override(std::make_unique<velmora::L10n::Override>(defaults, std::move(table),
                                                             kit::Environment({{"LANG", lang}})))
    {
    }
};

} // namespace kit_harness
