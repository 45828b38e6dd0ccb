#!/usr/bin/python3
"""The program as a screen reader meets it, over AT-SPI (pyatspi).

Usage: sorelle_atspi.py PID STEP...

Finds the application of process PID on the accessibility bus, then takes each
step in order, printing a line for each; ends with status 1 and the reason on
the first step that fails:

  menu=TITLE        chooses the menu bar's item TITLE through its action
  press=NAME        works the showing control named NAME through its action
  focus=NAME        gives the keys to the text field named NAME (its SetFocus action)
  wait=NAME         waits until something named NAME is in the tree
  read=NAME         reads the text field named NAME through its Text interface, as a screen reader
                    reads what was typed: prints "read NAME text=TEXT caret=N selections=N
                    description=DESCRIPTION"
  hear=N            waits until the program has announced N texts since the script began (a
                    notification's new name), printing "heard TEXT" for each
  act=ACTION        takes the named action ACTION of the showing object that offers it, printing
                    "acted ACTION on NAME"
  gone=ACTION       waits until no object offers the action ACTION any more
  switches=FOLDER   toggles every switch of the open sheet (else of the program) through its action,
                    each time waiting for a file under FOLDER (the preferences)
                    to change and for the switch to show its new state
  describe=NAME     reads the showing control named NAME (not a text or a group of that name) as a
                    screen reader announces it: prints
                    "described NAME role=ROLE description=DESCRIPTION value=NUMBER selected=0|1
                    checked=0|1" (value: its number, or "-" when it has none)
  sheet=NAME        waits until a dialog named NAME is showing, printing "sheet NAME"
  popup=NAME        waits until a window of the program other than the one holding the menu bar holds
                    something named NAME, printing "popup WINDOW holds NAME"
  names             prints "named ROLE NAME" for every showing object of every window, with
                    " (selected)" after a chosen one
  answers=NAME      times what the program answers, each call asked of it (nothing from the
                    reader's cache), over rounds of: the children of the window that shows the
                    control NAME, that control's name and its actions, and the walk of the whole
                    tree; prints "answers KIND calls=N median=MS longest=MS" for each kind of call
                    and "answers walk ..." for the whole walks
"""

import hashlib
import os
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

# The program answers between frames of its world, which on a software
# rasteriser take seconds.
ANSWER_SECONDS = 90
pyatspi.setTimeout(ANSWER_SECONDS * 1000, ANSWER_SECONDS * 1000)


class Failed(Exception):
    pass



# Waits until the accessibility bus reports a change (a window, children or a state), or at most
# `seconds`; every wait here re-checks what it needs after it, so the bound only caps a quiet bus.
_changes = []


# What the program announced, in order: the new names of its notifications.
_heard = []


def _changed(event):
    _changes.append(event.type)
    if event.type.startswith("object:property-change:accessible-name"):
        try:
            # The new name is read from the notification itself, as a screen reader reads it.
            if event.source.getRoleName() == "notification" and event.source.name:
                _heard.append(event.source.name)
        except Exception:
            pass


pyatspi.Registry.registerEventListener(
    _changed, "window:create", "object:children-changed", "object:state-changed", "object:property-change"
)


def wait_for_change(seconds):
    context = GLib.MainContext.default()
    timed_out = []
    source = GLib.timeout_add(int(seconds * 1000), lambda: timed_out.append(True) or False)
    del _changes[:]
    while not _changes and not timed_out:
        context.iteration(True)
    if not timed_out:
        GLib.source_remove(source)


def say(line):
    print(line, flush=True)


def application(pid):
    deadline = time.monotonic() + ANSWER_SECONDS
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        wait_for_change(0.2)
    raise Failed("process %d never reached the accessibility registry" % pid)


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        yield from walk(child, depth + 1)


def states(node):
    try:
        return node.getState()
    except Exception:
        return None


def has_state(node, state):
    s = states(node)
    return s is not None and s.contains(state)


def action_index(node, wanted):
    """The index of the first of `wanted` (lower-case names) the node offers."""
    try:
        actions = node.queryAction()
    except NotImplementedError:
        return None
    names = [actions.getName(i).lower() for i in range(actions.nActions)]
    for name in wanted:
        if name in names:
            return names.index(name)
    return None


