/*
 * Tests how the shader library is chosen: a precompiled archive from the bundle if its companion
 * file holds the digest of the current shader source, and otherwise a fresh compile of that
 * source. The fixture gives each test an empty bundle folder and a log capture; a test puts an
 * archive and a companion there and checks the origin and the log lines. A missing archive is
 * silent, a stale one logs a notice and one that does not load logs an error, and in these three
 * cases a usable library must still come out.
 */
#include "HeadlessGpu.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/Resources.hpp"
#include "kit/gpu/BindingTable.hpp"
#include "velmora/world/planet/DazirShaderLibrary.hpp"
#include "velmora/world/planet/DazirShaders.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace velmora;
namespace fs = std::filesystem;
using Kind = DazirShaderLibrary::Lookup::Kind;

class ShaderBundle : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Process id and test name together keep parallel runs and neighbouring tests out of each
        // other's folder.
        bundle =
            fs::temp_directory_path() / ("shader-bundle-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an aborted run could otherwise bring in an
        // old archive.
        fs::remove_all(bundle);
        fs::create_directories(bundle);
        capture = std::make_unique<kit::LogCapture>();
    }
    void TearDown() override
    {
        capture.reset();
        fs::remove_all(bundle);
    }
    std::vector<kit::Log::Line> logged() const { return capture->lines(); }
    kit::Resources resources() const { return kit::Resources({bundle}); }
    std::string archiveName() const
    {
        return std::string(DazirShaderLibrary::precompiledName) + "." +
               DazirShaderLibrary::precompiledExtension;
    }
    void file(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the next call reads them. Truncation lets a test replace a file it wrote
        // before.
        std::ofstream(bundle / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The companion sits beside the archive and holds the digest of the shader source, not of the
    // archive's own bytes.
    void companion(const std::string& bytes) { file(archiveName() + ".sha256", bytes); }

    fs::path bundle;
    std::unique_ptr<kit::LogCapture> capture;
};

const std::string staleMessage =
    "Bundled shader library was built from other shader source; compiling the shader source";

TEST(DazirShaderLibrarySource, PiecesJoinInOrderAndTheDigestCoversEveryByte)
{
    // The published SHA-256 test vector for "abc" checks the digest code against the standard and
    // not just against itself.
    EXPECT_EQ(DazirShaderLibrary::sha256("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const auto pieces = DazirShaderLibrary::sources();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], DazirShaders::source());
    // rfind with position 0 can match at the very start alone, so a result of 0 means "starts
    // with".
    EXPECT_EQ(pieces[0].rfind(kit::BindingTable::glslDefinitions(), 0), 0u);
    EXPECT_EQ(pieces[1].rfind("// ---- Weather programs", 0), 0u);
    EXPECT_EQ(pieces[2].rfind("// ---- Deep sky and resonance halo", 0), 0u);
    const std::string source = DazirShaderLibrary::assembledSource();
    EXPECT_EQ(source, pieces[0] + pieces[1] + pieces[2]);
    std::string changed = source;
    // Flips one bit in the middle of the text; a digest that left out part of the source could
    // miss it.
    changed[changed.size() / 2] ^= 1;
    EXPECT_NE(DazirShaderLibrary::sha256(changed), DazirShaderLibrary::sha256(source));
    EXPECT_EQ(DazirShaderLibrary::parseOrigin("precompiled"), DazirShaderLibrary::Origin::precompiled);
    EXPECT_EQ(DazirShaderLibrary::toString(DazirShaderLibrary::Origin::source), "source");
    EXPECT_EQ(DazirShaderLibrary::parseOrigin("compiled"), std::nullopt);
}

TEST_F(ShaderBundle, CompanionMustHoldExactlyTheDigest)
{
    const std::string digest = DazirShaderLibrary::sha256("source text");
    EXPECT_EQ(DazirShaderLibrary::precompiledURL(resources(), digest).kind, Kind::absent);
    file(archiveName(), "binary");
    // The archive holds just the word "binary" and still matches further down, so the lookup
    // judges by the companion and does not open the archive.
    EXPECT_EQ(DazirShaderLibrary::precompiledURL(resources(), digest).kind, Kind::stale); // no companion
    struct Case {
        std::string text;
        Kind expected;
    };
    // Uppercase hex names the same number, but the comparison is by characters, so it counts as
    // stale.
    std::string upper = digest;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const Case cases[] = {
        {digest, Kind::matching},
        {digest + "\n", Kind::matching},
        {"  " + digest + " \r\n", Kind::matching},
        {"\xC2\xA0" + digest + "\xE2\x80\xA8", Kind::matching}, // Unicode spaces and line separators
        {upper, Kind::stale},
        {"", Kind::stale},
        {digest.substr(1), Kind::stale},
        {digest + "\xFF", Kind::stale}, // not UTF-8
        {DazirShaderLibrary::sha256("other"), Kind::stale},
    };
    for (const Case& c : cases) {
        companion(c.text);
        const auto lookup = DazirShaderLibrary::precompiledURL(resources(), digest);
        EXPECT_EQ(lookup.kind, c.expected) << '"' << c.text << '"';
        if (c.expected == Kind::matching) {
            EXPECT_EQ(lookup.location, bundle / archiveName());
        }
    }
}

TEST_F(ShaderBundle, WithoutAPrecompiledLibraryTheSourceIsCompiledSilently)
{
    // The bundle is empty, which is the normal state of a build without an archive, so nothing may
    // be logged.
    auto made = DazirShaderLibrary::make(*headlessDevice(), resources());
    EXPECT_EQ(made.origin, DazirShaderLibrary::Origin::source);
    EXPECT_TRUE(made.library->function("cosmosBakeVeils"));
    EXPECT_TRUE(made.library->function("cosmosBakeSprites"));
    EXPECT_TRUE(logged().empty());
}

TEST_F(ShaderBundle, AMatchingArchiveIsUsedAndAStaleOrDamagedOneIsNot)
{
    auto device = headlessDevice();
    auto compiled = DazirShaderLibrary::make(*device, resources()).library;
    // The archive is made from the library just compiled, so the digest of the assembled source is
    // the right one for its companion.
    device->writeLibraryArchive(*compiled, bundle / archiveName());
    const std::string digest = DazirShaderLibrary::sha256(DazirShaderLibrary::assembledSource());

    companion(digest + "\n");
    auto made = DazirShaderLibrary::make(*device, resources());
    EXPECT_EQ(made.origin, DazirShaderLibrary::Origin::precompiled);
    EXPECT_TRUE(made.library->function("cosmosBakeSprites"));
    EXPECT_TRUE(logged().empty());

    std::string upper = digest;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    // The archive itself is still good here; the companion alone makes it stale.
    companion(upper);
    made = DazirShaderLibrary::make(*device, resources());
    EXPECT_EQ(made.origin, DazirShaderLibrary::Origin::source);
    // Stops the test before the first line is read from an empty list.
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0].level, kit::LogLevel::notice);
    EXPECT_EQ(logged()[0].category, "shaders");
    EXPECT_EQ(logged()[0].message, staleMessage);

    // The old capture is destroyed first. Assigning the new one directly would construct it while
    // the old one was still active.
    capture.reset();
    capture = std::make_unique<kit::LogCapture>();
    // The digest is right this time, so the lookup passes and the failure comes from loading the
    // bytes. That is reported as an error, not as a notice.
    companion(digest);
    file(archiveName(), "damaged bytes");
    made = DazirShaderLibrary::make(*device, resources());
    EXPECT_EQ(made.origin, DazirShaderLibrary::Origin::source);
    EXPECT_TRUE(made.library->function("cosmosBakeVeils"));
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0].level, kit::LogLevel::error);
    EXPECT_EQ(logged()[0].message, "Bundled shader library did not load; compiling the shader source");
}

} // namespace
