// The kit's headers come before Qt's, whose `emit` keyword would clash with Signal::emit.
#include "kit/ui/ViewHost.hpp"
#include "kit/ui/AccessibleReading.hpp"

#include "kit/desktop/qt/QtAccessibleAnnouncer.hpp"
#include "kit/desktop/qt/QtAccessibleTree.hpp"
#include "kit/desktop/qt/QtAccessibleView.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"

#include <QEvent>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace kit::qt {

namespace {

// What assistive tools are told of: the listed views that show, less the
// texts and images inside a control, which are its label and look (the
// control is named by them), and images without a name; nested controls stay.
// A view left out hands its children to the nearest view kept around it.
std::vector<ViewInfo> exported(std::vector<ViewInfo> listed)
{
    std::unordered_map<std::uint64_t, std::uint64_t> keptParent; // dropped key -> its nearest kept ancestor
    std::unordered_map<std::uint64_t, std::size_t> kept;
    std::vector<ViewInfo> out;
    out.reserve(listed.size());
    const auto keptAncestor = [&](std::uint64_t parent) {
        auto it = keptParent.find(parent);
        return it == keptParent.end() ? parent : it->second;
    };
    for (auto& v : listed) {
        v.parent = keptAncestor(v.parent);
        if (v.parent != QtAccessibleTree::windowKey && !kept.count(v.parent))
            v.parent = QtAccessibleTree::windowKey; // listed around something the tree never kept
        const ViewInfo* around = v.parent ? &out[kept.at(v.parent)] : nullptr;
        const bool partOfControl =
            (v.role == Role::text || v.role == Role::image) && around && isControlRole(around->role);
        if (kept.count(v.key) || v.key == QtAccessibleTree::windowKey)
            continue; // a view listed twice is told of once
        // An image with no name is decoration: a tool would only read out that something is there.
        const bool decoration = v.role == Role::image && v.label.empty();
        if (v.opacity <= 0.001 || partOfControl || decoration) {
            keptParent[v.key] = v.parent;
            continue;
        }
        kept[v.key] = out.size();
        out.push_back(std::move(v));
    }
    return out;
}

// The widget holds its tree in a property, so the tree is found through the widget itself and goes with
// it: another widget made later at the same address finds none.
constexpr const char* treeProperty = "kitAccessibleTree";

} // namespace

QtAccessibleTree::QtAccessibleTree(QWidget* widget, ViewHost* host) : widget_(widget), host_(host)
{
    if (widget) {
        widget->installEventFilter(this);
        widget->setProperty(treeProperty, QVariant::fromValue<void*>(this));
    }
    followAnnouncements();
}

// What the views ask to be said is told at once: an announcement waits for no paint, as the toast that
// asks may come while nothing else on screen changes.
void QtAccessibleTree::followAnnouncements()
{
    if (!host_)
        return;
    announcements_ = host_->announced.subscribe([this](const std::string& text) {
        if (host_ && QAccessible::isActive())
            static_cast<QtAccessibleAnnouncer*>(announcer())->say(QString::fromStdString(text));
    });
}

QAccessibleInterface* QtAccessibleTree::announcer()
{
    if (announcerId_)
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(announcerId_))
            return known;
    auto* made = new QtAccessibleAnnouncer(this);
    announcerId_ = QAccessible::registerAccessibleInterface(made);
    return made;
}

QtAccessibleTree* QtAccessibleTree::of(const QWidget* widget)
{
    const QVariant v = widget ? widget->property(treeProperty) : QVariant();
    return v.isValid() ? static_cast<QtAccessibleTree*>(v.value<void*>()) : nullptr;
}

void QtAccessibleTree::withdrawHost()
{
    announcements_.reset();
    host_ = nullptr;
    rebuildListing({});
    stamp_ = {-2, -2, -2};
    queueRelease();
}

void QtAccessibleTree::queueRelease()
{
    if (releaseQueued_)
        return;
    releaseQueued_ = true;
    QTimer::singleShot(0, this, [this] { releaseGone(); });
}

QtAccessibleTree::~QtAccessibleTree()
{
    // A tree made later for the same widget (Qt made its window's interface again) stays its tree.
    if (widget_ && of(widget_) == this)
        widget_->setProperty(treeProperty, QVariant());
    // Every interface made for a view goes with the window's; Qt's cache must
    // not hand out ids that answer for a tree no longer there.
    announcements_.reset();
    const auto ids = std::exchange(ids_, {});
    for (const auto& [key, id] : ids)
        QAccessible::deleteAccessibleInterface(id);
    if (announcerId_)
        QAccessible::deleteAccessibleInterface(announcerId_);
}

QWidget* QtAccessibleTree::widget() const
{
    return widget_.data();
}

