/*
 * Builds small trees of desktop entry files in a temporary folder and checks which ones are read
 * as applications, which folders are searched, and how an application is found again by
 * identifier. Each test makes its own tree and queries an object whose environment points into it,
 * so the user's real data folders play no part in these lookups. Some entries are written after
 * that object exists and must still be found, so an index filled at construction would fail here.
 */
#include "kit/desktop/services/DesktopApplications.hpp"
#include "kit/desktop/services/DesktopEntries.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

void write(const std::filesystem::path& path, const std::string& text)
{
    // An output stream does not create missing folders, so nested paths such as kde/ need their
    // parents made first.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test reads it. Binary mode keeps the bytes exactly as given.
    std::ofstream(path, std::ios::binary) << text;
}

struct ApplicationFolders {
    testing_support::TemporaryFolder folder;
    // Members are initialised in declaration order: folder must come before home and system, and
    // system before apps. No folder is created at home until a test writes there.
    std::filesystem::path home = folder / "home-data";
    std::filesystem::path system = folder / "system";
    std::filesystem::path apps = system / "applications";

    ApplicationFolders()
    {
        // Covers a comment line before the group, the \s escape that must become a space, and a
        // localised name that must not replace the plain one.
        write(apps / "org.example.Editor.desktop",
              "# an editor\n[Desktop "
              "Entry]\nType=Application\nName=Text\\sEditor\nName[de]=Editor\nExec=editor\n");
        write(apps / "org.example.Nameless.desktop", "[Desktop Entry]\nType=Application\nExec=nameless\n");
        write(apps / "org.example.Link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://x\n");
        // The explicit length carries the bytes past the embedded nulls; without it the string
        // would end after 8. The 18 is 8 + 2 + 7 characters plus the literal's own terminator.
        write(apps / "broken.desktop", std::string("\x89PNG\r\n\x1a\n\0\0garbage", 18));
        write(apps / "notes.txt", "[Desktop Entry]\nType=Application\nName=Notes\n");
        write(apps / ".desktop", "[Desktop Entry]\nType=Application\nName=No id\n");
        // The name in the foreign group comes first, so a reader that ignores group headers would
        // report Wrong instead of Viewer.
        write(apps / "kde" / "org.example.Viewer.desktop",
              "[Other Group]\nName=Wrong\n[Desktop Entry]\nName=Viewer\nType=Application\n");
    }
    kit::DesktopApplications applications() const
    {
        // The relative entry in XDG_DATA_DIRS must be dropped, which leaves just the system folder
        // after the user's own.
        return kit::DesktopApplications(kit::Environment(
            kit::Environment::Variables{{"HOME", (folder / "home").string()},
                                        {"XDG_DATA_HOME", home.string()},
                                        {"XDG_DATA_DIRS", "relative/ignored:" + system.string()}}));
    }
};

TEST(DesktopApplications, ReadsApplicationEntriesAndSkipsEverythingElse)
{
    ApplicationFolders fixture;
    const auto applications = fixture.applications();
    struct Row {
        const char* file;
        std::optional<kit::DesktopApplication> expected;
    };
    const auto at = [&](const char* file) { return fixture.apps / file; };
    const Row rows[] = {
        {"org.example.Editor.desktop", kit::DesktopApplication{"org.example.Editor.desktop", "Text Editor",
                                                               at("org.example.Editor.desktop")}},
        {"org.example.Nameless.desktop",
         kit::DesktopApplication{"org.example.Nameless.desktop", "org.example.Nameless",
                                 at("org.example.Nameless.desktop")}},
        {"kde/org.example.Viewer.desktop", kit::DesktopApplication{"kde-org.example.Viewer.desktop", "Viewer",
                                                                   at("kde/org.example.Viewer.desktop")}},
        {"org.example.Link.desktop", std::nullopt},
        {"broken.desktop", std::nullopt},
        {"notes.txt", std::nullopt},
        {".desktop", std::nullopt},
        {"missing.desktop", std::nullopt},
        {"kde", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // Comparing optionals checks both cases at once: a refused file must give no value, an
        // accepted one must match in every compared field.
        EXPECT_EQ(applications.application(at(row.file)), row.expected);
    }
}

TEST(DesktopApplications, FoldersFollowTheXdgDataFoldersAndTheChooserStartsWithTheUsersOwn)
{
    ApplicationFolders fixture;
    const auto applications = fixture.applications();
    const std::vector<std::filesystem::path> expected{fixture.home / "applications", fixture.apps};
    EXPECT_EQ(applications.applicationFolders(), expected);
    // The user's applications folder does not exist yet, so the chooser falls back to the standard
    // system path, not to the fixture's system folder.
    EXPECT_EQ(applications.chooserFolder(), std::filesystem::path("/usr/share/applications"));
    write(fixture.home / "applications" / "mine.desktop", "[Desktop Entry]\nType=Application\nName=Mine\n");
    // The same object now gives a different answer, so the folder's existence has to be checked on
    // each call.
    EXPECT_EQ(applications.chooserFolder(), fixture.home / "applications");
    EXPECT_EQ(applications.application(fixture.home / "applications" / "mine.desktop")->identifier,
              "mine.desktop");

    // An entry outside every application folder is known by its file name.
    write(fixture.folder / "elsewhere" / "org.example.Loose.desktop", "[Desktop Entry]\nType=Application\n");
    EXPECT_EQ(
        applications.application(fixture.folder / "elsewhere" / "org.example.Loose.desktop")->identifier,
        "org.example.Loose.desktop");

    // With HOME alone set, the folders come from the XDG defaults, the user's before the system's.
    const kit::DesktopApplications defaults(
        kit::Environment(kit::Environment::Variables{{"HOME", "/home/someone"}}));
    const std::vector<std::filesystem::path> standard{"/home/someone/.local/share/applications",
                                                      "/usr/local/share/applications",
                                                      "/usr/share/applications"};
    EXPECT_EQ(defaults.applicationFolders(), standard);
}

// One identity: the desktop file ID, sub-folders joined with "-", found again from either spelling.
TEST(DesktopApplications, AnApplicationIsFoundByItsDesktopFileIDInEitherSpelling)
{
    ApplicationFolders fixture;
    const auto applications = fixture.applications();
    write(fixture.apps / "debian-xterm.desktop", "[Desktop Entry]\nType=Application\nName=XTerm\n");
    // The folder name itself contains a hyphen, so a-b-c-d.desktop cannot be resolved by turning
    // every hyphen into a separator; that would look for a/b/c/d.desktop.
    write(fixture.apps / "a" / "b-c" / "d.desktop", "[Desktop Entry]\nType=Application\nName=Deep\n");
    const struct {
        const char* identifier;
        const char* name; // empty: none
    } rows[] = {
        {"debian-xterm", "XTerm"},
        {"debian-xterm.desktop", "XTerm"},
        {"kde-org.example.Viewer", "Viewer"},
        {"kde-org.example.Viewer.desktop", "Viewer"},
        {"a-b-c-d.desktop", "Deep"},
        {"org.example.Link", ""},
        {"kde/org.example.Viewer.desktop", ""},
        {"../system/applications/debian-xterm", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.identifier);
        const auto found = applications.byIdentifier(row.identifier);
        EXPECT_EQ(found ? found->applicationName : "", row.name);
        if (found) {
            // The result carries the canonical ID, not the spelling that was asked for.
            EXPECT_EQ(found->identifier, kit::DesktopEntries::canonicalFileID(row.identifier));
        }
    }
}

} // namespace
