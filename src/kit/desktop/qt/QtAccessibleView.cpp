// The kit's headers come before Qt's, whose `emit` keyword would clash with Signal::emit.
#include "kit/ui/ViewHost.hpp"

#include "kit/desktop/qt/QtAccessibleView.hpp"

#include <QVariant>
#include <QWidget>

namespace kit::qt {

namespace {

constexpr const char* hostProperty = "kitViewHost";

ViewHost* hostOf(QObject* object)
{
    const QVariant v = object ? object->property(hostProperty) : QVariant();
    return v.isValid() ? static_cast<ViewHost*>(v.value<void*>()) : nullptr;
}

QAccessibleInterface* accessibleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (ViewHost* host = widget ? hostOf(widget) : nullptr)
        return new QtAccessibleWindow(widget, host);
    return nullptr;
}

bool contains(const Rect& outer, const Rect& inner)
{
    return outer.intersected(inner) == inner;
}

// The views assistive tools are told of: the ones the queries list that show,
// less the text that only labels the control it sits in (the control is named by it).
std::vector<ViewInfo> exported(ViewHost& host)
{
    std::vector<ViewInfo> out = host.inspect();
    std::vector<ViewInfo> kept;
    kept.reserve(out.size());
    const ViewInfo* control = nullptr;
    for (auto& v : out) {
        if (v.opacity <= 0.001)
            continue;
        if (v.role == Role::text && control && v.label == control->label && contains(control->frame, v.frame))
            continue;
        kept.push_back(std::move(v));
        if (kept.back().role != Role::text)
            control = &kept.back();
    }
    return kept;
}

QAccessible::Role qtRole(Role role)
{
    switch (role) {
    case Role::none:
        return QAccessible::Client;
    case Role::group:
        return QAccessible::Grouping;
    case Role::text:
        return QAccessible::StaticText;
    case Role::image:
        return QAccessible::Graphic;
    case Role::button:
        return QAccessible::Button;
    case Role::textField:
        return QAccessible::EditableText;
    case Role::scrollView:
        return QAccessible::Pane;
    case Role::popover:
        return QAccessible::PopupMenu;
    case Role::toggle:
        return QAccessible::CheckBox;
    case Role::slider:
        return QAccessible::Slider;
    case Role::stepper:
        return QAccessible::SpinBox;
    case Role::picker:
        return QAccessible::ComboBox;
    case Role::progress:
        return QAccessible::ProgressBar;
    case Role::link:
        return QAccessible::Link;
    case Role::menu:
        return QAccessible::ButtonMenu;
    case Role::sheet:
        return QAccessible::Dialog;
    case Role::alert:
        return QAccessible::AlertMessage;
    }
    return QAccessible::Client;
}

// Controls a press works.
bool takesPress(Role role)
{
    return role == Role::button || role == Role::toggle || role == Role::link || role == Role::menu ||
           role == Role::picker;
}

} // namespace

void exportAccessibility(QWidget& widget, ViewHost& host)
{
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleFactory);
        return true;
    }();
    (void)installed;
    widget.setProperty(hostProperty, QVariant::fromValue<void*>(&host));
}

QtAccessibleView::QtAccessibleView(QWidget* widget, ViewHost* host, std::uint64_t key)
    : widget_(widget), host_(host), key_(key)
{
}

bool QtAccessibleView::current(ViewInfo& out) const
{
    if (!widget_)
        return false;
    for (auto& v : exported(*host_))
        if (v.key == key_) {
            out = std::move(v);
            return true;
        }
    return false;
}

bool QtAccessibleView::isValid() const
{
    ViewInfo v;
    return current(v);
}

QWindow* QtAccessibleView::window() const
{
    return widget_ ? widget_->windowHandle() : nullptr;
}

QAccessibleInterface* QtAccessibleView::parent() const
{
    return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
}

QString QtAccessibleView::text(QAccessible::Text t) const
{
    ViewInfo v;
    if (!current(v))
        return {};
    switch (t) {
    case QAccessible::Name:
        return QString::fromStdString(v.label);
    case QAccessible::Description:
        return QString::fromStdString(v.hint.empty() ? v.help : v.hint);
    case QAccessible::Value:
        return QString::fromStdString(v.value);
    case QAccessible::Help:
        return QString::fromStdString(v.help);
    default:
        return {};
    }
}

QRect QtAccessibleView::rect() const
{
    ViewInfo v;
    if (!current(v) || !widget_)
        return {};
    const QRect local = QRectF(v.frame.x, v.frame.y, v.frame.width, v.frame.height).toAlignedRect();
    return QRect(widget_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role QtAccessibleView::role() const
{
    ViewInfo v;
    return current(v) ? qtRole(v.role) : QAccessible::NoRole;
}

QAccessible::State QtAccessibleView::state() const
{
    QAccessible::State s;
    ViewInfo v;
    if (!current(v)) {
        s.invalid = true;
        return s;
    }
    s.disabled = !v.enabled;
    s.focusable = v.role == Role::textField || takesPress(v.role);
    s.focused = host_->focusedKey() == v.key;
    s.editable = v.role == Role::textField;
    s.checkable = v.role == Role::toggle;
    s.selected = (v.traits & unsigned(AccessibilityTrait::selected)) != 0;
    return s;
}

void* QtAccessibleView::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList QtAccessibleView::actionNames() const
{
    ViewInfo v;
    if (!current(v) || !v.enabled || !takesPress(v.role))
        return {};
    return {pressAction()};
}

void QtAccessibleView::doAction(const QString& actionName)
{
    ViewInfo v;
    if (actionName == pressAction() && current(v) && v.enabled && takesPress(v.role)) {
        host_->press(v);
        if (widget_)
            widget_->update();
    }
}

QtAccessibleWindow::QtAccessibleWindow(QWidget* widget, ViewHost* host)
    : QAccessibleWidget(widget, QAccessible::Window), host_(host)
{
}

QAccessibleInterface* QtAccessibleWindow::interfaceFor(std::uint64_t key) const
{
    auto it = ids_.find(key);
    if (it != ids_.end())
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second))
            return known;
    auto* view = new QtAccessibleView(widget(), host_, key);
    ids_[key] = QAccessible::registerAccessibleInterface(view);
    return view;
}

int QtAccessibleWindow::childCount() const
{
    return int(exported(*host_).size());
}

QAccessibleInterface* QtAccessibleWindow::child(int index) const
{
    const auto views = exported(*host_);
    if (index < 0 || index >= int(views.size()))
        return nullptr;
    return interfaceFor(views[std::size_t(index)].key);
}

int QtAccessibleWindow::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* view = dynamic_cast<const QtAccessibleView*>(child);
    if (!view)
        return -1;
    const auto views = exported(*host_);
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i].key == view->key())
            return int(i);
    return -1;
}

QAccessibleInterface* QtAccessibleWindow::childAt(int x, int y) const
{
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    const auto views = exported(*host_);
    // The smallest view under the point (a control rather than the group around it).
    const ViewInfo* best = nullptr;
    for (const auto& v : views)
        if (v.frame.contains({double(local.x()), double(local.y())}) &&
            (!best || v.frame.width * v.frame.height < best->frame.width * best->frame.height))
            best = &v;
    return best ? interfaceFor(best->key) : nullptr;
}

} // namespace kit::qt
