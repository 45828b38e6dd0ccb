#include "kit/desktop/qt/QtMainMenu.hpp"

#include "kit/desktop/qt/QtMenuText.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <map>
#include <vector>

namespace kit {

namespace {

// The key stays with the window's views (a text field keeps Ctrl+C): the shortcut is only shown.
QString titleWithShortcut(const MainMenu::Item& item)
{
    QString title = qt::menuText(item.title);
    if (!item.shortcut.empty()) {
        title += QStringLiteral("\t") + qt::menuText(item.shortcut);
    }
    return title;
}

class QtMainMenu final : public QObject, public QtMainMenuHandle {
  public:
    QtMainMenu(MainMenu& menu, int windowNumber) : menu_(menu), host_(qt::widgetShowingNumber(windowNumber))
    {
        bar_ = new QMenuBar(host_);
        barObject_ = bar_.data();
        bar_->setNativeMenuBar(true);
        // The bar paints its own ground, in the window's ink, on the strip the window keeps for it.
        bar_->setAutoFillBackground(true);
        bar_->setStyleSheet(QStringLiteral("QMenuBar { background: #0b141c; color: #e6e1d6; }"
                                           "QMenuBar::item:selected { background: #24495a; }"));
        if (host_ && !bar_->isNativeMenuBar()) {
            // No global menu on this desktop: the bar takes a strip along the top of the window, and the
            // window's content moves below it rather than lying beneath the bar.
            host_->installEventFilter(this);
            bar_->installEventFilter(this);
            bar_->show();
            inWindow_ = true;
        }
        rebuild();
        subscriptions_.push_back(menu_.changed.subscribe([this] { retitle(); }));
        subscriptions_.push_back(menu_.itemAdded.subscribe([this](const MainMenu::Menu*) { rebuild(); }));
    }
    ~QtMainMenu() override
    {
        // A widget being destroyed still sends enter and leave events; unwatch both before the bar goes,
        // so the filter never sees a half-destroyed bar.
        if (bar_) {
            bar_->removeEventFilter(this);
        }
        if (host_) {
            host_->removeEventFilter(this);
        }
        delete bar_.data();
        if (host_ && inWindow_) {
            qt::setContentTopInset(*host_, 0); // the content takes the whole window again
        }
    }

    bool isGlobal() const override { return bar_ && bar_->isNativeMenuBar(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == host_ && event->type() == QEvent::Resize) {
            placeInWindow();
        }
        // Compared as plain objects: the bar may be partway through its destruction when the window that
        // owns it goes first, and reading it as a menu bar then is not allowed.
        if (watched == barObject_ && event->type() == QEvent::Enter && host_) {
            // Qt sends the window no Leave when the pointer moves onto its child: the content's hover ends
            // here.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(host_, &leave);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void placeInWindow()
    {
        if (bar_ && host_ && inWindow_) {
            const int height = bar_->sizeHint().height();
            bar_->setGeometry(0, 0, host_->width(), height);
            qt::setContentTopInset(*host_, height);
        }
    }

    void rebuild()
    {
        if (!bar_) {
            return;
        }
        bar_->clear();
        actions_.clear();
        menus_.clear();
        for (const auto& item : menu_.root().items) {
            if (item->submenu) {
                QMenu* submenu = bar_->addMenu(qt::menuText(item->title));
                fill(submenu, *item->submenu);
                actions_[item.get()] = submenu->menuAction();
            }
        }
        placeInWindow();
    }

    void fill(QMenu* qmenu, const MainMenu::Menu& menu)
    {
        menus_[&menu] = qmenu;
        const MainMenu::Menu* tracked = &menu;
        QObject::connect(qmenu, &QMenu::aboutToShow, this,
                         [this, tracked] { menu_.beginTracking(*tracked); });
        QObject::connect(qmenu, &QMenu::aboutToHide, this, [this, tracked] { menu_.endTracking(*tracked); });
        for (const auto& item : menu.items) {
            if (item->submenu) {
                QMenu* submenu = qmenu->addMenu(qt::menuText(item->title));
                fill(submenu, *item->submenu);
                actions_[item.get()] = submenu->menuAction();
                continue;
            }
            if (item->action == "separator:") {
                qmenu->addSeparator();
                continue;
            }
            QAction* action = qmenu->addAction(titleWithShortcut(*item));
            action->setEnabled(item->enabled);
            std::weak_ptr<MainMenu::Item> weak = item;
            QObject::connect(action, &QAction::triggered, this, [weak] {
                if (auto held = weak.lock(); held && held->perform) {
                    held->perform();
                }
            });
            actions_[item.get()] = action;
        }
    }

    void retitle()
    {
        std::vector<const MainMenu::Menu*> pending{&menu_.root()};
        while (!pending.empty()) {
            const MainMenu::Menu* menu = pending.back();
            pending.pop_back();
            for (const auto& item : menu->items) {
                if (auto found = actions_.find(item.get()); found != actions_.end()) {
                    found->second->setText(item->submenu ? qt::menuText(item->title)
                                                         : titleWithShortcut(*item));
                    found->second->setEnabled(item->enabled);
                }
                if (item->submenu) {
                    pending.push_back(item->submenu.get());
                }
            }
        }
    }

    MainMenu& menu_;
    QPointer<QWidget> host_;
    QPointer<QMenuBar> bar_;
    QObject* barObject_ = nullptr; // the bar as the event filter compares it
    std::map<const MainMenu::Item*, QPointer<QAction>> actions_;
    std::map<const MainMenu::Menu*, QPointer<QMenu>> menus_;
    std::vector<Subscription> subscriptions_;
    bool inWindow_ = false; // the bar is in the window (no global menu), holding the strip on top
};

} // namespace

std::unique_ptr<QtMainMenuHandle> showQtMainMenu(MainMenu& menu, int windowNumber)
{
    return std::make_unique<QtMainMenu>(menu, windowNumber);
}

} // namespace kit
