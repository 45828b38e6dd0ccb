/*
 * Waits until the element's environment is known, then passes its accent to a callback and builds
 * the returned view as the child.
 */
#include "kit/ui/AccentReader.hpp"

#include "kit/ui/Node.hpp"

namespace kit {
namespace {

class AccentReaderNode final : public Node {
  public:
    explicit AccentReaderNode(std::function<View(Color)> c) : content(std::move(c)) {}
    std::function<View(Color)> content;
    void build(Element& e, BuildContext& ctx) const override
    {
        ctx.buildChild(e, content(e.env->accentColor()), 0, e.env);
        // Copied after the build, so the wrapper does not mask its content's priority.
        e.layoutPriority = e.children.front().layoutPriority;
    }
};

} // namespace

View AccentReader(std::function<View(Color accent)> content)
{
    return View(std::make_shared<AccentReaderNode>(std::move(content)));
}

} // namespace kit
