#pragma once

#include "kit/foundation/Signal.hpp"
#include "kit/ui/ViewInfo.hpp"

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

class QWidget;

namespace kit {

class ViewHost;

namespace qt {

class QtAccessibleAnnouncer;
class QtAccessibleView;

// The view tree of one window as assistive tools see it: the views the kit
// lists that show, each under the listed view it sits in, and the accessible
// interface made for each view a tool asked about. The window's accessible
// interface owns it. An interface lives while its view does: once a rebuild
// or a layout has removed the view, its interface is announced as destroyed
// and released from Qt's cache, so no tool keeps an id that answers for
// nothing.
class QtAccessibleTree final : public QObject {
  public:
    QtAccessibleTree(QWidget* widget, ViewHost* host);
    ~QtAccessibleTree() override;
    QtAccessibleTree(const QtAccessibleTree&) = delete;
    QtAccessibleTree& operator=(const QtAccessibleTree&) = delete;

    QWidget* widget() const;
    ViewHost& host() const { return *host_; }
    // The tree of the widget, when a tool has asked about it.
    static QtAccessibleTree* of(const QWidget* widget);
    // The window's views are going (the widget itself goes a little later):
    // the tree stops reading the host and releases every view's interface.
    void withdrawHost();

    // The window's key in the tree: the parent of the views at its top.
    static constexpr std::uint64_t windowKey = 0;
    // What the window shows now of the view `key`; null once it is gone.
    const ViewInfo* find(std::uint64_t key);
    // The listed views inside `key`, in order (front-most last).
    const std::vector<std::uint64_t>& childrenOf(std::uint64_t key);
    // The innermost listed view around `key` that still shows, or the window.
    std::uint64_t parentOf(std::uint64_t key);
    int indexOf(std::uint64_t parent, std::uint64_t child);
    // The front-most child of `parent` under the screen point.
    std::uint64_t childAt(std::uint64_t parent, QPoint screen);
    // The interface of a view that shows (or is being released), made once.
    QAccessibleInterface* interfaceFor(std::uint64_t key);
    QAccessibleInterface* windowInterface() const;
    // The questions a parent answers of its children, the window's and a view's alike.
    int childCount(std::uint64_t parent) { return int(childrenOf(parent).size()); }
    QAccessibleInterface* child(std::uint64_t parent, int index);
    int indexOfChild(std::uint64_t parent, const QAccessibleInterface* child);
    QAccessibleInterface* childAt(std::uint64_t parent, int x, int y);
    QRect toScreen(const Rect& frame) const;

    // Releases the interfaces of views that have gone, announcing each, and
    // announces the views that came and the numbers and states that changed. Runs after the window paints and
    // shortly after a question finds the tree changed; never while a tool's question is being answered, as
    // that question may be about a view that has gone.
    void releaseGone();
    // How many times the tree has read the window's views.
    long listings() const { return listings_; }
    // The window's notification, its last child: what the window's views ask tools to say.
    QAccessibleInterface* announcer();
    /// The window's notification has been made (by its first announcement): until then the window lists none.
    bool hasAnnouncer() const { return announcerId_ != 0; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The host's counts of builds and layouts when the listing was taken, and of paints when the host
    // wanted frames then (-1 when it did not).
    using Stamp = std::array<long, 3>;
    Stamp currentStamp() const;
    void refresh();
    void rebuildListing(std::vector<ViewInfo> listed);
    void announce(std::uint64_t key, QAccessible::Event event);
    void announceChangedNumbers();
    void announceChangedStates();
    void noteWhatToolsMet();
    // The keys of the views listed now, sorted.
    std::vector<std::uint64_t> listedKeys() const;
    void queueRelease();
    void followAnnouncements();

    QPointer<QWidget> widget_;
    ViewHost* host_;
    Stamp stamp_{-1, -1, -1};
    std::vector<ViewInfo> views_;
    std::unordered_map<std::uint64_t, std::size_t> index_;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> children_;
    std::map<std::uint64_t, QAccessible::Id> ids_;
    long listings_ = 0;
    bool releaseQueued_ = false;
    Stamp releasedAt_{-1, -1, -1};
    bool announcedOnce_ = false;
    std::vector<std::uint64_t> announcedKeys_;
    // The number each control showed when last announced, by key.
    std::unordered_map<std::uint64_t, double> announcedNumbers_;
    // Whether each control was checked, chosen and enabled when last announced (bits), by key.
    std::unordered_map<std::uint64_t, unsigned> announcedStates_;
    QAccessible::Id announcerId_ = 0;
    Subscription announcements_;
};

} // namespace qt
} // namespace kit
