#include "kit/desktop/services/SoundTheme.hpp"

#include "kit/foundation/Log.hpp"

#include <dlfcn.h>
#include <mutex>
#include <string>

namespace kit {
namespace {

const Log& log()
{
    static const Log instance("kit.desktop", "sound");
    return instance;
}

// The freedesktop event sound that stands for each platform sound name.
std::string_view eventFor(std::string_view name)
{
    if (name == "Glass") {
        return "complete";
    }
    return {};
}

// libcanberra is loaded at run time: a machine without it (a build machine) still runs, silently.
class CanberraSoundTheme final : public SoundTheme {
  public:
    using Create = int (*)(void**);
    using Destroy = int (*)(void*);
    using Play = int (*)(void*, std::uint32_t, ...);

    void play(std::string_view name) override
    {
        const std::string_view event = eventFor(name);
        if (event.empty()) {
            return;
        }
        std::lock_guard lock(mutex_);
        if (!load()) {
            return;
        }
        const std::string id(event);
        // "event.id" names the sound; the list of properties ends with a null pointer.
        play_(context_, 0, "event.id", id.c_str(), static_cast<const char*>(nullptr));
    }

    ~CanberraSoundTheme() override
    {
        if (context_ != nullptr) {
            destroy_(context_);
        }
        // The library stays loaded for the life of the process: it loads its own output plug-ins and
        // keeps per-process state that unloading would leave dangling.
    }

  private:
    bool load()
    {
        if (tried_) {
            return context_ != nullptr;
        }
        tried_ = true;
        library_ = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) {
            log().notice("libcanberra not found: system sounds stay silent");
            return false;
        }
        auto create = reinterpret_cast<Create>(::dlsym(library_, "ca_context_create"));
        destroy_ = reinterpret_cast<Destroy>(::dlsym(library_, "ca_context_destroy"));
        play_ = reinterpret_cast<Play>(::dlsym(library_, "ca_context_play"));
        if (create == nullptr || destroy_ == nullptr || play_ == nullptr || create(&context_) != 0) {
            context_ = nullptr;
            log().notice("libcanberra unusable: system sounds stay silent");
            return false;
        }
        return true;
    }

    std::mutex mutex_;
    bool tried_ = false;
    void* library_ = nullptr;
    void* context_ = nullptr;
    Destroy destroy_ = nullptr;
    Play play_ = nullptr;
};

} // namespace

std::shared_ptr<SoundTheme> SoundTheme::desktop()
{
    return std::make_shared<CanberraSoundTheme>();
}

} // namespace kit
