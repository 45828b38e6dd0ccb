#include "velmora/viewkit/ModalKeyboardGuard.hpp"

#include "kit/desktop/KeyMonitor.hpp"
#include "kit/desktop/Window.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"

#include <memory>

namespace velmora::ModalKeyboardGuard {

namespace {

// Lives as long as the guard's view: the monitor, and the action the last evaluation gave.
struct Listener {
    std::function<void()> escape;
    kit::Subscription monitor;
};

} // namespace

bool closesOn(const kit::KeyEvent& event, bool inCardWindow, bool windowIsKey)
{
    const bool plain = !event.modifiers.command && !event.modifiers.option && !event.modifiers.control;
    const bool isEscape = event.key == kit::Key::escape || event.keyCode == 53;
    return inCardWindow && windowIsKey && isEscape && plain;
}

kit::View guard(std::function<void()> escape, int windowNumber)
{
    return kit::Component("ModalKeyboardGuard", [escape, windowNumber](kit::ViewContext& context) {
        std::shared_ptr<Listener> held =
            context.state<std::shared_ptr<Listener>>("listener", std::make_shared<Listener>()).get();
        held->escape = escape;
        std::weak_ptr<Listener> weak = held;
        return kit::EmptyView()
            .onAppear([weak, windowNumber] {
                auto l = weak.lock();
                if (!l) {
                    return;
                }
                l->monitor = kit::KeyMonitor::shared().add(
                    [weak, windowNumber](kit::Window& window, const kit::KeyEvent& event) {
                        auto current = weak.lock();
                        const bool inCardWindow = windowNumber == 0 || window.number() == windowNumber;
                        if (!current || !closesOn(event, inCardWindow, window.isKey())) {
                            return false;
                        }
                        current->escape();
                        return true;
                    });
            })
            .onDisappear([weak] {
                if (auto l = weak.lock()) {
                    l->monitor.reset();
                }
            })
            // The card has the keyboard while it shows: typing no longer reaches a field beneath, and
            // the view that had the focus has it back once the card has gone.
            .holdsFocus(true)
            .allowsHitTesting(false);
    });
}

} // namespace velmora::ModalKeyboardGuard