// Between builds and layouts the views change only while the window wants frames (an animation moving
// or fading them): only then does a paint count. The window paints again for every frame of a world
// that moves beneath its views, and reading every view again for each would keep a tool's questions
// waiting behind those frames.
QtAccessibleTree::Stamp QtAccessibleTree::currentStamp() const
{
    const HostStatistics& s = host_->statistics();
    return {s.builds, s.layouts, host_->needsFrame() ? s.paints : -1};
}

void QtAccessibleTree::refresh()
{
    if (!widget_ || !host_)
        return;
    host_->update();
    if (currentStamp() == stamp_)
        return;
    rebuildListing(exported(host_->inspect()));
    ++listings_;
    stamp_ = currentStamp();
    const bool changed =
        std::any_of(ids_.begin(), ids_.end(), [&](const auto& e) { return !index_.count(e.first); });
    if (changed)
        queueRelease();
}

void QtAccessibleTree::rebuildListing(std::vector<ViewInfo> listed)
{
    views_ = std::move(listed);
    index_.clear();
    children_.clear();
    children_[windowKey];
    for (std::size_t i = 0; i < views_.size(); ++i) {
        index_[views_[i].key] = i;
        children_[views_[i].parent].push_back(views_[i].key);
    }
    noteWhatToolsMet();
}

// What a tool can first meet is what later announcements are told against:
// the views and numbers of the first listing, made by a tool's first
// question or the first paint, whichever comes first. Waiting for the first
// paint instead would fold a change made in between (a slider set, a view
// added by a press) into the start, and it would never be told.
void QtAccessibleTree::noteWhatToolsMet()
{
    for (const auto& v : views_)
        if (v.numeric)
            announcedNumbers_.try_emplace(v.key, v.numeric->current);
    if (announcedOnce_)
        return;
    announcedKeys_ = listedKeys();
    announcedOnce_ = true;
}

std::vector<std::uint64_t> QtAccessibleTree::listedKeys() const
{
    std::vector<std::uint64_t> keys;
    keys.reserve(views_.size());
    for (const auto& v : views_)
        keys.push_back(v.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

const ViewInfo* QtAccessibleTree::find(std::uint64_t key)
{
    refresh();
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &views_[it->second];
}

const std::vector<std::uint64_t>& QtAccessibleTree::childrenOf(std::uint64_t key)
{
    static const std::vector<std::uint64_t> none;
    refresh();
    auto it = children_.find(key);
    return it == children_.end() ? none : it->second;
}

std::uint64_t QtAccessibleTree::parentOf(std::uint64_t key)
{
    const ViewInfo* v = find(key);
    return v ? v->parent : windowKey;
}

int QtAccessibleTree::indexOf(std::uint64_t parent, std::uint64_t child)
{
    const auto& children = childrenOf(parent);
    const auto it = std::find(children.begin(), children.end(), child);
    return it == children.end() ? -1 : int(it - children.begin());
}

std::uint64_t QtAccessibleTree::childAt(std::uint64_t parent, QPoint screen)
{
    if (!widget_)
        return windowKey;
    // Frames are in content points, which start below an in-window menu bar.
    const QPointF local = qt::contentPoint(*widget_, widget_->mapFromGlobal(QPointF(screen)));
    const auto& children = childrenOf(parent);
    // Later children draw over earlier ones.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (views_[index_.at(*it)].frame.contains({local.x(), local.y()}))
            return *it;
    return windowKey;
}

QAccessibleInterface* QtAccessibleTree::interfaceFor(std::uint64_t key)
{
    if (key == windowKey)
        return windowInterface();
    auto it = ids_.find(key);
    if (it != ids_.end())
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second))
            return known;
    if (!find(key))
        return nullptr;
    auto* view = new QtAccessibleView(this, key);
    ids_[key] = QAccessible::registerAccessibleInterface(view);
    return view;
}

QAccessibleInterface* QtAccessibleTree::child(std::uint64_t parent, int index)
{
    const auto& children = childrenOf(parent);
    if (index < 0 || index >= int(children.size()))
        return nullptr;
    return interfaceFor(children[std::size_t(index)]);
}

int QtAccessibleTree::indexOfChild(std::uint64_t parent, const QAccessibleInterface* child)
{
    const auto* view = dynamic_cast<const QtAccessibleView*>(child);
    return view && view->tree() == this ? indexOf(parent, view->key()) : -1;
}

QAccessibleInterface* QtAccessibleTree::childAt(std::uint64_t parent, int x, int y)
{
    const std::uint64_t key = childAt(parent, QPoint(x, y));
    return key == windowKey ? nullptr : interfaceFor(key);
}

QAccessibleInterface* QtAccessibleTree::windowInterface() const
{
    return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
}

