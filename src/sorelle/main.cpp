#include "kit/desktop/Application.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtPortalSettings.hpp"
#include "velmora/shell/MainWindowScene.hpp"

// The program the user starts: the Qt desktop backend and the main window.
int main(int argc, char** argv)
{
    kit::Application application(kit::makeQtDesktopBackend(argc, argv));
    application.setDesktopSettings(kit::makeQtPortalSettings());
    velmora::MainWindowScene::open(application);
    return application.run();
}
