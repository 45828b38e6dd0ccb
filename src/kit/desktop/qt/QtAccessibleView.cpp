// The kit's headers come before Qt's, whose `emit` keyword would clash with Signal::emit.
#include "kit/ui/ViewHost.hpp"

#include "kit/desktop/qt/QtAccessibleApplication.hpp"
#include "kit/desktop/qt/QtAccessibleTree.hpp"
#include "kit/desktop/qt/QtAccessibleView.hpp"
#include "kit/desktop/qt/QtAccessibleWindow.hpp"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

#include <cmath>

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
    if (object && object == QCoreApplication::instance())
        return new QtAccessibleApplication;
    auto* widget = qobject_cast<QWidget*>(object);
    if (ViewHost* host = widget ? hostOf(widget) : nullptr)
        return new QtAccessibleWindow(widget, host);
    return nullptr;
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

bool steps(Role role)
{
    return role == Role::slider || role == Role::stepper;
}

} // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleFactory);
        return true;
    }();
    (void)installed;
}

void exportAccessibility(QWidget& widget, ViewHost& host)
{
    installAccessibleInterfaces();
    widget.setProperty(hostProperty, QVariant::fromValue<void*>(&host));
}

void withdrawAccessibility(QWidget& widget)
{
    widget.setProperty(hostProperty, QVariant());
    if (QtAccessibleTree* tree = QtAccessibleTree::of(&widget))
        tree->withdrawHost();
}

QtAccessibleView::QtAccessibleView(QtAccessibleTree* tree, std::uint64_t key) : tree_(tree), key_(key)
{
}

bool QtAccessibleView::isChecked(const ViewInfo& v)
{
    return v.role == Role::toggle && (v.value == "1" || v.value == "on");
}

const ViewInfo* QtAccessibleView::info() const
{
    if (retired_)
        return &last_;
    const ViewInfo* now = tree_->find(key_);
    if (now)
        last_ = *now;
    return now;
}

bool QtAccessibleView::isValid() const
{
    return tree_->widget() && info();
}

QWindow* QtAccessibleView::window() const
{
    QWidget* widget = tree_->widget();
    return widget ? widget->window()->windowHandle() : nullptr;
}

QAccessibleInterface* QtAccessibleView::parent() const
{
    const ViewInfo* v = info();
    if (!v)
        return nullptr;
    if (QAccessibleInterface* around = tree_->interfaceFor(v->parent))
        return around;
    return tree_->windowInterface(); // what it sat in went with it
}

QAccessibleInterface* QtAccessibleView::child(int index) const
{
    return retired_ ? nullptr : tree_->child(key_, index);
}

int QtAccessibleView::childCount() const
{
    return retired_ ? 0 : tree_->childCount(key_);
}

int QtAccessibleView::indexOfChild(const QAccessibleInterface* child) const
{
    return retired_ ? -1 : tree_->indexOfChild(key_, child);
}

QAccessibleInterface* QtAccessibleView::childAt(int x, int y) const
{
    return retired_ ? nullptr : tree_->childAt(key_, x, y);
}

QString QtAccessibleView::text(QAccessible::Text t) const
{
    const ViewInfo* v = info();
    if (!v)
        return {};
    switch (t) {
    case QAccessible::Name:
        return QString::fromStdString(v->label);
    case QAccessible::Description:
        // A field named by its own label describes itself by the prompt it shows while empty.
        if (v->hint.empty() && !v->placeholder.empty() && v->placeholder != v->label)
            return QString::fromStdString(v->placeholder);
        return QString::fromStdString(v->hint.empty() ? v->help : v->hint);
    case QAccessible::Value:
        return QString::fromStdString(v->value);
    case QAccessible::Help:
        return QString::fromStdString(v->help);
    default:
        return {};
    }
}

QRect QtAccessibleView::rect() const
{
    const ViewInfo* v = info();
    return v ? tree_->toScreen(v->frame) : QRect();
}

QAccessible::Role QtAccessibleView::role() const
{
    const ViewInfo* v = info();
    return v ? qtRole(v->role) : QAccessible::NoRole;
}

