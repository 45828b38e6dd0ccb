// Accessibility modifiers: what queries and assistive tools read of a view.
#include "kit/ui/Component.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/View.hpp"

namespace kit {
namespace {

// One node type serves several modifiers: `field` says which, and only the matching payload is
// used. Text fields read `text`; the others read `trait`.
class AccessibilityNode final : public ModifierNode {
  public:
    enum class Field { identifier, label, hint, value, hidden, trait, element };
    AccessibilityNode(View c, Field f, std::string s, unsigned t = 0)
        : ModifierNode(std::move(c)), field(f), text(std::move(s)), trait(t)
    {
    }
    Field field;
    std::string text;
    // Holds trait bits for `trait`, an `AccessibilityChildren` value for `element`, and 1 or 0 for
    // `hidden`, so its meaning depends on `field`.
    unsigned trait;
    // Needs both the field and a non-zero flag, so `accessibilityHidden(false)` adds a node that
    // hides nothing itself.
    bool hidesFromAccessibility() const override { return field == Field::hidden && trait != 0; }
    void describe(const Element&, ViewInfo& info) const override
    {
        // The outermost modifier wins, as it is applied last.
        switch (field) {
        case Field::identifier:
            if (info.identifier.empty())
                info.identifier = text;
            break;
        case Field::label:
            // With label "A" applied and then "B", the node for "B" describes first and "A" finds
            // the label taken. An empty outer string claims nothing, so an inner one can still
            // fill it.
            if (info.label.empty())
                info.label = text;
            break;
        case Field::hint:
            if (info.hint.empty())
                info.hint = text;
            break;
        case Field::value:
            if (info.value.empty())
                info.value = text;
            break;
        case Field::trait:
            // Traits add up rather than compete: bits from nested modifiers are all kept, and none
            // can clear another's.
            info.traits |= trait;
            break;
        case Field::element:
            if (!info.elementChildren)
                info.elementChildren = AccessibilityChildren(trait);
            break;
        // Adds nothing to the description; `hidesFromAccessibility` reports this field instead.
        case Field::hidden:
            break;
        }
    }
};

class NamedActionNode final : public ModifierNode {
  public:
    NamedActionNode(View c, std::string n, std::function<void()> a)
        : ModifierNode(std::move(c)), name(std::move(n)), action(std::move(a))
    {
    }
    std::string name;
    std::function<void()> action;
    // For actions written "A" then "B", "B" describes first and gives [B], then "A" goes in front
    // for [A, B]. The action is copied, so the node can describe itself again.
    void describe(const Element&, ViewInfo& info) const override
    {
        // Outer modifiers describe first: each goes in front, so the actions keep the order they were
        // written.
        info.actions.insert(info.actions.begin(), ViewInfo::NamedAction{name, action});
    }
};

class RoleNode final : public ModifierNode {
  public:
    RoleNode(View c, Role r) : ModifierNode(std::move(c)), listedAs(r) {}
    Role listedAs;
    // Answers with the given role in place of the base node's, apart from the `describe` path the
    // text fields use.
    Role role() const override { return listedAs; }
};

} // namespace

View View::accessibilityRole(Role role) const
{
    return View(std::make_shared<RoleNode>(*this, role));
}

View View::accessibilityIdentifier(std::string s) const
{
    return View(
        std::make_shared<AccessibilityNode>(*this, AccessibilityNode::Field::identifier, std::move(s)));
}
View View::accessibilityLabel(std::string s) const
{
    return View(std::make_shared<AccessibilityNode>(*this, AccessibilityNode::Field::label, std::move(s)));
}
View View::accessibilityHint(std::string s) const
{
    return View(std::make_shared<AccessibilityNode>(*this, AccessibilityNode::Field::hint, std::move(s)));
}
View View::accessibilityValue(std::string s) const
{
    return View(std::make_shared<AccessibilityNode>(*this, AccessibilityNode::Field::value, std::move(s)));
}
View View::accessibilityHidden(bool h) const
{
    return View(std::make_shared<AccessibilityNode>(*this, AccessibilityNode::Field::hidden, std::string{},
                                                    h ? 1u : 0u));
}
View View::accessibilityAddTraits(AccessibilityTrait t) const
{
    // The trait's numeric value is kept whole, so `describe` can merge its bits with an OR.
    return View(std::make_shared<AccessibilityNode>(*this, AccessibilityNode::Field::trait, std::string{},
                                                    unsigned(t)));
}

View View::accessibilityAction(std::string name, std::function<void()> action) const
{
    return View(std::make_shared<NamedActionNode>(*this, std::move(name), std::move(action)));
}

View View::accessibilityAnnouncement(std::string text) const
{
    // The component's closure runs later, so it captures a copy of the view rather than `this`,
    // which may be gone by then.
    const View self = *this;
    return Component("AccessibilityAnnouncement", [self, text](ViewContext& ctx) {
        // The context is only a parameter of this call, so the appear handler captures the host's
        // address, not the context. The host must outlive that handler.
        ViewHost* host = &ctx.host();
        return self.onAppear([host, text] { host->announce(text); });
    });
}

View View::accessibilityElement(AccessibilityChildren children) const
{
    // The enum travels as an unsigned number and `describe` casts it back, so the two conversions
    // must stay in step.
    return View(std::make_shared<AccessibilityNode>(*this, AccessibilityNode::Field::element, std::string{},
                                                    unsigned(children)));
}

} // namespace kit
