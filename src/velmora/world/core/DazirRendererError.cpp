#include "velmora/world/core/DazirRendererError.hpp"

#include "velmora/l10n/L10n.hpp"

namespace velmora {

namespace {

const char* logLabel(DazirRendererError::Kind kind)
{
    return kind == DazirRendererError::Kind::noGpuDevice ? "No OpenGL device for the ocean view"
                                                         : "Ocean view GPU resources unavailable";
}

} // namespace

DazirRendererError::DazirRendererError(Kind kind) : std::runtime_error(logLabel(kind)), kind_(kind)
{
}

std::string DazirRendererError::description() const
{
    // The device the ocean draws with is an OpenGL device on this computer; the text says so.
    return kind_ == Kind::noGpuDevice ? L10n::text("当前电脑无法建立 OpenGL 渲染设备。")
                                      : L10n::text("无法分配海洋画面的图形资源。");
}

} // namespace velmora
