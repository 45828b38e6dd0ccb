#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Scene;
class SceneNode;
} // namespace kit

namespace velmora {

class CollectionPreviewAsset;

// The turnable 3D view of the preview detail: the studio scene of one asset, turned by mouse, trackpad and
// keyboard, playing the baked motion while it is wanted and the window is visible. It holds the pose and
// decides when pictures are needed; whoever shows it draws the scene when `needsDisplay` is raised.
// Main thread only.
class CollectionModelSCNView {
  public:
    struct Point {
        double x = 0;
        double y = 0; // grows upwards
    };

    static constexpr float minimumPitch = -1.35f;
    static constexpr float maximumPitch = 1.35f;
    static constexpr float minimumDistance = 1.8f;
    static constexpr float maximumDistance = 7.0f;

    explicit CollectionModelSCNView(std::shared_ptr<CollectionPreviewAsset> asset);
    ~CollectionModelSCNView();

    float yaw = -0.45f;
    float pitch = 0.18f;
    float distance = 3.5f;
    bool wantsMotion = false;
    std::optional<Point> dragPoint;
    bool isFirstResponder = false;

    void mouseDown(Point at);
    void mouseDragged(Point at);
    void mouseUp();
    // A wheel or trackpad scroll of vertical delta `dy`; precise deltas are trackpad pixels.
    void scrollWheel(double dy, bool precise);
    void magnify(double magnification);
    // True when the key (a Mac virtual key code) moved the model; other keys go on to the window.
    bool keyDown(std::uint16_t keyCode);

    // The interactive bridge's update: installs motion once frames exist, follows `animate`, the reset token
    // and the zoom steps.
    void update(int resetToken, int zoom, bool animate);
    // Ends everything: no motion, no actions, no scene.
    void dismantle();

    // Applies yaw, pitch and distance to the scene and asks for a picture.
    void updatePose();
    // Whether the window shows the view (shown, not minimised, exposed); pictures flow only while it does.
    void setWindowVisible(bool visible);
    void updateRenderActivity();

    // Rendering state read by the presenter.
    bool isPlaying() const { return playing_; }
    bool needsDisplay = false;
    const std::shared_ptr<kit::Scene>& scene() const { return scene_; }
    std::shared_ptr<kit::SceneNode> pointOfView() const;
    bool motionInstalled() const { return motionInstalled_; }

  private:
    void clampDistance();
    std::shared_ptr<CollectionPreviewAsset> asset_;
    std::shared_ptr<kit::Scene> scene_;
    int reset_ = 0;
    int zoom_ = 0;
    bool motionInstalled_ = false;
    bool windowVisible_ = false;
    bool playing_ = false;
};

} // namespace velmora
