/*
 * Builds a view by running a body function with a context made from the host, the element's key
 * and its environment.
 */
#include "kit/ui/Component.hpp"

#include "kit/ui/Node.hpp"

namespace kit {
namespace {

class ComponentNode final : public Node {
  public:
    ComponentNode(std::string n, std::function<View(ViewContext&)> b)
        : name(std::move(n)), body(std::move(b)), nameHash(hashString(name))
    {
    }
    std::string name;
    std::function<View(ViewContext&)> body;
    std::uint64_t nameHash;

    // All components share this node class, so the name is what tells their kinds apart.
    std::uint64_t kindHash() const override { return nameHash; }
    void build(Element& e, BuildContext& ctx) const override
    {
        ViewContext vc(ctx.host, e.key, *e.env);
        View v = body(vc);
        // Read only after the body has run, since the body may set it. The environment is copied
        // because it is shared: the animation then reaches this child, not others using the
        // original.
        if (vc.animation) {
            auto env = std::make_shared<EnvironmentValues>(*e.env);
            env->animation = vc.animation;
            ctx.buildChild(e, v, 0, std::move(env));
        } else {
            ctx.buildChild(e, v, 0, e.env);
        }
        e.layoutPriority = e.children.front().layoutPriority;
    }
};

} // namespace

View Component(std::string name, std::function<View(ViewContext&)> body)
{
    return View(std::make_shared<ComponentNode>(std::move(name), std::move(body)));
}

} // namespace kit