def act(node, wanted):
    index = action_index(node, wanted)
    if index is None:
        raise Failed("%s (%s) offers none of %s" % (node.name, node.getRoleName(), wanted))
    if not node.queryAction().doAction(index):
        raise Failed("%s refused its %s" % (node.name, wanted[0]))


def find(app, name, roles=None, showing=False, seconds=ANSWER_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        for node in walk(app):
            try:
                # A menu item's name may carry its shortcut after a tab.
                if node.name.split("\t")[0] != name or (roles and node.getRoleName() not in roles):
                    continue
            except Exception:
                continue
            if showing and not has_state(node, pyatspi.STATE_SHOWING):
                continue
            return node
        if time.monotonic() >= deadline:
            raise Failed("nothing named %s%s in the tree" % (name, " " + str(roles) if roles else ""))
        wait_for_change(0.3)


def read_field(app, name):
    field = find(app, name, ["entry", "text", "editable text"])
    try:
        text = field.queryText()
    except NotImplementedError:
        raise Failed("the field %s offers no Text interface" % name)
    say(
        "read %s text=%s caret=%d selections=%d description=%s"
        % (name, text.getText(0, -1), text.caretOffset, text.getNSelections(), field.description)
    )


# Roles that hold or show what a control is named by, not the control itself.
NOT_CONTROLS = ("panel", "label", "filler", "section", "frame")


def describe(app, name):
    node = None

    def control():
        nonlocal node
        for candidate in walk(app):
            try:
                if (candidate.name == name and candidate.getRoleName() not in NOT_CONTROLS
                        and has_state(candidate, pyatspi.STATE_SHOWING)):
                    node = candidate
                    return True
            except Exception:
                pass
        return False

    wait_until(control, ANSWER_SECONDS, "no control named " + name + " shows")
    try:
        value = "%g" % node.queryValue().currentValue
    except NotImplementedError:
        value = "-"
    say(
        "described %s role=%s description=%s value=%s selected=%d checked=%d"
        % (name, node.getRoleName(), node.description, value, has_state(node, pyatspi.STATE_SELECTED),
           has_state(node, pyatspi.STATE_CHECKED))
    )


def wait_for_sheet(app, name):
    find(app, name, ["dialog"], showing=True)
    say("sheet " + name)


def windows_of(app):
    try:
        return list(app)
    except Exception:
        return []


def holding(window, name):
    for node in walk(window):
        try:
            if node.name == name and has_state(node, pyatspi.STATE_SHOWING):
                return True
        except Exception:
            pass
    return False


def find_popup(app, name):
    found = []

    def look():
        for window in windows_of(app):
            # The main window holds the menu bar; the popup is a window of its own.
            if any(n.getRoleName() == "menu bar" for n in walk(window)):
                continue
            if holding(window, name):
                found.append(window.name)
                return True
        return False

    wait_until(look, ANSWER_SECONDS, "no window besides the main one holds " + name)
    say("popup %s holds %s" % (found[0], name))


def print_names(app):
    for node in walk(app):
        try:
            if node.name and has_state(node, pyatspi.STATE_SHOWING):
                chosen = " (selected)" if has_state(node, pyatspi.STATE_SELECTED) else ""
                say("named %s %s%s" % (node.getRoleName(), node.name, chosen))
        except Exception:
            pass


def hear(count):
    told = 0
    deadline = time.monotonic() + ANSWER_SECONDS * 4
    while True:
        while told < len(_heard):
            say("heard " + _heard[told])
            told += 1
        if told >= count:
            return
        if time.monotonic() >= deadline:
            raise Failed("heard %d of %d announcements" % (told, count))
        wait_for_change(0.5)


def offering(app, action):
    for node in walk(app):
        if has_state(node, pyatspi.STATE_SHOWING) and action_index(node, [action.lower()]) is not None:
            return node
    return None


def act_named(app, action):
    node = None
    wait_until(lambda: offering(app, action) is not None, ANSWER_SECONDS, "nothing offers " + action)
    node = offering(app, action)
    name = node.name
    act(node, [action.lower()])
    say("acted %s on %s" % (action, name))


def folder_digest(folder):
    digest = hashlib.sha256()
    for root, _, files in sorted(os.walk(folder)):
        for name in sorted(files):
            path = os.path.join(root, name)
            digest.update(path.encode())
            try:
                with open(path, "rb") as f:
                    digest.update(f.read())
            except OSError:
                pass
    return digest.hexdigest()


def wait_until(done, seconds, what):
    deadline = time.monotonic() + seconds
    while not done():
        if time.monotonic() >= deadline:
            raise Failed(what)
        wait_for_change(0.1)


def toggle_switches(app, folder):
    sheet = None
    for node in walk(app):
        if node.getRoleName() == "dialog" and any(n.getRoleName() == "check box" for n in walk(node)):
            sheet = node
    if sheet is None:
        sheet = app  # no sheet is open: the switches of the whole program
    names = []
    for node in walk(sheet):
        if node.getRoleName() == "check box" and node.name and node.name not in names:
            names.append(node.name)
    hidden = [n for n in names if not has_state(find(sheet, n, ["check box"]), pyatspi.STATE_SHOWING)]
    say("switches %d offscreen %d" % (len(names), len(hidden)))
    toggled = 0
    for name in names:
        switch = find(sheet, name, ["check box"])
        if not has_state(switch, pyatspi.STATE_SENSITIVE):
            say("disabled " + name)
            continue
        was = has_state(switch, pyatspi.STATE_CHECKED)
        before = folder_digest(folder)
        act(switch, ["toggle", "press", "click"])
        wait_until(lambda: folder_digest(folder) != before, ANSWER_SECONDS,
                   "the preferences did not change when %s was toggled" % name)
        wait_until(lambda: has_state(find(sheet, name, ["check box"]), pyatspi.STATE_CHECKED) != was,
                   ANSWER_SECONDS, "%s does not show its new state" % name)
        toggled += 1
        say("toggled %s %s" % (name, "off" if was else "on"))
    say("toggled %d" % toggled)


ANSWER_ROUNDS = 20


def time_answers(app, name):
    """Each call's time in ms by its kind, and each whole walk's under "walk"."""
    control = find(app, name)
    app.clear_cache()
    app.set_cache_mask(Atspi.Cache.NONE)
    window = control
    while window.parent is not None and window.parent != app:
        window = window.parent
    taken = {}

    def timed(kind, call):
        start = time.perf_counter()
        answer = call()
        taken.setdefault(kind, []).append((time.perf_counter() - start) * 1000)
        return answer

    def walked(node, depth=0):
        count = timed("tree-call", node.get_child_count)
        timed("tree-call", node.get_name)
        timed("tree-call", node.get_role)
        for index in range(count if depth < 60 else 0):
            child = timed("tree-call", lambda: node.get_child_at_index(index))
            if child is not None:
                walked(child, depth + 1)

    for _ in range(ANSWER_ROUNDS):
        for index in range(timed("children", window.get_child_count)):
            timed("children", lambda: window.get_child_at_index(index))
        timed("name", control.get_name)
        actions = timed("actions", control.get_action_iface)
        for index in range(timed("actions", actions.get_n_actions)):
            timed("actions", lambda: actions.get_action_name(index))
        start = time.perf_counter()
        walked(window)
        taken.setdefault("walk", []).append((time.perf_counter() - start) * 1000)
    for kind, times in taken.items():
        times.sort()
        say("answers %s calls=%d median=%.2f longest=%.2f" % (kind, len(times), times[len(times) // 2], times[-1]))


def main(argv):
    app = application(int(argv[1]))
    for step in argv[2:]:
        verb, _, what = step.partition("=")
        if verb == "menu":
            act(find(app, what, ["menu item"]), ["press", "click", "trigger"])
        elif verb == "press":
            act(find(app, what, showing=True), ["press", "click", "toggle"])
        elif verb == "focus":
            act(find(app, what, ["entry", "text", "editable text"]), ["setfocus"])
        elif verb == "wait":
            find(app, what)
        elif verb == "read":
            read_field(app, what)
        elif verb == "hear":
            hear(int(what))
        elif verb == "act":
            act_named(app, what)
        elif verb == "gone":
            wait_until(lambda: offering(app, what) is None, ANSWER_SECONDS, "%s is still offered" % what)
        elif verb == "switches":
            toggle_switches(app, what)
        elif verb == "describe":
            describe(app, what)
        elif verb == "sheet":
            wait_for_sheet(app, what)
        elif verb == "popup":
            find_popup(app, what)
        elif verb == "names":
            print_names(app)
        elif verb == "answers":
            time_answers(app, what)
        else:
            raise Failed("unknown step " + step)
        say("done " + step)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Failed as failure:
        say("failed: %s" % failure)
        sys.exit(1)