QAccessible::State QtAccessibleView::state() const
{
    QAccessible::State s;
    const ViewInfo* v = info();
    if (!v || retired_) {
        s.invalid = true;
        return s;
    }
    const std::uint64_t focused = tree_->host().focusedKey();
    s.disabled = !v->enabled;
    s.focusable = v->focusKey != 0;
    s.focused = focused != 0 && (focused == v->focusKey || focused == v->key);
    s.editable = v->role == Role::textField;
    s.checkable = v->role == Role::toggle;
    s.checked = isChecked(*v);
    s.selected = (v->traits & unsigned(AccessibilityTrait::selected)) != 0;
    s.offscreen =
        tree_->host().isOffScreen(v->key); // scrolled away or outside the window: listed, not showing
    return s;
}

void* QtAccessibleView::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::ValueInterface && numeric())
        return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::TextInterface && info() && info()->role == Role::textField)
        return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
}

QStringList QtAccessibleView::actionNames() const
{
    const ViewInfo* v = retired_ ? nullptr : info();
    if (!v || !v->enabled)
        return {};
    QStringList names;
    ViewHost& host = tree_->host();
    if (takesPress(v->role) && host.canPerform(v->key, AccessibilityAction::press)) {
        names << pressAction();
        if (v->role == Role::toggle)
            names << toggleAction();
    }
    // At an end of its range one step does nothing, as its arrow there does; both stay listed.
    if (steps(v->role) && (host.canPerform(v->key, AccessibilityAction::increment) ||
                           host.canPerform(v->key, AccessibilityAction::decrement)))
        names << increaseAction() << decreaseAction();
    if (v->focusKey != 0)
        names << setFocusAction();
    for (const auto& action : v->actions)
        if (action.perform)
            names << QString::fromStdString(action.name);
    return names;
}

void QtAccessibleView::doAction(const QString& actionName)
{
    const ViewInfo* now = retired_ ? nullptr : info();
    if (!now || !now->enabled || !actionNames().contains(actionName))
        return;
    perform(actionName, ViewInfo(*now)); // the action may rebuild the tree the listing lives in
    if (QWidget* widget = tree_->widget())
        widget->update();
}

const ViewInfo::Numeric* QtAccessibleView::numeric() const
{
    const ViewInfo* v = info();
    return v && v->numeric ? &*v->numeric : nullptr;
}

QVariant QtAccessibleView::number(double ViewInfo::Numeric::*field) const
{
    const ViewInfo::Numeric* n = numeric();
    return n ? QVariant(n->*field) : QVariant();
}

// A tool's number goes to the control as a person's adjustment would, which
// keeps it in range and on the control's steps; what is not a number, a
// disabled control or one that only shows its value takes nothing.
void QtAccessibleView::setCurrentValue(const QVariant& value)
{
    const ViewInfo* now = retired_ ? nullptr : info();
    if (!now || !now->enabled || !now->numeric || !now->numeric->adjust)
        return;
    bool isNumber = false;
    const double target = value.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(target))
        return;
    const auto adjust = now->numeric->adjust; // the change may rebuild the listing it lives in
    adjust(target);
    ViewHost& host = tree_->host();
    host.invalidate();
    host.update();
    if (QWidget* widget = tree_->widget())
        widget->update(); // after the paint the tree tells tools of the new number
}

// Each action is the control's own (a button's action, a toggle's flip, a
// slider's or stepper's step), run after the view is scrolled into sight;
// never a click at its place, which would reach whatever covers it there.
void QtAccessibleView::perform(const QString& actionName, const ViewInfo& v)
{
    ViewHost& host = tree_->host();
    for (const auto& action : v.actions)
        if (action.perform && QString::fromStdString(action.name) == actionName) {
            const auto run = action.perform; // it may rebuild the tree the listing lives in
            run();
            host.invalidate();
            host.update();
            return;
        }
    if (actionName == setFocusAction()) {
        host.scrollIntoView(v.key);
        host.setFocus(v.focusKey);
        host.update();
    } else if (actionName == pressAction() || actionName == toggleAction()) {
        host.perform(v.key, AccessibilityAction::press);
    } else {
        host.perform(v.key, actionName == increaseAction() ? AccessibilityAction::increment
                                                           : AccessibilityAction::decrement);
    }
}

} // namespace kit::qt
