/*
 * Shows a model that can be turned and zoomed, as a series of still pictures drawn on request.
 * Gestures, keys and the wheel change the pose in CollectionModelSCNView; followActivity then asks
 * for one picture after a change, or for a steady flow while motion plays. Each finished picture
 * is stored and the host invalidated, so the next build shows it. This state lives in the
 * component's slot and survives rebuilds; closures hold it weakly, so a late callback finds
 * nothing and does no harm to its lifetime.
 */
#include "velmora/collection/CollectionInteractiveModel.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/collection/CollectionModelFrames.hpp"
#include "velmora/collection/CollectionModelSCNView.hpp"
#include "velmora/collection/CollectionModelThumbnail.hpp"
#include "velmora/collection/CollectionPreviewAsset.hpp"
#include "velmora/collection/CollectionPreviewStudio.hpp"
#include "velmora/l10n/L10n.hpp"

#include <cmath>

#include <utility>

namespace velmora {

namespace {

// One interactive view's state between builds: the controls, the picture shown and the motion loop.
struct InteractiveModel : std::enable_shared_from_this<InteractiveModel> {
    // Not owned. The picture callback uses it without a test, so it must be set before the first
    // request.
    kit::ViewHost* host = nullptr;
    std::shared_ptr<CollectionPreviewAsset> asset;
    std::unique_ptr<CollectionModelSCNView> view;
    CollectionModelServices services;
    // One copy of the asset's motion frames, shared by pointer with every request instead of being
    // copied each time.
    std::shared_ptr<const std::vector<std::vector<std::uint8_t>>> motion;
    std::shared_ptr<const kit::Image> image;
    // Set exactly while the motion loop runs, so it also serves as the flag for that.
    std::function<void()> stopTicking;
    kit::Subscription windowWatch;
    kit::Size size{1, 1};

    bool released = false;

    ~InteractiveModel()
    {
        if (stopTicking) {
            stopTicking();
        }
        // The view's state goes with the view, often before its disappearance is told.
        release();
    }

    void requestFrame()
    {
        // Returning before needsDisplay is cleared keeps the need on record, so a later
        // followActivity asks again once there is a scene and a usable size.
        if (!view || !view->scene() || size.width < 1 || size.height < 1) {
            return;
        }
        view->needsDisplay = false;
        CollectionModelFrames::Inputs inputs;
        inputs.asset = asset;
        inputs.motion = motion;
        inputs.yaw = view->yaw;
        inputs.pitch = view->pitch;
        inputs.distance = view->distance;
        inputs.playing = view->isPlaying();
        inputs.sceneTime = services.now();
        // Points become pixels: a width of 200.4 at scale 2 rounds to 401. The lower bound of 1
        // keeps a small scale from giving an empty target.
        inputs.pixelWidth = std::max(1, static_cast<int>(std::lround(size.width * services.scale)));
        inputs.pixelHeight = std::max(1, static_cast<int>(std::lround(size.height * services.scale)));
        inputs.scale = services.scale;
        std::weak_ptr<InteractiveModel> weak = weak_from_this();
        services.frames->request(inputs, [weak](std::shared_ptr<const kit::Image> picture) {
            if (auto self = weak.lock()) {
                self->image = std::move(picture);
                self->host->invalidate();
            }
        });
    }

    // The view has gone: its picture, and the renderer's scene and targets for it, go too. Once.
    void release()
    {
        // Both the disappearance and the destructor come here. The first call sets the flag, so
        // the presenter is released and `closed` told only once.
        if (std::exchange(released, true)) {
            return;
        }
        image.reset();
        if (services.frames) {
            services.frames->release();
        }
        if (services.closed) {
            services.closed();
        }
    }

    // Without a window service the window counts as visible.
    bool windowVisible() const { return !services.windowVisible || services.windowVisible(); }

    // Minimising, hiding or covering the window stops the motion at once; showing it resumes it.
    void watchWindow()
    {
        // This runs on every build, and an active watch is kept, so subscriptions do not pile up.
        if (windowWatch.isActive() || !services.followWindow) {
            return;
        }
        std::weak_ptr<InteractiveModel> weak = weak_from_this();
        windowWatch = services.followWindow([weak] {
            if (auto self = weak.lock(); self && self->view) {
                self->view->setWindowVisible(self->windowVisible());
                self->followActivity();
            }
        });
    }

