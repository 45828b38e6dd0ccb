#pragma once

#include "kit/gpu/ShaderLibrary.hpp"
#include "kit/gpu/gl/GlStates.hpp"

#include <filesystem>
#include <map>
#include <memory>

namespace kit {

// Every entry point compiled and linked as its own separable program; render pipelines pair two of them.
class GlShaderLibrary final : public ShaderLibrary {
  public:
    // Throws `ShaderCompileError` with the compiler's (or linker's) log of the first entry point that fails.
    // With `linkWhereUsed` each program is linked here, to check it, then kept as the driver's binary only
    // and linked again on the first context that uses it (see `GlProgram`); where the driver gives no
    // binary the program stays linked here.
    static std::shared_ptr<GlShaderLibrary> compile(std::shared_ptr<GlDeletionQueue> deletions,
                                                    const std::string& source, bool linkWhereUsed = false);
    // Throws `GpuError` when the archive is unreadable, damaged or from another driver. `linkWhereUsed` as
    // for `compile`.
    static std::shared_ptr<GlShaderLibrary> load(std::shared_ptr<GlDeletionQueue> deletions,
                                                 const std::filesystem::path& archive,
                                                 bool linkWhereUsed = false);
    void write(const std::filesystem::path& archive) const;

    std::optional<Function> function(const std::string& name) const override;
    std::vector<Function> functions() const override;
    std::shared_ptr<GlProgram> program(const std::string& name) const;

  private:
    struct Entry {
        Function function;
        std::shared_ptr<GlProgram> program;
    };
    std::vector<Entry> entries_;
};

} // namespace kit