QRect QtAccessibleTree::toScreen(const Rect& frame) const
{
    if (!widget_)
        return {};
    const QRect local =
        qt::widgetRect(*widget_, QRectF(frame.x, frame.y, frame.width, frame.height)).toAlignedRect();
    return QRect(widget_->mapToGlobal(local.topLeft()), local.size());
}

void QtAccessibleTree::announce(std::uint64_t key, QAccessible::Event event)
{
    if (QAccessibleInterface* iface = interfaceFor(key)) {
        QAccessibleEvent e(iface, event);
        QAccessible::updateAccessibility(&e);
    }
}

void QtAccessibleTree::releaseGone()
{
    releaseQueued_ = false;
    refresh();
    if (stamp_ == releasedAt_)
        return;
    releasedAt_ = stamp_;
    std::vector<std::pair<std::uint64_t, QAccessible::Id>> gone;
    for (const auto& [key, id] : ids_)
        if (!index_.count(key))
            gone.emplace_back(key, id);
    // Each is told while it still answers (name, role, parent), then released.
    for (const auto& [key, id] : gone)
        if (auto* view = dynamic_cast<QtAccessibleView*>(QAccessible::accessibleInterface(id)))
            view->retire();
    for (const auto& [key, id] : gone)
        announce(key, QAccessible::ObjectDestroyed);
    for (const auto& [key, id] : gone) {
        ids_.erase(key);
        QAccessible::deleteAccessibleInterface(id);
    }
    // Views that came are told of only while a tool listens: making their
    // interfaces costs nothing to a window nobody reads.
    if (QAccessible::isActive() && announcedOnce_)
        for (const auto& v : views_) // in the tree's order: a view before what it holds
            if (!std::binary_search(announcedKeys_.begin(), announcedKeys_.end(), v.key))
                announce(v.key, QAccessible::ObjectCreated);
    announceChangedNumbers();
    announceChangedStates();
    announcedKeys_ = listedKeys();
    announcedOnce_ = true;
}

// A slider moved by its keys, a drag or the program itself is told of as a
// tool's own change is, so a screen reader speaks the new number.
void QtAccessibleTree::announceChangedNumbers()
{
    std::unordered_map<std::uint64_t, double> numbers;
    for (const auto& v : views_)
        if (v.numeric)
            numbers.emplace(v.key, v.numeric->current);
    if (QAccessible::isActive())
        for (const auto& [key, now] : numbers)
            if (auto before = announcedNumbers_.find(key);
                before != announcedNumbers_.end() && before->second != now)
                if (QAccessibleInterface* iface = interfaceFor(key)) {
                    QAccessibleValueChangeEvent changed(iface, now);
                    QAccessible::updateAccessibility(&changed);
                }
    announcedNumbers_ = std::move(numbers);
}

// A switch turned, a choice made or a control enabled, by a person or by the program, is told as it
// happens: a screen reader keeps the states it read and would go on speaking the old ones.
void QtAccessibleTree::announceChangedStates()
{
    enum : unsigned { checked = 1, selected = 2, disabled = 4 };
    std::unordered_map<std::uint64_t, unsigned> states;
    for (const auto& v : views_)
        states.emplace(v.key, (QtAccessibleView::isChecked(v) ? checked : 0u) |
                                  ((v.traits & unsigned(AccessibilityTrait::selected)) ? selected : 0u) |
                                  (v.enabled ? 0u : disabled));
    if (QAccessible::isActive())
        for (const auto& [key, now] : states) {
            const auto before = announcedStates_.find(key);
            if (before == announcedStates_.end() || before->second == now)
                continue;
            QAccessibleInterface* iface = interfaceFor(key);
            if (!iface)
                continue;
            const unsigned changed = before->second ^ now;
            // Qt's bridge tells one kind of change a state event, and a choice by its own event.
            for (const unsigned bit : {checked, disabled})
                if (changed & bit) {
                    QAccessible::State kind;
                    kind.checked = bit == checked;
                    kind.disabled = bit == disabled;
                    QAccessibleStateChangeEvent told(iface, kind);
                    QAccessible::updateAccessibility(&told);
                }
            if (changed & selected) {
                QAccessibleEvent told(iface, QAccessible::Selection);
                QAccessible::updateAccessibility(&told);
            }
        }
    announcedStates_ = std::move(states);
}

bool QtAccessibleTree::eventFilter(QObject* watched, QEvent* event)
{
    // After the paint, not before: the frame brings the tree up to date itself.
    if (watched == widget_ && event->type() == QEvent::Paint && (!ids_.empty() || QAccessible::isActive()))
        queueRelease();
    return QObject::eventFilter(watched, event);
}

} // namespace kit::qt