    // Pictures flow continuously only while motion plays; otherwise only after a pose change.
    void followActivity()
    {
        // Starts or stops the loop only when playing and the loop disagree. Repeated calls while
        // motion plays find stopTicking set and add no second timer; clearing it after a stop lets
        // the loop start again.
        const bool playing = view && view->isPlaying();
        if (playing && !stopTicking && services.schedule) {
            std::weak_ptr<InteractiveModel> weak = weak_from_this();
            stopTicking = services.schedule(1.0 / 30, [weak] {
                if (auto self = weak.lock()) {
                    self->requestFrame();
                }
            });
        } else if (!playing && stopTicking) {
            stopTicking();
            stopTicking = nullptr;
        }
        // Also applies while motion plays, so a new pose is drawn without waiting for the next
        // tick.
        if (view && view->needsDisplay) {
            requestFrame();
        }
    }
};

kit::View interactiveBody(const std::shared_ptr<InteractiveModel>& model)
{
    std::weak_ptr<InteractiveModel> weak = model;
    kit::View picture = model->image ? collectionPreviewStill(model->image) : kit::View(kit::EmptyView());
    kit::DragGesture drag;
    // Zero distance lets a press count as a drag before the pointer has moved.
    drag.minimumDistance = 0;
    drag.onChanged = [weak](const kit::DragValue& value) {
        auto m = weak.lock();
        if (!m || !m->view) {
            return;
        }
        // The view's own coordinates grow upwards.
        if (!m->view->dragPoint) {
            // No drag point yet means this is the drag's first change, so it is anchored where the
            // press began, not where the pointer is now. Negating y turns a move down from 10 to
            // 30 into one from -10 to -30.
            m->view->mouseDown({value.startLocation.x, -value.startLocation.y});
        }
        m->view->mouseDragged({value.location.x, -value.location.y});
        m->followActivity();
    };
    drag.onEnded = [weak](const kit::DragValue&) {
        if (auto m = weak.lock(); m && m->view) {
            m->view->mouseUp();
        }
    };
    return kit::GeometryReader([weak, picture](kit::Size size) {
               // Only a changed size asks for a new picture. Otherwise each picture's invalidation
               // would lead to another layout, another request and so on without end.
               if (auto m = weak.lock();
                   m && (m->size.width != size.width || m->size.height != size.height)) {
                   m->size = size;
                   if (m->view) {
                       m->view->needsDisplay = true;
                   }
                   // Put off to the main queue because this closure runs during layout, where a
                   // picture handed back at once would invalidate the host midway.
                   kit::MainQueue::shared().post([weak] {
                       if (auto later = weak.lock()) {
                           later->followActivity();
                       }
                   });
               }
               return picture.frame(size.width, size.height);
           })
        .contentShape(kit::Shape::rectangle())
        .gesture(drag)
        // A press on the view focuses it (the innermost view that takes keys), so keys come here after a
        // click.
        .onKeyPress([weak](const kit::KeyEvent& event) {
            // False reports the key as not handled; that covers a missing key code and keys the
            // view does not take.
            auto m = weak.lock();
            if (!m || !m->view || !event.keyCode || !m->view->keyDown(*event.keyCode)) {
                return false;
            }
            m->followActivity();
            return true;
        })
        // The wheel and the pinch zoom the model rather than scroll the sheet around it. The view's deltas
        // grow as the wheel turns away from the user: a notch is one line, a trackpad moves in pixels.
        .onScrollWheel([weak](double, double dy, bool precise) {
            auto m = weak.lock();
            if (!m || !m->view) {
                return false;
            }
            // Both kinds change sign, but only notches are turned into lines: a dy of two lines'
            // worth of points becomes -2, while a precise dy of 12 becomes -12.
            m->view->scrollWheel(precise ? -dy : -dy / kit::ViewHost::pointsPerWheelLine, precise);
            m->followActivity();
            return true;
        })
        .onMagnify([weak](double amount) {
            if (auto m = weak.lock(); m && m->view) {
                m->view->magnify(amount);
                m->followActivity();
            }
        })
        .accessibilityElement()
        .accessibilityLabel(L10n::text("藏品三维预览"))
        .accessibilityHint(L10n::text("拖动旋转，捏合或滚轮缩放。方向键旋转，R 复位。"))
        .accessibilityIdentifier("collectionInteractiveModel");
}

} // namespace

kit::View CollectionInteractiveModel::body() const
{
    // Copied into locals so that the component's closure owns them and does not depend on this
    // short-lived struct.
    const auto asset = this->asset;
    const int resetToken = this->resetToken;
    const int zoom = this->zoom;
    const bool animate = this->animate;
    const CollectionModelServices services = this->services;
    return kit::Component(
        "CollectionInteractiveModel", [asset, resetToken, zoom, animate, services](kit::ViewContext& ctx) {
            auto slot = ctx.state<std::shared_ptr<InteractiveModel>>("model", nullptr);
            auto model = slot.get();
            // Assets are compared by pointer, so another asset object starts afresh with a new
            // view, pose and presenter state.
            if (!model || model->asset != asset) {
                model = std::make_shared<InteractiveModel>();
                model->host = &ctx.host();
                model->asset = asset;
                model->view = std::make_unique<CollectionModelSCNView>(asset);
                slot.set(model);
            }
            // Taken before the services are replaced, since the assignment would drop the
            // presenter made on an earlier build. A presenter from the window still takes
            // precedence.
            const auto frames = model->services.frames;
            model->services = services;
            if (!model->services.frames) {
                // One presenter for the life of the view, unless the window gives one.
                model->services.frames =
                    frames ? frames : CollectionModelFrames::make([](std::function<void()> job) {
                        kit::MainQueue::shared().post(std::move(job));
                    });
            }
            if (!model->motion && !asset->motionFrames.empty()) {
                model->motion =
                    std::make_shared<const std::vector<std::vector<std::uint8_t>>>(asset->motionFrames);
            }
            // Visibility and the new settings go to the view before followActivity, which reads
            // isPlaying to decide on the loop.
            model->view->setWindowVisible(model->windowVisible());
            model->watchWindow();
            model->view->update(resetToken, zoom, animate);
            model->followActivity();
            std::weak_ptr<InteractiveModel> weak = model;
            return kit::ZStack({kit::Shape::rectangle().fill(CollectionPreviewStudio::background),
                                interactiveBody(model)})
                .onDisappear([weak] {
                    if (auto m = weak.lock(); m && m->view) {
                        // Release comes last: followActivity may still request a picture, which
                        // must not reach a presenter already let go.
                        m->view->dismantle();
                        m->followActivity();
                        m->release();
                    }
                });
        });
}

} // namespace velmora
