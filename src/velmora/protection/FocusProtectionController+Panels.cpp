/*
 * Opens, raises and closes the controller's panels and keeps the two observable flags, overlay
 * shown and rest shown, in step with them. Callers set presentation_.kind before showPanels(),
 * which reads it to choose between a rest and a distraction block.
 */
#include "kit/desktop/Workspace.hpp"
#include "velmora/protection/FocusProtectionController.hpp"

namespace velmora {

void FocusProtectionController::showPanels(const std::vector<kit::Rect>& screens)
{
    if (screens.empty()) {
        status = "没有可用屏幕，未显示保护界面";
        return;
    }
    const auto kind = presentation_.kind;
    if (kind == ProtectionPresentation::Kind::rest) {
        // Remembered for the return after a postponed rest; this application in front keeps the entry.
        const auto front = services_.workspace->frontmostApplication();
        if (front && front->processID != services_.workspace->ownProcessID()) {
            applicationBeforeRest_ = front;
        }
    }
    services_.panels->open(screens, kind);
    // Drops the subscription of an earlier rest, so distraction panels carry none.
    visibility_.reset();
    if (kind == ProtectionPresentation::Kind::rest) {
        visibility_ = services_.panels->visibilityChanged.subscribe([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->refreshRestVisibility();
            }
        });
    }
    // Raising is what shows the windows, so it must come before anyVisible() is asked.
    bringPanelsForward();
    isShowingOverlay = services_.panels->anyVisible();
    refreshRestVisibility();
    // Panels that opened but did not show are closed again, so isOpen() does not stay true and
    // hold off a later attempt.
    if (!isShowingOverlay.get()) {
        closePanels();
        status = "保护窗口未能显示；可暂停本轮或关闭屏蔽";
    }
}

void FocusProtectionController::bringPanelsForward()
{
    if (services_.panels->isOpen()) {
        services_.panels->bringForward();
    }
}

void FocusProtectionController::closePanels()
{
    services_.panels->close();
    visibility_.reset();
    isShowingOverlay = false;
    // Runs after close(), when isOpen() is false, so the rest flag falls too.
    refreshRestVisibility();
}

void FocusProtectionController::refreshRestVisibility()
{
    isShowingRest = phase_ == FocusProtectionPhase::resting &&
                    presentation_.kind == ProtectionPresentation::Kind::rest && services_.panels->isOpen() &&
                    services_.panels->firstVisibleUncovered();
}

} // namespace velmora
